#include "gui/mainwindow.h"
#include "core/base/platform.h"
#include "core/decode/jt9rules.h"
#include "core/base/settingsstore.h"
#include "core/decode/decoderpool.h"
#include "core/engine/engine.h"
#include "core/store/datapaths.h"
#include "support/activitycapture.h"
#include "support/filecontent.h"
#include "support/menucommand.h"
#include "support/modalwatcher.h"
#include "support/testenv.h"
#include "support/profilefile.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

enum class Rules { Linux, Windows };

// Both rule sets can be asked on one host, so the Windows rows are judged on Linux too, with
// ordinary files that carry Windows names.
const Jt9Platform &platformOf(Rules rules)
{
    return rules == Rules::Linux ? linuxJt9Platform() : windowsJt9Platform();
}

QString storedJt9Path()
{
    return QJsonDocument::fromJson(readFile(DataPaths::defaultProfile()))
        .object()
        .value(QStringLiteral("Jt9Path"))
        .toString();
}

// The Decoder menu's manual choice, as the user makes it.
void selectJt9(MainWindow &window)
{
    QAction *command = menuCommand(window, QStringLiteral("Select Installed jt9.exe..."));
    QVERIFY(command);
    command->trigger();
}

} // namespace

// addColumn() and QFETCH need the enum as a meta type. The macro specialises a Qt template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Rules)

class Jt9FinderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;

    // Creates the files (relative to a fresh tree); the first one is the
    // decoder, made executable when asked.
    QString makeTree(const QString &name, const QStringList &files, bool executable = true)
    {
        const QString root = folder.filePath(name);
        // Rows of one test share a tree name. Without the removal, usr/bin/wsjtx from the row
        // "linux installed" would still lie beside jt9 in "linux nothing beside", which expects a
        // refusal.
        QDir(root).removeRecursively();
        for (const QString &relative : files) {
            const QString path = root + QLatin1Char('/') + relative;
            QDir().mkpath(QFileInfo(path).absolutePath());
            writeFile(path, "#!/bin/sh\n");
            // The companion files get no execute bit: the rules are expected to ask it of the
            // decoder alone.
            if (executable && relative == files.first())
                QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        }
        // The list needs at least one entry, since the first one is also the result.
        return root + QLatin1Char('/') + files.first();
    }

    // A tree that the Linux rules accept: an executable decoder with wsjtx in the same folder. The
    // decoder's file name can be given in another spelling, such as JT9.
    QString installedCopy(const QString &name, const QString &decoder = QStringLiteral("jt9"))
    {
        return makeTree(name, {QStringLiteral("bin/") + decoder, QStringLiteral("bin/wsjtx")});
    }

    // A default profile with the stored decoder and a bridge port of the test's own.
    static void writeDefaultProfile(const QString &jt9Path)
    {
        const QJsonObject profile{{QStringLiteral("Jt9Path"), jt9Path},
                                  {QStringLiteral("BridgePort"), int(freeLoopbackPort())}};
        writeFile(DataPaths::defaultProfile(), QJsonDocument(profile).toJson());
    }

