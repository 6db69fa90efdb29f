#include "gui/mainwindow.h"
#include "core/base/revision.h"
#include "core/base/timings.h"
#include "core/outputs/wsjtxmessage.h"
#include "core/outputs/wsjtxsettings.h"
#include "core/outputs/wsjtxudpoutput.h"
#include "core/decode/capture.h"
#include "support/activitycapture.h"
#include "support/ft8audio.h"
#include "support/jt9lines.h"
#include "support/manualclock.h"
#include "support/modalwatcher.h"
#include "support/slotfeed.h"
#include "support/testenv.h"
#include "support/windowprofile.h"
#include "support/wsjtxpeers.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>
#include <memory>

namespace {

QSettings settingsStore()
{
    return QSettings(QStringLiteral("TORV"), QStringLiteral("TORV Farlisten"));
}

void storeSettings(const WsjtxUdpSettings &settings)
{
    QSettings store(QStringLiteral("TORV"), QStringLiteral("TORV Farlisten"));
    settings.write(store);
}

WsjtxUdpSettings enabledOn(quint16 port, const QString &id)
{
    WsjtxUdpSettings settings;
    settings.enabled = true;
    settings.port = port;
    settings.id = id;
    return settings;
}

// One slot's records as the capture reports them, the slot named by its label.
void reportSlot(MainWindow &window, const QString &label, const QStringList &lines)
{
    Q_EMIT window.capture->slotDecoded(utcMs(label), parseDecodeLines(lines));
}

// Three signals, one of them in the overlap of two decode slices.
const QStringList slotMessages{QStringLiteral("W9XYZ K1ABC -11"), QStringLiteral("CQ K1ABC FN42"),
                               QStringLiteral("DL1AA G4ABC JO22")};

const QByteArray &slotAudio()
{
    static const QByteArray audio = ft8SlotAudio({{slotMessages.at(0), 775, 0.1, -8},
                                                  {slotMessages.at(1), 1500, 0.0, -8},
                                                  {slotMessages.at(2), 2500, -0.1, -8}});
    return audio;
}

Wsjtx::Status statusAt(quint64 hz, bool decoding)
{
    return {hz, QString(), QString(), decoding};
}

} // namespace

class WsjtxOutputTest : public QObject
{
    Q_OBJECT

    ManualClock clock{quarterMinuteMs};
    QTemporaryDir folder;

    // Asks the open output for a Status in schema 3, after everything the
    // listener sent it before: the output answers in order, so once that
    // Status is in, any answer to an earlier datagram is in too. True when it
    // came right after the expected ones.
    bool outputSentinelFollows(Listener &listener, int expectedBefore)
    {
        clock.advance(1000); // past the Replay limit
        listener.answer(QByteArray::fromHex("adbccbda 00000003 00000000 00000001 54 00000003"));
        listener.answer(QByteArray::fromHex("adbccbda 00000003 00000007 00000001 54"));
        const auto last = [&listener] { return listener.received.size() - 1; };
        return QTest::qWaitFor([&] { return last() >= expectedBefore && listener.schema(last()) == 3; })
               && last() == expectedBefore;
    }

    // The window's capture decodes with the real jt9 into a folder of the test's.
    std::unique_ptr<MainWindow> decodingWindow()
    {
        auto window = std::make_unique<MainWindow>();
        window->capture->captureDir = folder.filePath(QStringLiteral("capture"));
        return window;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TORV_JT9_PATH", "/usr/bin/jt9");
        QVERIFY(!slotAudio().isEmpty());
    }

    void init()
    {
        Timings::current() = Timings();
        settingsStore().remove(QStringLiteral("udp"));
        writeProfileWithFreeBridgePort();
    }

