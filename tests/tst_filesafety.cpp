#include "core/base/clock.h"
#include "gui/mainwindow.h"
#include "core/decode/capture.h"
#include "core/decode/slot.h"
#include "core/store/passwordstore.h"
#include "core/base/savefile.h"
#include "core/base/settingsstore.h"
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
#include <QSettings>

#include <functional>

namespace {

// 2026-12-25 10:15:03 UTC.
const qint64 startMs = 1798193703000;

QStringList linesStartingWith(const ActivityCapture &activity, const QString &start)
{
    QStringList found;
    for (const QString &line : activity.lines())
        if (line.startsWith(start))
            found << line;
    return found;
}

const QString noSpace = QStringLiteral("No space left on device");

using SettingsWrites = std::function<void(MainWindow &window)>;

} // namespace

Q_DECLARE_METATYPE(SettingsWrites)

// Files on a full or read-only file system keep what they held, and the
// failure is told with the file and the reason.
class FileSafetyTest : public QObject
{
    Q_OBJECT

    qint64 now = startMs;

    void recordSession(MainWindow &window, const QString &host)
    {
        window.kiwiHost = host;
        window.beginReceiverSession();
        window.sessionDecodes = 7;
        now += 60000;
        window.recordCompletedSession();
    }

private Q_SLOTS:
    void initTestCase()
    {
        Clock::setSource([this] { return now; });
        writeProfileWithFreeBridgePort();
    }

    void cleanupTestCase()
    {
        Clock::setSource({});
    }

    void savedFileIsReplacedWhole()
    {
        const QString path = QDir(MainWindow::dataFolder()).filePath(QStringLiteral("saved.txt"));
        writeFile(path, "old");
        const FileSave save = saveWholeFile(path, "new content\n");
        QVERIFY(save.saved());
        QCOMPARE(readFile(path), QByteArray("new content\n"));
    }

    void folderThatIsMissingFailsToOpen()
    {
        const QString path = QDir(MainWindow::dataFolder()).filePath(QStringLiteral("missing/saved.txt"));
        const FileSave save = saveWholeFile(path, "content");
        QCOMPARE(save.stage, FileSave::Stage::Open);
        QVERIFY(save.failure().startsWith(QDir::toNativeSeparators(path) + QStringLiteral(": ")));
        QVERIFY(!QFile::exists(path));
    }

    void fullFileSystemKeepsTheOldFile()
    {
        const QString folder = QDir(MainWindow::dataFolder()).filePath(QStringLiteral("full"));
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
        const QString folder = QDir(MainWindow::dataFolder()).filePath(QStringLiteral("passwords"));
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
        ScratchFileSystem scratch(MainWindow::dataFolder());
        SKIP_UNLESS_MOUNTED(scratch);
        writeProfileWithFreeBridgePort();
        MainWindow window;
        for (int session = 0; session < 40; ++session)
            recordSession(window, QStringLiteral("rx%1.example.org").arg(session));
        window.kiwiHost = QStringLiteral("rx0.example.org");
        window.recordGoodReceiver(3);
        const QByteArray statusLog = readFile(MainWindow::statusLogPath());
        const QByteArray goodReceivers = readFile(MainWindow::goodReceiversPath());
        QCOMPARE(QJsonDocument::fromJson(statusLog).object().value("Sessions").toArray().size(), 40);
        QCOMPARE(QJsonDocument::fromJson(goodReceivers).array().size(), 1);

        scratch.fill();
        ActivityCapture activity;
        recordSession(window, QStringLiteral("rx40.example.org"));
        window.kiwiHost = QStringLiteral("new.example.org");
        window.recordGoodReceiver(5);

        QCOMPARE(readFile(MainWindow::statusLogPath()), statusLog);
        QCOMPARE(readFile(MainWindow::goodReceiversPath()), goodReceivers);
        QCOMPARE(activity.lines(),
                 (QStringList{QStringLiteral("Status log save failed: %1: %2").arg(MainWindow::statusLogPath(), noSpace),
                              QStringLiteral("GOOD RECEIVER SAVE FAILED: %1: %2")
                                  .arg(MainWindow::goodReceiversPath(), noSpace)}));
    }

    // Every change rewrites the default profile; a profile that cannot be
    // written says so once, and again only after a save worked in between.
    void readOnlyProfileIsToldOnce()
    {
        ScratchFileSystem scratch(MainWindow::dataFolder());
        SKIP_UNLESS_MOUNTED(scratch);
        writeProfileWithFreeBridgePort();
        MainWindow window;
        const QByteArray profile = readFile(MainWindow::defaultProfilePath());
        QVERIFY(scratch.makeReadOnly());
        ActivityCapture activity;
        window.kiwiHost = QStringLiteral("rx.example.org");
        window.saveDefaultProfile();
        window.kiwiPort = 8074;
        window.saveDefaultProfile();
        QCOMPARE(readFile(MainWindow::defaultProfilePath()), profile);
        const QStringList told = linesStartingWith(activity, QStringLiteral("Profile save failed: "));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith(QStringLiteral("Profile save failed: %1: ").arg(MainWindow::defaultProfilePath())),
                 qPrintable(told.first()));
        QCOMPARE(activity.lines().size(), 1);
    }

    // Whatever writes the settings, a store that cannot be written is told once.
    void readOnlySettingsStoreIsToldOnce_data()
    {
        QTest::addColumn<SettingsWrites>("writes");
        QTest::newRow("settings stored") << SettingsWrites([](MainWindow &window) {
            window.storeSetting(QStringLiteral("highlight/calls"), QStringList{QStringLiteral("W1AW")});
            window.storeSetting(QStringLiteral("decoder/depth"), 3);
        });
        // Closing keeps its size, place and sliders.
        QTest::newRow("Band Activity closed twice") << SettingsWrites([](MainWindow &window) {
            for (int round = 0; round < 2; ++round) {
                window.showBandActivity();
                window.bandActivityDialog->close();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QVERIFY(!window.bandActivityDialog);
            }
        });
    }

    void readOnlySettingsStoreIsToldOnce()
    {
        QFETCH(SettingsWrites, writes);
        const QString settingsFile = QSettings(QStringLiteral("TORV"), QStringLiteral("TORV Farlisten")).fileName();
        ScratchFileSystem scratch(QFileInfo(settingsFile).absolutePath());
        SKIP_UNLESS_MOUNTED(scratch);
        MainWindow window;
        window.storeSetting(QStringLiteral("highlight/calls"), QStringList{QStringLiteral("K1ABC")});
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
        const QString folder = QDir(MainWindow::dataFolder()).filePath(QStringLiteral("capture"));
        ScratchFileSystem scratch(folder);
        SKIP_UNLESS_MOUNTED(scratch);
        scratch.fill();
        qputenv("TORV_JT9_PATH", "/usr/bin/jt9");
        KiwiAudioCapture capture;
        capture.captureDir = folder;
        ActivityCapture activity;
        const QByteArray silence(Slot::byteCount, '\0');
        capture.queueDecodeSlices(startMs, silence);
        capture.queueDecodeSlices(startMs + Slot::lengthMs, silence);
        QTRY_VERIFY_WITH_TIMEOUT(!capture.decoding(), 30000);
        const QStringList told = linesStartingWith(activity, QStringLiteral("Slot audio cannot be written: "));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(noSpace), qPrintable(told.first()));
        QCOMPARE(activity.lines().size(), 1);
    }
};

FARLISTEN_TEST_MAIN(FileSafetyTest)
#include "tst_filesafety.moc"
