#include "core/base/clock.h"
#include "core/base/duration.h"
#include "core/engine/engine.h"
#include "core/store/datapaths.h"
#include "core/store/sessionrecord.h"
#include "core/store/statuslogfile.h"
#include "core/store/statuslogtext.h"
#include "gui/mainwindow.h"
#include "gui/statuslogwindow.h"
#include "support/activitycapture.h"
#include "support/filecontent.h"
#include "support/manualclock.h"
#include "support/testenv.h"
#include "support/profilefile.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QLockFile>
#include <QTimer>
#include <future>

namespace {

// The sessions here start at this moment, 10:15:00 UTC on 2026-12-18, and the expected end times
// count from it. A length of 65000 ms, for example, ends at 10:16:05.
constexpr qint64 startMs = quarterMinuteMs;

QJsonObject statusLog()
{
    return QJsonDocument::fromJson(readFile(DataPaths::statusLog())).object();
}

// Builds a session that began at startMs on 14.074 MHz. Its end is not part of it and is passed to
// withCompletedSession() separately.
ReceiverSession session(const QString &host, int port, qint64 decodes = 0)
{
    return {host, port, 14.074, startMs, decodes};
}

} // namespace

class StatusLogTest : public QObject
{
    Q_OBJECT

    qint64 now = startMs;

    // Adds the session to the data folder's status log as a run does when
    // its stream ends after lengthMs, and gives the lines the run tells.
    QStringList recordSession(const QString &host, int port, qint64 lengthMs, qint64 decodes = 0)
    {
        now = startMs + lengthMs;
        return StatusLogFile::addSession(DataPaths::statusLog(), session(host, port, decodes), now);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The lambda keeps a pointer to this object and reads now anew on each call, so the source
        // need not be set again when a test changes the time.
        Clock::setSource([this] { return now; });
    }

    void cleanupTestCase()
    {
        // The source refers to this test object, so it is dropped before the object goes away.
        Clock::setSource({});
    }

    void init()
    {
        QDir(DataPaths::dataFolder()).removeRecursively();
        writeProfileWithFreeBridgePort();
        now = startMs;
    }

