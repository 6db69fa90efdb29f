#include "core/engine/engine.h"
#include "core/store/datapaths.h"
#include "gui/appfont.h"
#include "gui/mainwindow.h"
#include "gui/windowedrun.h"
#include "support/activitycapture.h"
#include "support/filecontent.h"
#include "support/manualclock.h"
#include "support/modalwatcher.h"
#include "support/testenv.h"
#include "support/profilefile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QStatusBar>
#include <csignal>
#include <memory>

namespace {

// 2026-12-18 10:15:03 UTC.
const qint64 damageFoundMs = quarterMinuteMs + 3000;

// A run of the program itself on this test's data folder: the folders
// the test program was given, no display.
class ProgramRun
{
public:
    QProcess process;
    QByteArray output;
    QByteArray errors;

    explicit ProgramRun(const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        process.setProcessEnvironment(environment);
        process.setProgram(QStringLiteral(FARLISTEN_PROGRAM));
        process.setArguments(arguments);
        QObject::connect(&process, &QProcess::readyReadStandardOutput,
                         [this] { output += process.readAllStandardOutput(); });
        QObject::connect(&process, &QProcess::readyReadStandardError,
                         [this] { errors += process.readAllStandardError(); });
        process.start();
    }

    ~ProgramRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // On either channel: a headless run's activity goes to standard output.
    bool said(const char *text) const { return output.contains(text) || errors.contains(text); }

    // The exit code once it ended by itself; -1 when it did not.
    int exitCode()
    {
        if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        output += process.readAllStandardOutput();
        errors += process.readAllStandardError();
        return process.exitCode();
    }

