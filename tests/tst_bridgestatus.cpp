#include "core/engine/engine.h"
#include "gui/bridgestatuswindow.h"
#include "gui/mainwindow.h"
#include "core/base/timings.h"
#include "support/bridgeclient.h"
#include "support/manualclock.h"
#include "support/menucommand.h"
#include "support/modalwatcher.h"
#include "support/testenv.h"
#include "support/channeldecodes.h"
#include "support/profilefile.h"

#include <QAction>
#include <QDialog>
#include <QPointer>
#include <QLabel>
#include <QLayout>
#include <QTcpServer>
#include <QTimer>

namespace {

// Builds the first line of the status text for a running bridge; the tests add the line about the
// last output themselves.
QString listening(int port, int clients)
{
    return QStringLiteral("Bridge: Listening on 127.0.0.1:%1 \u2014 %2 client(s)").arg(port).arg(clients);
}

} // namespace

class BridgeStatusTest : public QObject
{
    Q_OBJECT

    // A started engine with a window over it, the bridge on a port of its own.
    struct Run
    {
        Run()
        {
            QString failure;
            if (!engine.start(StartOptions(), &failure))
                qWarning("%s", qPrintable(failure));
        }

        QLabel *statusLabel() const
        {
            auto *dialog = window.findChild<BridgeStatusWindow *>();
            return dialog ? dialog->findChild<QLabel *>() : nullptr;
        }

        Engine engine;
        MainWindow window{engine};
    };

private Q_SLOTS:
    // Runs after a failed test as well, so a shortened refresh time does not leak into the next
    // one.
    void cleanup() { Timings::current() = Timings(); }

    void dialogFollowsTheBridge()
    {
        // Once a second, shortened so that the refresh comes at once.
        QCOMPARE(Timings().monitors.bridgeStatusRefreshMs, 1000);
        Timings::current().monitors.bridgeStatusRefreshMs = 50;
        const qint64 beforeMidnight =
            QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59, 400), Qt::UTC).toMSecsSinceEpoch();
        ManualClock clock(beforeMidnight);
        const int port = writeProfileWithFreeBridgePort();
        Run run;
        run.window.showBridgeStatus();
        auto *dialog = run.window.findChild<BridgeStatusWindow *>();
        QVERIFY(dialog && dialog->isVisible() && !dialog->isModal());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("TORV Farlisten Bridge Status"));
        QVERIFY(!dialog->isSizeGripEnabled());
        QCOMPARE(dialog->layout()->sizeConstraint(), QLayout::SetFixedSize);
        QLabel *label = run.statusLabel();
        QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        const QList<QTimer *> timers = dialog->findChildren<QTimer *>();
        QCOMPARE(timers.size(), 1);
        QCOMPARE(timers.first()->interval(), Timings::current().monitors.bridgeStatusRefreshMs);
        QCOMPARE(label->text(), listening(port, 0) + "\nLast output: None");

        BridgeClient client;
        QVERIFY(client.attach(quint16(port)));
        handleSlice(*run.engine.channels().first(), QStringLiteral("23:59:45"),
                    {QStringLiteral("235945 -12 0.3 1500 ~ CQ K1ABC FN42"),
                     QStringLiteral("235945 -3 0.1 1700 ~ CQ W9XYZ EN52")});
        const QString withOutput =
            listening(port, 1) + "\nLast output: 23:59:59 UTC \u2014 2 FT8 decodes sent";
        QTRY_COMPARE(label->text(), withOutput);

        run.engine.stopBridge();
        QTRY_COMPARE(label->text(), QStringLiteral("Bridge: Stopped\nLast error: None"));
        run.engine.startBridge();
        QTRY_COMPARE(label->text(), listening(port, 0) + "\nLast output: 23:59:59 UTC \u2014 2 FT8 decodes sent");
    }

    void oneDialogAtATime()
    {
        writeProfileWithFreeBridgePort();
        Run run;
        run.window.showBridgeStatus();
        auto *dialog = run.window.findChild<BridgeStatusWindow *>();
        QVERIFY(dialog);
        run.window.showBridgeStatus();
        QCOMPARE(run.window.findChild<BridgeStatusWindow *>(), dialog);
        QCOMPARE(run.window.findChildren<QDialog *>().size(), 1);

        const QPointer<BridgeStatusWindow> closed(dialog);
        dialog->close();
        QTRY_VERIFY(!closed);
        QVERIFY(!run.window.findChild<BridgeStatusWindow *>());
        run.window.showBridgeStatus();
        QVERIFY(run.window.findChild<BridgeStatusWindow *>());
    }

    void failedStartShowsItsError()
    {
        const quint16 port = writeProfileWithFreeBridgePort();
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, port));
        Run run;
        run.window.showBridgeStatus();
        QCOMPARE(run.statusLabel()->text(), QStringLiteral("Bridge: Stopped\nLast error: None"));
        run.engine.startBridge();
        QTRY_COMPARE(run.statusLabel()->text(), QStringLiteral("Bridge: Stopped\nLast error: Bridge failed to start"));
    }

    void attachmentTest()
    {
        const int port = writeProfileWithFreeBridgePort();
        Run run;
        BridgeClient client;
        QVERIFY(client.attach(quint16(port)));
        QAction *test = menuCommand(run.window, QStringLiteral("Test WSJT Attachment"));
        QVERIFY(test);
        {
            ModalWatcher watcher;
            test->trigger();
            QCOMPARE(watcher.seen.size(), 1);
            QCOMPARE(watcher.seen.first().className, QStringLiteral("QMessageBox"));
            QCOMPARE(watcher.seen.first().title, QStringLiteral("WSJT Bridge Status"));
            QCOMPARE(watcher.seen.first().text,
                     QStringLiteral("Listening on 127.0.0.1:%1\nConnected WSJT clients: 1\n"
                                    "Ready handshake: TORVBRIDGE2|READY")
                         .arg(port));
        }
        run.engine.stopBridge();
        ModalWatcher watcher;
        test->trigger();
        QCOMPARE(watcher.seen.size(), 1);
        QCOMPARE(watcher.seen.first().text, QStringLiteral("The local WSJT bridge is stopped."));
    }
};

FARLISTEN_TEST_MAIN(BridgeStatusTest)
#include "tst_bridgestatus.moc"