    // The whole road: a slot of real FT8 audio, decoded by the real jt9 in
    // four slices, reaches the reference server as one decode per signal.
    void udpDaemonSeesEveryDecodeOnce()
    {
        UdpDaemon daemon;
        QVERIFY2(daemon.ready(), "udp_daemon did not start");
        const QString id = QStringLiteral("Farlisten test");
        storeSettings(enabledOn(daemon.port, id));
        auto window = decodingWindow();
        QVERIFY(window->wsjtxOutput->isOpen());
        QVERIFY(daemon.discovers(id));
        const QString discovered = daemon.outputLines().first();
        QVERIFY2(discovered.contains(QStringLiteral(" v1.03")), qPrintable(discovered));
        if (!buildRevision().isEmpty())
            QVERIFY2(discovered.endsWith(QStringLiteral(" (%1)").arg(buildRevision())),
                     qPrintable(discovered));
        QTRY_COMPARE(daemon.count(instance(id), QStringLiteral("Dial frequency changed to 14074000")), 1);
        QCOMPARE(daemon.count(instance(id), QStringLiteral("Mode changed to FT8")), 1);
        QTRY_COMPARE(window->wsjtxOutput->schema(QString()), quint32(3));

        QVERIFY(decodeOneSlot(*window, clock, slotAudio()));
        QCOMPARE(window->decodeTable->rowCount(), slotMessages.size());
        for (const QString &message : slotMessages)
            QTRY_COMPARE(daemon.count(instance(id), QStringLiteral("Decoded ") + message), 1);
        QCOMPARE(daemon.outputLines().filter(QStringLiteral("Decoded ")).size(), slotMessages.size());
        QVERIFY2(daemon.errors.contains(QStringLiteral("Dt: 0.1 Df: 775 mode: \"~\"")),
                 qPrintable(daemon.errors));

        window->kiwiHost = QStringLiteral("127.0.0.1");
        window->kiwiPort = freeLoopbackPort();
        window->frequencyMhz = 7.074;
        window->connectReceiver();
        QTRY_COMPARE(daemon.count(instance(id), QStringLiteral("Dial frequency changed to 7074000")), 1);

        window.reset();
        QTRY_COMPARE(daemon.count(QStringLiteral("Removed WSJT-X instance: ") + instance(id), QString()),
                     1);
        QCOMPARE(daemon.outputLines().filter(QStringLiteral("Decoded ")).size(), slotMessages.size());
    }

    // The reference server reads what WSJT-X sends for these jt9 lines: the
    // message field with its padding and marks, and the "?" as low
    // confidence.
    void udpDaemonReadsWhatWsjtxSends()
    {
        UdpDaemon daemon;
        QVERIFY2(daemon.ready(), "udp_daemon did not start");
        const QString id = QStringLiteral("Marks test");
        storeSettings(enabledOn(daemon.port, id));
        MainWindow window;
        QVERIFY(daemon.discovers(id));
        reportSlot(window, QStringLiteral("12:30:15"),
                   {QStringLiteral("123015 -15  0.2  900 ~  CQ B7ZML NJ59                         a1"),
                    QStringLiteral("123015 -20  0.1 1300 ~  QB1CD QB2EF R-05                    ? a2")});
        QTRY_COMPARE(daemon.count(instance(id), QStringLiteral("Decoded CQ B7ZML NJ59                         a1")), 1);
        QTRY_COMPARE(daemon.count(instance(id), QStringLiteral("Decoded QB1CD QB2EF R-05                    ? a2")), 1);
        QTRY_VERIFY(daemon.errors.contains(QStringLiteral("snr: -20 Dt: 0.1 Df: 1300 mode: \"~\" Confidence: low")));
        QVERIFY2(daemon.errors.contains(QStringLiteral("snr: -15 Dt: 0.2 Df: 900 mode: \"~\" Confidence: high")),
                 qPrintable(daemon.errors));
    }

