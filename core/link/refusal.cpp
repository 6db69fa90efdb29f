#include "core/link/refusal.h"

namespace {

Refusal downReason(const QString &code)
{
    if (code == QLatin1String("1"))
        return Refusal::DownForUpdate;
    if (code == QLatin1String("2"))
        return Refusal::DownForBackup;
    if (code == QLatin1String("3"))
        return Refusal::NoHardware;
    return Refusal::DisabledByOperator;
}

// The text after the first comma of "<number>,<text>".
QString afterComma(const QString &value)
{
    const int comma = value.indexOf(QLatin1Char(','));
    return comma < 0 ? QString() : value.mid(comma + 1).trimmed();
}

QString withDetail(const QString &text, const QString &detail)
{
    return detail.isEmpty() ? text : text + QStringLiteral(": ") + detail;
}

} // namespace

Refusal readRefusal(const QMap<QString, QString> &pairs, bool admitted)
{
    if (pairs.contains(QStringLiteral("too_busy")))
        return admitted ? Refusal::AppLimit : Refusal::Full;
    if (pairs.contains(QStringLiteral("redirect")))
        return Refusal::Redirect;
    if (pairs.contains(QStringLiteral("down")))
        return downReason(pairs.value(QStringLiteral("down")));
    if (pairs.contains(QStringLiteral("exclusive_use")))
        return Refusal::ExclusiveUse;
    const QString badp = pairs.value(QStringLiteral("badp"));
    if (badp == QLatin1String("1"))
        return Refusal::BadPassword;
    if (badp == QLatin1String("5"))
        return Refusal::OneConnectionPerAddress;
    if (pairs.contains(QStringLiteral("password_timeout")))
        return Refusal::PasswordTimeout;
    if (pairs.contains(QStringLiteral("ip_limit")))
        return Refusal::DailyLimit;
    if (pairs.contains(QStringLiteral("inactivity_timeout")))
        return Refusal::InactivityLimit;
    if (pairs.contains(QStringLiteral("kiwi_kick")))
        return Refusal::Kicked;
    return Refusal::None;
}

QString refusalText(Refusal reason, const QMap<QString, QString> &pairs)
{
    switch (reason) {
    case Refusal::None:
        return QString();
    case Refusal::Full: {
        bool counted = false;
        const int channels = pairs.value(QStringLiteral("too_busy")).toInt(&counted);
        return counted && channels > 0
                   ? QStringLiteral("Receiver full: all %1 channels are in use").arg(channels)
                   : QStringLiteral("Receiver full: all channels are in use");
    }
    case Refusal::Redirect:
        return withDetail(QStringLiteral("Receiver full; it names another receiver"),
                          pairs.value(QStringLiteral("redirect")).trimmed());
    case Refusal::DisabledByOperator: {
        const QString reasonText = pairs.value(QStringLiteral("reason_disabled")).trimmed();
        return QStringLiteral("Receiver down: ")
               + (reasonText.isEmpty() ? QStringLiteral("disabled by its operator") : reasonText);
    }
    case Refusal::DownForUpdate:
        return QStringLiteral("Receiver down: software update");
    case Refusal::DownForBackup:
        return QStringLiteral("Receiver down: backup");
    case Refusal::NoHardware:
        return QStringLiteral("Receiver down: no receiver hardware");
    case Refusal::ExclusiveUse:
        return QStringLiteral("Receiver in exclusive use by a DRM decoder");
    case Refusal::BadPassword:
        return QStringLiteral("Password needed or wrong");
    case Refusal::OneConnectionPerAddress:
        return QStringLiteral("Only one connection per address is allowed");
    case Refusal::PasswordTimeout:
        return QStringLiteral("Password needed or wrong: none accepted in time");
    case Refusal::AppLimit:
        return QStringLiteral("The receiver admits no more app connections");
    case Refusal::DailyLimit:
        return QStringLiteral("Daily time limit reached at this receiver");
    case Refusal::InactivityLimit:
        return QStringLiteral("Inactivity limit reached");
    case Refusal::Kicked: {
        const QString kick = pairs.value(QStringLiteral("kiwi_kick"));
        const QString text = afterComma(kick);
        return kick.startsWith(QLatin1Char('0'))
                   ? withDetail(QStringLiteral("User connections disabled by the receiver's operator"), text)
                   : withDetail(QStringLiteral("Kicked by the receiver's operator"), text);
    }
    }
    return QString();
}

QString refusalLine(const QString &text)
{
    static const QString closingMarks = QStringLiteral(".!?\u2026");
    if (text.isEmpty() || closingMarks.contains(text.back()))
        return text;
    return text + QLatin1Char('.');
}
