#include "gui/mainwindow.h"
#include "core/base/settingsstore.h"
#include "core/decode/slottiming.h"
#include "core/engine/engine.h"
#include "core/outputs/bridgeserver.h"
#include "gui/activitywindow.h"
#include "gui/bandactivitywindow.h"
#include "gui/bridgestatuswindow.h"
#include "gui/stationdisplay.h"
#include "gui/statuslogwindow.h"
#include "support/activitycapture.h"
#include "support/manualclock.h"
#include "support/menucommand.h"
#include "support/modalwatcher.h"
#include "support/testenv.h"
#include "support/profilefile.h"
#include "support/windowrun.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QDialogButtonBox>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

#include <ctime>

namespace {

// Each entry of a menu a user sees as its text, "-" for a separator and
// "text >" for a submenu, followed by the submenu's entries indented.
QStringList menuTree(const QList<QAction *> &actions, const QString &indent = QString())
{
    QStringList tree;
    for (QAction *action : actions) {
        if (!action->isVisible()) {
            continue;
        } else if (action->isSeparator()) {
            tree << indent + QStringLiteral("-");
        } else if (action->menu()) {
            tree << indent + action->text() + QStringLiteral(" >");
            tree << menuTree(action->menu()->actions(), indent + QStringLiteral("  "));
        } else {
            tree << indent + action->text();
        }
    }
    return tree;
}

// Finds the depth entries by their being checkable and carrying data, not by text. Correct
// Receiver Delay is checkable too, so it has to stay without data, or checkedDepth would count it
// as a depth.
QList<QAction *> depthActions(MainWindow &window)
{
    QList<QAction *> depths;
    for (QAction *action : window.menuBar()->findChildren<QAction *>())
        if (action->isCheckable() && action->data().isValid())
            depths << action;
    return depths;
}

// Gives the depth only when exactly one entry is checked. None gives 0 and two give -2, which no
// expected depth from 1 to 3 can equal, so a lost exclusive choice fails the comparison and shows
// the count.
int checkedDepth(MainWindow &window)
{
    int checked = 0;
    int depth = 0;
    for (QAction *action : depthActions(window)) {
        if (action->isChecked()) {
            ++checked;
            depth = action->data().toInt();
        }
    }
    return checked == 1 ? depth : -checked;
}

} // namespace

class MenusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        writeProfileWithFreeBridgePort();
    }

    void treeInOrder()
    {
        const WindowRun run;
        const QStringList expected = {
            "&File >", "  Open Profile...", "  Save Profile", "  Save Profile As...", "  -",
            "  Write Decode Log (ALL.TXT)", "  Open Data Folder", "  -", "  Exit",
            "&Settings >", "  Kiwi Receiver...", "  Disconnect Receiver",
            "  Reconnect Automatically", "  Move to the Next Good Receiver", "  -", "  Highlight Calls...",
            "  -", "  Decode >", "    Start Decode Monitor", "    Stop Decode Monitor",
            "    Test jt9.exe", "    Run Live FT8 Slot Decode", "    Stop Automatic FT8 Decode",
            "    -", "    Start SND Capture", "    Stop / Save SND Capture", "  Decoder >",
            "    1 Decode Pass (Fastest)", "    2 Decode Passes (Recommended)",
            "    3 Decode Passes (Deep)", "    -", "    Correct Receiver Delay", "    Early Decodes", "    My Call...", "    -",
            "    Select Installed jt9.exe...", "  Bridge >",
            "    Start Local WSJT Bridge", "    Stop Local WSJT Bridge", "    Test WSJT Attachment",
            "    WSJT-X UDP Output...", "    PSK Reporter...", "  View >", "    Status Log",
            "    Station Display", "    Bridge Status", "    Band Activity", "    Activity", "&Help >",
            "  Help / About TORV Farlisten"};
        QCOMPARE(menuTree(run.window().menuBar()->actions()), expected);
    }

    void storedDepthIsChecked_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("depth");
        QTest::newRow("none") << QVariant() << 2;
        QTest::newRow("three") << QVariant(3) << 3;
        QTest::newRow("one") << QVariant(1) << 1;
        // Values outside 1 to 3 fall back to 2 and are not moved to the nearest depth: 7 does not
        // become 3, nor 0 become 1.
        QTest::newRow("seven") << QVariant(7) << 2;
        QTest::newRow("zero") << QVariant(0) << 2;
        QTest::newRow("negative") << QVariant(-1) << 2;
        QTest::newRow("text") << QVariant(QStringLiteral("deep")) << 2;
    }

    void storedDepthIsChecked()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, depth);
        writeSetting(QStringLiteral("decoder/depth"), stored);
        const WindowRun run;
        QCOMPARE(checkedDepth(run.window()), depth);
        QCOMPARE(run.engine().decodeSettings().depth, depth);
    }

    void chosenDepthIsStoredAndRestored()
    {
        writeSetting(QStringLiteral("decoder/depth"), QVariant());
        {
            const WindowRun run;
            menuCommand(run.window(), QStringLiteral("3 Decode Passes (Deep)"))->trigger();
            QCOMPARE(checkedDepth(run.window()), 3);
            QCOMPARE(run.engine().decodeSettings().depth, 3);
            QCOMPARE(readSetting(QStringLiteral("decoder/depth")).toInt(), 3);
            menuCommand(run.window(), QStringLiteral("1 Decode Pass (Fastest)"))->trigger();
            QCOMPARE(checkedDepth(run.window()), 1);
        }
        const WindowRun restarted;
        QCOMPARE(checkedDepth(restarted.window()), 1);
        QCOMPARE(restarted.engine().decodeSettings().depth, 1);
    }

    void delayCorrectionIsStoredAndRestored()
    {
        writeSetting(QStringLiteral("decoder/delayCorrection"), QVariant());
        {
            const WindowRun run;
            QAction *delay = menuCommand(run.window(), QStringLiteral("Correct Receiver Delay"));
            QVERIFY(delay->isCheckable() && delay->isChecked());
            QVERIFY(run.channel().slotTiming().delay.enabled());
            delay->trigger();
            QVERIFY(!run.channel().slotTiming().delay.enabled());
            QCOMPARE(readSetting(QStringLiteral("decoder/delayCorrection")).toBool(), false);
        }
        const WindowRun restarted;
        QVERIFY(!menuCommand(restarted.window(), QStringLiteral("Correct Receiver Delay"))->isChecked());
        QVERIFY(!restarted.channel().slotTiming().delay.enabled());
        writeSetting(QStringLiteral("decoder/delayCorrection"), QVariant());
    }

    void decodeEntriesDoNothing()
    {
        const WindowRun run;
        MainWindow &window = run.window();
        window.show();
        QVERIFY(runQueuedWork());
        ActivityCapture activity;
        ModalWatcher watcher;
        const QString status = run.statusLine();
        for (const char *text : {"Start Decode Monitor", "Stop Decode Monitor", "Test jt9.exe",
                                 "Run Live FT8 Slot Decode", "Stop Automatic FT8 Decode",
                                 "Start SND Capture", "Stop / Save SND Capture"}) {
            QAction *action = menuCommand(window, QLatin1String(text));
            QVERIFY(action && action->isEnabled() && action->isVisible());
            action->trigger();
        }
        QVERIFY(runQueuedWork());
        QVERIFY(watcher.seen.isEmpty());
        QVERIFY(activity.lines().isEmpty());
        QCOMPARE(run.statusLine(), status);
        QVERIFY(!run.channel().probing());
        QVERIFY(window.isVisible());
    }

    void commandsReachTheirOperations()
    {
        const WindowRun run;
        MainWindow &window = run.window();
        window.show();
        QVERIFY(runQueuedWork());
        {
            ModalWatcher watcher;
            menuCommand(window, QStringLiteral("Help / About TORV Farlisten"))->trigger();
            menuCommand(window, QStringLiteral("Test WSJT Attachment"))->trigger();
            QCOMPARE(watcher.titles(), (QStringList{QStringLiteral("Help / About TORV Farlisten"),
                                                    QStringLiteral("WSJT Bridge Status")}));
        }
        menuCommand(window, QStringLiteral("Status Log"))->trigger();
        menuCommand(window, QStringLiteral("Station Display"))->trigger();
        menuCommand(window, QStringLiteral("Bridge Status"))->trigger();
        menuCommand(window, QStringLiteral("Band Activity"))->trigger();
        QVERIFY(window.findChild<StatusLogWindow *>() && window.findChild<StationDisplay *>()
                && window.findChild<BridgeStatusWindow *>() && window.findChild<BandActivityWindow *>());

        ActivityCapture activity;
        menuCommand(window, QStringLiteral("Stop Local WSJT Bridge"))->trigger();
        QVERIFY(!run.engine().bridge()->isListening());
        menuCommand(window, QStringLiteral("Start Local WSJT Bridge"))->trigger();
        QVERIFY(run.engine().bridge()->isListening());
        menuCommand(window, QStringLiteral("Disconnect Receiver"))->trigger();
        QVERIFY(activity.contains(QStringLiteral("Kiwi receiver disconnected.")));
    }

    // The activity lines carry UTC times, as the decodes do, whatever the
    // local time zone is.
    void activityWindowShowsTheRunsLines()
    {
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "XXX-3");
        tzset();
        ManualClock clock(quarterMinuteMs);
        const WindowRun run;
        run.engine().tell(QStringLiteral("before the window"));
        menuCommand(run.window(), QStringLiteral("Activity"))->trigger();
        auto *activity = run.window().findChild<ActivityWindow *>();
        QVERIFY(activity && activity->isVisible());
        QCOMPARE(activity->windowTitle(), QStringLiteral("TORV Farlisten Activity"));
        clock.advance(65000);
        run.engine().tell(QStringLiteral("while it is open"));
        const QStringList lines = activity->findChild<QPlainTextEdit *>()->toPlainText().split('\n');
        QVERIFY2(lines.contains(QStringLiteral("10:15:00 before the window")), qPrintable(lines.join('\n')));
        QCOMPARE(lines.last(), QStringLiteral("10:16:05 while it is open"));
        // One window at a time.
        menuCommand(run.window(), QStringLiteral("Activity"))->trigger();
        QCOMPARE(run.window().findChildren<ActivityWindow *>().size(), 1);
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        tzset();
    }

    // Where the user put the main window and the Activity window is where
    // the next window of either opens.
    void windowsKeepTheirGeometry()
    {
        const QSize mainSize(520, 330);
        const QSize activitySize(640, 380);
        {
            const WindowRun run;
            run.window().show();
            run.window().resize(mainSize);
            menuCommand(run.window(), QStringLiteral("Activity"))->trigger();
            QPointer<ActivityWindow> activity = run.window().findChild<ActivityWindow *>();
            activity->resize(activitySize);
            activity->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->click();
            QTRY_VERIFY(!activity);
            run.window().close();
        }
        const WindowRun run;
        QCOMPARE(run.window().size(), mainSize);
        menuCommand(run.window(), QStringLiteral("Activity"))->trigger();
        QCOMPARE(run.window().findChild<ActivityWindow *>()->size(), activitySize);
    }

    // Exit closes the window; the run's teardown, the engine's, follows.
    void exitRunsTheTeardown()
    {
        ActivityCapture activity;
        {
            auto engine = std::make_unique<Engine>();
            QString failure;
            QVERIFY(engine->start(StartOptions(), &failure));
            auto *window = new MainWindow(*engine);
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->show();
            QPointer<MainWindow> guard(window);
            menuCommand(*window, QStringLiteral("Exit"))->trigger();
            QTRY_VERIFY(!guard);
            QVERIFY(!activity.contains(QStringLiteral("Local WSJT bridge stopped.")));
        }
        QVERIFY(activity.contains(QStringLiteral("Local WSJT bridge stopped.")));
    }
};

FARLISTEN_TEST_MAIN(MenusTest)
#include "tst_menus.moc"