    // Status says decoding while the slot is out to jt9; the slot's decodes
    // come before the Status that ends it.
    void slotDecodeIsFramedByStatus()
    {
        Listener listener;
        storeSettings(enabledOn(listener.port(), QStringLiteral("T")));
        auto window = decodingWindow();
        QTRY_COMPARE(listener.received.size(), 2);
        QVERIFY(decodeOneSlot(*window, clock, slotAudio()));
        QTRY_COMPARE(listener.received.size(), 2 + 1 + slotMessages.size() + 1);

        const auto received = [&](int index) { return listener.received.at(index).data(); };
        QCOMPARE(received(2), Wsjtx::statusMessage(2, QStringLiteral("T"), statusAt(14074000, true)));
        const QList<DecodeRow> &rows = window->decodeHistory.rows();
        QCOMPARE(rows.size(), slotMessages.size());
        for (int row = 0; row < slotMessages.size(); ++row) {
            QCOMPARE(rows.at(row).time, rows.first().time);
            QCOMPARE(rows.at(row).message, slotMessages.at(row));
            const std::optional<Wsjtx::Decode> decode =
                Wsjtx::decodeOf(rows.at(row).slotStartMs, rows.at(row).decode, Mode::Ft8, true);
            QVERIFY(decode && decode->time.isValid());
            QCOMPARE(received(3 + row), Wsjtx::decodeMessage(2, QStringLiteral("T"), *decode));
        }
        QCOMPARE(received(3 + slotMessages.size()),
                 Wsjtx::statusMessage(2, QStringLiteral("T"), statusAt(14074000, false)));
    }

    void resetEndsTheDecodingStatus()
    {
        Listener listener;
        storeSettings(enabledOn(listener.port(), QStringLiteral("T")));
        auto window = decodingWindow();
        QTRY_COMPARE(listener.received.size(), 2);
        window->capture->queueDecodeSlices(clock.nowMs() / 15000 * 15000, QByteArray(360000, 0));
        window->capture->resetCapture();
        QTRY_COMPARE(listener.received.size(), 4);
        QCOMPARE(listener.received.at(2).data(),
                 Wsjtx::statusMessage(2, QStringLiteral("T"), statusAt(14074000, true)));
        QCOMPARE(listener.received.at(3).data(),
                 Wsjtx::statusMessage(2, QStringLiteral("T"), statusAt(14074000, false)));
        window->capture->resetCapture();
        // A Clear queued behind whatever the second reset queued comes next.
        QMetaObject::invokeMethod(window.get(), [&window] { window->sendWsjtxClear(); }, Qt::QueuedConnection);
        QTRY_COMPARE(listener.received.size(), 5);
        QCOMPARE(listener.message(4).type, quint32(Wsjtx::Type::Clear));
    }

    void replayResendsTheTableThenClearEmptiesIt()
    {
        Listener listener;
        storeSettings(enabledOn(listener.port(), QStringLiteral("T")));
        MainWindow window;
        QTRY_COMPARE(listener.received.size(), 2);
        reportSlot(window, QStringLiteral("12:30:00"), {jt9Line(-12, "0.3", 1234, "CQ DX QB1CD FN42")});
        reportSlot(window, QStringLiteral("12:30:15"),
                   {jt9Line(-3, "-0.2", 600, "QB1CD  QB2EF  R-05"), QStringLiteral("not a decode")});
        QTRY_COMPARE(listener.received.size(), 4);
        QCOMPARE(listener.received.at(3).data(),
                 Wsjtx::decodeMessage(2, QStringLiteral("T"),
                                      {true, QTime(12, 30, 15), -3, -0.2, 600, QStringLiteral("QB1CD  QB2EF  R-05")}));

        listener.answer(QByteArray::fromHex("adbccbda 00000003 00000007 00000001 54"));
        QTRY_COMPARE(listener.received.size(), 7);
        QCOMPARE(listener.received.at(4).data(),
                 Wsjtx::decodeMessage(2, QStringLiteral("T"),
                                      {false, QTime(12, 30, 0), -12, 0.3, 1234, QStringLiteral("CQ DX QB1CD FN42")}));
        QCOMPARE(listener.received.at(5).data(),
                 Wsjtx::decodeMessage(2, QStringLiteral("T"),
                                      {false, QTime(12, 30, 15), -3, -0.2, 600, QStringLiteral("QB1CD  QB2EF  R-05")}));
        QCOMPARE(listener.received.at(6).data(),
                 Wsjtx::statusMessage(2, QStringLiteral("T"), statusAt(14074000, false)));

        window.clearDecodeTable();
        QTRY_COMPARE(listener.received.size(), 8);
        QCOMPARE(listener.received.at(7).data(), Wsjtx::clearMessage(2, QStringLiteral("T")));
        clock.advance(1000);
        listener.answer(QByteArray::fromHex("adbccbda 00000003 00000007 00000001 54"));
        QTRY_COMPARE(listener.received.size(), 9);
        QCOMPARE(listener.message(8).type, quint32(Wsjtx::Type::Status));
    }

