#include "core/base/clock.h"
#include "core/base/settingswriter.h"
#include "core/decode/decoderpool.h"
#include "core/decode/slot.h"
#include "core/engine/engine.h"
#include "core/engine/goodreceiverbook.h"
#include "core/store/datapaths.h"
#include "core/store/passwordstore.h"
#include "core/store/statuslogfile.h"
#include "core/base/savefile.h"
#include "core/base/settingsstore.h"
#include "gui/bandactivitywindow.h"
#include "gui/mainwindow.h"
#include "support/activitycapture.h"
#include "support/filecontent.h"
#include "support/scratchfilesystem.h"
#include "support/testenv.h"
#include "support/profilefile.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>

#include <functional>

namespace {

// 2026-12-25 10:15:03 UTC.
const qint64 startMs = 1798193703000;

// Keeps the order of activity.lines(), so first() of the result is the earliest line of that kind.
QStringList linesStartingWith(const ActivityCapture &activity, const QString &start)
{
    QStringList found;
    for (const QString &line : activity.lines())
        if (line.startsWith(start))
            found << line;
    return found;
}

// The system's English text for a full disk. Tests compare with it literally, so they depend on
// the message not being translated.
const QString noSpace = QStringLiteral("No space left on device");

using SettingsWrites = std::function<void(MainWindow &window)>;

ChannelConfig receiver(const QString &host)
{
    ChannelConfig channel;
    channel.host = host;
    return channel;
}

} // namespace

Q_DECLARE_METATYPE(SettingsWrites)

// Files on a full or read-only file system keep what they held, and the
// failure is told with the file and the reason.
class FileSafetyTest : public QObject
{
    Q_OBJECT

    qint64 now = startMs;

    // Adds a minute's session to the status log as a run does when its
    // stream ends, telling what went wrong as the run does.
    void recordSession(Engine &engine, const QString &host)
    {
        const ReceiverSession session{host, 8073, 14.074, now, 7};
        now += 60000;
        for (const QString &line : StatusLogFile::addSession(DataPaths::statusLog(), session, now))
            engine.tell(line);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The lambda reads the member at each call, so adding to now is enough to move the
        // program's time; the source need not be set again.
        Clock::setSource([this] { return now; });
        writeProfileWithFreeBridgePort();
    }

    void cleanupTestCase()
    {
        // The source holds a pointer to this object and must be gone before the object is.
        Clock::setSource({});
    }

    void savedFileIsReplacedWhole()
    {
        const QString path = QDir(DataPaths::dataFolder()).filePath(QStringLiteral("saved.txt"));
        writeFile(path, "old");
        const FileSave save = saveWholeFile(path, "new content\n");
        QVERIFY(save.saved());
        QCOMPARE(readFile(path), QByteArray("new content\n"));
    }

    void folderThatIsMissingFailsToOpen()
    {
        const QString path = QDir(DataPaths::dataFolder()).filePath(QStringLiteral("missing/saved.txt"));
        const FileSave save = saveWholeFile(path, "content");
        QCOMPARE(save.stage, FileSave::Stage::Open);
        QVERIFY(save.failure().startsWith(QDir::toNativeSeparators(path) + QStringLiteral(": ")));
        QVERIFY(!QFile::exists(path));
    }

