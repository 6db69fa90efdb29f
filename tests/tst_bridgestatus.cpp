#include "gui/mainwindow.h"
#include "core/base/timings.h"
#include "support/bridgeclient.h"
#include "support/manualclock.h"
#include "support/modalwatcher.h"
#include "support/testenv.h"
#include "support/channeldecodes.h"
#include "support/profilefile.h"

#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QTcpServer>
#include <QTimer>

namespace {

QString listening(int port, int clients)
{
    return QStringLiteral("Bridge: Listening on 127.0.0.1:%1 \u2014 %2 client(s)").arg(port).arg(clients);
}

} // namespace

class BridgeStatusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        MainWindow window;
        window.showBridgeStatus();
        QDialog *dialog = window.bridgeStatusDialog;
        QVERIFY(dialog && dialog->isVisible() && !dialog->isModal());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("TORV Farlisten Bridge Status"));
        QVERIFY(!dialog->isSizeGripEnabled());
        QCOMPARE(dialog->layout()->sizeConstraint(), QLayout::SetFixedSize);
        QVERIFY(window.bridgeStatusLabel->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(window.bridgeStatusTimer->interval(), Timings::current().monitors.bridgeStatusRefreshMs);
        QCOMPARE(window.bridgeStatusLabel->text(), listening(port, 0) + "\nLast output: None");

        BridgeClient client;
        QVERIFY(client.attach(quint16(port)));
        handleSlice(window, QStringLiteral("23:59:45"),
                            {QStringLiteral("235945 -12 0.3 1500 ~ CQ K1ABC FN42"),
                             QStringLiteral("235945 -3 0.1 1700 ~ CQ W9XYZ EN52")});
        const QString withOutput =
            listening(port, 1) + "\nLast output: 23:59:59 UTC \u2014 2 FT8 decodes sent";
        QTRY_COMPARE(window.bridgeStatusLabel->text(), withOutput);

        window.stopBridgeCommand();
        QCOMPARE(window.bridgeStatusLabel->text(), QStringLiteral("Bridge: Stopped\nLast error: None"));
        window.startBridgeCommand();
        QCOMPARE(window.bridgeStatusLabel->text(),
                 listening(port, 0) + "\nLast output: 23:59:59 UTC \u2014 2 FT8 decodes sent");
    }

    void oneDialogAtATime()
    {
        writeProfileWithFreeBridgePort();
        MainWindow window;
        window.showBridgeStatus();
        QDialog *dialog = window.bridgeStatusDialog;
        window.showBridgeStatus();
        QCOMPARE(window.bridgeStatusDialog, dialog);
        QCOMPARE(window.findChildren<QDialog *>().size(), 1);

        dialog->close();
        QTRY_VERIFY(!window.bridgeStatusDialog);
        QVERIFY(!window.bridgeStatusLabel);
        QVERIFY(!window.bridgeStatusTimer);
        window.refreshBridgeStatus();
        window.showBridgeStatus();
        QVERIFY(window.bridgeStatusDialog);
    }

    void failedStartShowsItsError()
    {
        const quint16 port = writeProfileWithFreeBridgePort();
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, port));
        MainWindow window;
        window.showBridgeStatus();
        QCOMPARE(window.bridgeStatusLabel->text(), QStringLiteral("Bridge: Stopped\nLast error: None"));
        window.startBridgeCommand();
        QCOMPARE(window.bridgeStatusLabel->text(),
                 QStringLiteral("Bridge: Stopped\nLast error: Bridge failed to start"));
    }

    void attachmentTest()
    {
        const int port = writeProfileWithFreeBridgePort();
        MainWindow window;
        BridgeClient client;
        QVERIFY(client.attach(quint16(port)));
        {
            ModalWatcher watcher;
            window.testWsjtAttachment();
            QCOMPARE(watcher.seen.size(), 1);
            QCOMPARE(watcher.seen.first().className, QStringLiteral("QMessageBox"));
            QCOMPARE(watcher.seen.first().title, QStringLiteral("WSJT Bridge Status"));
            QCOMPARE(watcher.seen.first().text,
                     QStringLiteral("Listening on 127.0.0.1:%1\nConnected WSJT clients: 1\n"
                                    "Ready handshake: TORVBRIDGE2|READY")
                         .arg(port));
        }
        window.stopBridge();
        ModalWatcher watcher;
        window.testWsjtAttachment();
        QCOMPARE(watcher.seen.size(), 1);
        QCOMPARE(watcher.seen.first().text, QStringLiteral("The local WSJT bridge is stopped."));
    }
};

FARLISTEN_TEST_MAIN(BridgeStatusTest)
#include "tst_bridgestatus.moc"
