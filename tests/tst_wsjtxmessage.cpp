#include "core/outputs/wsjtxmessage.h"
#include "core/outputs/wsjtxsettings.h"
#include "support/jt9lines.h"
#include "support/testenv.h"

#include <QSettings>

// Expected datagrams are written out field by field in hex, independently of
// the encoder, so a change in the byte layout shows here.
namespace {

// fromHex() skips characters that are not hex digits, so the blanks between fields are for the
// reader alone. Adjacent string literals join into one string first, which lets a datagram be
// split over lines with a note on each field.
QByteArray hex(const char *spaced)
{
    return QByteArray::fromHex(spaced);
}

// isNew and lowConfidence keep the defaults of Wsjtx::Decode. decode() sets isNew for each row,
// and its expected bytes rely on lowConfidence being false by default.
Wsjtx::Decode sampleDecode()
{
    Wsjtx::Decode decode;
    decode.time = QTime(12, 30, 15);
    decode.snr = -12;
    decode.dt = 0.3;
    decode.df = 1234;
    decode.message = QStringLiteral("CQ DX QB1CD FN42");
    return decode;
}

} // namespace

class WsjtxMessageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A string travels as a four-byte big-endian byte count followed by its bytes: the id has
    // 0000000e, that is 14, and 14 bytes follow.
    void heartbeat_data()
    {
        QTest::addColumn<QString>("revision");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("with revision")
            << "abc1234"
            << hex("adbccbda 00000002 00000000"
                   "0000000e 544f5256204661726c697374656e" // id "TORV Farlisten"
                   "00000003"                             // maximum schema
                   "00000004 312e3033"                    // version "1.03"
                   "00000007 61626331323334");            // revision "abc1234"
        // A null QString goes out as the length ffffffff with no bytes after it, so here the
        // datagram ends with that field.
        QTest::newRow("revision unknown")
            << QString()
            << hex("adbccbda 00000002 00000000 0000000e 544f5256204661726c697374656e"
                   "00000003 00000004 312e3033 ffffffff");
    }

    void heartbeat()
    {
        // The name and type given to QFETCH must match the column declared in the _data slot
        // exactly; Qt Test aborts on a mismatch instead of converting.
        QFETCH(QString, revision);
        QFETCH(QByteArray, expected);
        QCOMPARE(Wsjtx::heartbeatMessage(2, QStringLiteral("TORV Farlisten"), revision).toHex(' '),
                 expected.toHex(' '));
    }

    // The frequency takes eight bytes: d6c090 is 14074000. Fields that Wsjtx::Status has no member
    // for still have to be sent, as null strings, zeros or false, because a reader finds each
    // field by its position alone.
    void status_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<bool>("decoding");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("decoding with calls")
            << "QB1CD" << "FN42" << true
            << hex("adbccbda 00000002 00000001 00000001 54" // id "T"
                   "0000000000d6c090"                    // dial 14074000 Hz
                   "00000003 465438"                     // mode "FT8"
                   "ffffffff ffffffff ffffffff"          // DX call, report, Tx mode
                   "00 00 01"                            // Tx enabled, transmitting, decoding
                   "00000000 00000000"                   // Rx DF, Tx DF
                   "00000005 5142314344"                 // DE call
                   "00000004 464e3432"                   // DE grid
                   "ffffffff 00 ffffffff 00 00"          // DX grid, watchdog, sub-mode, fast, special
                   "ffffffff ffffffff"                   // frequency tolerance, T/R period
                   "ffffffff ffffffff");                 // configuration name, Tx message
        // With call and grid null, both shrink to a bare ffffffff and the fields after them move
        // forward, so the total length differs from the row above.
        QTest::newRow("idle without calls")
            << QString() << QString() << false
            << hex("adbccbda 00000002 00000001 00000001 54 0000000000d6c090 00000003 465438"
                   "ffffffff ffffffff ffffffff 00 00 00 00000000 00000000"
                   "ffffffff ffffffff"
                   "ffffffff 00 ffffffff 00 00 ffffffff ffffffff ffffffff ffffffff");
    }

    void status()
    {
        QFETCH(QString, call);
        QFETCH(QString, grid);
        QFETCH(bool, decoding);
        QFETCH(QByteArray, expected);
        // Aggregate initialisation depends on the member order: frequency in hertz, call, grid,
        // decoding. Swapping the two strings in the struct would still compile.
        const Wsjtx::Status status{14074000, call, grid, decoding};
        QCOMPARE(Wsjtx::statusMessage(2, QStringLiteral("T"), status).toHex(' '),
                 expected.toHex(' '));
    }

    void decode_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QByteArray>("expected");
        // The tail shared by the three rows, which differ only in the isNew byte and the time.
        // fffffff4 is -12 in two's complement, 4d2 is 1234, and the message length 10 is hex for
        // 16 bytes.
        const char *rest = "fffffff4"             // SNR -12
                           "3fd3333333333333"     // DT 0.3 as a double
                           "000004d2"             // DF 1234
                           "00000001 7e"          // mode "~"
                           "00000010 435120445820514231434420464e3432" // message
                           "00 00";               // low confidence, off air
        // The time is sent as milliseconds since midnight: 12:30:15 is 45015 seconds, and 45015000
        // is 02aedfd8. The 01 before it is isNew.
        QTest::newRow("new") << true << QTime(12, 30, 15)
                             << hex("adbccbda 00000002 00000002 00000001 54 01 02aedfd8")
                                    + hex(rest);
        QTest::newRow("replayed") << false << QTime(12, 30, 15)
                                  << hex("adbccbda 00000002 00000002 00000001 54 00 02aedfd8")
                                         + hex(rest);
        // An invalid QTime becomes ffffffff, which keeps it apart from midnight, whose count is 0.
        QTest::newRow("no time") << true << QTime()
                                 << hex("adbccbda 00000002 00000002 00000001 54 01 ffffffff")
                                        + hex(rest);
    }

    void decode()
    {
        QFETCH(bool, isNew);
        QFETCH(QTime, time);
        QFETCH(QByteArray, expected);
        Wsjtx::Decode decode = sampleDecode();
        decode.isNew = isNew;
        decode.time = time;
        QCOMPARE(Wsjtx::decodeMessage(2, QStringLiteral("T"), decode).toHex(' '),
                 expected.toHex(' '));
    }

    void lowConfidenceFlag()
    {
        Wsjtx::Decode decode = sampleDecode();
        decode.lowConfidence = true;
        // The two flags close the datagram, so the end is enough: the last four letters of the
        // message, low confidence set, off air clear.
        QVERIFY(Wsjtx::decodeMessage(2, QStringLiteral("T"), decode).endsWith(hex("464e3432 01 00")));
    }

    void clearAndClose()
    {
        // Clear and Close carry nothing after the id. They differ in the type number, 3 and 6, and
        // the second call asks for schema 3 to show that the argument reaches the header.
        QCOMPARE(Wsjtx::clearMessage(2, QStringLiteral("T")).toHex(' '),
                 hex("adbccbda 00000002 00000003 00000001 54").toHex(' '));
        QCOMPARE(Wsjtx::closeMessage(3, QStringLiteral("T")).toHex(' '),
                 hex("adbccbda 00000003 00000006 00000001 54").toHex(' '));
    }

    void textIsUtf8()
    {
        Wsjtx::Decode decode = sampleDecode();
        // The length counts encoded bytes, not characters: these four characters make five bytes,
        // since the last one takes two, c3 85.
        decode.message = QStringLiteral("CQ \u00c5");
        QVERIFY(Wsjtx::decodeMessage(3, QStringLiteral("T"), decode)
                    .contains(hex("00000005 4351 20 c385")));
    }

    // The slot gives the time, jt9's own time is not used.
    void decodeOfRecord_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("lowConfidence");
        QTest::newRow("decode") << "000000 -12  0.3 1234 ~  CQ DX QB1CD FN42" << true << "CQ DX QB1CD FN42"
                                << false;
        QTest::newRow("plus sign") << "123015 +3 -0.1 300 ~ QB1CD QB2EF R-05" << true << "QB1CD QB2EF R-05"
                                   << false;
        // WSJT-X sends jt9's line from its 25th column: the message
        // field's padding and the marks go with the message.
        QTest::newRow("a-priori mark") << "123015 -15  0.2  900 ~  CQ B7ZML NJ59                         a1" << true
                                       << "CQ B7ZML NJ59                         a1" << false;
        QTest::newRow("low confidence") << "123015 -20  0.1 1300 ~  QB1CD QB2EF R-05                    ? a2" << true
                                        << "QB1CD QB2EF R-05                    ? a2" << true;
        QTest::newRow("marks out of columns") << "123015 -15 0.2 900 ~ CQ B7ZML NJ59 a1" << true
                                              << "CQ B7ZML NJ59 a1" << false;
        QTest::newRow("snr not a number") << "123015 x 0.3 1234 ~ CQ" << false << "" << false;
        QTest::newRow("snr beyond int") << "123015 99999999999 0.3 1234 ~ CQ" << false << "" << false;
        QTest::newRow("dt not a number") << "123015 -12 ~ 1234 ~ CQ" << false << "" << false;
        QTest::newRow("negative df") << "123015 -12 0.3 -5 ~ CQ" << false << "" << false;
        QTest::newRow("no message") << "123015 -12 0.3 1234 ~  " << false << "" << false;
        QTest::newRow("short line") << "123015 -12 0.3 1234" << false << "" << false;
    }

    void decodeOfRecord()
    {
        QFETCH(QString, line);
        QFETCH(bool, read);
        QFETCH(QString, message);
        QFETCH(bool, lowConfidence);
        const Ft8Decode record = parseDecodeLine(line);
        const std::optional<Wsjtx::Decode> decode = Wsjtx::decodeOf(utcMs(QStringLiteral("12:30:15")), record, Mode::Ft8, false);
        QCOMPARE(decode.has_value(), read);
        if (!read)
            return;
        QCOMPARE(decode->isNew, false);
        QCOMPARE(decode->time, QTime(12, 30, 15));
        QCOMPARE(decode->snr, record.snr);
        QCOMPARE(decode->dt, record.dt);
        QCOMPARE(decode->df, quint32(record.df));
        QCOMPARE(decode->message, message);
        QCOMPARE(decode->lowConfidence, lowConfidence);
        QCOMPARE(decode->mode, Mode::Ft8);
    }

    // FT4 goes out as WSJT-X sends it: "+" in the Decode, "FT4" in the Status.
    void ft4Texts()
    {
        const std::optional<Wsjtx::Decode> decode =
            Wsjtx::decodeOf(utcMs(QStringLiteral("12:30:22.5")),
                            parseDecodeLine(QStringLiteral("123022 -12  0.3 1234 ~  CQ DX QB1CD FN42")), Mode::Ft4,
                            true);
        QVERIFY(decode);
        QCOMPARE(decode->time, QTime(12, 30, 22));
        QVERIFY(Wsjtx::decodeMessage(2, QStringLiteral("T"), *decode).contains(hex("000004d2 00000001 2b")));
        const Wsjtx::Status status{14080000, QString(), QString(), false, Mode::Ft4};
        QVERIFY(Wsjtx::statusMessage(2, QStringLiteral("T"), status).contains(hex("0000000000d6d800 00000003 465434")));
    }

    void readIncoming_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<quint32>("type");
        QTest::addColumn<QString>("id");
        QTest::addColumn<quint32>("maximumSchema");
        // As the WSJT-X reference server answers a new client.
        QTest::newRow("server heartbeat")
            << hex("adbccbda 00000003 00000000 00000005 50524f4245 00000003 ffffffff ffffffff")
            << true << quint32(0) << "PROBE" << quint32(3);
        // Only the Heartbeat rows carry a maximum schema; for other types the field stays 0, which
        // adoptedSchema() takes as nothing announced.
        QTest::newRow("replay") << hex("adbccbda 00000003 00000007 00000005 50524f4245") << true
                                << quint32(7) << "PROBE" << quint32(0);
        QTest::newRow("reply is read but not acted on")
            << hex("adbccbda 00000002 00000004 00000001 54 00") << true << quint32(4) << "T"
            << quint32(0);
        // The magic number differs from the right one in its last byte alone, db for da.
        QTest::newRow("wrong magic") << hex("adbccbdb 00000002 00000007 00000001 54") << false
                                     << quint32(0) << QString() << quint32(0);
        // Schemas 2 and 3 are read. 4 and, in the next row, 0 make the datagram invalid before its
        // contents count.
        QTest::newRow("unknown schema") << hex("adbccbda 00000004 00000007 00000001 54") << false
                                        << quint32(0) << QString() << quint32(0);
        QTest::newRow("schema 0") << hex("adbccbda 00000000 00000007 00000001 54") << false
                                  << quint32(0) << QString() << quint32(0);
        // The id claims nine bytes but one follows, so the reader must notice the end of the data
        // and not trust the length.
        QTest::newRow("truncated id") << hex("adbccbda 00000002 00000007 00000009 54") << false
                                      << quint32(7) << QString() << quint32(0);
        // A Heartbeat has to reach its maximum schema to be valid; this one ends after the id.
        QTest::newRow("heartbeat without schema")
            << hex("adbccbda 00000002 00000000 00000001 54") << false << quint32(0) << "T"
            << quint32(0);
        QTest::newRow("empty") << QByteArray() << false << quint32(0) << QString() << quint32(0);
    }

    void readIncoming()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, valid);
        QFETCH(quint32, type);
        QFETCH(QString, id);
        QFETCH(quint32, maximumSchema);
        const Wsjtx::Incoming incoming = Wsjtx::readMessage(datagram);
        QCOMPARE(incoming.valid, valid);
        // For invalid datagrams nothing else is promised, so the type and id given in those rows
        // are not compared.
        if (!valid)
            return;
        QCOMPARE(incoming.type, type);
        QCOMPARE(incoming.id, id);
        QCOMPARE(incoming.maximumSchema, maximumSchema);
    }

    void schemaNegotiation_data()
    {
        // The adopted schema is the server's maximum held to the range 2 to 3: 5 gives 3, and 1
        // gives 2. A maximum of 0 means none was announced and keeps the current schema.
        QTest::addColumn<quint32>("current");
        QTest::addColumn<quint32>("serverMaximum");
        QTest::addColumn<quint32>("adopted");
        QTest::newRow("server reads 3") << quint32(2) << quint32(3) << quint32(3);
        QTest::newRow("older server") << quint32(3) << quint32(2) << quint32(2);
        QTest::newRow("newer server") << quint32(2) << quint32(5) << quint32(3);
        QTest::newRow("no schema announced") << quint32(2) << quint32(0) << quint32(2);
        QTest::newRow("never below 2") << quint32(3) << quint32(1) << quint32(2);
    }

    void schemaNegotiation()
    {
        QFETCH(quint32, current);
        QFETCH(quint32, serverMaximum);
        QFETCH(quint32, adopted);
        QCOMPARE(Wsjtx::adoptedSchema(current, serverMaximum), adopted);
    }

    void dialFrequency_data()
    {
        QTest::addColumn<double>("mhz");
        QTest::addColumn<quint64>("hz");
        // 14.074 has no exact binary form, so the product with a million may land just beside the
        // whole number. Rounding gives the right hertz where cutting off could lose one.
        QTest::newRow("20 m") << 14.074 << quint64(14074000);
        QTest::newRow("40 m") << 7.074 << quint64(7074000);
        // 0.0015005 MHz is 1500.5 Hz, and the half goes up to 1501.
        QTest::newRow("sub-hertz rounds") << 0.0015005 << quint64(1501);
        // Three thousand million is more than a signed 32-bit integer can hold, so the value must
        // not pass through an int on its way.
        QTest::newRow("3 GHz stays exact") << 3000.0 << quint64(3000000000ULL);
        QTest::newRow("not a frequency") << -1.0 << quint64(0);
    }

    void dialFrequency()
    {
        QFETCH(double, mhz);
        QFETCH(quint64, hz);
        QCOMPARE(Wsjtx::dialFrequencyHz(mhz), hz);
    }

    void settingsDefaultsAndRoundTrip()
    {
        QSettings store(QStringLiteral("TORV"), QStringLiteral("TORV Farlisten"));
        // Removing the group name removes every key below it, so read() finds nothing and must
        // return the defaults.
        store.remove(QStringLiteral("udp"));
        const WsjtxUdpSettings defaults = WsjtxUdpSettings::read(store);
        QCOMPARE(defaults.enabled, false);
        QCOMPARE(defaults.address, QStringLiteral("127.0.0.1"));
        QCOMPARE(defaults.port, 2237);
        QCOMPARE(defaults.id, QStringLiteral("TORV Farlisten"));
        QVERIFY(defaults.myCall.isEmpty() && defaults.myGrid.isEmpty());
        // The defaults must be usable as they are: a user who just switches the output on gets no
        // complaint.
        QVERIFY(defaults.problem().isEmpty());

        const WsjtxUdpSettings chosen{true, QStringLiteral("239.255.0.1"), 2238,
                                      QStringLiteral("Shack"), QStringLiteral("QB1CD"),
                                      QStringLiteral("FN42")};
        chosen.write(store);
        // A second QSettings object reads the values back by key, so a member that write() or
        // read() forgets shows up in the comparison.
        QSettings reread(QStringLiteral("TORV"), QStringLiteral("TORV Farlisten"));
        QVERIFY(WsjtxUdpSettings::read(reread) == chosen);
        QCOMPARE(reread.value(QStringLiteral("udp/port")).toInt(), 2238);
        QCOMPARE(reread.value(QStringLiteral("udp/enabled")).toBool(), true);
    }

    void settingsFromDamagedStore_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("problem");
        QTest::newRow("port text") << "udp/port" << QVariant(QStringLiteral("many")) << 2237
                                   << "127.0.0.1" << QString();
        QTest::newRow("port zero") << "udp/port" << QVariant(0) << 0 << "127.0.0.1"
                                   << "The port 0 cannot be used; it must be from 1 to 65535.";
        QTest::newRow("port too big") << "udp/port" << QVariant(70000) << 70000 << "127.0.0.1"
                                      << "The port 70000 cannot be used; it must be from 1 to 65535.";
        QTest::newRow("empty address") << "udp/address" << QVariant(QString()) << 2237
                                       << "127.0.0.1" << QString();
        QTest::newRow("host name") << "udp/address" << QVariant(QStringLiteral("shack.lan")) << 2237
                                   << "shack.lan" << QString();
        QTest::newRow("url") << "udp/address" << QVariant(QStringLiteral("udp://shack.lan")) << 2237
                             << "udp://shack.lan"
                             << "The server address \"udp://shack.lan\" is neither an IP address nor a host name.";
        QTest::newRow("host and port") << "udp/address" << QVariant(QStringLiteral("localhost:2237")) << 2237
                                       << "localhost:2237"
                                       << "The server address \"localhost:2237\" is neither an IP address nor a "
                                          "host name.";
    }

    void settingsFromDamagedStore()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(int, port);
        QFETCH(QString, address);
        QFETCH(QString, problem);
        QSettings store(QStringLiteral("TORV"), QStringLiteral("TORV Farlisten"));
        // After the removal the damaged key is the only one present and the rest are defaults. The
        // output is therefore off, and problem() still has to report.
        store.remove(QStringLiteral("udp"));
        store.setValue(key, value);
        const WsjtxUdpSettings settings = WsjtxUdpSettings::read(store);
        QCOMPARE(settings.port, port);
        QCOMPARE(settings.address, address);
        QCOMPARE(settings.problem(), problem);
    }

    // Call and grid are optional, but when given they are checked as the
    // PSK Reporter settings check theirs.
    void callAndGridChecked_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("problem");
        QTest::newRow("none") << "" << "" << "";
        QTest::newRow("portable call, subsquare") << "QB1CD/P" << "FN42hn" << "";
        QTest::newRow("call of signs") << "XX!!" << "" << "My call must be letters, digits and \"/\", such as K1ABC.";
        QTest::newRow("call too long") << "QB1CDQB1CDQB1CDQ" << "" << "My call is too long: at most 15 characters.";
        QTest::newRow("grid past R") << "" << "ZZ99zz"
                                     << "My grid must be 4 or 6 Maidenhead characters, such as FN42 or FN42hn.";
        QTest::newRow("grid of 5") << "QB1CD" << "FN42h"
                                   << "My grid must be 4 or 6 Maidenhead characters, such as FN42 or FN42hn.";
    }

    void callAndGridChecked()
    {
        QFETCH(QString, call);
        QFETCH(QString, grid);
        QFETCH(QString, problem);
        WsjtxUdpSettings settings;
        settings.myCall = call;
        settings.myGrid = grid;
        QCOMPARE(settings.problem(), problem);
    }

    void streamChanges()
    {
        const WsjtxUdpSettings base{true, QStringLiteral("127.0.0.1"), 2237,
                                    QStringLiteral("T"), QString(), QString()};
        WsjtxUdpSettings calls = base;
        calls.myCall = QStringLiteral("QB1CD");
        // A change of call keeps the stream, so it can be announced without closing the output,
        // yet the settings are not equal and there is something to announce. Port and enabled,
        // checked below, do break the stream.
        QVERIFY(calls.sameStream(base));
        QVERIFY(!(calls == base));
        WsjtxUdpSettings port = base;
        port.port = 2238;
        QVERIFY(!port.sameStream(base));
        WsjtxUdpSettings off = base;
        off.enabled = false;
        QVERIFY(!off.sameStream(base));
    }
};

FARLISTEN_CORE_TEST_MAIN(WsjtxMessageTest)
#include "tst_wsjtxmessage.moc"
