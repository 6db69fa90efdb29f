/*
 * Points the process at throwaway folders through environment variables, and gives tests a port
 * probe and waits that keep the event loop running.
 */
#include "testenv.h"

#include <QDir>
#include <QTcpServer>
#include <QTimer>

TestEnvironment::TestEnvironment()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", configHome().toLocal8Bit());
    qputenv("XDG_DATA_HOME", dataHome().toLocal8Bit());
    qputenv("XDG_CACHE_HOME", cacheHome().toLocal8Bit());
    // No keyring of the user's session is reached: passwords a test stores
    // go to the data folder's fallback file.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root.filePath(QStringLiteral("no-bus")).toLocal8Bit());
    for (const QString &folder : {configHome(), dataHome(), cacheHome()})
        QDir().mkpath(folder);
}

QString TestEnvironment::configHome() const
{
    return root.filePath(QStringLiteral("config"));
}

QString TestEnvironment::dataHome() const
{
    return root.filePath(QStringLiteral("data"));
}

QString TestEnvironment::cacheHome() const
{
    return root.filePath(QStringLiteral("cache"));
}

void TestEnvironment::configureApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("TORV"));
    QCoreApplication::setApplicationName(QStringLiteral("Farlisten"));
}

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // The probe stops listening when it goes out of scope, which frees the port for the caller;
    // nothing reserves it until then.
    return probe.serverPort();
}

bool runQueuedWork()
{
    return waitPastTimers(0);
}

bool waitPastTimers(int ms)
{
    bool done = false;
    // For 1000 ms the timer gets 1000 + 50 + 1 = 1051 ms; the extra 1 covers what the integer
    // division drops.
    QTimer::singleShot(ms > 0 ? ms + ms / 20 + 1 : 0, Qt::PreciseTimer, [&done] { done = true; });
    // The limit, 7000 ms for 1000, only ends a stalled wait, which then returns false.
    return QTest::qWaitFor([&done] { return done; }, 2 * ms + 5000);
}