    // As WSJT-X sends them: jt9's line from the message on, marks included,
    // low confidence from its "?"; the table shows the text as always.
    void decodeCarriesWhatWsjtxSends()
    {
        Listener listener;
        storeSettings(enabledOn(listener.port(), QStringLiteral("T")));
        MainWindow window;
        QTRY_COMPARE(listener.received.size(), 2);
        reportSlot(window, QStringLiteral("12:30:15"),
                   {jt9Line(-15, "0.2", 900, "CQ B7ZML NJ59 a1"), jt9Line(-20, "0.1", 1300, "QB1CD QB2EF R-05 ? a2")});
        QTRY_COMPARE(listener.received.size(), 4);
        QCOMPARE(listener.received.at(2).data(),
                 Wsjtx::decodeMessage(2, QStringLiteral("T"),
                                      {true, QTime(12, 30, 15), -15, 0.2, 900, QStringLiteral("CQ B7ZML NJ59 a1"), false}));
        QCOMPARE(listener.received.at(3).data(),
                 Wsjtx::decodeMessage(2, QStringLiteral("T"),
                                      {true, QTime(12, 30, 15), -20, 0.1, 1300, QStringLiteral("QB1CD QB2EF R-05 ? a2"), true}));
        // Low confidence, then off air: the last two bytes.
        QVERIFY(listener.received.at(3).data().endsWith(QByteArray("a2\x01\x00", 4)));
        QCOMPARE(window.decodeTable->item(0, 4)->text(), QStringLiteral("CQ B7ZML NJ59 a1"));
        QCOMPARE(window.decodeTable->item(1, 4)->text(), QStringLiteral("QB1CD QB2EF R-05 ? a2"));
    }

    void firstDatagramIsHeartbeatThenStatus()
    {
        Listener listener;
        storeSettings(enabledOn(listener.port(), QStringLiteral("T")));
        auto window = std::make_unique<MainWindow>();
        QTRY_COMPARE(listener.received.size(), 2);
        QCOMPARE(listener.message(0).type, quint32(Wsjtx::Type::Heartbeat));
        QCOMPARE(listener.schema(0), Wsjtx::initialSchema);
        QCOMPARE(listener.message(1).type, quint32(Wsjtx::Type::Status));
        QCOMPARE(listener.received.at(1).data(),
                 Wsjtx::statusMessage(2, QStringLiteral("T"), statusAt(14074000, false)));

        window.reset();
        QTRY_COMPARE(listener.received.size(), 3);
        QCOMPARE(listener.received.at(2).data(), Wsjtx::closeMessage(2, QStringLiteral("T")));
    }

