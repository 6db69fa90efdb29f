#include "core/link/receivercommands.h"
#include "core/link/receivermessage.h"
#include "core/link/receiverstatus.h"
#include "core/link/refusal.h"
#include "core/link/statusanswer.h"
#include "support/testenv.h"

Q_DECLARE_METATYPE(Refusal)
Q_DECLARE_METATYPE(StatusVerdict::Kind)
Q_DECLARE_METATYPE(ReceiverAddress)

namespace {

const QByteArray realStatus =
    "status=active\noffline=no\nname=Example Kiwi | Wellington, New Zealand\nsdr_hw=KiwiSDR v1.843 "
    "| GPS\nop_email=\nbands=0-30000000\nfreq_offset=0.000\nmode=\nusers=3\nusers_max=8\n"
    "ext_api=2\npreempt=0\navatar_ctime=1700000000\ngps=(-41.286460, 174.776236)\ngrid=RE78ir\n"
    "gps_good=9\nfixes=1234\nasl=10\nloc=Wellington, New Zealand\nsw_version=KiwiSDR_v1.843\n"
    "antenna=Mini-Whip\nsnr=20,15\nuptime=86400\ndate=Fri Dec 18 18:00:00 2026\n";

ReceiverAddress at(const char *host, int port)
{
    return {QString::fromLatin1(host), port};
}

} // namespace

class ReceiverRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusPage_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("users");    // -1: not given
        QTest::addColumn<int>("usersMax"); // -1: not given
        QTest::addColumn<int>("extApi");   // -1: not given
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("passwordOnly");
        QTest::addColumn<bool>("full");
        QTest::newRow("real form") << realStatus << true << "Example Kiwi | Wellington, New Zealand"
                                   << "RE78ir" << 3 << 8 << 2 << false << false << false;
        QTest::newRow("full, password only, no grid")
            << QByteArray("status=active\nauth=password\noffline=no\nname=Club\nusers=4\nusers_max=4\n"
                          "ext_api=0\ngrid=(none)\n")
            << true << "Club" << "" << 4 << 4 << 0 << false << true << true;
        QTest::newRow("offline, CR LF") << QByteArray("status=offline\r\noffline=yes\r\nname=Down\r\n")
                                        << true << "Down" << "" << -1 << -1 << -1 << true << false
                                        << false;
        QTest::newRow("older firmware") << QByteArray("status=active\nname=Old\nusers=1\n") << true
                                        << "Old" << "" << 1 << -1 << -1 << false << false << false;
        QTest::newRow("values that are no numbers")
            << QByteArray("offline=no\nusers=many\nusers_max=-4\next_api=\n") << true << "" << ""
            << -1 << -1 << -1 << false << false << false;
        QTest::newRow("html page") << QByteArray("<html><body>name=x users=1</body></html>") << false
                                   << "" << "" << -1 << -1 << -1 << false << false << false;
        QTest::newRow("key=value lines of something else")
            << QByteArray("name=router\nusers=2\n") << false << "" << "" << -1 << -1 << -1 << false
            << false << false;
        QTest::newRow("empty") << QByteArray() << false << "" << "" << -1 << -1 << -1 << false
                               << false << false;
        QTest::newRow("escape sequence in the name")
            << QByteArray("status=active\nname=Kiwi\x1b]0;owned\x07\xe2\x80\xa8Mine\nusers=1\nusers_max=4\n")
            << true << "Kiwi\\u001B]0;owned\\u0007\\u2028Mine" << "" << 1 << 4 << -1 << false << false << false;
        QTest::newRow("binary garbage") << QByteArray("\0\xff=\x01\n=\n==", 10) << false << "" << ""
                                        << -1 << -1 << -1 << false << false << false;
    }

    void statusPage()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, present);
        QFETCH(QString, name);
        QFETCH(QString, grid);
        QFETCH(int, users);
        QFETCH(int, usersMax);
        QFETCH(int, extApi);
        QFETCH(bool, offline);
        QFETCH(bool, passwordOnly);
        QFETCH(bool, full);
        const ReceiverStatus status = parseReceiverStatus(answer);
        QCOMPARE(status.present, present);
        QCOMPARE(status.name, name);
        QCOMPARE(status.grid, grid);
        QCOMPARE(status.users.value_or(-1), users);
        QCOMPARE(status.usersMax.value_or(-1), usersMax);
        QCOMPARE(status.extApi.value_or(-1), extApi);
        QCOMPARE(status.offline, offline);
        QCOMPARE(status.passwordOnly, passwordOnly);
        QCOMPARE(status.full(), full);
    }

    void bandRanges_data()
    {
        QTest::addColumn<QByteArray>("bandsLine");
        QTest::addColumn<qint64>("lowHz"); // -1: no range
        QTest::addColumn<qint64>("highHz");
        QTest::newRow("HF") << QByteArray("bands=0-30000000") << qint64(0) << qint64(30000000);
        QTest::newRow("down-converted 2 m") << QByteArray("bands=144000000-144030000") << qint64(144000000)
                                            << qint64(144030000);
        QTest::newRow("missing") << QByteArray("name=Old") << qint64(-1) << qint64(-1);
        QTest::newRow("empty") << QByteArray("bands=") << qint64(-1) << qint64(-1);
        QTest::newRow("words") << QByteArray("bands=HF") << qint64(-1) << qint64(-1);
        QTest::newRow("reversed") << QByteArray("bands=30000000-0") << qint64(-1) << qint64(-1);
        QTest::newRow("three ends") << QByteArray("bands=0-1-2") << qint64(-1) << qint64(-1);
        QTest::newRow("fraction") << QByteArray("bands=0-30e6") << qint64(-1) << qint64(-1);
    }

    void bandRanges()
    {
        QFETCH(QByteArray, bandsLine);
        QFETCH(qint64, lowHz);
        QFETCH(qint64, highHz);
        const ReceiverStatus status = parseReceiverStatus("status=active\n" + bandsLine + "\n");
        QCOMPARE(status.bands.has_value(), lowHz >= 0);
        if (status.bands) {
            QCOMPARE(status.bands->lowHz, lowHz);
            QCOMPARE(status.bands->highHz, highHz);
        }
    }

    void tuningRange_data()
    {
        QTest::addColumn<double>("mhz");
        QTest::addColumn<bool>("ranged"); // the status page gave 0-30 MHz
        QTest::addColumn<QString>("text");
        const QString outside = QStringLiteral("%1 MHz is outside this receiver's range of 0\u201330 MHz.");
        const QString beyond = QStringLiteral("%1 MHz is above the 0\u201332 MHz a KiwiSDR tunes; this receiver "
                                              "did not say its own range.");
        QTest::newRow("20 m") << 14.074 << true << QString();
        QTest::newRow("range's top") << 30.0 << true << QString();
        QTest::newRow("6 m") << 50.313 << true << outside.arg(QStringLiteral("50.313000"));
        QTest::newRow("2 m") << 144.174 << true << outside.arg(QStringLiteral("144.174000"));
        QTest::newRow("just above") << 30.000001 << true << outside.arg(QStringLiteral("30.000001"));
        QTest::newRow("unranged 20 m") << 14.074 << false << QString();
        QTest::newRow("unranged 32 MHz") << 32.0 << false << QString();
        QTest::newRow("unranged 35 MHz") << 35.0 << false << beyond.arg(QStringLiteral("35.000000"));
        QTest::newRow("unranged 6 m") << 50.313 << false << beyond.arg(QStringLiteral("50.313000"));
    }

    void tuningRange()
    {
        QFETCH(double, mhz);
        QFETCH(bool, ranged);
        QFETCH(QString, text);
        const std::optional<BandRange> bands =
            ranged ? std::optional<BandRange>(BandRange{0, 30000000}) : std::nullopt;
        QCOMPARE(tuningRangeText(mhz, bands), text);
    }

    void tuningRangeOfAConvertedReceiver()
    {
        const BandRange twoMetres{144000000, 144030000};
        QCOMPARE(tuningRangeText(144.0174, twoMetres), QString());
        QCOMPARE(tuningRangeText(14.074, twoMetres),
                 QStringLiteral("14.074000 MHz is outside this receiver's range of 144\u2013144.03 MHz."));
    }

    void receiverFacts()
    {
        const ReceiverStatus status = parseReceiverStatus(realStatus);
        QCOMPARE(status.location, QStringLiteral("Wellington, New Zealand"));
        QCOMPARE(status.swVersion, QStringLiteral("KiwiSDR_v1.843"));
        QCOMPARE(status.antenna, QStringLiteral("Mini-Whip"));
        QCOMPARE(receiverFactsText(status),
                 QStringLiteral("Name: Example Kiwi | Wellington, New Zealand\nLocation: Wellington, "
                                "New Zealand\nGrid: RE78ir\nUsers: 3/8\nFirmware: KiwiSDR_v1.843"));
        QCOMPARE(receiverFactsText(ReceiverStatus()), QString());
    }

    void redirects_data()
    {
        QTest::addColumn<ReceiverAddress>("from");
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("taken");
        QTest::addColumn<bool>("follow");
        QTest::addColumn<ReceiverAddress>("target");
        QTest::addColumn<QString>("refusal");
        const ReceiverAddress proxy = at("20417.proxy.kiwisdr.com", 8073);
        const ReceiverAddress none;
        QTest::newRow("to the second proxy, no port")
            << proxy << "http://20417.proxy2.kiwisdr.com/status" << 0 << true
            << at("20417.proxy2.kiwisdr.com", 8073) << "";
        QTest::newRow("to the second proxy with its port")
            << proxy << "http://20417.proxy2.kiwisdr.com:8073/status" << 1 << true
            << at("20417.proxy2.kiwisdr.com", 8073) << "";
        QTest::newRow("second proxy back to the first, letter case")
            << at("21A7.Proxy2.kiwisdr.com", 8073) << "http://21a7.PROXY.kiwisdr.com:8074/status" << 0
            << true << at("21a7.proxy.kiwisdr.com", 8074) << "";
        QTest::newRow("same host, another port") << at("127.0.0.1", 8073) << "http://127.0.0.1:8074/status"
                                                 << 0 << true << at("127.0.0.1", 8074) << "";
        QTest::newRow("relative") << at("kiwi.example.org", 8073) << "/status/" << 0 << true
                                  << at("kiwi.example.org", 8073) << "";
        QTest::newRow("fifth redirect") << proxy << "http://20417.proxy2.kiwisdr.com/status" << 4
                                        << true << at("20417.proxy2.kiwisdr.com", 8073) << "";
        QTest::newRow("sixth redirect") << proxy << "http://20417.proxy2.kiwisdr.com/status" << 5
                                        << false << none
                                        << "The receiver redirects more than 5 times; not followed";
        QTest::newRow("another receiver's proxy")
            << proxy << "http://20418.proxy2.kiwisdr.com/status" << 0 << false << none
            << "The receiver redirects to another host, 20418.proxy2.kiwisdr.com; not followed";
        QTest::newRow("a look-alike domain")
            << proxy << "http://20417.proxy2.kiwisdr.com.example.net/status" << 0 << false << none
            << "The receiver redirects to another host, 20417.proxy2.kiwisdr.com.example.net; not followed";
        QTest::newRow("another host") << at("kiwi.example.org", 8073) << "http://evil.example.net:8073/"
                                      << 0 << false << none
                                      << "The receiver redirects to another host, evil.example.net; not followed";
        QTest::newRow("a direct receiver to a proxy")
            << at("kiwi.example.org", 8073) << "http://20417.proxy.kiwisdr.com/" << 0 << false << none
            << "The receiver redirects to another host, 20417.proxy.kiwisdr.com; not followed";
        QTest::newRow("encrypted") << proxy << "https://20417.proxy2.kiwisdr.com/status" << 0 << false
                                   << none << "The receiver's redirect names no receiver it can be reached at";
        QTest::newRow("no location") << proxy << "" << 0 << false << none
                                     << "The receiver's redirect names no receiver it can be reached at";
    }

    void redirects()
    {
        QFETCH(ReceiverAddress, from);
        QFETCH(QString, location);
        QFETCH(int, taken);
        QFETCH(bool, follow);
        QFETCH(ReceiverAddress, target);
        QFETCH(QString, refusal);
        const RedirectStep step = followRedirect(from, location, 8073, taken);
        QCOMPARE(step.follow, follow);
        QCOMPARE(step.target.host, target.host);
        QCOMPARE(step.target.port, target.port);
        QCOMPARE(step.refusal, refusal);
    }

    void statusVerdicts_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("httpCode");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<StatusVerdict::Kind>("kind");
        QTest::addColumn<QString>("text");
        const QString proxy = QStringLiteral("20417.proxy.kiwisdr.com");
        const QString direct = QStringLiteral("127.0.0.1");
        QTest::newRow("active") << direct << 200 << realStatus << StatusVerdict::Probe << "";
        QTest::newRow("full") << direct << 200 << QByteArray("offline=no\nusers=8\nusers_max=8\n")
                              << StatusVerdict::Probe << "";
        QTest::newRow("password only") << direct << 200 << QByteArray("offline=no\nauth=password\n")
                                       << StatusVerdict::Probe << "";
        QTest::newRow("offline") << direct << 200 << QByteArray("status=offline\noffline=yes\n")
                                 << StatusVerdict::Stop << "Receiver offline";
        QTest::newRow("no apps") << direct << 200 << QByteArray("offline=no\next_api=0\n")
                                 << StatusVerdict::Stop
                                 << "The receiver's operator admits no app connections";
        QTest::newRow("no answer") << direct << 0 << QByteArray() << StatusVerdict::Probe << "";
        QTest::newRow("garbage") << direct << 200 << QByteArray("<html>ext_api=0</html>")
                                 << StatusVerdict::Probe << "";
        QTest::newRow("no status page") << direct << 404 << QByteArray() << StatusVerdict::Probe << "";
        QTest::newRow("server error") << direct << 500 << QByteArray() << StatusVerdict::Probe << "";
        QTest::newRow("not online at the proxy") << proxy << 404 << QByteArray() << StatusVerdict::Stop
                                                 << "Receiver not online at the proxy";
    }

    void statusVerdicts()
    {
        QFETCH(QString, host);
        QFETCH(int, httpCode);
        QFETCH(QByteArray, body);
        QFETCH(StatusVerdict::Kind, kind);
        QFETCH(QString, text);
        const StatusVerdict verdict =
            judgeStatusAnswer({host, 8073}, 8073, 0, httpCode, QString(), parseReceiverStatus(body));
        QCOMPARE(verdict.kind, kind);
        QCOMPARE(verdict.text, text);
    }

    void redirectVerdicts()
    {
        for (int code : {301, 307, 308}) {
            const StatusVerdict verdict = judgeStatusAnswer(
                at("20417.proxy.kiwisdr.com", 8073), 8073, 0, code,
                QStringLiteral("http://20417.proxy2.kiwisdr.com/status"), ReceiverStatus());
            QCOMPARE(verdict.kind, StatusVerdict::Follow);
            QVERIFY(verdict.target == at("20417.proxy2.kiwisdr.com", 8073));
        }
        QCOMPARE(judgeStatusAnswer(at("127.0.0.1", 8073), 8073, 0, 302,
                                   QStringLiteral("http://127.0.0.1:8074/status"), ReceiverStatus())
                     .kind,
                 StatusVerdict::Probe);
        QCOMPARE(judgeStatusAnswer(at("127.0.0.1", 8073), 8073, 0, 307,
                                   QStringLiteral("http://10.0.0.1:8073/status"), ReceiverStatus())
                     .kind,
                 StatusVerdict::Stop);
    }

    void namedReceivers_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("full URL") << "http://kiwi.example.org:8074/" << "kiwi.example.org" << 8074;
        QTest::newRow("no port") << "http://kiwi.example.org" << "kiwi.example.org" << 8073;
        QTest::newRow("no scheme") << "kiwi.example.org:8075" << "kiwi.example.org" << 8075;
        QTest::newRow("websocket") << "ws://10.1.2.3:8073/kiwi" << "10.1.2.3" << 8073;
        QTest::newRow("encrypted") << "https://kiwi.example.org" << "" << 0;
        QTest::newRow("empty") << "" << "" << 0;
    }

    void namedReceivers()
    {
        QFETCH(QString, url);
        QFETCH(QString, host);
        QFETCH(int, port);
        const ReceiverAddress named = namedReceiver(url, 8073);
        QCOMPARE(named.host, host);
        QCOMPARE(named.port, port);
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("admitted");
        QTest::addColumn<Refusal>("reason");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("full") << QByteArray("MSG too_busy=8") << false << Refusal::Full
                              << "Receiver full: all 8 channels are in use"
                              << "Receiver full: all 8 channels are in use.";
        QTest::newRow("full, no count") << QByteArray("MSG too_busy=") << false << Refusal::Full
                                        << "Receiver full: all channels are in use"
                                        << "Receiver full: all channels are in use.";
        QTest::newRow("app limit") << QByteArray("MSG too_busy=2") << true << Refusal::AppLimit
                                   << "The receiver admits no more app connections"
                                   << "The receiver admits no more app connections.";
        QTest::newRow("redirect")
            << QByteArray("MSG redirect=http%3A%2F%2Fkiwi.example.org%3A8073%2F") << false
            << Refusal::Redirect << "Receiver full; it names another receiver: http://kiwi.example.org:8073/"
            << "Receiver full; it names another receiver: http://kiwi.example.org:8073/.";
        QTest::newRow("disabled with a reason")
            << QByteArray("MSG reason_disabled=Antenna%20work%2C%20back%20Monday down=0") << false
            << Refusal::DisabledByOperator << "Receiver down: Antenna work, back Monday"
            << "Receiver down: Antenna work, back Monday.";
        QTest::newRow("disabled") << QByteArray("MSG reason_disabled= down=0") << false
                                  << Refusal::DisabledByOperator << "Receiver down: disabled by its operator"
                                  << "Receiver down: disabled by its operator.";
        QTest::newRow("update") << QByteArray("MSG reason_disabled= down=1") << false
                                << Refusal::DownForUpdate << "Receiver down: software update"
                                << "Receiver down: software update.";
        QTest::newRow("backup") << QByteArray("MSG down=2") << false << Refusal::DownForBackup
                                << "Receiver down: backup" << "Receiver down: backup.";
        QTest::newRow("no hardware") << QByteArray("MSG down=3") << false << Refusal::NoHardware
                                     << "Receiver down: no receiver hardware"
                                     << "Receiver down: no receiver hardware.";
        QTest::newRow("exclusive use") << QByteArray("MSG exclusive_use") << false
                                       << Refusal::ExclusiveUse
                                       << "Receiver in exclusive use by a DRM decoder"
                                       << "Receiver in exclusive use by a DRM decoder.";
        QTest::newRow("bad password") << QByteArray("MSG badp=1") << false << Refusal::BadPassword
                                      << "Password needed or wrong" << "Password needed or wrong.";
        QTest::newRow("one per address") << QByteArray("MSG badp=5") << false
                                         << Refusal::OneConnectionPerAddress
                                         << "Only one connection per address is allowed"
                                         << "Only one connection per address is allowed.";
        QTest::newRow("password timeout") << QByteArray("MSG password_timeout") << false
                                          << Refusal::PasswordTimeout
                                          << "Password needed or wrong: none accepted in time"
                                          << "Password needed or wrong: none accepted in time.";
        QTest::newRow("daily limit") << QByteArray("MSG ip_limit=60%2C192.0.2.7") << true
                                     << Refusal::DailyLimit << "Daily time limit reached at this receiver"
                                     << "Daily time limit reached at this receiver.";
        QTest::newRow("inactivity") << QByteArray("MSG inactivity_timeout=30") << true
                                    << Refusal::InactivityLimit << "Inactivity limit reached"
                                    << "Inactivity limit reached.";
        QTest::newRow("kicked") << QByteArray("MSG kiwi_kick=1,You%20were%20kicked%21") << true
                                << Refusal::Kicked << "Kicked by the receiver's operator: You were kicked!"
                                << "Kicked by the receiver's operator: You were kicked!";
        QTest::newRow("kicked, no text") << QByteArray("MSG kiwi_kick=1") << true << Refusal::Kicked
                                         << "Kicked by the receiver's operator"
                                         << "Kicked by the receiver's operator.";
        QTest::newRow("users disabled") << QByteArray("MSG kiwi_kick=0,Maintenance") << true
                                        << Refusal::Kicked
                                        << "User connections disabled by the receiver's operator: Maintenance"
                                        << "User connections disabled by the receiver's operator: Maintenance.";
        // An operator's text that ends its own sentence gets no second mark.
        QTest::newRow("disabled, the reason a sentence")
            << QByteArray("MSG reason_disabled=Antenna%20work.%20Back%20Monday. down=0") << false
            << Refusal::DisabledByOperator << "Receiver down: Antenna work. Back Monday."
            << "Receiver down: Antenna work. Back Monday.";
        QTest::newRow("kicked with a question") << QByteArray("MSG kiwi_kick=1,Still%20there%3F") << true
                                                << Refusal::Kicked << "Kicked by the receiver's operator: Still there?"
                                                << "Kicked by the receiver's operator: Still there?";
        QTest::newRow("users disabled, trailing off")
            << QByteArray("MSG kiwi_kick=0,Back%20soon%E2%80%A6") << true << Refusal::Kicked
            << "User connections disabled by the receiver's operator: Back soon\u2026"
            << "User connections disabled by the receiver's operator: Back soon\u2026";
        QTest::newRow("kicked, the text ends in spaces") << QByteArray("MSG kiwi_kick=1,Bye!%20%20") << true
                                                         << Refusal::Kicked << "Kicked by the receiver's operator: Bye!"
                                                         << "Kicked by the receiver's operator: Bye!";
        QTest::newRow("accepted") << QByteArray("MSG badp=0") << false << Refusal::None << "" << "";
        QTest::newRow("rate") << QByteArray("MSG sample_rate=11999.028000") << false << Refusal::None << "" << "";
        QTest::newRow("other channel counts") << QByteArray("MSG rx_chans=8 chan_no_pwd=0") << false
                                              << Refusal::None << "" << "";
        QTest::newRow("audio") << QByteArray("SND\x15too_busy=8") << true << Refusal::None << "" << "";
    }

    void refusals()
    {
        QFETCH(QByteArray, message);
        QFETCH(bool, admitted);
        QFETCH(Refusal, reason);
        QFETCH(QString, text);
        QFETCH(QString, line);
        const QMap<QString, QString> pairs = parseReceiverMessage(message);
        QCOMPARE(readRefusal(pairs, admitted), reason);
        QCOMPARE(refusalText(reason, pairs), text);
        QCOMPARE(refusalLine(text), line);
    }

    void authCommand_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("ipl");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("logged");
        QTest::newRow("none") << "" << "" << "SET auth t=kiwi p=" << "SET auth t=kiwi p=";
        QTest::newRow("plain") << "secret" << "" << "SET auth t=kiwi p=secret"
                               << "SET auth t=kiwi p=(hidden)";
        QTest::newRow("encoded") << "a b&c=d#é" << "" << "SET auth t=kiwi p=a%20b%26c%3Dd%23%C3%A9"
                                 << "SET auth t=kiwi p=(hidden)";
        QTest::newRow("unreserved kept") << "A-z_0.9~" << "" << "SET auth t=kiwi p=A-z_0.9~"
                                         << "SET auth t=kiwi p=(hidden)";
        QTest::newRow("with exemption") << "pw" << "time limit" << "SET auth t=kiwi p=pw ipl=time%20limit"
                                        << "SET auth t=kiwi p=(hidden) ipl=(hidden)";
        QTest::newRow("exemption alone") << "" << "x" << "SET auth t=kiwi p= ipl=x"
                                         << "SET auth t=kiwi p= ipl=(hidden)";
    }

    void authCommand()
    {
        QFETCH(QString, password);
        QFETCH(QString, ipl);
        QFETCH(QString, command);
        QFETCH(QString, logged);
        QCOMPARE(ReceiverCommands::auth(password, ipl), command);
        QCOMPARE(ReceiverCommands::opening(14.074, password, ipl).first(), command);
        QCOMPARE(ReceiverCommands::shownInLog(command), logged);
        QCOMPARE(ReceiverCommands::shownInLog(QStringLiteral("SET keepalive")), QStringLiteral("SET keepalive"));
    }
};

FARLISTEN_CORE_TEST_MAIN(ReceiverRulesTest)
#include "tst_receiverrules.moc"
