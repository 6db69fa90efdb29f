#include "core/outputs/decodefields.h"
#include "core/outputs/listenport.h"
#include "core/outputs/remoteline.h"
#include "core/outputs/sentdecodes.h"
#include "core/outputs/statustext.h"
#include "support/testenv.h"

// Lets the type be used in the columns of a test table. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(RemoteDecode)
Q_DECLARE_METATYPE(BridgeState)

namespace {

// The sample decode that the tests below encode, copy and vary. It is constant, so a test that
// needs another value changes a copy.
const RemoteDecode cq{QStringLiteral("120015"), QStringLiteral("-12"), QStringLiteral("0.3"),
                      QStringLiteral("1500"), QStringLiteral("CQ K1ABC FN42")};

} // namespace

class BridgeProtocolTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The greeting is sent with a bare line feed, 17 characters plus one. When it is read the line
    // feed may be missing, but a carriage return or another version digit makes it a different
    // line.
    void readyLineIsEighteenBytes()
    {
        QCOMPARE(bridgeReadyLine(), QByteArray("TORVBRIDGE2|READY\n"));
        QCOMPARE(bridgeReadyLine().size(), 18);
        QVERIFY(isReadyLine("TORVBRIDGE2|READY\n"));
        QVERIFY(isReadyLine("TORVBRIDGE2|READY"));
        QVERIFY(!isReadyLine("TORVBRIDGE2|READY\r\n"));
        QVERIFY(!isReadyLine("TORVBRIDGE1|READY\n"));
    }

    // A line is the prefix, the Base64 form of the five fields joined by tabs, and a line feed.
    // The expected bytes are written out, so a change of format that both directions share still
    // fails.
    void remoteLines_data()
    {
        QTest::addColumn<RemoteDecode>("decode");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("plain") << cq
                               << QByteArray("TORVREMOTE2|MTIwMDE1CS0xMgkwLjMJMTUwMAlDUSBLMUFCQyBGTjQy\n");
        // Signs pass through as printed; the UTF-8 message needs "+" and the
        // padding of the standard alphabet.
        QTest::newRow("signs and UTF-8")
            << RemoteDecode{QStringLiteral("120015"), QStringLiteral("+5"), QStringLiteral("-1.2"),
                            QStringLiteral("-25"), QStringLiteral("CQ DX \u00d8?~>")}
            << QByteArray("TORVREMOTE2|MTIwMDE1CSs1CS0xLjIJLTI1CUNRIERYIMOYP34+\n");
    }

    void remoteLines()
    {
        QFETCH(RemoteDecode, decode);
        QFETCH(QByteArray, line);
        QCOMPARE(remoteLine(decode), line);
        QVERIFY(!line.contains('\r'));
        // The parser gives a result that can be empty, so it is tested before it is dereferenced.
        const auto parsed = parseRemoteLine(line);
        QVERIFY(parsed);
        QVERIFY(*parsed == decode);
    }

    // Each row breaks one thing. The older prefix carries the same body as the valid "plain" row,
    // so the digit alone rejects it. Five fields are readable, while four and six are not.
    void unreadableRemoteLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("ready line") << QByteArray("TORVBRIDGE2|READY\n");
        QTest::newRow("older prefix") << QByteArray("TORVREMOTE1|MTIwMDE1CS0xMgkwLjMJMTUwMAlDUSBLMUFCQyBGTjQy\n");
        QTest::newRow("not Base64") << QByteArray("TORVREMOTE2|!!!!\n");
        QTest::newRow("four fields") << QByteArray("TORVREMOTE2|") + QByteArray("a\tb\tc\td").toBase64();
        QTest::newRow("six fields") << QByteArray("TORVREMOTE2|") + QByteArray("a\tb\tc\td\te\tf").toBase64();
    }

    void unreadableRemoteLines()
    {
        QFETCH(QByteArray, line);
        // A line that cannot be read yields no decode at all, never one that is partly filled.
        QVERIFY(!parseRemoteLine(line));
    }

    void batchDecodes_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("payloads");

        // The slot label beats the time printed by the decoder: 12:00:15 becomes 120015 although
        // the line says 120000.
        QTest::newRow("label gives the time")
            << "12:00:15" << QStringList{QStringLiteral("120000 -12  0.3 1500 ~  CQ K1ABC FN42")}
            << QStringList{QStringLiteral("120015\t-12\t0.3\t1500\tCQ K1ABC FN42")};
        // Blanks around the label and the line are dropped and runs of blanks within the message
        // shrink to one, but its letters keep their case.
        QTest::newRow("trailing white space and carriage return")
            << " 12:00:15 "
            << QStringList{QStringLiteral("  120015 +3 -0.8   -5 ~   cq   dx   K1ABC  \t\r")}
            << QStringList{QStringLiteral("120015\t+3\t-0.8\t-5\tcq dx K1ABC")};
        // "12:0" does not give six digits, so the label is not used. The time then comes from the
        // first line that is a decode, 123045, and holds for the whole batch; the 999999 of the
        // last line is ignored.
        QTest::newRow("short label takes the first line's time for all")
            << "12:0"
            << QStringList{QStringLiteral("no decode here"), QStringLiteral("123045 -1 0.1 700 ~ A B"),
                           QStringLiteral("999999 -2 0.2 800 ~ C D")}
            << QStringList{QStringLiteral("123045\t-1\t0.1\t700\tA B"),
                           QStringLiteral("123045\t-2\t0.2\t800\tC D")};
        QTest::newRow("empty label") << "" << QStringList{QStringLiteral("010203 -7 1.0 2000 ~ E F")}
                                     << QStringList{QStringLiteral("010203\t-7\t1.0\t2000\tE F")};
        // These lack the "~", the message, or the sixth digit of the time, or are the decoder's
        // closing marker or empty. They vanish without an error, so an empty list is a normal
        // result.
        QTest::newRow("lines that are not decodes")
            << "12:00:15"
            << QStringList{QStringLiteral("120015 -12 0.3 1500 CQ K1ABC FN42"),
                           QStringLiteral("120015 -12 0.3 1500 ~"),
                           QStringLiteral("12001 -12 0.3 1500 ~ CQ K1ABC FN42"),
                           QStringLiteral("<DecodeFinished>   0   1        0"), QString()}
            << QStringList{};
    }

    void batchDecodes()
    {
        QFETCH(QString, label);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, payloads);
        QStringList result;
        // Goes the same way as real output: the lines are parsed first, and then the whole batch
        // gets its time.
        for (const RemoteDecode &decode : bridgeDecodes(label, parseDecodeLines(lines)))
            result << decode.payload();
        QCOMPARE(result, payloads);
    }

    // Two slices hear a signal near their edge a hertz apart: one decode.
    void sentKeyIgnoresCaseSpacingSnrDtAndDf()
    {
        RemoteDecode other = cq;
        other.snr = QStringLiteral("-3");
        other.dt = QStringLiteral("0.9");
        other.df = QStringLiteral("1501");
        other.message = QStringLiteral("cq  k1abc fn42");
        QCOMPARE(sentKey(cq), QStringLiteral("120015|CQ K1ABC FN42"));
        QCOMPARE(sentKey(other), sentKey(cq));
        other.message = QStringLiteral("CQ K1ABC FN43");
        QVERIFY(sentKey(other) != sentKey(cq));
        other = cq;
        other.time = QStringLiteral("120030");
        QVERIFY(sentKey(other) != sentKey(cq));
    }

    void sentDecodesKeptForNinetySeconds()
    {
        const qint64 t = 1'700'000'000'000;
        SentDecodeTable table;
        table.remember(QStringLiteral("A"), t);
        table.remember(QStringLiteral("B"), t + 1);
        // A is now exactly 90000 ms old and stays. One millisecond later it goes, while B,
        // remembered a millisecond after A, is then exactly at the limit and stays.
        table.prune(t + 90000);
        QVERIFY(table.contains(QStringLiteral("A")));
        table.prune(t + 90001);
        QVERIFY(!table.contains(QStringLiteral("A")));
        QVERIFY(table.contains(QStringLiteral("B")));
        QCOMPARE(table.size(), 1);
    }

    // The columns are int rather than a 16-bit type, so that -5 and 65536 reach the function as
    // they are. Values outside 1 to 65535 fall back to 27777.
    void listenPort_data()
    {
        QTest::addColumn<int>("configured");
        QTest::addColumn<int>("used");
        QTest::newRow("zero") << 0 << 27777;
        QTest::newRow("negative") << -5 << 27777;
        QTest::newRow("above range") << 65536 << 27777;
        QTest::newRow("lowest") << 1 << 1;
        QTest::newRow("highest") << 65535 << 65535;
        QTest::newRow("usual") << 27801 << 27801;
    }

    void listenPort()
    {
        QFETCH(int, configured);
        QFETCH(int, used);
        QCOMPARE(bridgeListenPort(configured), used);
    }

    void statusTexts_data()
    {
        QTest::addColumn<BridgeState>("state");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("attachment");

        // 900 ms into the last second of the day. The text must show 23:59:59; rounding up would
        // give the time of the next day.
        const qint64 beforeMidnight =
            QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59, 900), Qt::UTC).toMSecsSinceEpoch();
        QTest::newRow("listening at start")
            << BridgeState{true, 27777, 0, 0, 0, QString()}
            << QStringLiteral("Bridge: Listening on 127.0.0.1:27777 \u2014 0 client(s)\n"
                              "Last output: None")
            << QStringLiteral("Listening on 127.0.0.1:27777\nConnected WSJT clients: 0\n"
                              "Ready handshake: TORVBRIDGE2|READY");
        // While the bridge is listening its last output is shown and the old error is not, even
        // though the state still holds it.
        QTest::newRow("listening with output just before midnight")
            << BridgeState{true, 27801, 2, beforeMidnight, 7, QStringLiteral("old error")}
            << QStringLiteral("Bridge: Listening on 127.0.0.1:27801 \u2014 2 client(s)\n"
                              "Last output: 23:59:59 UTC \u2014 7 FT8 decodes sent")
            << QStringLiteral("Listening on 127.0.0.1:27801\nConnected WSJT clients: 2\n"
                              "Ready handshake: TORVBRIDGE2|READY");
        // Once stopped it is the other way round: the error is shown, without the blanks around
        // it, and the last output is left out.
        QTest::newRow("stopped after a failed start")
            << BridgeState{false, 27801, 0, beforeMidnight, 7, QStringLiteral(" Bridge failed to start ")}
            << QStringLiteral("Bridge: Stopped\nLast error: Bridge failed to start")
            << QStringLiteral("The local WSJT bridge is stopped.");
        // An error made up of blanks counts as none.
        QTest::newRow("stopped without error")
            << BridgeState{false, 27801, 0, 0, 0, QStringLiteral("  ")}
            << QStringLiteral("Bridge: Stopped\nLast error: None")
            << QStringLiteral("The local WSJT bridge is stopped.");
    }

    void statusTexts()
    {
        QFETCH(BridgeState, state);
        QFETCH(QString, status);
        QFETCH(QString, attachment);
        // Both texts are derived from the same state, so the status dialog and the attachment test
        // cannot disagree about port or clients.
        QCOMPARE(bridgeStatusText(state), status);
        QCOMPARE(attachmentTestText(state), attachment);
    }
};

FARLISTEN_CORE_TEST_MAIN(BridgeProtocolTest)
#include "tst_bridgeprotocol.moc"