    // Sends the signal and tells whether it then ended with exit code 0.
    bool endWith(int signal)
    {
        ::kill(pid_t(process.processId()), signal);
        return exitCode() == 0;
    }
};

const QStringList headless{QStringLiteral("--headless")};

// The first run's bridge is up once it holds the data folder.
std::unique_ptr<ProgramRun> startHolder()
{
    auto run = std::make_unique<ProgramRun>(headless);
    if (!QTest::qWaitFor([&] { return run->said("Local WSJT bridge listening"); }, 20000))
        qWarning("the first run did not start: %s", run->output.constData());
    return run;
}

QString holderText(const ProgramRun &run)
{
    return QStringLiteral("Another TORV Farlisten run (process %1) is using the data folder %2.")
        .arg(run.process.processId())
        .arg(QDir::toNativeSeparators(DataPaths::dataFolder()));
}

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        QFile::remove(DataPaths::defaultProfile());
        QFile::remove(DataPaths::frequencyFile());
    }

    void windowStartsDisconnected()
    {
        writeProfileWithFreeBridgePort();
        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        MainWindow window(engine);
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("TORV Farlisten"));
        QCOMPARE(window.size(), QSize(345, 245));
        QCOMPARE(window.minimumSize(), QSize(345, 175));
        const auto *statusLabel = window.statusBar()->findChild<QLabel *>();
        QVERIFY(statusLabel);
        QCOMPARE(statusLabel->text(),
                 QStringLiteral("Kiwi Disconnected | Bridge Disconnected | TDecodes 0"));
        QVERIFY(!window.statusBar()->isSizeGripEnabled());
        QVERIFY(window.statusBar()->height() >= 18);
        const ChannelConfig channel = engine.channelConfigs().value(0);
        QCOMPARE(channel.frequencyMhz, 14.074);
        QCOMPARE(channel.port, 8073);
        QCOMPARE(engine.profile().serial.size(), 5);
        QCOMPARE(channel.host, engine.profile().serial + QStringLiteral(".proxy.kiwisdr.com"));
    }

    // This test and the damaged profile one need the built-in bridge port, so
    // their bridge tries 27777; they do not depend on whether it gets it.
    void firstStartWritesDefaultProfile()
    {
        {
            Engine engine;
            QVERIFY(engine.start(StartOptions(), nullptr));
            QCOMPARE(engine.profilePath(), DataPaths::defaultProfile());
        }
        const QByteArray text = readFile(DataPaths::defaultProfile());
        const QByteArray expected = "{\n"
                                    "    \"BridgePort\": 27777,\n"
                                    "    \"Host\": \"20417.proxy.kiwisdr.com\",\n"
                                    "    \"Jt9Path\": \"\",\n"
                                    "    \"Port\": 8073,\n"
                                    "    \"Serial\": \"20417\",\n"
                                    "    \"UseProxy\": true\n"
                                    "}\n";
        QCOMPARE(text, expected);
    }

    void laterStartReadsProfileAndFrequency()
    {
        QDir().mkpath(DataPaths::dataFolder());
        const quint16 bridgePort = freeLoopbackPort();
        writeFile(DataPaths::defaultProfile(),
                  QStringLiteral(R"({"Host": "rx.example.org", "Port": 8074, "BridgePort": %1})")
                      .arg(bridgePort)
                      .toUtf8());
        writeFile(DataPaths::frequencyFile(), "7.074000\n");

        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        const ChannelConfig channel = engine.channelConfigs().value(0);
        QCOMPARE(channel.host, QStringLiteral("rx.example.org"));
        QCOMPARE(channel.port, 8074);
        QCOMPARE(engine.profile().bridgePort, int(bridgePort));
        QCOMPARE(channel.frequencyMhz, 7.074);
        QVERIFY(QFile::exists(DataPaths::defaultProfile()));
        QVERIFY(!readFile(DataPaths::defaultProfile()).contains("Serial"));
    }

    // A damaged default profile is copied aside at start-up, before the
    // next settings change writes the defaults over it.
    void damagedProfileIsKeptAndDefaultsStay_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("host");
        // The first three rows do not yield a JSON object, so no value can be taken from them.
        // Even the readable host in the trailing comma row is dropped in favour of the default
        // one.
        QTest::newRow("cut short") << QByteArray("{ not json") << "20417.proxy.kiwisdr.com";
        QTest::newRow("trailing comma") << QByteArray(R"({"Host": "rx.example.org", "Port": 8074,})")
                                        << "20417.proxy.kiwisdr.com";
        QTest::newRow("not an object") << QByteArray("[8074]") << "20417.proxy.kiwisdr.com";
        // This text is valid JSON with one value of the wrong type. The good Host is used, the
        // Port given as a string falls back to 8073, and the file still counts as damaged.
        QTest::newRow("wrong type") << QByteArray(R"({"Host": "rx.example.org", "Port": "8074"})")
                                    << "rx.example.org";
    }

    void damagedProfileIsKeptAndDefaultsStay()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, host);
        QDir().mkpath(DataPaths::dataFolder());
        writeFile(DataPaths::defaultProfile(), content);
        const ManualClock clock(damageFoundMs);
        const QString copy = DataPaths::defaultProfile() + QStringLiteral(".damaged-20261218T101503Z");
        QFile::remove(copy);
        ActivityCapture activity;

        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        QCOMPARE(engine.channelConfigs().value(0).port, 8073);
        QCOMPARE(engine.channelConfigs().value(0).host, host);
        QCOMPARE(readFile(DataPaths::defaultProfile()), content);
        QCOMPARE(readFile(copy), content);
        QCOMPARE(activity.lines().filter(QStringLiteral("damaged")),
                 QStringList{QStringLiteral("The damaged default profile was kept as %1.").arg(copy)});
        engine.setProfileSettings(engine.profile());
        QCOMPARE(QJsonDocument::fromJson(readFile(DataPaths::defaultProfile())).object().value("Port").toInt(),
                 8073);
        QCOMPARE(readFile(copy), content);
        QFile::remove(copy);
    }

    // When no copy can be made the damaged file is never written over.
    void damagedProfileThatCannotBeKeptIsLeftAlone()
    {
        QDir().mkpath(DataPaths::dataFolder());
        writeFile(DataPaths::defaultProfile(), "{ not json");
        const ManualClock clock(damageFoundMs);
        const QString copy = DataPaths::defaultProfile() + QStringLiteral(".damaged-20261218T101503Z");
        QDir().mkpath(copy);
        ActivityCapture activity;

        Engine engine;
        QVERIFY(engine.start(StartOptions(), nullptr));
        engine.setProfileSettings(engine.profile());
        QCOMPARE(readFile(DataPaths::defaultProfile()), QByteArray("{ not json"));
        const QStringList told = activity.lines().filter(QStringLiteral("damaged"));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith(QStringLiteral("The damaged default profile %1 could not be kept")
                                             .arg(DataPaths::defaultProfile())),
                 qPrintable(told.first()));
        QDir(copy).removeRecursively();
    }

    // One run per data folder: a second headless run says why and ends
    // with exit code 1, and the first one runs on.
    void secondHeadlessRunIsRefused()
    {
        writeProfileWithFreeBridgePort();
        const std::unique_ptr<ProgramRun> first = startHolder();
        QVERIFY2(first->said("Local WSJT bridge listening"), first->errors.constData());
        ProgramRun second(headless);
        QCOMPARE(second.exitCode(), 1);
        QVERIFY2(second.errors.contains(holderText(*first).toUtf8()), second.errors.constData());
        QVERIFY(!second.said("Local WSJT bridge listening"));
        QCOMPARE(first->process.state(), QProcess::Running);
        QVERIFY2(first->endWith(SIGTERM), first->errors.constData());
    }

    // A second windowed run says it in a message box and ends with exit code 1.
    void secondWindowedRunIsRefused()
    {
        writeProfileWithFreeBridgePort();
        const std::unique_ptr<ProgramRun> first = startHolder();
        QVERIFY2(first->said("Local WSJT bridge listening"), first->errors.constData());
        ModalWatcher watcher;
        QCOMPARE(runWindowed(StartOptions()), 1);
        QCOMPARE(watcher.titles(), QStringList{QStringLiteral("TORV Farlisten Is Already Running")});
        QVERIFY2(watcher.seen.first().text.startsWith(holderText(*first)), qPrintable(watcher.seen.first().text));
        const QWidgetList windows = QApplication::topLevelWidgets();
        QVERIFY(std::none_of(windows.cbegin(), windows.cend(),
                             [](QWidget *widget) { return qobject_cast<MainWindow *>(widget); }));
        QVERIFY2(first->endWith(SIGTERM), first->errors.constData());
    }

    // The lock a killed run left behind is taken over by the next run.
    void staleLockIsTakenOver()
    {
        writeProfileWithFreeBridgePort();
        {
            const std::unique_ptr<ProgramRun> killed = startHolder();
            QVERIFY2(killed->said("Local WSJT bridge listening"), killed->errors.constData());
            killed->process.kill();
            QVERIFY(killed->process.waitForFinished());
        }
        QVERIFY(QFile::exists(DataPaths::runLock()));
        const std::unique_ptr<ProgramRun> next = startHolder();
        QVERIFY2(next->said("Local WSJT bridge listening"), next->errors.constData());
        QVERIFY2(next->endWith(SIGTERM), next->errors.constData());
    }

    // A profile named on the command line that is another file is refused
    // by name and left as it is.
    void otherFileAsCommandLineProfileIsRefused()
    {
        writeProfileWithFreeBridgePort();
        const QString path = DataPaths::statusLog();
        const QByteArray content = R"({"Sessions": []})";
        writeFile(path, content);
        ProgramRun run(headless + QStringList{QStringLiteral("--profile"), path});
        QCOMPARE(run.exitCode(), 1);
        QVERIFY2(run.errors.contains(QStringLiteral("Not a profile: %1").arg(path).toUtf8()), run.errors.constData());
        QCOMPARE(readFile(path), content);
        QFile::remove(path);
    }

    // The list holds the installed families and contains no preferred one, so the family of the
    // system font is kept. Its bold and italic settings are not: the result is 12 pixels high,
    // normal in weight and upright.
    void fontFallsBackToSystemFamily()
    {
        QFont system(QStringLiteral("DejaVu Sans"));
        system.setBold(true);
        system.setItalic(true);
        const QFont chosen = chooseApplicationFont(system, {QStringLiteral("DejaVu Sans")});
        QCOMPARE(chosen.family(), system.family());
        QCOMPARE(chosen.pixelSize(), 12);
        QCOMPARE(chosen.weight(), int(QFont::Normal));
        QCOMPARE(chosen.style(), QFont::StyleNormal);
    }

    // "Segoe UI Variable" wins although it stands second, so the order of the installed list does
    // not decide the choice.
    void fontTakesFirstInstalledPreferredFamily()
    {
        const QFont chosen = chooseApplicationFont(
            QFont(), {QStringLiteral("segoe ui"), QStringLiteral("Segoe UI Variable")});
        QCOMPARE(chosen.family(), QStringLiteral("Segoe UI Variable"));
    }

    // The text has to fit into 335 pixels. A 40 point font is too wide and gets reduced, though
    // not under 6.25 points. A single "x" fits at 9 points and keeps exactly that size, so fitting
    // never enlarges a font.
    void statusFontFitsReference()
    {
        QFont font;
        font.setPointSizeF(40);
        const qreal size = fittedPointSize(font, QStringLiteral("Kiwi Disconnected | Bridge "
                                                                "Disconnected | TDecodes 999999"),
                                           335);
        QVERIFY(size < 40);
        QVERIFY(size >= 6.25);
        QFont wide;
        wide.setPointSizeF(9);
        QCOMPARE(fittedPointSize(wide, QStringLiteral("x"), 335), 9.0);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in this source
// file, and its generated code must be compiled where the class is visible.
FARLISTEN_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