    void replayIsAnsweredInTheServersSchema()
    {
        Listener listener;
        storeSettings(enabledOn(listener.port(), QStringLiteral("T")));
        MainWindow window;
        QTRY_COMPARE(listener.received.size(), 2);

        // Messages of other types, or damaged, change nothing; a server that
        // sends under its own id ("U") is heard as WSJT-X hears it.
        listener.answer(QByteArray::fromHex("adbccbda 00000003 00000008 00000001 54 01"));
        listener.answer(QByteArray::fromHex("adbccbda 00000003 00000004"));
        listener.answer(QByteArray::fromHex("adbccbda 00000003 00000000 00000001 55 00000003"));
        QTRY_COMPARE(window.wsjtxOutput->schema(QString()), quint32(3));
        QCOMPARE(listener.received.size(), 2);

        listener.answer(QByteArray::fromHex("adbccbda 00000003 00000007 00000001 55"));
        QTRY_COMPARE(listener.received.size(), 3);
        QCOMPARE(listener.received.at(2).data(),
                 Wsjtx::statusMessage(3, QStringLiteral("T"), statusAt(14074000, false)));
    }

    // Replays within a second of the last one answered get no answer.
    void replayIsAnsweredAtMostOncePerSecond()
    {
        Listener listener;
        storeSettings(enabledOn(listener.port(), QStringLiteral("T")));
        MainWindow window;
        QTRY_COMPARE(listener.received.size(), 2);
        const QByteArray replay = QByteArray::fromHex("adbccbda 00000003 00000007 00000001 54");
        for (int i = 0; i < 5; ++i)
            listener.answer(replay);
        QTRY_COMPARE(listener.received.size(), 3);
        clock.advance(999);
        listener.answer(replay);
        clock.advance(1);
        listener.answer(replay);
        QTRY_COMPARE(listener.received.size(), 4);
        listener.answer(replay);
        clock.advance(1000);
        listener.answer(replay);
        QTRY_COMPARE(listener.received.size(), 5);
        QVERIFY(outputSentinelFollows(listener, 5));
    }

    // Only the configured listener is heard, on a socket that only this
    // computer can reach: a Heartbeat or Replay from another address, even a
    // loopback one, changes nothing.
    void otherSendersAreIgnored()
    {
        Listener listener;
        storeSettings(enabledOn(listener.port(), QStringLiteral("T")));
        MainWindow window;
        QTRY_COMPARE(listener.received.size(), 2);
        const quint16 outputPort = quint16(listener.received.first().senderPort());
        QUdpSocket beside;
        QVERIFY2(beside.bind(QHostAddress(QStringLiteral("127.0.0.2")), outputPort, QUdpSocket::DontShareAddress),
                 qPrintable(beside.errorString()));
        beside.close();

        QUdpSocket foreign;
        QVERIFY(foreign.bind(QHostAddress(QStringLiteral("127.0.0.2"))));
        const QHostAddress output(QHostAddress::LocalHost);
        foreign.writeDatagram(QByteArray::fromHex("adbccbda 00000003 00000000 00000001 54 00000003"), output, outputPort);
        foreign.writeDatagram(QByteArray::fromHex("adbccbda 00000003 00000007 00000001 54"), output, outputPort);
        // The listener's own Replay comes after them on the same socket.
        listener.answer(QByteArray::fromHex("adbccbda 00000003 00000007 00000001 54"));
        QTRY_COMPARE(listener.received.size(), 3);
        QCOMPARE(listener.received.at(2).data(),
                 Wsjtx::statusMessage(2, QStringLiteral("T"), statusAt(14074000, false)));
        QCOMPARE(window.wsjtxOutput->schema(QString()), quint32(2));
        QVERIFY(outputSentinelFollows(listener, 3));
    }

