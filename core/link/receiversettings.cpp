#include "core/link/receiversettings.h"
#include "core/base/frequency.h"

#include <QHostAddress>
#include <QStringList>
#include <cmath>

namespace {

bool isHostLabel(const QString &label)
{
    if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-')))
        return false;
    for (const QChar character : label) {
        if (!character.isLetterOrNumber() && character != QLatin1Char('-') && character != QLatin1Char('_'))
            return false;
    }
    return true;
}

bool isIpAddress(const QString &text)
{
    const bool bracketed = text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'));
    const QHostAddress address(bracketed ? text.mid(1, text.size() - 2) : text);
    return bracketed ? address.protocol() == QAbstractSocket::IPv6Protocol : !address.isNull();
}

} // namespace

QString BandPreset::text() const
{
    return QStringLiteral("%1 m %2 \u2014 %3").arg(band, Modes::name(mode), formatFrequencyMhz(mhz));
}

const QVector<BandPreset> &bandPresets(Mode mode)
{
    static const QVector<BandPreset> ft4{
        {QStringLiteral("80"), 3.575, Mode::Ft4},  {QStringLiteral("40"), 7.0475, Mode::Ft4},
        {QStringLiteral("30"), 10.140, Mode::Ft4}, {QStringLiteral("20"), 14.080, Mode::Ft4},
        {QStringLiteral("17"), 18.104, Mode::Ft4}, {QStringLiteral("15"), 21.140, Mode::Ft4},
        {QStringLiteral("12"), 24.919, Mode::Ft4}, {QStringLiteral("10"), 28.180, Mode::Ft4},
        {QStringLiteral("6"), 50.318, Mode::Ft4},
    };
    if (mode == Mode::Ft4)
        return ft4;
    static const QVector<BandPreset> presets{
        {QStringLiteral("160"), 1.840}, {QStringLiteral("80"), 3.573},
        {QStringLiteral("60"), 5.357},  {QStringLiteral("40"), 7.074},
        {QStringLiteral("30"), 10.136}, {QStringLiteral("20"), 14.074},
        {QStringLiteral("17"), 18.100}, {QStringLiteral("15"), 21.074},
        {QStringLiteral("12"), 24.915}, {QStringLiteral("10"), 28.074},
        {QStringLiteral("6"), 50.313},  {QStringLiteral("2"), 144.174},
    };
    return presets;
}

QString customFrequencyText()
{
    return QStringLiteral("Custom frequency");
}

bool frequenciesMatch(double a, double b)
{
    return std::fabs(a - b) < 0.0000005;
}

int bandListIndex(double mhz, Mode mode)
{
    const QVector<BandPreset> &presets = bandPresets(mode);
    for (int i = 0; i < presets.size(); ++i) {
        if (frequenciesMatch(presets.at(i).mhz, mhz))
            return i;
    }
    return presets.size();
}

bool isReceiverHost(const QString &host)
{
    if (isIpAddress(host))
        return true;
    // A name may end in the root's dot.
    const QString name = host.endsWith(QLatin1Char('.')) ? host.chopped(1) : host;
    if (name.isEmpty() || name.size() > 253)
        return false;
    const QStringList labels = name.split(QLatin1Char('.'));
    for (const QString &label : labels) {
        if (!isHostLabel(label))
            return false;
    }
    return true;
}

QString receiverHostHint()
{
    return QStringLiteral("Enter the receiver's host name; the port goes in Port");
}

QString frequencyFieldText(const QString &mhz)
{
    const QString message = QStringLiteral("Enter a valid frequency in MHz.");
    const QString trimmed = mhz.trimmed();
    if (trimmed.count(QLatin1Char(',')) != 1 || trimmed.contains(QLatin1Char('.')))
        return message;
    const QString pointed = QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.'));
    return parseFrequencyMhz(pointed) ? message + QStringLiteral(" The decimal mark is a point: %1").arg(pointed)
                                      : message;
}

ReceiverSettingsCheck checkReceiverSettings(const QString &host, const QString &port,
                                            const QString &mhz)
{
    ReceiverSettingsCheck check;
    check.settings.host = host.trimmed();
    if (check.settings.host.isEmpty()) {
        check.message = QStringLiteral("Receiver host is required.");
        return check;
    }
    if (!isReceiverHost(check.settings.host)) {
        check.message = receiverHostHint();
        return check;
    }
    bool portOk = false;
    check.settings.port = port.trimmed().toInt(&portOk, 10);
    if (!portOk || check.settings.port < 1 || check.settings.port > 65535) {
        check.message = QStringLiteral("Port must be 1 through 65535.");
        return check;
    }
    const auto frequency = parseFrequencyMhz(mhz);
    if (!frequency) {
        check.message = frequencyFieldText(mhz);
        return check;
    }
    check.settings.frequencyMhz = *frequency;
    return check;
}

QStringList withoutReceiverKey(const QStringList &keys, const QString &key)
{
    QStringList kept;
    for (const QString &entry : keys) {
        if (entry.compare(key, Qt::CaseInsensitive) != 0)
            kept << entry;
    }
    return kept;
}