    void fullFileSystemKeepsTheOldFile()
    {
        const QString folder = QDir(DataPaths::dataFolder()).filePath(QStringLiteral("full"));
        ScratchFileSystem scratch(folder, 64);
        SKIP_UNLESS_MOUNTED(scratch);
        const QString path = QDir(folder).filePath(QStringLiteral("saved.json"));
        writeFile(path, "[1, 2, 3]\n");
        scratch.fill();
        const FileSave save = saveWholeFile(path, QByteArray(20000, 'y'));
        QCOMPARE(save.stage, FileSave::Stage::Write);
        QCOMPARE(save.failure(), QStringLiteral("%1: %2").arg(path, noSpace));
        QCOMPARE(readFile(path), QByteArray("[1, 2, 3]\n"));
        QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"filler", "saved.json"}));
    }

    // The receiver passwords file keeps its entries and stays private; the
    // write that found no room says why.
    void fullDiskKeepsThePasswordsFile()
    {
        const QString folder = QDir(DataPaths::dataFolder()).filePath(QStringLiteral("passwords"));
        ScratchFileSystem scratch(folder, 64);
        SKIP_UNLESS_MOUNTED(scratch);
        const QString path = QDir(folder).filePath(QStringLiteral("receiver-passwords.json"));
        QString error;
        QVERIFY(writePasswordFile(path, QStringLiteral("kiwi:8073"), {QStringLiteral("kept"), QString()}, &error));
        const QByteArray kept = readFile(path);
        scratch.fill();
        const ReceiverPasswords longer{QString(20000, QLatin1Char('p')), QString()};
        QVERIFY(!writePasswordFile(path, QStringLiteral("other:8073"), longer, &error));
        QCOMPARE(error, noSpace);
        QCOMPARE(readFile(path), kept);
        QCOMPARE(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                               | QFileDevice::WriteUser);
        QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"filler", "receiver-passwords.json"}));
    }

    // The status log with its 40 sessions and the good receivers file stay
    // as they were; neither save reports success.
    void fullDiskKeepsStatusLogAndGoodReceivers()
    {
        ScratchFileSystem scratch(DataPaths::dataFolder());
        SKIP_UNLESS_MOUNTED(scratch);
        writeProfileWithFreeBridgePort();
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        for (int session = 0; session < 40; ++session)
            recordSession(engine, QStringLiteral("rx%1.example.org").arg(session));
        engine.goodReceivers()->record(receiver(QStringLiteral("rx0.example.org")), 3);
        const QByteArray statusLog = readFile(DataPaths::statusLog());
        const QByteArray goodReceivers = readFile(DataPaths::goodReceivers());
        QCOMPARE(QJsonDocument::fromJson(statusLog).object().value("Sessions").toArray().size(), 40);
        QCOMPARE(QJsonDocument::fromJson(goodReceivers).array().size(), 1);

        scratch.fill();
        ActivityCapture activity;
        recordSession(engine, QStringLiteral("rx40.example.org"));
        engine.goodReceivers()->record(receiver(QStringLiteral("new.example.org")), 5);

        QCOMPARE(readFile(DataPaths::statusLog()), statusLog);
        QCOMPARE(readFile(DataPaths::goodReceivers()), goodReceivers);
        QCOMPARE(activity.lines(),
                 (QStringList{QStringLiteral("The status log lock cannot be made; the session is added without it."),
                              QStringLiteral("Status log save failed: %1: %2").arg(DataPaths::statusLog(), noSpace),
                              QStringLiteral("GOOD RECEIVER SAVE FAILED: %1: %2")
                                  .arg(DataPaths::goodReceivers(), noSpace)}));
    }

    // Every change rewrites the default profile; a profile that cannot be
    // written says so once, and again only after a save worked in between.
    void readOnlyProfileIsToldOnce()
    {
        ScratchFileSystem scratch(DataPaths::dataFolder());
        SKIP_UNLESS_MOUNTED(scratch);
        writeProfileWithFreeBridgePort();
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        const QByteArray profile = readFile(DataPaths::defaultProfile());
        QVERIFY(scratch.makeReadOnly());
        ActivityCapture activity;
        ChannelConfig channel = receiver(QStringLiteral("rx.example.org"));
        engine.setChannels({channel});
        channel.port = 8074;
        engine.setChannels({channel});
        QCOMPARE(readFile(DataPaths::defaultProfile()), profile);
        const QStringList told = linesStartingWith(activity, QStringLiteral("Profile save failed: "));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith(QStringLiteral("Profile save failed: %1: ").arg(DataPaths::defaultProfile())),
                 qPrintable(told.first()));
        QCOMPARE(activity.lines().size(), 1);
    }

    // Whatever writes the settings, a store that cannot be written is told once.
    void readOnlySettingsStoreIsToldOnce_data()
    {
        QTest::addColumn<SettingsWrites>("writes");
        QTest::newRow("settings stored") << SettingsWrites([](MainWindow &window) {
            window.engine().settings()->store(QStringLiteral("highlight/calls"), QStringList{QStringLiteral("W1AW")});
            window.engine().settings()->store(QStringLiteral("decoder/depth"), 3);
        });
        // Closing keeps its size, place and sliders.
        QTest::newRow("Band Activity closed twice") << SettingsWrites([](MainWindow &window) {
            for (int round = 0; round < 2; ++round) {
                window.showBandActivity();
                QVERIFY(window.findChild<BandActivityWindow *>());
                window.findChild<BandActivityWindow *>()->close();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QVERIFY(!window.findChild<BandActivityWindow *>());
            }
        });
    }

    void readOnlySettingsStoreIsToldOnce()
    {
        QFETCH(SettingsWrites, writes);
        const QString settingsFile = QSettings(QStringLiteral("TORV"), QStringLiteral("TORV Farlisten")).fileName();
        ScratchFileSystem scratch(QFileInfo(settingsFile).absolutePath());
        SKIP_UNLESS_MOUNTED(scratch);
        writeProfileWithFreeBridgePort();
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        MainWindow window(engine);
        engine.settings()->store(QStringLiteral("highlight/calls"), QStringList{QStringLiteral("K1ABC")});
        QVERIFY(scratch.makeReadOnly());
        ActivityCapture activity;
        writes(window);
        QCOMPARE(activity.lines(),
                 QStringList{QStringLiteral("Settings could not be saved: %1: the file cannot be written. "
                                            "Changes will not be kept.")
                                 .arg(settingsFile)});
    }

    // Without room for the slot audio no slot decodes; the reason is told
    // once for the whole run of failing slots.
    void fullCaptureFolderIsToldOnce()
    {
        const QString folder = QDir(DataPaths::dataFolder()).filePath(QStringLiteral("capture"));
        ScratchFileSystem scratch(folder);
        SKIP_UNLESS_MOUNTED(scratch);
        scratch.fill();
        qputenv("TORV_JT9_PATH", "/usr/bin/jt9");
        DecoderPool pool;
        DecoderQueue queue(&pool);
        QStringList activity;
        QObject::connect(&queue, &DecoderQueue::activity, [&activity](const QString &text) { activity << text; });
        SlotWork work;
        work.audio = QByteArray(Slot::byteCount, '\0');
        work.captureDir = folder;
        for (const qint64 slot : {startMs, startMs + Slot::lengthMs}) {
            work.slotStartMs = slot;
            queue.submit(work);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!activity.isEmpty() && pool.runningSlices() == 0 && pool.waitingSlots() == 0, 30000);
        const QStringList told = activity.filter(QRegularExpression(QStringLiteral("^Slot audio cannot be written: ")));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(noSpace), qPrintable(told.first()));
        QCOMPARE(activity.size(), 1);
    }
};

FARLISTEN_TEST_MAIN(FileSafetyTest)
#include "tst_filesafety.moc"
