#include "core/engine/engine.h"
#include "core/store/datapaths.h"
#include "gui/mainwindow.h"
#include "core/outputs/decodelog.h"
#include "support/activitycapture.h"
#include "support/filecontent.h"
#include "support/jt9lines.h"
#include "support/menucommand.h"
#include "support/scratchfilesystem.h"
#include "support/startedengine.h"
#include "support/testenv.h"
#include "support/channeldecodes.h"
#include "support/profilefile.h"

#include <QAction>
#include <QDateTime>
#include <QDesktopServices>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

Q_DECLARE_METATYPE(Mode)

// Receives the URLs the program asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    // setUrlHandler finds this by the name "open" through the meta-object, so it has to stay a
    // slot that takes one QUrl.
    void open(const QUrl &url) { urls << url; }

public:
    QList<QUrl> urls;
};

class DecodeLogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        writeProfileWithFreeBridgePort();
        QFile::remove(DataPaths::decodeLog());
        QSettings(QStringLiteral("TORV"), QStringLiteral("TORV Farlisten")).remove(QStringLiteral("log"));
    }

    void lineForm_data()
    {
        QTest::addColumn<qint64>("slotStartMs");
        QTest::addColumn<double>("dialMhz");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("jt9Line");
        QTest::addColumn<QString>("expected");
        const qint64 october27 =
            QDateTime(QDate(2026, 10, 27), QTime(14, 30, 15), Qt::UTC).toMSecsSinceEpoch();
        QTest::newRow("20 m") << datedSlotMs << 14.074 << Mode::Ft8 << "123015 -12  0.3 1234 ~  CQ K1ABC FN42"
                              << "261016_123015    14.074 Rx FT8    -12  0.3 1234 CQ K1ABC FN42";
        QTest::newRow("40 m, negative DT, DF under 1000")
            << october27 << 7.074 << Mode::Ft8 << "143015  -9 -0.2  627 ~  CQ N0CALL FN31"
            << "261027_143015     7.074 Rx FT8     -9 -0.2  627 CQ N0CALL FN31";
        QTest::newRow("positive SNR, small DF") << datedSlotMs << 14.074 << Mode::Ft8 << "123015  +5  1.1   88 ~  K1ABC W9XYZ -07"
                                                << "261016_123015    14.074 Rx FT8      5  1.1   88 K1ABC W9XYZ -07";
        // jt9's columns from the message on, as WSJT-X keeps them: the
        // message padded to 37, "?" in its last column, the AP mark after.
        QTest::newRow("a-priori mark in its column")
            << datedSlotMs << 14.074 << Mode::Ft8 << "123015 -15  0.3 1234 ~  CQ K1ABC FN42                         a1"
            << "261016_123015    14.074 Rx FT8    -15  0.3 1234 CQ K1ABC FN42                         a1";
        QTest::newRow("low confidence and a-priori marks kept")
            << datedSlotMs << 14.074 << Mode::Ft8 << "123015 -21  0.1 2210 ~  K1ABC W9XYZ RR73                    ? a2"
            << "261016_123015    14.074 Rx FT8    -21  0.1 2210 K1ABC W9XYZ RR73                    ? a2";
        QTest::newRow("FT4") << datedSlotMs + 7500 << 14.080 << Mode::Ft4 << "123022  -3  0.2  950 ~  CQ K1ABC FN42"
                             << "261016_123022    14.080 Rx FT4     -3  0.2  950 CQ K1ABC FN42";
        QTest::newRow("high band") << datedSlotMs << 28.074 << Mode::Ft8 << "123015 -15  0.0 1500 ~  CQ DX JA1XYZ PM95"
                                   << "261016_123015    28.074 Rx FT8    -15  0.0 1500 CQ DX JA1XYZ PM95";
    }

    void lineForm()
    {
        QFETCH(qint64, slotStartMs);
        QFETCH(double, dialMhz);
        QFETCH(Mode, mode);
        QFETCH(QString, jt9Line);
        QFETCH(QString, expected);
        const Ft8Decode decode = parseDecodeLine(jt9Line);
        QVERIFY(decode.valid);
        QCOMPARE(decodeLogLine(slotStartMs, dialMhz, mode, decode), expected);
    }

    // Written through the capture's slot signal, as the program runs; what
    // was in the file before stays, and each slot is added once.
    void appendsAcrossRestarts()
    {
        {
            QVERIFY(QDir().mkpath(DataPaths::dataFolder()));
            writeFile(DataPaths::decodeLog(), "an older program's line\n");
        }
        {
            const auto engine = startedEngine({channelOn(14.074)});
            announceSlot(firstChannel(*engine), datedSlotMs, {"123015 -12  0.3 1234 ~  CQ K1ABC FN42", "123015 ~ not a decode"});
        }
        {
            const auto engine = startedEngine({channelOn(7.074)});
            announceSlot(firstChannel(*engine), datedSlotMs + 15000, {"123030  -9 -0.2  627 ~  CQ N0CALL FN31"});
        }
        QCOMPARE(readFile(DataPaths::decodeLog()),
                 QByteArray("an older program's line\n"
                            "261016_123015    14.074 Rx FT8    -12  0.3 1234 CQ K1ABC FN42\n"
                            "261016_123030     7.074 Rx FT8     -9 -0.2  627 CQ N0CALL FN31\n"));
    }

    // Channels on two bands, one of them FT4: each channel's decodes are
    // written at its own dial frequency and in its own mode.
    void eachChannelAtItsOwnDialAndMode()
    {
        const auto engine = startedEngine({channelOn(7.074), channelOn(14.080, Mode::Ft4)});
        QCOMPARE(engine->channels().size(), 2);
        announceSlot(*engine->channels().at(0), datedSlotMs, {"123015 -12  0.3 1234 ~  CQ K1ABC FN42"});
        announceSlot(*engine->channels().at(1), datedSlotMs + 7500, {"123022  -3  0.2  950 +  CQ W9XYZ EN37"});
        announceSlot(*engine->channels().at(0), datedSlotMs + 15000, {"123030  -9 -0.2  627 ~  CQ N0CALL FN31"});
        QCOMPARE(readFile(DataPaths::decodeLog()),
                 QByteArray("261016_123015     7.074 Rx FT8    -12  0.3 1234 CQ K1ABC FN42\n"
                            "261016_123022    14.080 Rx FT4     -3  0.2  950 CQ W9XYZ EN37\n"
                            "261016_123030     7.074 Rx FT8     -9 -0.2  627 CQ N0CALL FN31\n"));
    }

    void offWritesNothing()
    {
        const auto engine = startedEngine();
        MainWindow window(*engine);
        QAction *entry = menuCommand(window, QStringLiteral("Write Decode Log (ALL.TXT)"));
        QVERIFY(entry && entry->isCheckable());
        QVERIFY(entry->isChecked());
        entry->trigger();
        announceSlot(firstChannel(*engine), datedSlotMs, {"123015 -12  0.3 1234 ~  CQ K1ABC FN42"});
        QVERIFY(!QFile::exists(DataPaths::decodeLog()));
    }

    void offStaysOffAfterRestart()
    {
        {
            const auto engine = startedEngine();
            MainWindow window(*engine);
            menuCommand(window, QStringLiteral("Write Decode Log (ALL.TXT)"))->trigger();
        }
        const auto engine = startedEngine();
        MainWindow restarted(*engine);
        QVERIFY(!menuCommand(restarted, QStringLiteral("Write Decode Log (ALL.TXT)"))->isChecked());
        menuCommand(restarted, QStringLiteral("Write Decode Log (ALL.TXT)"))->trigger();
        announceSlot(firstChannel(*engine), datedSlotMs, {"123015 -12  0.3 1234 ~  CQ K1ABC FN42"});
        QVERIFY(readFile(DataPaths::decodeLog()).endsWith("CQ K1ABC FN42\n"));
    }

    // A folder that cannot be made and a file that cannot be opened: one
    // line for each, however many slots fail.
    void unwritableFile()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("blocker")), QByteArray());
        const QList<Ft8Decode> decodes = parseDecodeLines({"123015 -12  0.3 1234 ~  CQ K1ABC FN42"});
        DecodeLog underFile(dir.filePath(QStringLiteral("blocker/ALL.TXT")));
        QSignalSpy reports(&underFile, &DecodeLog::activity);
        for (int slot = 0; slot < 3; ++slot)
            underFile.write(datedSlotMs + slot * 15000, decodes, 14.074, Mode::Ft8);
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.at(0).at(0).toString(), QStringLiteral("Decode log: cannot create the folder %1")
                                                     .arg(dir.filePath(QStringLiteral("blocker"))));

        // ALL.TXT is a folder: the program says so once and goes on.
        QVERIFY(QDir().mkpath(DataPaths::decodeLog()));
        ActivityCapture activity;
        {
            const auto engine = startedEngine();
            for (int slot = 0; slot < 3; ++slot)
                announceSlot(firstChannel(*engine), datedSlotMs + slot * 15000, {"123015 -12  0.3 1234 ~  CQ K1ABC FN42"});
        }
        QVERIFY(QDir().rmdir(DataPaths::decodeLog()));
        const QStringList failures = activity.lines().filter(QStringLiteral("Decode log"));
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.at(0).startsWith(QStringLiteral("Decode log: cannot open %1: ")
                                               .arg(DataPaths::decodeLog())),
                 qPrintable(failures.at(0)));
    }

    // A full disk: one line, and the log holds what it held, with no part
    // of a line at its end.
    void fullDisk()
    {
        const QString folder = QDir(DataPaths::dataFolder()).filePath(QStringLiteral("full"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("ALL.TXT"));
        const QByteArray earlier = "261016_123000    14.074 Rx FT8    -12  0.3 1234 CQ K1ABC FN42\n";
        QStringList reports;
        {
            ScratchFileSystem scratch(folder, 64);
            SKIP_UNLESS_MOUNTED(scratch);
            writeFile(path, earlier);
            scratch.fill();
            DecodeLog log(path);
            QObject::connect(&log, &DecodeLog::activity, [&reports](const QString &text) { reports << text; });
            // More than the page the file already has: part of it would fit.
            QStringList lines;
            for (int i = 0; i < 100; ++i)
                lines << QStringLiteral("123015 -12  0.3 %1 ~  CQ K1ABC FN42").arg(200 + 25 * i);
            for (int slot = 0; slot < 3; ++slot)
                log.write(datedSlotMs + slot * 15000, parseDecodeLines(lines), 14.074, Mode::Ft8);
            QCOMPARE(readFile(path), earlier);
        }
        QCOMPARE(reports, QStringList{QStringLiteral("Decode log: writing %1 failed: No space left on device").arg(path)});
    }

    void openDataFolder()
    {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        const auto engine = startedEngine();
        MainWindow window(*engine);
        menuCommand(window, QStringLiteral("Open Data Folder"))->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(DataPaths::dataFolder())});
        QVERIFY(QDir(DataPaths::dataFolder()).exists());
    }
};

FARLISTEN_TEST_MAIN(DecodeLogTest)
#include "tst_decodelog.moc"
