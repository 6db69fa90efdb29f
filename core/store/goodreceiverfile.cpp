#include "core/store/goodreceiverfile.h"

#include "core/base/frequency.h"

#include <QJsonDocument>
#include <QJsonValue>

QString receiverKey(const QString &host, int port)
{
    return QStringLiteral("%1:%2").arg(host.toLower(), QString::number(port));
}

GoodReceiverEntry GoodReceiverEntry::fromJson(const QJsonObject &object)
{
    GoodReceiverEntry entry;
    entry.host = object.value(QLatin1String("Host")).toString();
    entry.port = object.value(QLatin1String("Port")).toInt(entry.port);
    entry.frequencyMhz = object.value(QLatin1String("FrequencyMhz")).toDouble(entry.frequencyMhz);
    entry.lastDecodeCount = object.value(QLatin1String("LastDecodeCount")).toInt(entry.lastDecodeCount);
    return entry;
}

QString GoodReceiverEntry::itemText() const
{
    return QStringLiteral("%1:%2 \u2014 %3 MHz \u2014 %4 decode(s)")
        .arg(host, QString::number(port), formatFrequencyMhz(frequencyMhz),
             QString::number(lastDecodeCount));
}

QVariantMap GoodReceiverEntry::itemData() const
{
    return QVariantMap{{QStringLiteral("Host"), host},
                       {QStringLiteral("Port"), port},
                       {QStringLiteral("FrequencyMhz"), frequencyMhz}};
}

std::optional<QJsonArray> parseGoodReceivers(const QByteArray &content, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
    if (parseError.error == QJsonParseError::NoError && document.isArray())
        return document.array();
    if (error)
        *error = parseError.error != QJsonParseError::NoError
                     ? parseError.errorString()
                     : QStringLiteral("the top level is not an array");
    return std::nullopt;
}

QByteArray goodReceiversJson(const QJsonArray &entries)
{
    return QJsonDocument(entries).toJson(QJsonDocument::Indented);
}

QByteArray appendedElement(const QJsonObject &record, bool emptyArray)
{
    // The record's own array is "[\n", the element, "\n]\n".
    const QByteArray alone = goodReceiversJson(QJsonArray{record});
    return (emptyArray ? "\n" : ",\n") + alone.mid(2, alone.size() - 5) + '\n';
}

QJsonObject goodReceiverRecord(const QString &host, int port, double frequencyMhz,
                               int decodeCount, const QDateTime &utc, Mode mode)
{
    QJsonObject record{{QStringLiteral("Host"), host},
                       {QStringLiteral("Port"), port},
                       {QStringLiteral("FrequencyMhz"), frequencyMhz},
                       {QStringLiteral("LastDecodeCount"), decodeCount},
                       {QStringLiteral("LastDecodeUtc"), utc.toUTC().toString(Qt::ISODate)}};
    // Only an FT4 receiver says its mode: FT8 entries stay as they were.
    if (mode != Mode::Ft8)
        record.insert(QStringLiteral("Mode"), Modes::name(mode));
    return record;
}

bool isGoodReceiver(const QJsonValue &element, const QString &host, int port)
{
    if (!element.isObject())
        return false;
    const QJsonObject object = element.toObject();
    return object.value(QLatin1String("Host")).toString().compare(host, Qt::CaseInsensitive) == 0
           && object.value(QLatin1String("Port")).toInt(8073) == port;
}

QJsonArray withoutGoodReceiver(const QJsonArray &entries, const QString &host, int port)
{
    QJsonArray kept;
    for (const QJsonValue &element : entries) {
        if (!isGoodReceiver(element, host, port))
            kept.append(element);
    }
    return kept;
}