private Q_SLOTS:
    void init()
    {
        QDir(DataPaths::dataFolder()).removeRecursively();
        writeProfileWithFreeBridgePort();
        qunsetenv("TORV_JT9_PATH");
    }

    void validator_data()
    {
        QTest::addColumn<Rules>("rules");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("usable");
        // The first file of each row is the decoder; "executable" says whether it gets the execute
        // bit, "usable" what the rules must answer.
        const auto row = [](const char *name, Rules rules, const QStringList &files, bool executable, bool usable) {
            QTest::newRow(name) << rules << files << executable << usable;
        };
        row("linux installed", Rules::Linux, {"usr/bin/jt9", "usr/bin/wsjtx"}, true, true);
        row("linux wsjt-z beside", Rules::Linux, {"opt/z/jt9", "opt/z/wsjt-z"}, true, true);
        row("linux nothing beside", Rules::Linux, {"usr/bin/jt9"}, true, false);
        row("linux not executable", Rules::Linux, {"usr/bin/jt9", "usr/bin/wsjtx"}, false, false);
        row("linux windows program beside", Rules::Linux, {"bin/jt9", "bin/wsjtx.exe"}, true, false);
        // From here to "stagecoach" each tree has an executable decoder and its program, so the
        // folder name alone causes the refusal. Build, Debug and Stage2 show that upper case does
        // not help, and Stage2 and steps that a folder further up counts as well.
        row("linux build folder", Rules::Linux, {"wsjtx/Build/jt9", "wsjtx/Build/wsjtx"}, true, false);
        row("linux Debug folder", Rules::Linux, {"x/Debug/jt9", "x/Debug/wsjtx"}, true, false);
        row("linux Stage2 folder", Rules::Linux, {"Stage2/bin/jt9", "Stage2/bin/wsjtx"}, true, false);
        row("linux under steps", Rules::Linux, {"steps/bin/jt9", "steps/bin/wsjtx"}, true, false);
        row("linux src folder", Rules::Linux, {"src/jt9", "src/wsjtx"}, true, false);
        row("linux CMakeFiles", Rules::Linux, {"CMakeFiles/jt9", "CMakeFiles/wsjtx"}, true, false);
        row("linux accepted_stage", Rules::Linux, {"accepted_stage/jt9", "accepted_stage/wsjtx"}, true, false);
        row("linux best_accepted", Rules::Linux, {"best_accepted/jt9", "best_accepted/wsjtx"}, true, false);
        // The pair shows how names are matched: a folder that merely begins with "stage" is
        // refused, while "build" inside "rebuild" does no harm.
        row("linux a folder named stagecoach", Rules::Linux, {"stagecoach/jt9", "stagecoach/wsjtx"}, true, false);
        row("linux a folder named rebuild", Rules::Linux, {"rebuild/jt9", "rebuild/wsjtx"}, true, true);
        // Usable without the execute bit: the Windows rules do not ask for it. They want a Qt core
        // library beside the decoder instead, as well as the program.
        row("windows Qt6Core and wsjt-z", Rules::Windows, {"bin/jt9.exe", "bin/Qt6Core.dll", "bin/wsjt-z.exe"}, false,
            true);
        row("windows Qt5Core and wsjtx", Rules::Windows, {"bin/jt9.exe", "bin/Qt5Core.dll", "bin/wsjtx.exe"}, false,
            true);
        row("windows no Qt library", Rules::Windows, {"bin/jt9.exe", "bin/wsjtx.exe"}, true, false);
        row("windows no program", Rules::Windows, {"bin/jt9.exe", "bin/Qt5Core.dll"}, false, false);
        row("windows build folder", Rules::Windows, {"build/jt9.exe", "build/Qt5Core.dll", "build/wsjtx.exe"}, false,
            false);
    }

    void validator()
    {
        QFETCH(Rules, rules);
        QFETCH(QStringList, files);
        QFETCH(bool, executable);
        QFETCH(bool, usable);
        const QString decoder = makeTree(QStringLiteral("tree"), files, executable);
        QCOMPARE(isInstalledJt9(decoder, platformOf(rules)), usable);
    }

    // The first path is a folder called jt9, made by putting a readme into it. Its name and the
    // wsjtx beside it fit, so it must fail for not being a file. The second path does not exist at
    // all.
    void validatorRejectsWhatIsNoFile()
    {
        const QString decoder = makeTree(QStringLiteral("tree"), {"bin/jt9/readme", "bin/wsjtx"});
        QVERIFY(!isInstalledJt9(QFileInfo(decoder).absolutePath(), linuxJt9Platform()));
        QVERIFY(!isInstalledJt9(folder.filePath(QStringLiteral("none/jt9")), linuxJt9Platform()));
    }

    void developmentPrefixes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("onWindows");
        QTest::addColumn<bool>("onLinux");
        QTest::newRow("farlisten copy") << "c:/torv-farlisten/bin/jt9.exe" << false << true;
        QTest::newRow("modded wsjt-x") << "c:/wsjt-x_v3.0.2_torv-mods/bin/jt9.exe" << false << true;
        QTest::newRow("program files") << "c:/program files/wsjt-x/bin/jt9.exe" << true << true;
    }

    // Judges the path as text; none of these files is created. The two development folders are
    // refused by the Windows rules alone, so the same path has a different answer under the Linux
    // rules.
    void developmentPrefixes()
    {
        QFETCH(QString, path);
        QFETCH(bool, onWindows);
        QFETCH(bool, onLinux);
        QCOMPARE(isReleasePath(path, windowsJt9Platform()), onWindows);
        QCOMPARE(isReleasePath(path, linuxJt9Platform()), onLinux);
    }

    // Each path is made absolute and clean before it is compared without regard to case, and the
    // first spelling is the one that stays. So /./BIN//Jt9 and /lib/../bin/jt9 both count as the
    // /bin/jt9 already listed, and the blank entry is dropped.
    void candidatesAreDistinct()
    {
        QStringList candidates;
        QSet<QString> seen;
        const QString base = folder.filePath(QStringLiteral("dup"));
        addJt9Candidate(candidates, seen, base + QStringLiteral("/bin/jt9"));
        addJt9Candidate(candidates, seen, base + QStringLiteral("/./BIN//Jt9"));
        addJt9Candidate(candidates, seen, QStringLiteral("   "));
        addJt9Candidate(candidates, seen, base + QStringLiteral("/lib/../bin/jt9"));
        QDir().mkpath(base);
        // Relative candidates are resolved against the working directory. From here bin/jt9 is
        // once more the first entry, while other/jt9 is new.
        QVERIFY(QDir::setCurrent(base));
        addJt9Candidate(candidates, seen, QStringLiteral("bin/jt9"));
        addJt9Candidate(candidates, seen, QStringLiteral("other/jt9"));
        QDir::setCurrent(folder.path());
        QCOMPARE(candidates, (QStringList{base + QStringLiteral("/bin/jt9"), base + QStringLiteral("/other/jt9")}));
    }

    void windowsCandidateOrder()
    {
        const QString programFiles = folder.filePath(QStringLiteral("pf"));
        const QString localAppData = folder.filePath(QStringLiteral("la"));
        const QString fixed = makeTree(QStringLiteral("pf/WSJT-X"), {"bin/jt9.exe"});
        const QString older = makeTree(QStringLiteral("pf/WSJT/a"), {"bin/jt9.exe"});
        // The upper-case name must be found by the search and listed in its own spelling.
        const QString newer = makeTree(QStringLiteral("pf/WSJT/b"), {"bin/JT9.EXE", "bin/readme.txt"});
        // Has neither jt9.exe nor another spelling of it, so this folder must add nothing to the
        // list.
        makeTree(QStringLiteral("pf/WSJT/c"), {"bin/.hidden/x.txt", "bin/jt9.exe.old"});
        QFile(older).setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime);
        // Stands in for the environment, so the host's own variables cannot change the list. Names
        // other than these two give an empty string.
        const auto variable = [&](const QString &name) {
            if (name == QLatin1String("ProgramFiles"))
                return programFiles;
            return name == QLatin1String("LOCALAPPDATA") ? localAppData : QString();
        };
        const QStringList candidates =
            jt9Candidates(windowsJt9Platform(), QStringLiteral("/stored/jt9.exe"), QStringLiteral("/program"), variable);
        // Fixed places are listed whether or not a file is there: nothing was created under
        // localAppData. The C: paths go through QFileInfo because they are relative on Linux,
        // where the working directory is put in front. The copies found below WSJT come last, b
        // before a.
        const QStringList expected = {
            QStringLiteral("/stored/jt9.exe"),
            QStringLiteral("/program/jt9.exe"),
            QFileInfo(QStringLiteral("C:/WSJT/wsjtx/bin/jt9.exe")).absoluteFilePath(),
            QFileInfo(QStringLiteral("C:/WSJT/wsjtz/bin/jt9.exe")).absoluteFilePath(),
            fixed,
            localAppData + QStringLiteral("/Programs/WSJT-X/bin/jt9.exe"),
            newer,
            older,
        };
        QCOMPARE(candidates, expected);
    }

    void linuxCandidateOrder()
    {
        const QStringList candidates =
            jt9Candidates(linuxJt9Platform(), QStringLiteral("/usr/bin/./jt9"), QStringLiteral("/program"),
                          [](const QString &) { return QStringLiteral("/nowhere"); });
        // The stored path leads in its cleaned form. The comparison stops after four entries, so
        // places further down may change without failing here.
        QCOMPARE(candidates.mid(0, 4), (QStringList{"/usr/bin/jt9", "/program/jt9", "/usr/local/bin/jt9",
                                                     "/opt/wsjtx/bin/jt9"}));
    }

    void startPreparesDecoding()
    {
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        const DecodeSettings settings = engine.decodeSettings();
        QCOMPARE(settings.captureFolder,
                 QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../capture")));
        QCOMPARE(settings.depth, 2);
        QVERIFY(DecoderPool::defaultProcesses() >= 4);
    }

    void decodeDepthSetting_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("depth");
        QTest::newRow("1") << QVariant(1) << 1;
        QTest::newRow("3") << QVariant(3) << 3;
        // A depth outside 1 to 3 falls back to 2 and is not moved to the nearest limit: 4 gives 2,
        // not 3.
        QTest::newRow("0") << QVariant(0) << 2;
        QTest::newRow("4") << QVariant(4) << 2;
        QTest::newRow("negative") << QVariant(-1) << 2;
        QTest::newRow("text") << QVariant(QStringLiteral("deep")) << 2;
        QTest::newRow("fraction") << QVariant(QStringLiteral("2.5")) << 2;
    }

    void decodeDepthSetting()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, depth);
        writeSetting(QStringLiteral("decoder/depth"), stored);
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        writeSetting(QStringLiteral("decoder/depth"), QVariant());
        QCOMPARE(engine.decodeSettings().depth, depth);
    }

    // Debian's wsjtx package installs /usr/bin/jt9 beside /usr/bin/wsjtx.
    void finderRunsAfterStart()
    {
        ActivityCapture activity;
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        QVERIFY(qEnvironmentVariableIsEmpty("TORV_JT9_PATH"));
        QVERIFY(engine.jt9Path().isEmpty());
        QVERIFY(runQueuedWork());
        QCOMPARE(qEnvironmentVariable("TORV_JT9_PATH"), QStringLiteral("/usr/bin/jt9"));
        QCOMPARE(engine.jt9Path(), QStringLiteral("/usr/bin/jt9"));
        QCOMPARE(storedJt9Path(), QStringLiteral("/usr/bin/jt9"));
        QVERIFY(activity.contains(QStringLiteral("JT9 decoder ready: /usr/bin/jt9")));
    }

    void finderTriesStoredPathFirst()
    {
        const QString stored = installedCopy(QStringLiteral("stored"));
        writeDefaultProfile(stored);
        ActivityCapture activity;
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        QVERIFY(engine.findJt9());
        QCOMPARE(qEnvironmentVariable("TORV_JT9_PATH"), stored);
        QCOMPARE(engine.jt9Path(), stored);
        QVERIFY(activity.contains(QStringLiteral("JT9 decoder ready: %1").arg(stored)));
        // The profile was not written again: it still has only its two keys.
        QCOMPARE(QJsonDocument::fromJson(readFile(DataPaths::defaultProfile())).object().keys(),
                 (QStringList{"BridgePort", "Jt9Path"}));
    }

    void finderPassesOverUnusableStoredPath()
    {
        const QString stored = makeTree(QStringLiteral("alone"), {"bin/jt9"});
        writeDefaultProfile(stored);
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        QVERIFY(engine.findJt9());
        QCOMPARE(engine.jt9Path(), QStringLiteral("/usr/bin/jt9"));
        QCOMPARE(storedJt9Path(), QStringLiteral("/usr/bin/jt9"));
    }

    void manualSelection()
    {
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        MainWindow window(engine);
        window.show();
        QVERIFY(runQueuedWork());
        ActivityCapture activity;
        {
            ModalWatcher cancel(chooseFile(QString()));
            selectJt9(window);
        }
        QCOMPARE(activity.lines(), QStringList{QStringLiteral("Manual jt9.exe selection cancelled.")});

        const QString upper = installedCopy(QStringLiteral("upper"), QStringLiteral("JT9"));
        for (int round = 0; round < 2; ++round) {
            activity.clear();
            QFile::remove(DataPaths::defaultProfile());
            ModalWatcher watcher(chooseFile(upper));
            selectJt9(window);
            QCOMPARE(engine.jt9Path(), upper);
            QCOMPARE(qEnvironmentVariable("TORV_JT9_PATH"), upper);
            QCOMPARE(storedJt9Path(), upper);
            QCOMPARE(activity.lines(), QStringList{QStringLiteral("Installed jt9.exe selected and saved: %1").arg(upper)});
            QCOMPARE(watcher.titles().value(1), QStringLiteral("WSJT Decoder Selected"));
            QCOMPARE(watcher.seen.value(1).text, QStringLiteral("Installed jt9.exe selected and saved:\n\n%1")
                                                     .arg(QDir::toNativeSeparators(upper)));
        }
    }

    void manualSelectionRejects_data()
    {
        // Each row breaks one condition: the folder, the decoder's file name, or the program
        // beside it.
        QTest::addColumn<QStringList>("files");
        QTest::newRow("development copy") << QStringList{"build/bin/jt9", "build/bin/wsjtx"};
        QTest::newRow("other name") << QStringList{"bin/jt9-old", "bin/wsjtx"};
        QTest::newRow("no program beside") << QStringList{"bin/jt9"};
    }

    void manualSelectionRejects()
    {
        QFETCH(QStringList, files);
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        MainWindow window(engine);
        window.show();
        QVERIFY(runQueuedWork());
        const QString kept = engine.jt9Path();
        const QString chosen = makeTree(QStringLiteral("rejected"), files);
        ActivityCapture activity;
        ModalWatcher watcher(chooseFile(chosen));
        selectJt9(window);
        QCOMPARE(watcher.titles().value(1), QStringLiteral("Invalid WSJT Decoder"));
        QCOMPARE(watcher.seen.value(1).text,
                 QStringLiteral("Select jt9.exe from an installed stock WSJT-X application or an installed WSJT-X "
                                "fork.\n\nDevelopment, build, STEP and STAGE copies are not accepted."));
        QCOMPARE(activity.lines(), QStringList{QStringLiteral("Rejected manual jt9.exe path: %1").arg(chosen)});
        QCOMPARE(engine.jt9Path(), kept);
        QCOMPARE(qEnvironmentVariable("TORV_JT9_PATH"), kept);
    }
};

FARLISTEN_TEST_MAIN(Jt9FinderTest)
#include "tst_jt9finder.moc"