    void heartbeatRepeats()
    {
        QCOMPARE(Timings().wsjtx.heartbeatMs, 15000);
        const int intervalMs = 1000;
        Timings::current().wsjtx.heartbeatMs = intervalMs;
        Listener listener;
        storeSettings(enabledOn(listener.port(), QStringLiteral("T")));
        MainWindow window;
        // Half an interval after the opening and half an interval after the
        // first heartbeat: a heartbeat that came before its interval was
        // over would come before the test's own datagram.
        QTimer::singleShot(intervalMs / 2, [&listener] { listener.sendSentinel(); });
        QTimer::singleShot(intervalMs * 3 / 2, [&listener] { listener.sendSentinel(); });
        QTRY_COMPARE(listener.received.size(), 6);
        QVERIFY(listener.isSentinel(2));
        QCOMPARE(listener.message(3).type, quint32(Wsjtx::Type::Heartbeat));
        QVERIFY(listener.isSentinel(4));
        QCOMPARE(listener.message(5).type, quint32(Wsjtx::Type::Heartbeat));
    }

    void disabledOutputSendsNothing()
    {
        Listener listener;
        WsjtxUdpSettings settings = enabledOn(listener.port(), QStringLiteral("T"));
        settings.enabled = false;
        storeSettings(settings);
        {
            MainWindow window;
            QVERIFY(!window.wsjtxOutput->isOpen());
            window.sendWsjtxStatus();
            QCoreApplication::sendPostedEvents();
        }
        QVERIFY(listener.sentinelFollows(0));
    }