    void formatDurations_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00:00";
        QTest::newRow("hour minute second") << qint64(3725) << "01:02:05";
        // 86399 s is the last value without a day part. One second more turns it into "1d
        // 00:00:00", and the hours start again from zero.
        QTest::newRow("last of a day") << qint64(86399) << "23:59:59";
        QTest::newRow("one day") << qint64(86400) << "1d 00:00:00";
        QTest::newRow("day and more") << qint64(93784) << "1d 02:03:04";
        QTest::newRow("negative") << qint64(-5) << "00:00:00";
    }

    void formatDurations()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatDuration(seconds), text);
    }

    void sessionDurations_data()
    {
        QTest::addColumn<qint64>("lengthMs");
        QTest::addColumn<int>("seconds");
        // Part seconds are cut off, so a session of 999 ms is recorded with a length of 0 and is
        // not left out.
        QTest::newRow("under a second") << qint64(999) << 0;
        QTest::newRow("1999 ms") << qint64(1999) << 1;
        QTest::newRow("an hour") << qint64(3600000) << 3600;
    }

    void sessionDurations()
    {
        QFETCH(qint64, lengthMs);
        QFETCH(int, seconds);
        // Starting from an empty object makes the function create both lists. The session's own
        // length and the receiver's total must agree, as this is the receiver's first session.
        const QJsonObject root =
            withCompletedSession(QJsonObject(), session(QStringLiteral("rx"), 8073), startMs + lengthMs);
        QCOMPARE(root.value(QLatin1String("Sessions")).toArray().at(0)[QLatin1String("DurationSeconds")]
                     .toInt(),
                 seconds);
        QCOMPARE(root.value(QLatin1String("Receivers")).toArray().at(0)[QLatin1String("TotalSeconds")]
                     .toInt(),
                 seconds);
    }

    void recordedFileLayout()
    {
        QCOMPARE(recordSession(QStringLiteral("Rx.Example.org"), 8073, 65000, 12), QStringList());
        QCOMPARE(QString::fromUtf8(readFile(DataPaths::statusLog())),
                 QStringLiteral(R"({
    "FormatVersion": 1,
    "Receivers": [
        {
            "Host": "Rx.Example.org",
            "LastConnectedUtc": "2026-12-18T10:16:05Z",
            "LastFrequencyMhz": 14.074,
            "Port": 8073,
            "Sessions": 1,
            "TotalDecodes": 12,
            "TotalSeconds": 65
        }
    ],
    "Sessions": [
        {
            "Decodes": 12,
            "DurationSeconds": 65,
            "EndUtc": "2026-12-18T10:16:05Z",
            "FrequencyMhz": 14.074,
            "Host": "Rx.Example.org",
            "Port": 8073,
            "StartUtc": "2026-12-18T10:15:00Z"
        }
    ]
}
)"));
    }

    void receiversMatchWithoutLetterCase()
    {
        // The first two hosts differ only in letter case and share a port, so they become one
        // receiver with 10 + 20 = 30 seconds and 3 + 4 = 7 decodes.
        QJsonObject root = withCompletedSession(QJsonObject(), session(QStringLiteral("rx.example.org"), 8073, 3),
                                                startMs + 10000);
        root = withCompletedSession(root, session(QStringLiteral("RX.Example.ORG"), 8073, 4), startMs + 20000);
        // The same host on another port is a receiver of its own.
        root = withCompletedSession(root, session(QStringLiteral("rx.example.org"), 8074), startMs + 5000);
        const QJsonArray receivers = root.value(QLatin1String("Receivers")).toArray();
        QCOMPARE(receivers.size(), 2);
        const QJsonObject first = receivers.at(0).toObject();
        // The receiver takes over the spelling used by its latest session.
        QCOMPARE(first.value(QLatin1String("Host")).toString(), QStringLiteral("RX.Example.ORG"));
        QCOMPARE(first.value(QLatin1String("Sessions")).toInt(), 2);
        QCOMPARE(first.value(QLatin1String("TotalSeconds")).toInt(), 30);
        QCOMPARE(first.value(QLatin1String("TotalDecodes")).toInt(), 7);
        QCOMPARE(first.value(QLatin1String("LastConnectedUtc")).toString(),
                 QStringLiteral("2026-12-18T10:15:20Z"));
        QCOMPARE(receivers.at(1)[QLatin1String("Port")].toInt(), 8074);
        // Only the receiver totals are merged. Each session keeps its own entry in the session
        // list.
        QCOMPARE(root.value(QLatin1String("Sessions")).toArray().size(), 3);
    }

    void otherKeysAreCarriedOver()
    {
        // Keys unknown to the program stand at three levels: Note in the root, Antenna in a
        // receiver and Odd in a session. Each has to survive when a session is added.
        const QJsonObject old = QJsonDocument::fromJson(R"({
            "FormatVersion": 7, "Note": "mine",
            "Receivers": [{"Host": "rx", "Port": 8073, "Sessions": 2, "TotalSeconds": 10.9,
                           "TotalDecodes": 5, "Antenna": "loop"}],
            "Sessions": [{"Host": "rx", "Odd": true}]})").object();
        const QJsonObject root = withCompletedSession(old, session(QStringLiteral("RX"), 8073, 1), startMs + 2000);
        // The format version is the exception among the existing root values: the old 7 is
        // replaced by 1.
        QCOMPARE(root.value(QLatin1String("FormatVersion")).toInt(), 1);
        QCOMPARE(root.value(QLatin1String("Note")).toString(), QStringLiteral("mine"));
        const QJsonObject receiver = root.value(QLatin1String("Receivers")).toArray().at(0).toObject();
        QCOMPARE(receiver.value(QLatin1String("Antenna")).toString(), QStringLiteral("loop"));
        QCOMPARE(receiver.value(QLatin1String("Sessions")).toInt(), 3);
        // The old total of 10.9 is cut to 10 before the 2 new seconds are added. A stored 12.9
        // would fail here, because toInt() gives 0 for a number that is not whole.
        QCOMPARE(receiver.value(QLatin1String("TotalSeconds")).toInt(), 12);
        QCOMPARE(receiver.value(QLatin1String("TotalDecodes")).toInt(), 6);
        const QJsonArray sessions = root.value(QLatin1String("Sessions")).toArray();
        QCOMPARE(sessions.size(), 2);
        // An older session entry is carried over as it is, without missing fields being filled in.
        QCOMPARE(sessions.at(0).toObject(), (QJsonObject{{"Host", "rx"}, {"Odd", true}}));
    }

    void historyTexts_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("history");
        // A missing file is the normal state before the first session, while a file of zero bytes,
        // in the next row, is reported as invalid. The present column exists to tell these two
        // apart, since both have empty content.
        QTest::newRow("absent") << false << QByteArray()
                                << "RECEIVER TOTALS\nNo completed receiver sessions yet.";
        QTest::newRow("zero bytes") << true << QByteArray()
                                    << "RECEIVER TOTALS\nStatus data file is not valid JSON.";
        QTest::newRow("array") << true << QByteArray("[]")
                               << "RECEIVER TOTALS\nStatus data file is not valid JSON.";
        // An empty object is valid, so the session heading appears too, with a text of its own for
        // an empty list.
        QTest::newRow("empty object")
            << true << QByteArray("{}")
            << "RECEIVER TOTALS\nNo completed receiver sessions yet.\n\nRECENT COMPLETED "
               "SESSIONS\nNo completed sessions.";
        // Values of the wrong type read as empty or zero: Host 5 and Port "x" become ":0", and the
        // frequency "7" becomes 0.000000. The total 90061.7 is cut to 90061 s, which is 86400 +
        // 3661, so one day and 01:01:01.
        QTest::newRow("wrong types")
            << true
            << QByteArray(R"({"Receivers": [{"Host": 5, "Port": "x", "TotalSeconds": 90061.7}],
                              "Sessions": [{"Host": "rx", "FrequencyMhz": "7"}]})")
            << "RECEIVER TOTALS\n:0 | Sessions: 0 | Time: 1d 01:01:01 | Decodes: 0 | Last UTC: \n\n"
               "RECENT COMPLETED SESSIONS\n | rx:0 | 0.000000 MHz | 00:00:00 | 0 decodes";
    }

    void historyTexts()
    {
        QFETCH(bool, present);
        QFETCH(QByteArray, content);
        QFETCH(QString, history);
        QDir().mkpath(DataPaths::dataFolder());
        if (present)
            writeFile(DataPaths::statusLog(), content);
        QCOMPARE(StatusLogFile::historyText(DataPaths::statusLog()), history);
    }

    void historyShowsLastTwentySessions()
    {
        for (int i = 1; i <= 25; ++i)
            recordSession(QStringLiteral("rx%1.example.org").arg(i % 3), 8073, i * 1000, i);
        const QStringList lines = StatusLogFile::historyText(DataPaths::statusLog()).split(QLatin1Char('\n'));
        QCOMPARE(lines.mid(0, 4),
                 (QStringList{
                     QStringLiteral("RECEIVER TOTALS"),
                     QStringLiteral("rx1.example.org:8073 | Sessions: 9 | Time: 00:01:57 | Decodes: 117 | "
                                    "Last UTC: 2026-12-18T10:15:25Z"),
                     QStringLiteral("rx2.example.org:8073 | Sessions: 8 | Time: 00:01:40 | Decodes: 100 | "
                                    "Last UTC: 2026-12-18T10:15:23Z"),
                     QStringLiteral("rx0.example.org:8073 | Sessions: 8 | Time: 00:01:48 | Decodes: 108 | "
                                    "Last UTC: 2026-12-18T10:15:24Z"),
                 }));
        QCOMPARE(lines.at(4), QString());
        QCOMPARE(lines.at(5), QStringLiteral("RECENT COMPLETED SESSIONS"));
        QCOMPARE(lines.size(), 6 + 20);
        QCOMPARE(lines.at(6), QStringLiteral("2026-12-18T10:15:00Z | rx1.example.org:8073 | 14.074000 MHz | "
                                             "00:00:25 | 25 decodes"));
        QCOMPARE(lines.last(), QStringLiteral("2026-12-18T10:15:00Z | rx0.example.org:8073 | 14.074000 MHz | "
                                              "00:00:06 | 6 decodes"));
    }

    void nothingRecordedWithoutSession()
    {
        {
            Engine engine;
            QVERIFY(engine.start(StartOptions(), nullptr));
            QVERIFY(!engine.channels().first()->session());
            engine.disconnectChannels(true);
        }
        QVERIFY(!QFile::exists(DataPaths::statusLog()));
    }

    // A status log that cannot be read as a JSON object is kept under a new
    // name before the new log replaces it.
    void damagedFileIsKept_data()
    {
        QTest::addColumn<QByteArray>("content");
        // A file of zero bytes counts as damaged as well, and an empty copy of it is made.
        QTest::newRow("zero bytes") << QByteArray();
        QTest::newRow("cut short") << QByteArray(R"({"Receivers": [{"Host": "rx")");
        QTest::newRow("not an object") << QByteArray("[1, 2, 3]");
    }

    void damagedFileIsKept()
    {
        QFETCH(QByteArray, content);
        QDir().mkpath(DataPaths::dataFolder());
        writeFile(DataPaths::statusLog(), content);
        const QStringList told = recordSession(QStringLiteral("rx"), 8073, 3000);

        const QString copy = DataPaths::statusLog() + QStringLiteral(".damaged-20261218T101503Z");
        QVERIFY(QFile::exists(copy));
        QCOMPARE(readFile(copy), content);
        QCOMPARE(told, QStringList{QStringLiteral("The damaged status log was kept as %1.").arg(copy)});
        QCOMPARE(statusLog().value(QLatin1String("Sessions")).toArray().size(), 1);
    }

    void damagedFileIsLeftWhenItCannotBeKept()
    {
        QDir().mkpath(DataPaths::dataFolder());
        writeFile(DataPaths::statusLog(), "not json");
        // The copy's name is taken by a folder, so the copy cannot be made.
        QDir().mkpath(DataPaths::statusLog() + QStringLiteral(".damaged-20261218T101503Z"));
        const QStringList told = recordSession(QStringLiteral("rx"), 8073, 3000);
        QCOMPARE(readFile(DataPaths::statusLog()), QByteArray("not json"));
        QCOMPARE(told.size(), 1);
        QVERIFY(told.first().startsWith(QStringLiteral("Status log save failed: ")));
    }

    void failedSaveIsLoggedAndSessionCleared()
    {
        QDir().mkpath(DataPaths::statusLog()); // a folder where the file should be
        const QStringList told = recordSession(QStringLiteral("rx"), 8073, 3000);
        QVERIFY(!told.isEmpty());
        QVERIFY(told.last().startsWith(QStringLiteral("Status log save failed: ")));
    }

    void windowShowsConnectionAndHistory()
    {
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        MainWindow window(engine);
        window.showStatusLog();
        auto *dialog = window.findChild<StatusLogWindow *>();
        QVERIFY(dialog);
        auto *view = dialog->findChild<QPlainTextEdit *>();
        auto *timer = dialog->findChild<QTimer *>();
        QVERIFY(view && timer);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("TORV Farlisten Status Log"));
        QCOMPARE(dialog->size(), QSize(760, 500));
        QVERIFY(view->isReadOnly());
        QCOMPARE(view->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(timer->interval(), 5000);
        QVERIFY(timer->isActive());
        const QString header = QStringLiteral("TORV FARLISTEN STATUS LOG\nData file: %1\n\nCURRENT CONNECTION\n")
                                   .arg(QDir::toNativeSeparators(DataPaths::statusLog()));
        QCOMPARE(view->toPlainText(),
                 header + QStringLiteral("Disconnected\n\nRECEIVER TOTALS\nNo completed receiver sessions yet."));

        // A running session, as the window shows it for a channel.
        const ReceiverSession running{QStringLiteral("rx.example.org"), 8074, 7.074, startMs, 4};
        const QString timing = QStringLiteral("12000 samples/s (nominal), delay correction 0.00 s");
        QVERIFY(statusLogWindowText(DataPaths::statusLog(), running, timing, startMs, {}, QString())
                    .contains(QStringLiteral("\nElapsed: 00:00:00\n")));
        QCOMPARE(statusLogWindowText(DataPaths::statusLog(), running, timing, startMs + 3725400, {},
                                     StatusLogFile::historyText(DataPaths::statusLog())),
                 header
                     + QStringLiteral("Receiver: rx.example.org:8074\nFrequency: 7.074000 MHz\n"
                                      "Audio rate: 12000 samples/s (nominal), delay correction 0.00 s\n"
                                      "Connected since UTC: 2026-12-18T10:15:00Z\nElapsed: 01:02:05\n"
                                      "Session decodes: 4\n\nRECEIVER TOTALS\nNo completed receiver "
                                      "sessions yet."));

        // A recorded session is in the history the window shows.
        StatusLogFile::addSession(DataPaths::statusLog(), running, startMs + 3725400);
        dialog->close();
        QTRY_VERIFY(!window.findChild<StatusLogWindow *>());
        window.showStatusLog();
        view = window.findChild<StatusLogWindow *>()->findChild<QPlainTextEdit *>();
        QCOMPARE(view->toPlainText(),
                 header
                     + QStringLiteral("Disconnected\n\nRECEIVER TOTALS\nrx.example.org:8074 | Sessions: 1 | "
                                      "Time: 01:02:05 | Decodes: 4 | Last UTC: 2026-12-18T11:17:05Z\n\n"
                                      "RECENT COMPLETED SESSIONS\n2026-12-18T10:15:00Z | rx.example.org:8074 | "
                                      "7.074000 MHz | 01:02:05 | 4 decodes"));
    }

    void windowOpensOnceAndForgetsItselfWhenClosed()
    {
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        MainWindow window(engine);
        window.showStatusLog();
        QPointer<StatusLogWindow> dialog = window.findChild<StatusLogWindow *>();
        QVERIFY(dialog);
        dialog->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("as it was"));
        QDir().mkpath(DataPaths::dataFolder());
        writeFile(DataPaths::statusLog(), "{}");
        window.showStatusLog();
        QCOMPARE(window.findChildren<StatusLogWindow *>().size(), 1);
        QCOMPARE(dialog->findChild<QPlainTextEdit *>()->toPlainText(), QStringLiteral("as it was"));

        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->click();
        QTRY_VERIFY(dialog.isNull());
        QVERIFY(!window.findChild<StatusLogWindow *>());

        window.showStatusLog();
        dialog = window.findChild<StatusLogWindow *>();
        QVERIFY(dialog);
        const QString shown = dialog->findChild<QPlainTextEdit *>()->toPlainText();
        QVERIFY(shown.endsWith(QStringLiteral("No completed sessions.")));
    }

    // Every addition reads the file again: a session another run added in
    // between stays.
    void anotherRunsSessionStays()
    {
        QVERIFY(recordSession(QStringLiteral("rx1"), 8073, 1000).isEmpty());
        const QJsonObject other =
            withCompletedSession(statusLog(), session(QStringLiteral("rx2"), 8073), startMs + 2000);
        writeFile(DataPaths::statusLog(), QJsonDocument(other).toJson());
        QVERIFY(recordSession(QStringLiteral("rx3"), 8073, 3000).isEmpty());
        const QJsonArray sessions = statusLog().value(QLatin1String("Sessions")).toArray();
        QCOMPARE(sessions.size(), 3);
        QCOMPARE(sessions.at(1)[QLatin1String("Host")].toString(), QStringLiteral("rx2"));
        QCOMPARE(statusLog().value(QLatin1String("Receivers")).toArray().size(), 3);
    }

    // While another writer holds the lock beside the log, an addition waits
    // for it and then adds to what that writer wrote.
    void additionWaitsForTheLock()
    {
        QDir().mkpath(DataPaths::dataFolder());
        QLockFile held(DataPaths::statusLog() + QStringLiteral(".lock"));
        QVERIFY(held.tryLock(0));
        const ReceiverSession waiting = session(QStringLiteral("rx1"), 8073);
        const QString path = DataPaths::statusLog();
        std::future<QStringList> added = std::async(std::launch::async, [path, waiting] {
            return StatusLogFile::addSession(path, waiting, startMs + 1000);
        });
        const QJsonObject other =
            withCompletedSession(QJsonObject(), session(QStringLiteral("rx2"), 8073), startMs + 2000);
        writeFile(path, QJsonDocument(other).toJson());
        held.unlock();
        QCOMPARE(added.get(), QStringList());
        const QJsonArray sessions = statusLog().value(QLatin1String("Sessions")).toArray();
        QCOMPARE(sessions.size(), 2);
        QCOMPARE(sessions.at(0)[QLatin1String("Host")].toString(), QStringLiteral("rx2"));
        QCOMPARE(sessions.at(1)[QLatin1String("Host")].toString(), QStringLiteral("rx1"));
    }
};

FARLISTEN_TEST_MAIN(StatusLogTest)
#include "tst_statuslog.moc"
