#include "receiverlink.h"

#include "core/engine/engine.h"
#include "core/store/datapaths.h"
#include "core/store/goodreceiverfile.h"
#include "core/store/passwordstore.h"
#include "filecontent.h"
#include "testenv.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

void pointAt(Engine &engine, quint16 port)
{
    QList<ChannelConfig> channels = engine.channelConfigs();
    if (channels.isEmpty())
        channels << ChannelConfig();
    channels.first().host = QStringLiteral("127.0.0.1");
    channels.first().port = port;
    engine.setChannels(channels);
}

bool startPointedAt(Engine &engine, quint16 port)
{
    QString failure;
    if (!engine.start(StartOptions(), &failure)) {
        qWarning("%s", qPrintable(failure));
        return false;
    }
    pointAt(engine, port);
    return true;
}

void keepPasswords(const QString &host, int port, const ReceiverPasswords &passwords)
{
    QString error;
    QVERIFY2(writePasswordFile(DataPaths::receiverPasswords(), receiverKey(host, port), passwords, &error),
             qPrintable(error));
}

bool linkAtRest(const Engine &engine)
{
    if (!runQueuedWork())
        return false;
    const QList<ReceiverChannel *> channels = engine.channels();
    return std::all_of(channels.cbegin(), channels.cend(),
                       [](const ReceiverChannel *channel) { return channel->atRest(); });
}

int recordedSessions()
{
    return statusLogSessions(DataPaths::statusLog()).size();
}

QJsonArray statusLogSessions(const QString &statusLogPath)
{
    return QJsonDocument::fromJson(readFile(statusLogPath)).object().value(QLatin1String("Sessions")).toArray();
}
