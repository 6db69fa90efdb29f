#include "core/base/timings.h"
#include "core/engine/engine.h"
#include "core/link/linkstate.h"
#include "core/link/refusal.h"
#include "core/store/datapaths.h"
#include "core/store/passwordstore.h"
#include "gui/mainwindow.h"
#include "gui/stationdisplay.h"
#include "gui/statuslogwindow.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/activitycapture.h"
#include "support/filecontent.h"
#include "support/menucommand.h"
#include "support/profilefile.h"
#include "support/receiverdialogview.h"
#include "support/receiverlink.h"
#include "support/spytexts.h"
#include "support/testenv.h"
#include "support/windowstatus.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

Q_DECLARE_METATYPE(SimulatedKiwi::PathBehaviour)

namespace {

// One user on eight channels and an active state, so this status gives no ground to stop: a
// refusal in a test that uses it comes from the WebSocket message. The bar inside the name checks
// that the value is kept whole.
const QByteArray activeStatus = "status=active\noffline=no\nname=Sim Kiwi | Loopback\nusers=1\n"
                                "users_max=8\next_api=4\ngrid=JO59jx\nloc=Oslo, Norway\n"
                                "sw_version=KiwiSDR_v1.843\nantenna=Loop\n";

// A connection request to a simulated receiver, the texts its connection
// label shows and the activity watched.
struct Attempt
{
    Engine engine;
    ActivityCapture activity;
    std::unique_ptr<QSignalSpy> shown;

    explicit Attempt(quint16 port)
    {
        if (!startPointedAt(engine, port))
            return;
        shown = std::make_unique<QSignalSpy>(&channel(), &ReceiverChannel::statusTextChanged);
        engine.connectChannels(true);
    }
    ReceiverChannel &channel() const { return *engine.channels().first(); }
    QString label() const { return shown ? lastSpyText(*shown) : QString(); }
};

// The attempt ends with the text everywhere it is shown, nothing left open
// and nothing more tried after paths upgrade requests.
void verifyEndsWith(const Attempt &attempt, const SimulatedKiwi &kiwi, const QString &text, int paths)
{
    QVERIFY(attempt.shown);
    QTRY_COMPARE(attempt.label(), text);
    QVERIFY(attempt.activity.contains(refusalLine(text)));
    const ReceiverChannel &channel = attempt.channel();
    QCOMPARE(channel.refusalText(), text);
    QCOMPARE(channel.state(), LinkState::Ended);
    QTRY_COMPARE(kiwi.openClients(), 0);
    QVERIFY(linkAtRest(attempt.engine));
    QCOMPARE(kiwi.requestedPaths().size(), paths);
    QVERIFY(attempt.activity.lines().filter(QStringLiteral("Kiwi WebSocket probe failed")).isEmpty());
    QCOMPARE(attempt.activity.lines().filter(QStringLiteral("trying next endpoint")).size(), 0);
}

} // namespace

class RealReceiversTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        Timings::current() = Timings();
        QDir(DataPaths::dataFolder()).removeRecursively();
        writeProfileWithFreeBridgePort();
    }

    // Resetting afterwards as well means that the last test leaves neither its data nor its
    // timings behind.
    void cleanup() { init(); }

    void refusalOnTheFirstFrame_data()
    {
        QTest::addColumn<QByteArray>("message");
        // When true, the simulator closes the connection itself after the refusal. When false it
        // does not, and the window has to do the closing that verifyEndsWith waits for.
        QTest::addColumn<bool>("olderFirmware");
        QTest::addColumn<QString>("text");
        QTest::newRow("full") << QByteArray("MSG too_busy=8") << false << "Receiver full: all 8 channels are in use";
        // The channel count must come from the message: activeStatus says users_max=8, yet
        // too_busy=4 has to give "all 4 channels".
        QTest::newRow("full, older firmware") << QByteArray("MSG too_busy=4") << true
                                              << "Receiver full: all 4 channels are in use";
        // The reason is percent-encoded, so New%20antenna has to appear as "New antenna". A reason
        // that is not empty is shown as the receiver wrote it.
        QTest::newRow("disabled") << QByteArray("MSG reason_disabled=New%20antenna%20going%20up down=0") << false
                                  << "Receiver down: New antenna going up";
        // With no reason given, the number after down selects the text: 1 gives software update, 2
        // backup and 3 no receiver hardware.
        QTest::newRow("update") << QByteArray("MSG reason_disabled= down=1") << false << "Receiver down: software update";
        QTest::newRow("backup") << QByteArray("MSG reason_disabled= down=2") << true << "Receiver down: backup";
        QTest::newRow("no hardware") << QByteArray("MSG reason_disabled= down=3") << false
                                     << "Receiver down: no receiver hardware";
        QTest::newRow("exclusive") << QByteArray("MSG exclusive_use") << false
                                   << "Receiver in exclusive use by a DRM decoder";
        // The number matters here too: 1 is about the password, 5 about a second connection from
        // the same address.
        QTest::newRow("password") << QByteArray("MSG badp=1") << false << "Password needed or wrong";
        QTest::newRow("one per address") << QByteArray("MSG badp=5") << true
                                         << "Only one connection per address is allowed";
    }

    void refusalOnTheFirstFrame()
    {
        QFETCH(QByteArray, message);
        QFETCH(bool, olderFirmware);
        QFETCH(QString, text);
        SimulatedKiwi kiwi;
        kiwi.setStatusAnswer(activeStatus);
        kiwi.setRefusal(message);
        kiwi.setClosesAfterRefusal(olderFirmware);
        // Listening has to come before port() is read for the attempt.
        QVERIFY(kiwi.listen());
        Attempt attempt(kiwi.port());
        verifyEndsWith(attempt, kiwi, text, 1);
        // The refusal came before any audio was verified, so no session may be recorded. Compare
        // kickWhileStreaming, where one is.
        QCOMPARE(recordedSessions(), 0);
    }

    void kickWhileStreaming_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("olderFirmware");
        QTest::addColumn<QString>("text");
        QTest::newRow("daily limit") << QByteArray("MSG ip_limit=60%2C127.0.0.1") << false
                                     << "Daily time limit reached at this receiver";
        QTest::newRow("daily limit, older firmware") << QByteArray("MSG ip_limit=60%2C127.0.0.1") << true
                                                     << "Daily time limit reached at this receiver";
        QTest::newRow("inactivity") << QByteArray("MSG inactivity_timeout=30") << false << "Inactivity limit reached";
        QTest::newRow("kicked") << QByteArray("MSG kiwi_kick=1,Contest%20weekend%2C%20sorry") << false
                                << "Kicked by the receiver's operator: Contest weekend, sorry";
        QTest::newRow("kicked, older firmware") << QByteArray("MSG kiwi_kick=1,Bye") << true
                                                << "Kicked by the receiver's operator: Bye";
        QTest::newRow("users disabled") << QByteArray("MSG kiwi_kick=0,Maintenance") << false
                                        << "User connections disabled by the receiver's operator: Maintenance";
        QTest::newRow("kicked with an exclamation") << QByteArray("MSG kiwi_kick=1,You%20were%20kicked%21") << false
                                                    << "Kicked by the receiver's operator: You were kicked!";
    }

    void kickWhileStreaming()
    {
        QFETCH(QByteArray, message);
        QFETCH(bool, olderFirmware);
        QFETCH(QString, text);
        SimulatedKiwi kiwi;
        kiwi.setClosesAfterRefusal(olderFirmware);
        QVERIFY(kiwi.listen());
        Attempt attempt(kiwi.port());
        QTRY_VERIFY(attempt.channel().streaming());
        kiwi.stopAudio(message);
        verifyEndsWith(attempt, kiwi, text, 1);
        QCOMPARE(recordedSessions(), 1);
        QVERIFY(!attempt.activity.contains(QStringLiteral("Verified Kiwi SND stream ended.")));
    }

    void appCheckAfterTheAudioBegan()
    {
        SimulatedKiwi kiwi;
        kiwi.setAppLimit(2, 1200);
        QVERIFY(kiwi.listen());
        Attempt attempt(kiwi.port());
        QTRY_VERIFY(attempt.channel().streaming());
        const QString text = QStringLiteral("The receiver admits no more app connections");
        verifyEndsWith(attempt, kiwi, text, 1);
        QCOMPARE(recordedSessions(), 1);
    }

    // A proxy's 404 stops the attempt too, but only on a proxy's host name,
    // which loopback cannot give: the verdict table holds that case.
    void statusForbidsConnecting_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("offline") << QByteArray("status=offline\noffline=yes\nname=Away\n") << "Receiver offline";
        QTest::newRow("no apps") << QByteArray("status=active\noffline=no\nusers=0\nusers_max=4\next_api=0\n")
                                 << "The receiver's operator admits no app connections";
    }

    void statusForbidsConnecting()
    {
        QFETCH(QByteArray, status);
        QFETCH(QString, text);
        SimulatedKiwi kiwi;
        kiwi.setStatusAnswer(status);
        QVERIFY(kiwi.listen());
        Attempt attempt(kiwi.port());
        verifyEndsWith(attempt, kiwi, text, 0);
        QCOMPARE(kiwi.statusRequests(), 1);
    }

    // Without a status page, or with one that never answers or never ends
    // (its limit is for the whole answer), the probe runs as it always has.
    void noStatusStillConnects_data()
    {
        QTest::addColumn<SimulatedKiwi::PathBehaviour>("statusBehaviour");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no status page") << SimulatedKiwi::PathBehaviour::Answer << "HTTP 404";
        QTest::newRow("status never answers") << SimulatedKiwi::PathBehaviour::NeverAnswer << "";
        QTest::newRow("status drips without end") << SimulatedKiwi::PathBehaviour::Drip << "";
    }

    void noStatusStillConnects()
    {
        QFETCH(SimulatedKiwi::PathBehaviour, statusBehaviour);
        QFETCH(QString, reason);
        Timings::current().link.statusTimeoutMs = 500;
        SimulatedKiwi kiwi;
        kiwi.setPathBehaviour(QStringLiteral("/status"), statusBehaviour);
        QVERIFY(kiwi.listen());
        Engine engine;
        QVERIFY(startPointedAt(engine, kiwi.port()));
        const ReceiverChannel &channel = *engine.channels().first();
        ActivityCapture activity;
        engine.connectChannels(true);
        QTRY_VERIFY(channel.streaming());
        const QStringList noStatus = activity.lines().filter(
            QStringLiteral("No Kiwi receiver status from 127.0.0.1:%1 (").arg(kiwi.port()));
        QCOMPARE(noStatus.size(), 1);
        QVERIFY2(noStatus.first().contains(reason), qPrintable(noStatus.first()));
        QCOMPARE(kiwi.requestedPaths(), QStringList{QStringLiteral("/kiwi/0/SND")});
        QVERIFY(!channel.receiverStatus().present);
    }

    // A Location without a port keeps the user's port rather than the web's
    // 80. Loopback has a single host, so there the receiver redirects to
    // itself, once.
    void proxyRedirectEndsOnTheSecondReceiver_data()
    {
        QTest::addColumn<bool>("portInLocation");
        QTest::addColumn<int>("firstStatusRequests");
        QTest::newRow("Location with another receiver's port") << true << 1;
        QTest::newRow("Location without a port") << false << 2;
    }

    void proxyRedirectEndsOnTheSecondReceiver()
    {
        QFETCH(bool, portInLocation);
        QFETCH(int, firstStatusRequests);
        SimulatedKiwi other;
        other.setStatusAnswer(activeStatus);
        QVERIFY(other.listen());
        SimulatedKiwi first;
        first.setStatusAnswer(activeStatus);
        if (portInLocation)
            first.setHttpRedirect(QStringLiteral("http://127.0.0.1:%1").arg(other.port()));
        else
            first.setHttpRedirect(QStringLiteral("http://127.0.0.1"), 307, 1);
        QVERIFY(first.listen());
        const SimulatedKiwi &second = portInLocation ? other : first;
        Engine engine;
        QVERIFY(startPointedAt(engine, first.port()));
        const ReceiverChannel &channel = *engine.channels().first();
        ActivityCapture activity;
        engine.connectChannels(true);
        QTRY_VERIFY(channel.streaming());
        QVERIFY(activity.contains(QStringLiteral("Kiwi receiver status at 127.0.0.1:%1 redirected (HTTP 307) to "
                                                 "127.0.0.1:%2; following.")
                                      .arg(first.port())
                                      .arg(second.port())));
        QVERIFY(activity.contains(QStringLiteral("Kiwi WebSocket probe trying: ws://127.0.0.1:%1/kiwi/0/SND")
                                      .arg(second.port())));
        QCOMPARE(first.statusRequests(), firstStatusRequests);
        QCOMPARE(first.statusRequests() + other.statusRequests(), 2);
        // No upgrade request reaches the receiver that redirected away.
        QCOMPARE(first.requestedPaths().isEmpty(), portInLocation);
        QCOMPARE(first.requestedPaths().size() + other.requestedPaths().size(), 1);
        QCOMPARE(second.requestedPaths(), QStringList{QStringLiteral("/kiwi/0/SND")});
        QCOMPARE(channel.receiverStatus().grid, QStringLiteral("JO59jx"));
        // The session belongs to the receiver the user chose.
        engine.disconnectChannels(false);
        const QJsonArray sessions = statusLogSessions(DataPaths::statusLog());
        QVERIFY(!sessions.isEmpty());
        QCOMPARE(sessions.first().toObject().value(QLatin1String("Port")).toInt(), int(first.port()));
    }

    void redirectsEndAfterFive()
    {
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        // The receiver redirects to itself, so each redirect followed brings one more status
        // request. The first request plus five followed redirects make the 6 expected below, and
        // the sixth answer is not followed.
        kiwi.setHttpRedirect(QStringLiteral("http://127.0.0.1:%1").arg(kiwi.port()), 308);
        Attempt attempt(kiwi.port());
        const QString text = QStringLiteral("The receiver redirects more than 5 times; not followed");
        verifyEndsWith(attempt, kiwi, text, 0);
        QCOMPARE(kiwi.statusRequests(), 6);
    }

    // The named receiver may be anyone's: it is given its own kept
    // passwords, never those of the receiver that named it.
    void namedReceiverIsFollowedOnce_data()
    {
        QTest::addColumn<QString>("namedPassword");
        QTest::addColumn<QString>("namedAuth");
        QTest::newRow("none kept for the named receiver") << "" << "SET auth t=kiwi p=";
        QTest::newRow("its own kept") << "Own pw" << "SET auth t=kiwi p=Own%20pw";
    }

    void namedReceiverIsFollowedOnce()
    {
        QFETCH(QString, namedPassword);
        QFETCH(QString, namedAuth);
        SimulatedKiwi free;
        free.setPassword(namedPassword);
        QVERIFY(free.listen());
        SimulatedKiwi full;
        full.setRefusal(QStringLiteral("MSG redirect=http%3A%2F%2F127.0.0.1%3A%1%2F").arg(free.port()).toLatin1());
        QVERIFY(full.listen());
        keepPasswords(QStringLiteral("127.0.0.1"), full.port(), {QStringLiteral("User secret"), QStringLiteral("Exempt me")});
        keepPasswords(QStringLiteral("127.0.0.1"), free.port(), {namedPassword, QString()});
        Engine engine;
        QVERIFY(startPointedAt(engine, full.port()));
        ReceiverChannel &channel = *engine.channels().first();
        ActivityCapture activity;
        engine.connectChannels(true);
        QTRY_VERIFY(channel.streaming());
        QVERIFY(activity.contains(QStringLiteral("Receiver full; it names another receiver: http://127.0.0.1:%1/; "
                                                 "following it to 127.0.0.1:%1.")
                                      .arg(free.port())));
        QCOMPARE(free.requestedPaths(), QStringList{QStringLiteral("/kiwi/0/SND")});
        QTRY_COMPARE(full.openClients(), 0);
        const QString userAuth = QStringLiteral("SET auth t=kiwi p=User%20secret ipl=Exempt%20me");
        QCOMPARE(full.commandTexts().filter(QStringLiteral("SET auth ")), QStringList{userAuth});
        QCOMPARE(free.commandTexts().filter(QStringLiteral("SET auth ")), QStringList{namedAuth});

        // A named receiver that names another in turn is not followed.
        free.setRefusal(QStringLiteral("MSG redirect=http%3A%2F%2F127.0.0.1%3A%1%2F").arg(full.port()).toLatin1());
        QSignalSpy shown(&channel, &ReceiverChannel::statusTextChanged);
        engine.connectChannels(true);
        const QString text = QStringLiteral("Receiver full; it names another receiver: http://127.0.0.1:%1/")
                                 .arg(full.port());
        QTRY_COMPARE(lastSpyText(shown), text);
        QCOMPARE(full.requestedPaths().size(), 2);
        QCOMPARE(free.requestedPaths().size(), 2);
        QTRY_COMPARE(free.openClients(), 0);
        QCOMPARE(full.commandTexts().filter(QStringLiteral("SET auth ")), (QStringList{userAuth, userAuth}));
        QCOMPARE(free.commandTexts().filter(QStringLiteral("SET auth ")), (QStringList{namedAuth, namedAuth}));
    }

    // Through the dialog as a user does it: a wrong password is refused, the
    // right one admits, and it shows nowhere but in the receiver's login.
    void passwordReceiver()
    {
        const QString secret = QStringLiteral("Tr0ub4dor&3 x");
        QTemporaryDir evidence;
        qputenv("TORV_KIWI_STAGE_CAPTURE_DIR", evidence.path().toLocal8Bit());
        SimulatedKiwi kiwi;
        kiwi.setStatusAnswer("status=active\nauth=password\noffline=no\nname=Club Kiwi\nusers=0\nusers_max=4\n"
                             "ext_api=1\ngrid=(none)\nsw_version=KiwiSDR_v1.843\n");
        kiwi.setPassword(secret);
        QVERIFY(kiwi.listen());
        Engine engine;
        QVERIFY(startPointedAt(engine, freeLoopbackPort()));
        MainWindow window(engine);
        ActivityCapture activity;
        runReceiverDialog(window, [&](const DialogView &view) {
            QTRY_VERIFY(view.password()->isEnabled());
            QCOMPARE(view.passwordPlace()->text(),
                     QStringLiteral("No keyring answered: passwords are kept in a file only you can read."));
            view.fill(QStringLiteral("127.0.0.1"), QString::number(kiwi.port()), QStringLiteral("14.074"));
            view.password()->setText(QStringLiteral("Guess-1234"));
            view.apply();
            QVERIFY(labelReaches(view, QStringLiteral("Password needed or wrong")));
            QCOMPARE(view.facts()->text(), QStringLiteral("Name: Club Kiwi\nUsers: 0/4\nFirmware: KiwiSDR_v1.843"));
            view.password()->setText(secret);
            view.iplPassword()->setText(secret + QStringLiteral("!"));
            view.apply();
            QVERIFY(labelReaches(view, QStringLiteral("Connected")));
        });
        QCOMPARE(kiwi.commandTexts().filter(QStringLiteral("SET auth ")),
                 (QStringList{QStringLiteral("SET auth t=kiwi p=Guess-1234"),
                              QStringLiteral("SET auth t=kiwi p=Tr0ub4dor%263%20x ipl=Tr0ub4dor%263%20x%21")}));
        engine.disconnectChannels(true);
        QCOMPARE(recordedSessions(), 1);
        // Opened again, the dialog shows the receiver's passwords as dots.
        runReceiverDialog(window, [&](const DialogView &view) {
            QTRY_VERIFY(view.password()->isEnabled());
            QCOMPARE(view.password()->text(), secret);
            QCOMPARE(view.iplPassword()->text(), secret + QStringLiteral("!"));
            QVERIFY(!view.connection()->text().contains(secret));
        });

        // A new run reads the password back from where it was kept.
        {
            Engine again;
            QVERIFY(startPointedAt(again, kiwi.port()));
            again.connectChannels(true);
            QTRY_VERIFY(again.channels().first()->streaming());
            QCOMPARE(kiwi.commandTexts().filter(QStringLiteral("SET auth ")).last(),
                     QStringLiteral("SET auth t=kiwi p=Tr0ub4dor%263%20x ipl=Tr0ub4dor%263%20x%21"));
        }

        QVERIFY(activity.contains(QStringLiteral("Kiwi WS sent: SET auth t=kiwi p=(hidden) ipl=(hidden)")));
        for (const QString &line : activity.lines())
            QVERIFY2(!line.contains(QStringLiteral("Tr0ub4dor")) && !line.contains(QStringLiteral("Guess-1234")),
                     qPrintable(line));
        const QString passwordFile = DataPaths::receiverPasswords();
        QCOMPARE(QFile::permissions(passwordFile),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        int files = 0;
        for (const QString &folder : {DataPaths::dataFolder(), evidence.path()}) {
            QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (path == passwordFile)
                    continue;
                QVERIFY(QFileInfo(path).isReadable());
                const QByteArray content = readFile(path);
                QVERIFY2(!content.contains("Tr0ub4dor"), qPrintable(path));
                ++files;
            }
        }
        QVERIFY(files >= 3); // the profile, the status log, the evidence report
        qunsetenv("TORV_KIWI_STAGE_CAPTURE_DIR");
    }

    void receiverFactsShown()
    {
        SimulatedKiwi kiwi;
        kiwi.setStatusAnswer(activeStatus);
        kiwi.setRefusal("MSG too_busy=8");
        QVERIFY(kiwi.listen());
        Engine engine;
        QVERIFY(startPointedAt(engine, kiwi.port()));
        const ReceiverChannel &channel = *engine.channels().first();
        MainWindow window(engine);
        menuCommand(window, QStringLiteral("Status Log"))->trigger();
        menuCommand(window, QStringLiteral("Station Display"))->trigger();
        QVERIFY(window.findChild<StatusLogWindow *>() && window.findChild<StationDisplay *>());
        engine.connectChannels(true);
        QTRY_COMPARE(channel.refusalText(), QStringLiteral("Receiver full: all 8 channels are in use"));
        QCOMPARE(channel.receiverStatus().name, QStringLiteral("Sim Kiwi | Loopback"));
        QCOMPARE(channel.receiverStatus().antenna, QStringLiteral("Loop"));
        QTRY_VERIFY2(statusLogText(window).contains(
                         QStringLiteral("CURRENT CONNECTION\nDisconnected\nReceiver name: Sim Kiwi | Loopback\n"
                                        "Receiver grid: JO59jx\nReceiver said: Receiver full: all 8 channels are in use\n")),
                     qPrintable(statusLogText(window)));
        QTRY_VERIFY2(stationSummaryText(window).startsWith(
                         QStringLiteral("Receiver: Disconnected\nReceiver name: Sim Kiwi | Loopback\nReceiver grid: JO59jx\n"
                                        "Frequency: ")),
                     qPrintable(stationSummaryText(window)));
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a source file and
// not in a header.
FARLISTEN_TEST_MAIN(RealReceiversTest)
#include "tst_realreceivers.moc"
