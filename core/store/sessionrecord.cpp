#include "core/store/sessionrecord.h"
#include "core/base/duration.h"
#include "core/base/frequency.h"
#include "core/base/peertext.h"
#include "core/store/profile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <cmath>

namespace {

// A JSON number truncated to a whole number; 0 for anything else.
qint64 truncatedNumber(const QJsonValue &value)
{
    const double number = std::trunc(value.toDouble());
    return std::abs(number) < 9.0e18 ? qint64(number) : 0;
}

int wholeNumber(const QJsonValue &value)
{
    int number = 0;
    return readWholeNumber(value, number) ? number : 0;
}

bool sameReceiver(const QJsonValue &receiver, const ReceiverSession &session)
{
    const QJsonObject object = receiver.toObject();
    return object.value(QLatin1String("Host")).toString().compare(session.host, Qt::CaseInsensitive)
               == 0
           && wholeNumber(object.value(QLatin1String("Port"))) == session.port;
}

QString receiverTotalsLine(const QJsonObject &receiver)
{
    return QStringLiteral("%1:%2 | Sessions: %3 | Time: %4 | Decodes: %5 | Last UTC: %6")
        .arg(receiver.value(QLatin1String("Host")).toString(),
             QString::number(wholeNumber(receiver.value(QLatin1String("Port")))),
             QString::number(wholeNumber(receiver.value(QLatin1String("Sessions")))),
             formatDuration(truncatedNumber(receiver.value(QLatin1String("TotalSeconds")))),
             QString::number(truncatedNumber(receiver.value(QLatin1String("TotalDecodes")))),
             receiver.value(QLatin1String("LastConnectedUtc")).toString());
}

QString sessionLine(const QJsonObject &session)
{
    const QString mode = session.value(QLatin1String("Mode")).toString();
    return QStringLiteral("%1 | %2:%3 | %4 MHz%7 | %5 | %6 decodes")
        .arg(session.value(QLatin1String("StartUtc")).toString(),
             session.value(QLatin1String("Host")).toString(),
             QString::number(wholeNumber(session.value(QLatin1String("Port")))),
             formatFrequencyMhz(session.value(QLatin1String("FrequencyMhz")).toDouble()),
             formatDuration(truncatedNumber(session.value(QLatin1String("DurationSeconds")))),
             QString::number(truncatedNumber(session.value(QLatin1String("Decodes")))),
             mode.isEmpty() ? QString() : QLatin1Char(' ') + safePeerText(mode.left(8)));
}

} // namespace

QString utcIsoText(qint64 msSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::UTC).toString(Qt::ISODate);
}

QJsonObject withCompletedSession(QJsonObject root, const ReceiverSession &session, qint64 endMs)
{
    const qint64 duration = elapsedSeconds(session.startMs, endMs);
    const QString endText = utcIsoText(endMs);

    QJsonArray receivers = root.value(QLatin1String("Receivers")).toArray();
    int match = 0;
    while (match < receivers.size() && !sameReceiver(receivers.at(match), session))
        ++match;
    QJsonObject receiver = match < receivers.size() ? receivers.at(match).toObject() : QJsonObject();
    const int sessions = wholeNumber(receiver.value(QLatin1String("Sessions")));
    const qint64 seconds = truncatedNumber(receiver.value(QLatin1String("TotalSeconds")));
    const qint64 decodes = truncatedNumber(receiver.value(QLatin1String("TotalDecodes")));
    receiver.insert(QStringLiteral("Host"), session.host);
    receiver.insert(QStringLiteral("Port"), session.port);
    receiver.insert(QStringLiteral("Sessions"), sessions + 1);
    receiver.insert(QStringLiteral("TotalSeconds"), seconds + duration);
    receiver.insert(QStringLiteral("TotalDecodes"), decodes + session.decodes);
    receiver.insert(QStringLiteral("LastConnectedUtc"), endText);
    receiver.insert(QStringLiteral("LastFrequencyMhz"), session.frequencyMhz);
    if (match < receivers.size())
        receivers.replace(match, receiver);
    else
        receivers.append(receiver);

    QJsonArray sessionList = root.value(QLatin1String("Sessions")).toArray();
    QJsonObject record{
        {QStringLiteral("Host"), session.host},
        {QStringLiteral("Port"), session.port},
        {QStringLiteral("FrequencyMhz"), session.frequencyMhz},
        {QStringLiteral("StartUtc"), utcIsoText(session.startMs)},
        {QStringLiteral("EndUtc"), endText},
        {QStringLiteral("DurationSeconds"), duration},
        {QStringLiteral("Decodes"), session.decodes},
    };
    if (session.mode != Mode::Ft8)
        record.insert(QStringLiteral("Mode"), Modes::name(session.mode));
    sessionList.append(record);

    root.insert(QStringLiteral("FormatVersion"), 1);
    root.insert(QStringLiteral("Receivers"), receivers);
    root.insert(QStringLiteral("Sessions"), sessionList);
    return root;
}

std::optional<QJsonObject> statusLogRoot(const QByteArray &content)
{
    const QJsonDocument document = QJsonDocument::fromJson(content);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

QStringList statusHistoryLines(const std::optional<QByteArray> &content)
{
    QStringList lines{QStringLiteral("RECEIVER TOTALS")};
    if (!content)
        return lines << QStringLiteral("No completed receiver sessions yet.");
    const std::optional<QJsonObject> root = statusLogRoot(*content);
    if (!root)
        return lines << QStringLiteral("Status data file is not valid JSON.");

    const QJsonArray receivers = root->value(QLatin1String("Receivers")).toArray();
    if (receivers.isEmpty())
        lines << QStringLiteral("No completed receiver sessions yet.");
    for (const QJsonValue &receiver : receivers)
        lines << receiverTotalsLine(receiver.toObject());

    lines << QString() << QStringLiteral("RECENT COMPLETED SESSIONS");
    const QJsonArray sessions = root->value(QLatin1String("Sessions")).toArray();
    if (sessions.isEmpty())
        lines << QStringLiteral("No completed sessions.");
    for (int index = sessions.size() - 1; index >= 0 && index >= sessions.size() - 20; --index)
        lines << sessionLine(sessions.at(index).toObject());
    return lines;
}