    void unusableSettingsLogOneLine_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("line");
        QTest::newRow("port 0") << "udp/port" << QVariant(0)
                                << "WSJT-X UDP output not started: The port 0 cannot be used; it must "
                                   "be from 1 to 65535.";
        QTest::newRow("port 65536") << "udp/port" << QVariant(65536)
                                    << "WSJT-X UDP output not started: The port 65536 cannot be used; "
                                       "it must be from 1 to 65535.";
        QTest::newRow("url") << "udp/address" << QVariant(QStringLiteral("udp://shack.lan"))
                             << "WSJT-X UDP output not started: The server address "
                                "\"udp://shack.lan\" is neither an IP address nor a host name.";
        QTest::newRow("call") << "udp/myCall" << QVariant(QStringLiteral("XX!!"))
                              << "WSJT-X UDP output not started: My call must be letters, digits and \"/\", "
                                 "such as K1ABC.";
    }

    void unusableSettingsLogOneLine()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, line);
        storeSettings(enabledOn(2237, QStringLiteral("T")));
        settingsStore().setValue(key, value);
        ActivityCapture activity;
        MainWindow window;
        window.sendWsjtxStatus();
        QVERIFY(!window.wsjtxOutput->isOpen());
        QCOMPARE(activity.count(line), 1);
        QCOMPARE(activity.lines().filter(QStringLiteral("WSJT-X")).size(), 1);
    }

    void dialogStoresAndStartsOutput()
    {
        Listener listener;
        MainWindow window;
        QVERIFY(!window.wsjtxOutput->isOpen());
        ModalWatcher watcher([&](QWidget *modal) {
            auto *dialog = qobject_cast<QDialog *>(modal);
            if (!dialog || dialog->windowTitle() != QStringLiteral("WSJT-X UDP Output"))
                return false;
            dialog->findChild<QCheckBox *>(QStringLiteral("udpEnabled"))->setChecked(true);
            dialog->findChild<QSpinBox *>(QStringLiteral("udpPort"))->setValue(listener.port());
            dialog->findChild<QLineEdit *>(QStringLiteral("udpMyCall"))->setText(QStringLiteral(" qb1cd "));
            dialog->findChild<QLineEdit *>(QStringLiteral("udpMyGrid"))->setText(QStringLiteral("FN42"));
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            return true;
        });
        window.showWsjtxUdpSettings();
        QCOMPARE(watcher.titles(), QStringList{QStringLiteral("WSJT-X UDP Output")});

        const WsjtxUdpSettings stored = WsjtxUdpSettings::read(settingsStore());
        QCOMPARE(stored.enabled, true);
        QCOMPARE(stored.port, int(listener.port()));
        QCOMPARE(stored.myCall, QStringLiteral("QB1CD"));
        QCOMPARE(stored.myGrid, QStringLiteral("FN42"));
        QVERIFY(window.wsjtxOutput->isOpen());
        QTRY_COMPARE(listener.received.size(), 2);
        QCOMPARE(listener.message(0).type, quint32(Wsjtx::Type::Heartbeat));
        QCOMPARE(listener.received.at(1).data(),
                 Wsjtx::statusMessage(2, QStringLiteral("TORV Farlisten"),
                                      {14074000, QStringLiteral("QB1CD"), QStringLiteral("FN42"), false}));
    }

    void changedCallsAreToldByStatus()
    {
        Listener listener;
        storeSettings(enabledOn(listener.port(), QStringLiteral("T")));
        MainWindow window;
        QTRY_COMPARE(listener.received.size(), 2);
        WsjtxUdpSettings changed = enabledOn(listener.port(), QStringLiteral("T"));
        changed.myCall = QStringLiteral("QB1CD");
        window.applyWsjtxUdpSettings(changed);
        QTRY_COMPARE(listener.received.size(), 3);
        QCOMPARE(listener.received.at(2).data(),
                 Wsjtx::statusMessage(2, QStringLiteral("T"),
                                      {14074000, QStringLiteral("QB1CD"), QString(), false}));
        window.applyWsjtxUdpSettings(changed);
        window.sendWsjtxClear();
        QTRY_COMPARE(listener.received.size(), 4);
        QCOMPARE(listener.message(3).type, quint32(Wsjtx::Type::Clear));
    }

    void switchingOffSendsCloseOnce()
    {
        Listener listener;
        storeSettings(enabledOn(listener.port(), QStringLiteral("T")));
        ActivityCapture activity;
        {
            MainWindow window;
            QTRY_COMPARE(listener.received.size(), 2);
            WsjtxUdpSettings off = enabledOn(listener.port(), QStringLiteral("T"));
            off.enabled = false;
            window.applyWsjtxUdpSettings(off);
            QVERIFY(!window.wsjtxOutput->isOpen());
            QVERIFY(!WsjtxUdpSettings::read(settingsStore()).enabled);
            QCOMPARE(activity.count(QStringLiteral("WSJT-X UDP output stopped")), 1);
        }
        QVERIFY(listener.sentinelFollows(3));
        QCOMPARE(listener.message(2).type, quint32(Wsjtx::Type::Close));
    }

    void dialogKeepsBadSettingsOpen_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("problem");
        QTest::newRow("host and port") << "udpAddress" << "shack:2237"
                                       << "The server address \"shack:2237\" is neither an IP address nor a "
                                          "host name.";
        QTest::newRow("call") << "udpMyCall" << "xx!!" << "My call must be letters, digits and \"/\", such as K1ABC.";
        QTest::newRow("grid") << "udpMyGrid" << "ZZ99zz"
                              << "My grid must be 4 or 6 Maidenhead characters, such as FN42 or FN42hn.";
    }

    void dialogKeepsBadSettingsOpen()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, problem);
        MainWindow window;
        QString shown;
        bool stayedOpen = false;
        ModalWatcher watcher([&](QWidget *modal) {
            auto *dialog = qobject_cast<QDialog *>(modal);
            if (!dialog)
                return false;
            dialog->findChild<QCheckBox *>(QStringLiteral("udpEnabled"))->setChecked(true);
            dialog->findChild<QLineEdit *>(field)->setText(value);
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            shown = dialog->findChild<QLabel *>(QStringLiteral("udpProblem"))->text();
            stayedOpen = dialog->isVisible();
            dialog->reject();
            return true;
        });
        window.showWsjtxUdpSettings();
        QVERIFY(stayedOpen);
        QCOMPARE(shown, problem);
        QVERIFY(!window.wsjtxOutput->isOpen());
        QVERIFY(!settingsStore().contains(QStringLiteral("udp/enabled")));
    }
};

FARLISTEN_TEST_MAIN(WsjtxOutputTest)
#include "tst_wsjtxoutput.moc"
