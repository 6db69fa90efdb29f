#include "gui/mainwindow.h"
#include "core/decode/capture.h"
#include "core/base/settingsstore.h"
#include "support/activitycapture.h"
#include "support/menucommand.h"
#include "support/modalwatcher.h"
#include "support/testenv.h"
#include "support/profilefile.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace {

// Each entry of a menu as its text, "-" for a separator and "text >" for a
// submenu, followed by the submenu's entries indented.
QStringList menuTree(const QList<QAction *> &actions, const QString &indent = QString())
{
    QStringList tree;
    for (QAction *action : actions) {
        if (action->isSeparator()) {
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

QList<QAction *> depthActions(MainWindow &window)
{
    QList<QAction *> depths;
    for (QAction *action : window.menuBar()->findChildren<QAction *>())
        if (action->isCheckable() && action->data().isValid())
            depths << action;
    return depths;
}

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
        MainWindow window;
        const QStringList expected = {
            "&File >", "  Open Profile...", "  Save Profile", "  Save Profile As...", "  -",
            "  Write Decode Log (ALL.TXT)", "  Open Data Folder", "  -", "  Exit",
            "&Settings >", "  Kiwi Receiver...", "  Disconnect Receiver",
            "  Reconnect Automatically", "  Move to the Next Good Receiver", "  -", "  Highlight Calls...",
            "  -", "  Decode >", "    Start Decode Monitor", "    Stop Decode Monitor",
            "    Test jt9.exe", "    Run Live FT8 Slot Decode", "    Stop Automatic FT8 Decode",
            "    -", "    Start SND Capture", "    Stop / Save SND Capture", "  Decoder >",
            "    1 Decode Pass (Fastest)", "    2 Decode Passes (Recommended)",
            "    3 Decode Passes (Deep)", "    -", "    Correct Receiver Delay", "    -",
            "    Select Installed jt9.exe...", "  Bridge >",
            "    Start Local WSJT Bridge", "    Stop Local WSJT Bridge", "    Test WSJT Attachment",
            "    WSJT-X UDP Output...", "    PSK Reporter...", "  View >", "    Status Log",
            "    Station Display", "    Bridge Status", "    Band Activity", "&Help >",
            "  Help / About TORV Farlisten"};
        QCOMPARE(menuTree(window.menuBar()->actions()), expected);
    }

    void storedDepthIsChecked_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("depth");
        QTest::newRow("none") << QVariant() << 2;
        QTest::newRow("three") << QVariant(3) << 3;
        QTest::newRow("one") << QVariant(1) << 1;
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
        MainWindow window;
        QCOMPARE(checkedDepth(window), depth);
        QCOMPARE(window.capture->decodeDepth, depth);
    }

    void chosenDepthIsStoredAndRestored()
    {
        writeSetting(QStringLiteral("decoder/depth"), QVariant());
        {
            MainWindow window;
            menuCommand(window, QStringLiteral("3 Decode Passes (Deep)"))->trigger();
            QCOMPARE(checkedDepth(window), 3);
            QCOMPARE(window.capture->decodeDepth, 3);
            QCOMPARE(readSetting(QStringLiteral("decoder/depth")).toInt(), 3);
            menuCommand(window, QStringLiteral("1 Decode Pass (Fastest)"))->trigger();
            QCOMPARE(checkedDepth(window), 1);
        }
        MainWindow restarted;
        QCOMPARE(checkedDepth(restarted), 1);
        QCOMPARE(restarted.capture->decodeDepth, 1);
    }

    void delayCorrectionIsStoredAndRestored()
    {
        writeSetting(QStringLiteral("decoder/delayCorrection"), QVariant());
        {
            MainWindow window;
            QAction *delay = menuCommand(window, QStringLiteral("Correct Receiver Delay"));
            QVERIFY(delay->isCheckable() && delay->isChecked());
            QVERIFY(window.capture->slotTiming.delay.enabled());
            delay->trigger();
            QVERIFY(!window.capture->slotTiming.delay.enabled());
            QCOMPARE(readSetting(QStringLiteral("decoder/delayCorrection")).toBool(), false);
        }
        MainWindow restarted;
        QVERIFY(!menuCommand(restarted, QStringLiteral("Correct Receiver Delay"))->isChecked());
        QVERIFY(!restarted.capture->slotTiming.delay.enabled());
        writeSetting(QStringLiteral("decoder/delayCorrection"), QVariant());
    }

    void decodeEntriesDoNothing()
    {
        MainWindow window;
        window.show();
        QVERIFY(runQueuedWork());
        ActivityCapture activity;
        ModalWatcher watcher;
        const QString status = window.statusLabel->text();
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
        QCOMPARE(window.statusLabel->text(), status);
        QVERIFY(!window.probing);
        QVERIFY(window.isVisible());
    }

    void commandsReachTheirOperations()
    {
        MainWindow window;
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
        QVERIFY(window.statusLogDialog && window.stationDialog && window.bridgeStatusDialog
                && window.bandActivityDialog);

        ActivityCapture activity;
        menuCommand(window, QStringLiteral("Stop Local WSJT Bridge"))->trigger();
        QVERIFY(!window.bridgeServer);
        menuCommand(window, QStringLiteral("Start Local WSJT Bridge"))->trigger();
        QVERIFY(window.bridgeServer);
        menuCommand(window, QStringLiteral("Disconnect Receiver"))->trigger();
        QVERIFY(activity.contains(QStringLiteral("Kiwi receiver disconnected.")));
    }

    void exitRunsTheTeardown()
    {
        auto *window = new MainWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QPointer<MainWindow> guard(window);
        ActivityCapture activity;
        menuCommand(*window, QStringLiteral("Exit"))->trigger();
        QTRY_VERIFY(!guard);
        QVERIFY(activity.contains(QStringLiteral("Local WSJT bridge stopped.")));
    }
};

FARLISTEN_TEST_MAIN(MenusTest)
#include "tst_menus.moc"
