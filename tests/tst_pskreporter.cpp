#include "core/engine/engine.h"
#include "gui/mainwindow.h"
#include "gui/stationdisplay.h"
#include "kiwisim/simulatedkiwi.h"
#include "core/base/timings.h"
#include "core/outputs/pskreporterformat.h"
#include "core/outputs/pskreporteroutput.h"
#include "core/outputs/psksettings.h"
#include "core/outputs/pskspots.h"
#include "core/link/receiverstatus.h"
#include "support/activitycapture.h"
#include "support/ipfixcollector.h"
#include "support/jt9lines.h"
#include "support/manualclock.h"
#include "support/menucommand.h"
#include "support/modalwatcher.h"
#include "support/receiverlink.h"
#include "support/startedengine.h"
#include "support/testenv.h"
#include "support/channeldecodes.h"
#include "support/profilefile.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>

using namespace PskReporter;

namespace {

constexpr qint64 minuteMs = 60000;

// PSK Reporter's element IDs, as its developer documentation lists them.
enum : quint16 {
    // In a template the top bit of an enterprise element's ID is set, so frequency, 5, appears as
    // 8005 in the bytes of datagramAsPublished, followed by its length and the enterprise number.
    senderCallsign = 1,
    receiverCallsign = 2,
    senderLocator = 3,
    receiverLocator = 4,
    frequency = 5,
    sNR = 6,
    decodingSoftware = 8,
    antennaInformation = 9,
    mode = 10,
    informationSource = 11,
};
// A standard IANA element, so it carries no enterprise number and its top bit stays clear: 150 is
// 0096 in the template.
constexpr quint16 flowStartSeconds = 150;

Receiver sampleReceiver()
{
    // The fields are callsign, locator, software and antenna. datagramAsPublished holds these
    // texts as bytes, so a change here has to be made there too, with the lengths around them.
    return Receiver{QStringLiteral("N0CALL"), QStringLiteral("FN42hn"), QStringLiteral("TORV Farlisten 1.03"),
                    QStringLiteral("Dipole")};
}

Spot sampleSpot()
{
    // The slot's milliseconds are divided down to the seconds that flowStartSeconds holds. The
    // frequency is 14.074 MHz plus 1234 Hz, the same as the first decode in spotsFromDecodes
    // gives.
    return Spot{QStringLiteral("K1ABC"), QStringLiteral("FN42"), 14075234, -12, quint32(datedSlotMs / 1000)};
}

PskReporterSettings collectorSettings(quint16 port)
{
    PskReporterSettings settings;
    settings.enabled = true;
    // Call and grid are not in their usual case; the datagrams have to carry them as N0CALL and
    // FN42hn.
    settings.call = QStringLiteral("n0call");
    settings.grid = QStringLiteral("fn42HN");
    settings.antenna = QStringLiteral("KiwiSDR at the lake, dipole");
    settings.server = QStringLiteral("127.0.0.1:%1").arg(port);
    return settings;
}

// Opens the store the window itself reads. QSettings can be neither copied nor moved, so the
// object has to be returned as it is made; a named local would not compile.
QSettings settingsStore()
{
    return QSettings(QStringLiteral("TORV"), QStringLiteral("TORV Farlisten"));
}

QStringList callsOf(const QList<IpfixCollector::Record> &records)
{
    QStringList calls;
    for (const IpfixCollector::Record &record : records)
        calls << record.text(senderCallsign);
    return calls;
}

QList<IpfixCollector::Record> spotRecords(const QList<IpfixCollector::Message> &messages)
{
    // Joins the spots of all messages in the order they arrived, so a test need not care how they
    // were divided among datagrams.
    QList<IpfixCollector::Record> records;
    for (const IpfixCollector::Message &message : messages)
        records << message.recordsOf(spotTemplateId);
    return records;
}

// A busy slot's jt9 lines: count CQ calls of different stations.
QStringList busySlot(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("123015 -12  0.3 %1 ~  CQ K%2A%3 FN42")
                     .arg(200 + i * 30)
                     .arg(i % 10)
                     .arg(QChar('A' + i / 10));
    return lines;
}

// The collector listening, and stored as the server the program spots to.
bool listenAsStoredServer(IpfixCollector &collector)
{
    if (!collector.listen())
        return false;
    QSettings store = settingsStore();
    collectorSettings(collector.port()).write(store);
    return true;
}

// Looks the name up and waits for the answer, found or not.
bool lookedUp(const QString &host)
{
    // Declared before the receiver and so destroyed after it: if the wait times out, a late answer
    // finds its receiver gone and does not write to a dead variable.
    bool answered = false;
    QObject receiver;
    QHostInfo::lookupHost(host, &receiver, [&answered](const QHostInfo &) { answered = true; });
    return QTest::qWaitFor([&answered] { return answered; });
}

} // namespace

class PskReporterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Undoes the shorter intervals that other tests set, since the timings outlive them.
        Timings::current() = Timings();
        // Long enough that only what a test asks for is sent.
        Timings::current().pskReporter.sendIntervalMs = 3600000;
        // Without jitter the delay is the interval itself, so tests that shorten it know how long
        // to wait.
        Timings::current().pskReporter.sendJitterMs = 0;
        writeProfileWithFreeBridgePort();
        // Tests below store enabled settings; left in place, they would have the next window
        // spotting from its start.
        settingsStore().remove(QStringLiteral("psk"));
    }

    // The bytes written out field by field from the published format.
    void datagramAsPublished()
    {
        // A set's length counts its 4 header bytes and its padding to a multiple of four: the spot
        // records take 4 + 26 + 2 = 32 bytes, 0020. The 16-byte message header and sets of 60, 44,
        // 48 and 32 bytes give 200, 00c8. fromHex skips the spaces between the groups.
        const QByteArray expected = QByteArray::fromHex(
            "000a 00c8 6ad21a03 00000007 12345678"   // version 10, length 200, export time, sequence, domain
            "0002 003c 9993 0007"                    // template set: spot template, 7 fields
            "8001 ffff 0000768f"                     // senderCallsign, variable
            "8005 0005 0000768f"                     // frequency, 5 bytes
            "8006 0001 0000768f"                     // sNR, 1 byte
            "800a ffff 0000768f"                     // mode, variable
            "8003 ffff 0000768f"                     // senderLocator, variable
            "800b 0001 0000768f"                     // informationSource, 1 byte
            "0096 0004"                              // flowStartSeconds, 4 bytes, IANA
            "0003 002c 9992 0004 0000"               // options template set: receiver, 4 fields, scope 0
            "8002 ffff 0000768f"                     // receiverCallsign
            "8004 ffff 0000768f"                     // receiverLocator
            "8008 ffff 0000768f"                     // decodingSoftware
            "8009 ffff 0000768f"                     // antennaInformation
            "0000"                                   // padding
            "9992 0030"                              // receiver record set, 48 bytes
            "06 4e3043414c4c 06 464e3432686e"        // N0CALL, FN42hn
            "13 544f5256204661726c697374656e20312e3033" // TORV Farlisten 1.03
            "06 4469706f6c65 000000"                 // Dipole, padding
            "9993 0020"                              // spot record set, 32 bytes
            "05 4b31414243 0000d6c562 f4"            // K1ABC, 14075234 Hz, -12 dB
            "03 465438 04 464e3432 01 6ad218d7"      // FT8, FN42, automatic, slot start
            "0000");
        // Export time, sequence number, domain and whether templates are included. The export time
        // is five minutes after the slot, 6ad218d7 + 12c = 6ad21a03.
        const Datagram head{quint32(datedSlotMs / 1000 + 300), 7, 0x12345678, true};
        QCOMPARE(datagram(head, sampleReceiver(), {spotRecord(sampleSpot())}).toHex(' '), expected.toHex(' '));
    }

    void collectorReadsEncoder()
    {
        // The second spot covers what the sample leaves out: an empty locator, a positive signal
        // report and another band.
        Spot unlocated = sampleSpot();
        unlocated.call = QStringLiteral("W9XYZ");
        unlocated.locator.clear();
        unlocated.snr = 7;
        unlocated.frequencyHz = 7075500;
        Receiver receiver = sampleReceiver();
        // Past 254 bytes a variable field takes IPFIX's three-byte length.
        receiver.antenna = QString(300, QLatin1Char('x'));
        IpfixCollector collector;
        const IpfixCollector::Message message =
            collector.read(datagram(Datagram{1, 2, 3, true}, receiver, {spotRecord(sampleSpot()), spotRecord(unlocated)}));
        QVERIFY2(message.valid, qPrintable(message.error));
        // The templates precede the records they describe, and set IDs 2 and 3 are IPFIX's own for
        // templates and options templates.
        QCOMPARE(message.setIds, (QList<quint16>{2, 3, receiverTemplateId, spotTemplateId}));
        QVERIFY(message.setsPadded);
        QCOMPARE(message.templates.size(), 2);
        const IpfixCollector::Template &spots = message.templates.at(0);
        QCOMPARE(spots.id, spotTemplateId);
        QList<IpfixCollector::Element> elements;
        for (const IpfixCollector::FieldLayout &field : spots.fields)
            elements << field.element;
        const quint32 psk = IpfixCollector::pskEnterprise;
        // Records hold no field names, so this order has to be the one in which the values are
        // written. The last element belongs to enterprise 0, that is to IANA's own list.
        QCOMPARE(elements, (QList<IpfixCollector::Element>{{psk, senderCallsign}, {psk, frequency}, {psk, sNR},
                                                           {psk, mode}, {psk, senderLocator},
                                                           {psk, informationSource}, {0, flowStartSeconds}}));
        QVERIFY(message.templates.at(1).options);
        QCOMPARE(message.templates.at(1).scopeFields, 0);

        const QList<IpfixCollector::Record> receivers = message.recordsOf(receiverTemplateId);
        QCOMPARE(receivers.size(), 1);
        QCOMPARE(receivers.at(0).text(receiverCallsign), QStringLiteral("N0CALL"));
        QCOMPARE(receivers.at(0).text(receiverLocator), QStringLiteral("FN42hn"));
        QCOMPARE(receivers.at(0).text(decodingSoftware), QStringLiteral("TORV Farlisten 1.03"));
        // The 300 letters come back whole: the length byte is 255, and the two bytes after it hold
        // 300.
        QCOMPARE(receivers.at(0).text(antennaInformation), receiver.antenna);

        const QList<IpfixCollector::Record> heard = message.recordsOf(spotTemplateId);
        QCOMPARE(heard.size(), 2);
        QCOMPARE(heard.at(1).text(senderCallsign), QStringLiteral("W9XYZ"));
        // An empty locator is sent with length 0, since a record cannot leave out a field its
        // template names.
        QCOMPARE(heard.at(1).text(senderLocator), QString());
        QCOMPARE(heard.at(1).number(frequency), quint64(7075500));
        // The report is a signed byte, so the number read is narrowed to qint8: f4 is 244 unsigned
        // and -12 signed.
        QCOMPARE(qint8(heard.at(1).number(sNR)), qint8(7));
        QCOMPARE(heard.at(1).text(mode), QStringLiteral("FT8"));
        QCOMPARE(heard.at(1).number(informationSource), quint64(1));
        QCOMPARE(heard.at(1).ianaNumber(flowStartSeconds), quint64(datedSlotMs / 1000));
        QCOMPARE(qint8(heard.at(0).number(sNR)), qint8(-12));
    }

    void spotsFromDecodes()
    {
        const QList<Spot> spots = spotsOf(datedSlotMs,
                                          parseDecodeLines({"123015 -12  0.3 1234 ~  CQ K1ABC FN42",
                                                     "123015  -5  0.1  627 ~  K1ABC W9XYZ -07",
                                                     "123015 -20  0.2 1800 ~  CQ JA1XYZ PM95         a1 ?",
                                                     "123015 -20  0.2 1900 ~  CQ VK2ABC QF56         a1",
                                                     "123015 -15  0.0 2000 ~  TNX BOB 73 GL",
                                                     "123015 -15  0.0 2100 ~  K1ABC <W1XX> RR73",
                                                     "123015 ~ not a decode"}),
                                          14.074, Mode::Ft8);
        QCOMPARE(spots.size(), 3);
        QCOMPARE(spots.at(0).call, QStringLiteral("K1ABC"));
        QCOMPARE(spots.at(0).locator, QStringLiteral("FN42"));
        QCOMPARE(spots.at(0).frequencyHz, quint64(14075234));
        QCOMPARE(spots.at(0).snr, -12);
        QCOMPARE(spots.at(0).startSeconds, quint32(datedSlotMs / 1000));
        QCOMPARE(spots.at(1).call, QStringLiteral("W9XYZ"));
        QCOMPARE(spots.at(1).frequencyHz, quint64(14074627));
        // An a-priori decode of good confidence is a decode like the rest.
        QCOMPARE(spots.at(2).call, QStringLiteral("VK2ABC"));
    }

    void oneSpotPerCallAndBandInFiveMinutes()
    {
        SpotRepeats repeats(5 * minuteMs);
        const auto at = [](qint64 ms, const char *call, quint64 hz) {
            return Spot{QLatin1String(call), QString(), hz, -10, quint32(ms / 1000)};
        };
        // One call on 20 m and 40 m gives two spots, since the band is part of the key.
        QCOMPARE(repeats.fresh({at(datedSlotMs, "K1ABC", 14075000), at(datedSlotMs, "K1ABC", 7075000)}).size(), 2);
        // 1 kHz higher is still the same band, so this is a repeat.
        QVERIFY(repeats.fresh({at(datedSlotMs + 15000, "K1ABC", 14076000)}).isEmpty());
        QVERIFY(repeats.fresh({at(datedSlotMs + 5 * minuteMs - 15000, "K1ABC", 14075000)}).isEmpty());
        QCOMPARE(repeats.fresh({at(datedSlotMs + 5 * minuteMs - 15000, "W9XYZ", 14075000)}).size(), 1);
        // At exactly five minutes the call is fresh again. The repeats turned away at 0:15 and
        // 4:45 did not restart the time; had they done so, this one would be refused too.
        QCOMPARE(repeats.fresh({at(datedSlotMs + 5 * minuteMs, "K1ABC", 14075000)}).size(), 1);
        // The spot just let through starts a new five minutes.
        QVERIFY(repeats.fresh({at(datedSlotMs + 5 * minuteMs + 15000, "K1ABC", 14075000)}).isEmpty());
    }

    void settingsChecked_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("antenna");
        QTest::addColumn<QString>("reason"); // part of the problem told; empty: not looked at
        QTest::newRow("plain") << "N0CALL" << "FN42" << "report.pskreporter.info:4739" << true << "" << "";
        // Lower case and a /p suffix are accepted, as is a server given as an address.
        QTest::newRow("six characters, portable") << "n0call/p" << "fn42hn" << "127.0.0.1:9000" << true << "" << "";
        QTest::newRow("no call") << "" << "FN42" << "report.pskreporter.info:4739" << false << "" << "";
        QTest::newRow("call with a space") << "N0 CALL" << "FN42" << "report.pskreporter.info:4739" << false << "" << "";
        // Six letters with an O where a zero belongs: a call without a digit is refused.
        QTest::newRow("call of letters") << "NOCALL" << "FN42" << "report.pskreporter.info:4739" << false << "" << "";
        QTest::newRow("no grid") << "N0CALL" << "" << "report.pskreporter.info:4739" << false << "" << "";
        // The first pair of a locator runs from A to R, the last from A to X, and its length is
        // four or six.
        QTest::newRow("field past R") << "N0CALL" << "SN42" << "report.pskreporter.info:4739" << false << "" << "";
        QTest::newRow("five characters") << "N0CALL" << "FN42h" << "report.pskreporter.info:4739" << false << "" << "";
        QTest::newRow("subsquare past X") << "N0CALL" << "FN42hz" << "report.pskreporter.info:4739" << false << "" << "";
        QTest::newRow("server without port") << "N0CALL" << "FN42" << "report.pskreporter.info" << false << "" << "";
        // The texts are sent with a one-byte length, and the antenna's limit
        // is in UTF-8 bytes.
        QTest::newRow("call of 15 characters") << "VP2E/N0CALL/QRP" << "FN42" << "127.0.0.1:9000" << true << "" << "";
        // 4 + 1 + 6 + 1 + 3 = 15 characters, the longest taken; the next row adds one.
        QTest::newRow("call of 16 characters")
            << "VP2EX/N0CALL/QRP" << "FN42" << "127.0.0.1:9000" << false << "" << "callsign is too long: at most 15";
        QTest::newRow("antenna of 254 letters")
            << "N0CALL" << "FN42" << "127.0.0.1:9000" << true << QString(254, QLatin1Char('a')) << "";
        QTest::newRow("antenna of 255 letters") << "N0CALL" << "FN42" << "127.0.0.1:9000" << false
                                                << QString(255, QLatin1Char('a'))
                                                << "antenna text is too long: PSK Reporter takes at most 254 bytes";
        // 127 letters of two bytes make 254 and pass; 85 characters of three bytes make 255 and
        // fail, although they are fewer.
        QTest::newRow("antenna of 127 two-byte letters")
            << "N0CALL" << "FN42" << "127.0.0.1:9000" << true << QString(127, QChar(0xe9)) << "";
        QTest::newRow("antenna of 85 three-byte characters")
            << "N0CALL" << "FN42" << "127.0.0.1:9000" << false << QString(85, QChar(0x6771)) << "this one has 255";
    }

    void settingsChecked()
    {
        QFETCH(QString, call);
        QFETCH(QString, grid);
        QFETCH(QString, server);
        QFETCH(bool, usable);
        QFETCH(QString, antenna);
        QFETCH(QString, reason);
        PskReporterSettings settings;
        settings.call = call;
        settings.grid = grid;
        settings.server = server;
        settings.antenna = antenna;
        QVERIFY2(settings.problem().isEmpty() == usable, qPrintable(settings.problem()));
        QVERIFY2(settings.problem().contains(reason), qPrintable(settings.problem()));
    }

    // A text is cut to its longest in UTF-8 bytes, never inside a character.
    void textsCutOnCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QString>("cut");
        QTest::newRow("fits") << "Dipole" << 6 << "Dipole";
        QTest::newRow("plain letters") << "Dipole" << 3 << "Dip";
        // B takes one byte and ä two. A limit of 2 falls inside the ä, so just the B stays; with 3
        // the ä fits.
        QTest::newRow("two-byte letter across the end") << QStringLiteral("Bäume") << 2 << "B";
        QTest::newRow("two-byte letter at the end") << QStringLiteral("Bäume") << 3 << QStringLiteral("Bä");
        QTest::newRow("three-byte characters") << QStringLiteral("東京") << 5 << QStringLiteral("東");
        // The emoji is four bytes in UTF-8 and two units in a QString; with room for three bytes
        // nothing is left, not half a character.
        QTest::newRow("four-byte character") << QStringLiteral("😀x") << 3 << "";
        QTest::newRow("four-byte character whole") << QStringLiteral("😀x") << 4 << QStringLiteral("😀");
        QTest::newRow("nothing") << "" << 0 << "";
    }

    void textsCutOnCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, maxBytes);
        QFETCH(QString, cut);
        QCOMPARE(utf8Within(text, maxBytes), cut.toUtf8());
    }

    // Whatever the texts, every one keeps a one-byte length and a datagram
    // with the templates, the receiver and a spot stays within 1400 bytes.
    void longTextsAreFitted_data()
    {
        QTest::addColumn<QString>("text");
        // The texts come to 2000 or 3000 bytes, far past each limit, in characters of one to four
        // bytes.
        QTest::newRow("plain letters") << QString(2000, QLatin1Char('x'));
        QTest::newRow("two-byte letters") << QString(1000, QChar(0xe9));
        QTest::newRow("three-byte characters") << QString(1000, QChar(0x6771));
        QTest::newRow("four-byte characters") << QStringLiteral("😀").repeated(500);
    }

    void longTextsAreFitted()
    {
        QFETCH(QString, text);
        const Receiver receiver = fitted(Receiver{text, text, text, text});
        Spot spot = sampleSpot();
        spot.call = text;
        spot.locator = text;
        const QByteArray bytes = datagram(Datagram{1, 2, 3, true}, receiver, {spotRecord(fitted(spot))});
        QVERIFY2(bytes.size() <= PskReporterOutput::maxDatagramSize, qPrintable(QString::number(bytes.size())));
        IpfixCollector collector;
        const IpfixCollector::Message message = collector.read(bytes);
        QVERIFY2(message.valid, qPrintable(message.error));
        const IpfixCollector::Record received = message.recordsOf(receiverTemplateId).at(0);
        const IpfixCollector::Record heard = message.recordsOf(spotTemplateId).at(0);
        const QList<QPair<QString, int>> fields{
            {received.text(receiverCallsign), longestCallBytes}, {received.text(receiverLocator), longestLocatorBytes},
            {received.text(decodingSoftware), longestSoftwareBytes},
            {received.text(antennaInformation), longestAntennaBytes}, {heard.text(senderCallsign), longestCallBytes},
            {heard.text(senderLocator), longestLocatorBytes}};
        for (const auto &[sent, longest] : fields) {
            // What is sent has to be the beginning of the text, with no replacement character
            // where it was cut.
            QVERIFY(text.startsWith(sent));
            // A character takes at most four bytes, so a cut gives up at most three. With a limit
            // of 15, four-byte characters stop at 12, which is still above 11.
            QVERIFY2(sent.toUtf8().size() <= longest && sent.toUtf8().size() > longest - 4, qPrintable(sent));
        }
    }

    // A receiver record of the longest texts leaves room for spots: each
    // datagram of a busy slot carries many.
    void longestReceiverLeavesRoomForSpots()
    {
        ManualClock clock(datedSlotMs + 15000);
        IpfixCollector collector;
        QVERIFY(collector.listen());
        PskReporterOutput output(QStringLiteral("TORV Farlisten 1.03"));
        PskReporterSettings settings = collectorSettings(collector.port());
        settings.call = QStringLiteral("VP2E/N0CALL/QRP");
        settings.antenna = QString(longestAntennaBytes, QLatin1Char('a'));
        QVERIFY(output.start(settings));
        output.addSlot(datedSlotMs, parseDecodeLines(busySlot(80)), 14.074, Mode::Ft8);
        output.stop();
        QVERIFY(collector.waitFor(2));
        QVERIFY(collector.waitForSentinel());
        int spots = 0;
        for (const IpfixCollector::Message &message : collector.messages) {
            QVERIFY2(message.valid, qPrintable(message.error));
            QVERIFY(message.length <= PskReporterOutput::maxDatagramSize);
            QCOMPARE(message.recordsOf(receiverTemplateId).at(0).text(antennaInformation), settings.antenna);
            spots += message.recordsOf(spotTemplateId).size();
        }
        QCOMPARE(spots, 80);
        // All but the last are full.
        QVERIFY(collector.messages.size() <= 3);
        QVERIFY(collector.messages.first().recordsOf(spotTemplateId).size() >= 30);
    }

    void receiverDefaults_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("antenna");
        QTest::addColumn<QString>("statusGrid");
        QTest::addColumn<QString>("expectedGrid");
        QTest::addColumn<QString>("expectedAntenna");
        QTest::newRow("nothing set") << "" << "" << "JO59jw" << "JO59jw" << "Lake Kiwi, Mini-Whip";
        QTest::newRow("user's own kept") << "FN42" << "Loop" << "JO59jw" << "FN42" << "Loop";
        // A status page may give eight characters; the setting takes four or six, so the rest is
        // cut.
        QTest::newRow("long locator cut") << "" << "" << "JO59jw12" << "JO59jw" << "Lake Kiwi, Mini-Whip";
        QTest::newRow("square only") << "" << "" << "JO59" << "JO59" << "Lake Kiwi, Mini-Whip";
        QTest::newRow("no locator") << "" << "" << "" << "" << "Lake Kiwi, Mini-Whip";
        // Four letters but not a locator, so the grid stays empty rather than being filled with
        // something the settings check would refuse.
        QTest::newRow("not a locator") << "" << "" << "Oslo" << "" << "Lake Kiwi, Mini-Whip";
    }

    void receiverDefaults()
    {
        QFETCH(QString, grid);
        QFETCH(QString, antenna);
        QFETCH(QString, statusGrid);
        QFETCH(QString, expectedGrid);
        QFETCH(QString, expectedAntenna);
        PskReporterSettings settings;
        settings.grid = grid;
        settings.antenna = antenna;
        // Name and antenna are trimmed and joined by a comma: " Mini-Whip " gives "Lake Kiwi,
        // Mini-Whip".
        const PskReporterSettings offered =
            withReceiverDefaults(settings, statusGrid, QStringLiteral("Lake Kiwi"), QStringLiteral(" Mini-Whip "));
        QCOMPARE(offered.grid, expectedGrid);
        QCOMPARE(offered.antenna, expectedAntenna);
        // Without a name the antenna stands alone, with no comma before it.
        QCOMPARE(withReceiverDefaults(PskReporterSettings(), statusGrid, QString(), QStringLiteral("Dipole")).antenna,
                 QStringLiteral("Dipole"));
    }

    void testServerPort()
    {
        PskReporterSettings settings;
        QCOMPARE(settings.host(), QStringLiteral("report.pskreporter.info"));
        QCOMPARE(settings.port(), quint16(4739));
        // The test flag alone moves the port from 4739 to 14739.
        settings.test = true;
        QCOMPARE(settings.port(), quint16(14739));
    }

    // Every five minutes and up to 30 s more, drawn at random, unless the
    // timing set says otherwise.
    void sendSchedule_data()
    {
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<int>("jitterMs");
        QTest::addColumn<quint32>("draw");
        QTest::addColumn<int>("delayMs");
        // Built afresh, because init has set the current timings to an hour without jitter.
        const Timings::PskReporter usual;
        QTest::newRow("default, lowest draw") << usual.sendIntervalMs << usual.sendJitterMs << 0u << 300000;
        // The draw is taken as a fraction of 2^32: 0x40000000 is a quarter, so 300000 + 30000 / 4
        // = 307500.
        QTest::newRow("default, a quarter") << usual.sendIntervalMs << usual.sendJitterMs << 0x40000000u << 307500;
        QTest::newRow("default, middle draw") << usual.sendIntervalMs << usual.sendJitterMs << 0x80000000u << 315000;
        // The highest draw reaches the full 30 s, so both ends of the range can come up.
        QTest::newRow("default, highest draw") << usual.sendIntervalMs << usual.sendJitterMs << 0xffffffffu << 330000;
        QTest::newRow("no jitter") << 50 << 0 << 0xffffffffu << 50;
        QTest::newRow("a second of jitter") << 1000 << 1000 << 0xffffffffu << 2000;
    }

    void sendSchedule()
    {
        QFETCH(int, intervalMs);
        QFETCH(int, jitterMs);
        QFETCH(quint32, draw);
        QFETCH(int, delayMs);
        Timings::PskReporter timings;
        timings.sendIntervalMs = intervalMs;
        timings.sendJitterMs = jitterMs;
        QCOMPARE(nextSendDelayMs(timings, draw), delayMs);
    }

    // Drawn from a random source, the delays cover the whole 30 s evenly.
    void sendScheduleSpread()
    {
        // The fixed seed makes each run draw the same numbers, so the counts below do not vary.
        QRandomGenerator random(16);
        QVector<int> perThreeSeconds(10);
        for (int i = 0; i < 10000; ++i) {
            const int delayMs = nextSendDelayMs(Timings::PskReporter(), random.generate());
            QVERIFY(delayMs >= 300000 && delayMs <= 330000);
            // A delay of 330000 would fall in an eleventh group, 30000 / 3000 = 10, so qMin counts
            // it in the last one.
            ++perThreeSeconds[qMin(9, (delayMs - 300000) / 3000)];
        }
        // 10000 draws in ten groups give about 1000 each. The spread to expect is about 30, so 150
        // either way leaves room for five times that.
        for (const int count : perThreeSeconds)
            QVERIFY2(count > 850 && count < 1150, qPrintable(QString::number(count)));
    }

    // The first three datagrams carry the templates, the fourth not; every
    // one carries the receiver, comes from the same port and counts on.
    void templatesInFirstThreeDatagrams()
    {
        IpfixCollector collector;
        QVERIFY(collector.listen());
        Timings::current().pskReporter.sendIntervalMs = 50;
        ManualClock clock(datedSlotMs + 20000);
        PskReporterOutput output(QStringLiteral("TORV Farlisten 1.03"));
        QVERIFY(output.start(collectorSettings(collector.port())));
        const char *calls[] = {"K1ABC", "W9XYZ", "JA1XYZ", "VK2ABC", "G4ABC"};
        for (int i = 0; i < 5; ++i) {
            output.addSlot(datedSlotMs + i * 15000,
                           parseDecodeLines({QStringLiteral("123015 -12  0.3 1234 ~  CQ %1").arg(QLatin1String(calls[i]))}), 14.074, Mode::Ft8);
            QVERIFY(collector.waitFor(i + 1));
        }
        for (int i = 0; i < 5; ++i) {
            const IpfixCollector::Message &message = collector.messages.at(i);
            QVERIFY2(message.valid, qPrintable(message.error));
            QCOMPARE(message.templates.size(), i < 3 ? 2 : 0);
            QCOMPARE(message.sequence, quint32(i));
            QCOMPARE(message.exportSeconds, quint32((datedSlotMs + 20000) / 1000));
            QCOMPARE(message.observationDomain, collector.messages.at(0).observationDomain);
            QCOMPARE(message.senderPort, output.sourcePort());
            const QList<IpfixCollector::Record> receivers = message.recordsOf(receiverTemplateId);
            QCOMPARE(receivers.size(), 1);
            QCOMPARE(receivers.at(0).text(receiverCallsign), QStringLiteral("N0CALL"));
            QCOMPARE(receivers.at(0).text(receiverLocator), QStringLiteral("FN42hn"));
            QCOMPARE(receivers.at(0).text(antennaInformation), QStringLiteral("KiwiSDR at the lake, dipole"));
            QCOMPARE(callsOf(message.recordsOf(spotTemplateId)), QStringList{QLatin1String(calls[i])});
        }
        QCOMPARE(output.spotsSent(), 5);
        QCOMPARE(output.lastSentMs(), datedSlotMs + 20000);
    }

    void templatesAgainAfterAnHour()
    {
        IpfixCollector collector;
        QVERIFY(collector.listen());
        Timings::current().pskReporter.sendIntervalMs = 50;
        ManualClock clock(datedSlotMs);
        PskReporterOutput output(QStringLiteral("TORV Farlisten 1.03"));
        QVERIFY(output.start(collectorSettings(collector.port())));
        for (int i = 0; i < 5; ++i) {
            const qint64 at = datedSlotMs + i * 30 * minuteMs;
            clock.set(at + 15000);
            output.addSlot(at, parseDecodeLines({"123015 -12  0.3 1234 ~  CQ K1ABC FN42"}), 14.074, Mode::Ft8);
            QVERIFY(collector.waitFor(i + 1));
        }
        QList<int> templates;
        for (const IpfixCollector::Message &message : collector.messages)
            templates << message.templates.size();
        // Three at the start, none half an hour later, again an hour after the third.
        QCOMPARE(templates, (QList<int>{2, 2, 2, 0, 2}));
    }

    void pendingSentAtStop()
    {
        ManualClock clock(datedSlotMs + 15000);
        IpfixCollector collector;
        QVERIFY(collector.listen());
        PskReporterOutput output(QStringLiteral("TORV Farlisten 1.03"));
        QVERIFY(output.start(collectorSettings(collector.port())));
        output.addSlot(datedSlotMs, parseDecodeLines({"123015 -12  0.3 1234 ~  CQ K1ABC FN42",
                                          "123015 -12  0.3  800 ~  CQ W9XYZ EN37 ?"}), 14.074, Mode::Ft8);
        QVERIFY(collector.waitForSentinel());
        QVERIFY(collector.messages.isEmpty());
        QCOMPARE(output.pendingSpots(), 1);
        output.stop();
        QVERIFY(collector.waitFor(1));
        QCOMPARE(callsOf(spotRecords(collector.messages)), QStringList{QStringLiteral("K1ABC")});
        QCOMPARE(output.pendingSpots(), 0);
    }

    // Slots of several channels: each spot at its own channel's dial
    // frequency plus DF and in its own mode, all under one receiver record;
    // a call is spotted once per band in five minutes, on each band it is
    // heard on.
    void channelsSpotUnderOneReceiver()
    {
        ManualClock clock(datedSlotMs + 15000);
        IpfixCollector collector;
        QVERIFY(collector.listen());
        PskReporterOutput output(QStringLiteral("TORV Farlisten 1.03"));
        QVERIFY(output.start(collectorSettings(collector.port())));
        const QList<Ft8Decode> k1abc = parseDecodeLines({"123015 -12  0.3 1234 ~  CQ K1ABC FN42"});
        output.addSlot(datedSlotMs, k1abc, 14.074, Mode::Ft8);
        output.addSlot(datedSlotMs, parseDecodeLines({"123015  -7  0.1  900 ~  CQ W9XYZ EN37"}), 7.0475, Mode::Ft4);
        output.addSlot(datedSlotMs + 7500, parseDecodeLines({"123022  -9  0.1  950 ~  CQ K1ABC FN42"}), 7.0475,
                       Mode::Ft4);
        output.addSlot(datedSlotMs + 15000, k1abc, 14.074, Mode::Ft8);
        output.stop();
        QVERIFY(collector.waitFor(1));
        QCOMPARE(collector.messages.size(), 1);
        QCOMPARE(collector.messages.first().recordsOf(receiverTemplateId).size(), 1);
        const QList<IpfixCollector::Record> spots = spotRecords(collector.messages);
        QCOMPARE(callsOf(spots), (QStringList{"K1ABC", "W9XYZ", "K1ABC"}));
        QCOMPARE(spots.at(0).number(frequency), quint64(14075234));
        QCOMPARE(spots.at(0).text(mode), QStringLiteral("FT8"));
        QCOMPARE(spots.at(1).number(frequency), quint64(7048400));
        QCOMPARE(spots.at(1).text(mode), QStringLiteral("FT4"));
        QCOMPARE(spots.at(2).number(frequency), quint64(7048450));
        QCOMPARE(spots.at(2).text(mode), QStringLiteral("FT4"));
    }

    // A busy band does not wait for the interval: every datagram that is
    // full goes at once and stays within 1400 bytes.
    void fullDatagramsGoAtOnce()
    {
        ManualClock clock(datedSlotMs + 15000);
        IpfixCollector collector;
        QVERIFY(collector.listen());
        PskReporterOutput output(QStringLiteral("TORV Farlisten 1.03"));
        QVERIFY(output.start(collectorSettings(collector.port())));
        output.addSlot(datedSlotMs, parseDecodeLines(busySlot(80)), 14.074, Mode::Ft8);
        QVERIFY(collector.waitFor(1));
        QVERIFY(collector.waitForSentinel());
        int spots = 0;
        for (const IpfixCollector::Message &message : collector.messages) {
            QVERIFY2(message.valid, qPrintable(message.error));
            QVERIFY(message.length <= PskReporterOutput::maxDatagramSize);
            spots += message.recordsOf(spotTemplateId).size();
        }
        // The rest would fit in one more datagram, which waits.
        QCOMPARE(collector.messages.size(), 1);
        QCOMPARE(spots + output.pendingSpots(), 80);
        QVERIFY(output.pendingSpots() > 0);
        output.stop();
        QVERIFY(collector.waitFor(collector.messages.size() + 1));
        QCOMPARE(spotRecords(collector.messages).size(), 80);
    }

    void nothingSentWhileOff()
    {
        ManualClock clock(datedSlotMs + 15000);
        IpfixCollector collector;
        QVERIFY(collector.listen());
        Timings::current().pskReporter.sendIntervalMs = 20;
        PskReporterSettings off = collectorSettings(collector.port());
        off.enabled = false;
        PskReporterOutput output(QStringLiteral("TORV Farlisten 1.03"));
        QVERIFY(!output.start(off));
        output.addSlot(datedSlotMs, parseDecodeLines({"123015 -12  0.3 1234 ~  CQ K1ABC FN42"}), 14.074, Mode::Ft8);
        output.stop();

        QVERIFY(output.start(collectorSettings(collector.port())));
        output.stop();
        output.addSlot(datedSlotMs, parseDecodeLines({"123015 -12  0.3 1234 ~  CQ K1ABC FN42"}), 14.074, Mode::Ft8);
        // The send interval has passed since the stop, and what it would have sent has come.
        QVERIFY(waitPastTimers(Timings::current().pskReporter.sendIntervalMs));
        QVERIFY(collector.waitForSentinel());
        QVERIFY(collector.messages.isEmpty());
        QCOMPARE(output.spotsSent(), 0);
    }

    // The name cannot be found: one line, however often it is tried, and
    // the spots wait, but no longer than an hour.
    void unknownServerKeepsAnHour()
    {
        Timings::current().pskReporter.sendIntervalMs = 50;
        ActivityCapture activity;
        ManualClock clock(datedSlotMs + 15000);
        PskReporterOutput output(QStringLiteral("TORV Farlisten 1.03"));
        PskReporterSettings settings = collectorSettings(4739);
        settings.server = QStringLiteral("no-such-server.invalid:4739");
        QVERIFY(output.start(settings));
        QSignalSpy lines(&output, &PskReporterOutput::activity);
        output.addSlot(datedSlotMs, parseDecodeLines({"123015 -12  0.3 1234 ~  CQ K1ABC FN42"}), 14.074, Mode::Ft8);
        QVERIFY(lines.wait());
        // The send interval has passed, so the output has looked the name up
        // again; Qt looks one name up once at a time, so a lookup started now
        // answers after that one.
        QVERIFY(waitPastTimers(Timings::current().pskReporter.sendIntervalMs));
        QVERIFY(lookedUp(settings.host()));
        QCOMPARE(lines.size(), 1);
        const QString told = lines.at(0).at(0).toString();
        QVERIFY2(told.startsWith(QStringLiteral("PSK Reporter: the server no-such-server.invalid was not found")),
                 qPrintable(told));
        QCOMPARE(output.pendingSpots(), 1);
        clock.set(datedSlotMs + 60 * minuteMs);
        output.addSlot(datedSlotMs + 59 * minuteMs, parseDecodeLines({"123015 -12  0.3 1234 ~  CQ W9XYZ EN37"}),
                       14.074, Mode::Ft8);
        QCOMPARE(output.pendingSpots(), 2);
        clock.set(datedSlotMs + 60 * minuteMs + 1000);
        output.addSlot(datedSlotMs + 60 * minuteMs, {}, 14.074, Mode::Ft8);
        QCOMPARE(output.pendingSpots(), 1);
    }

    // Settings > Bridge > "PSK Reporter...": a wrong locator is refused in
    // the dialog; once right, the settings are kept and spotting starts.
    void dialogChecksStoresAndStarts()
    {
        IpfixCollector collector;
        QVERIFY(collector.listen());
        PskReporterSettings stored;
        stored.server = QStringLiteral("127.0.0.1:%1").arg(collector.port());
        QSettings store = settingsStore();
        stored.write(store);
        ActivityCapture activity;
        const auto engine = startedEngine();
        MainWindow window(*engine);
        QVERIFY(!engine->pskReporter()->isRunning());
        QString refusal;
        ModalWatcher watcher([&](QWidget *modal) {
            auto *dialog = qobject_cast<QDialog *>(modal);
            if (!dialog || dialog->windowTitle() != QStringLiteral("PSK Reporter"))
                return false;
            QPushButton *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
            dialog->findChild<QCheckBox *>(QStringLiteral("pskEnabled"))->setChecked(true);
            dialog->findChild<QLineEdit *>(QStringLiteral("pskCall"))->setText(QStringLiteral(" n0call "));
            dialog->findChild<QLineEdit *>(QStringLiteral("pskGrid"))->setText(QStringLiteral("FN4"));
            dialog->findChild<QLineEdit *>(QStringLiteral("pskAntenna"))->setText(QStringLiteral("Loop"));
            ok->click();
            refusal = dialog->findChild<QLabel *>(QStringLiteral("pskProblem"))->text();
            dialog->findChild<QLineEdit *>(QStringLiteral("pskGrid"))->setText(QStringLiteral("FN42hn"));
            ok->click();
            return true;
        });
        menuCommand(window, QStringLiteral("PSK Reporter..."))->trigger();
        QCOMPARE(watcher.titles(), QStringList{QStringLiteral("PSK Reporter")});
        QVERIFY2(refusal.contains(QStringLiteral("locator")), qPrintable(refusal));

        const PskReporterSettings kept = PskReporterSettings::read(settingsStore());
        QCOMPARE(kept.enabled, true);
        QCOMPARE(kept.call, QStringLiteral("N0CALL"));
        QCOMPARE(kept.grid, QStringLiteral("FN42hn"));
        QCOMPARE(kept.antenna, QStringLiteral("Loop"));
        QCOMPARE(kept.test, false);
        QCOMPARE(kept.server, stored.server);
        QVERIFY(engine->pskReporter()->isRunning());
        QVERIFY(activity.contains(QStringLiteral("PSK Reporter spotting as N0CALL from FN42hn to 127.0.0.1:%1")
                                      .arg(collector.port())));
    }

    // The dialog offers the receiver's locator, name and antenna from its
    // status page where the user has set none.
    void dialogOffersTheReceiversStatus()
    {
        SimulatedKiwi kiwi;
        kiwi.setStatusAnswer("status=active\noffline=no\nname=Lake Kiwi\ngrid=JO59jw\nantenna=Mini-Whip\n"
                             "users=0\nusers_max=8\next_api=2\n");
        QVERIFY(kiwi.listen());
        const auto engine = startedEngine();
        pointAt(*engine, kiwi.port());
        engine->connectChannels(true);
        QTRY_COMPARE(firstChannel(*engine).receiverStatus().grid, QStringLiteral("JO59jw"));
        MainWindow window(*engine);
        QAction *settings = menuCommand(window, QStringLiteral("PSK Reporter..."));
        QStringList offered;
        const auto readFields = [&](QWidget *modal) {
            auto *dialog = qobject_cast<QDialog *>(modal);
            if (!dialog || dialog->windowTitle() != QStringLiteral("PSK Reporter"))
                return false;
            offered = QStringList{dialog->findChild<QLineEdit *>(QStringLiteral("pskGrid"))->text(),
                                  dialog->findChild<QLineEdit *>(QStringLiteral("pskAntenna"))->text()};
            dialog->reject();
            return true;
        };
        {
            ModalWatcher watcher(readFields);
            settings->trigger();
        }
        QCOMPARE(offered, (QStringList{"JO59jw", "Lake Kiwi, Mini-Whip"}));

        PskReporterSettings own;
        own.grid = QStringLiteral("FN42");
        own.antenna = QStringLiteral("Loop");
        QSettings store = settingsStore();
        own.write(store);
        {
            ModalWatcher watcher(readFields);
            settings->trigger();
        }
        QCOMPARE(offered, (QStringList{"FN42", "Loop"}));
    }

    // The program spots each finished slot's standard messages on the dial
    // frequency and the station display shows what it sent; "?" decodes,
    // free text and lines that did not parse go nowhere.
    void finishedSlotsAreSpotted()
    {
        IpfixCollector collector;
        QVERIFY(listenAsStoredServer(collector));
        Timings::current().pskReporter.sendIntervalMs = 50;
        ManualClock clock(datedSlotMs + 15000);
        const auto engine = startedEngine({channelOn(7.074)});
        MainWindow window(*engine);
        window.showStationDisplay();
        StationDisplay *display = window.findChild<StationDisplay *>();
        const auto pskLine = [display] {
            display->refresh();
            return display->findChild<QLabel *>()->text().split('\n').last();
        };
        QCOMPARE(pskLine(), QStringLiteral("PSK Reporter: 0 spots sent"));
        announceSlot(firstChannel(*engine), datedSlotMs,
                     {"123015 -12  0.3 1234 ~  CQ K1ABC FN42", "123015  -5  0.1  627 ~  K1ABC W9XYZ -07",
                      "123015 -20  0.2 1800 ~  CQ JA1XYZ PM95 a1 ?", "123015 -15  0.0 2000 ~  TNX BOB 73 GL",
                      "123015 ~ not a decode"});
        QVERIFY(collector.waitFor(1));
        const QList<IpfixCollector::Record> spots = spotRecords(collector.messages);
        QCOMPARE(callsOf(spots), (QStringList{"W9XYZ", "K1ABC"}));
        QCOMPARE(spots.at(1).number(frequency), quint64(7075234));
        QCOMPARE(spots.at(1).text(senderLocator), QStringLiteral("FN42"));
        QCOMPARE(pskLine(), QStringLiteral("PSK Reporter: 2 spots sent, last 12:30:30 UTC"));

        PskReporterSettings off = collectorSettings(collector.port());
        off.enabled = false;
        engine->applyPskReporterSettings(off);
        QCOMPARE(pskLine(), QStringLiteral("PSK Reporter: off"));
        announceSlot(firstChannel(*engine), datedSlotMs + 15000, {"123030 -12  0.3 1234 ~  CQ G4ABC IO91"});
        QVERIFY(waitPastTimers(Timings::current().pskReporter.sendIntervalMs));
        QVERIFY(collector.waitForSentinel());
        QCOMPARE(collector.messages.size(), 1);
    }

    // Two channels, one of them FT4: each channel's spots at its own dial
    // frequency plus DF and in its own mode.
    void channelsSpotAtTheirOwnDialAndMode()
    {
        IpfixCollector collector;
        QVERIFY(listenAsStoredServer(collector));
        ManualClock clock(datedSlotMs + 15000);
        {
            const auto engine = startedEngine({channelOn(14.074), channelOn(7.0475, Mode::Ft4)});
            QCOMPARE(engine->channels().size(), 2);
            announceSlot(*engine->channels().at(0), datedSlotMs, {"123015 -12  0.3 1234 ~  CQ K1ABC FN42"});
            announceSlot(*engine->channels().at(1), datedSlotMs + 7500, {"123022  -7  0.1  900 +  CQ W9XYZ EN37"});
        }
        QVERIFY(collector.waitFor(1));
        const QList<IpfixCollector::Record> spots = spotRecords(collector.messages);
        QCOMPARE(callsOf(spots), (QStringList{"K1ABC", "W9XYZ"}));
        QCOMPARE(spots.at(0).number(frequency), quint64(14075234));
        QCOMPARE(spots.at(0).text(mode), QStringLiteral("FT8"));
        QCOMPARE(spots.at(1).number(frequency), quint64(7048400));
        QCOMPARE(spots.at(1).text(mode), QStringLiteral("FT4"));
    }

    void pendingSpotsGoWhenTheEngineEnds()
    {
        IpfixCollector collector;
        QVERIFY(listenAsStoredServer(collector));
        ManualClock clock(datedSlotMs + 15000);
        {
            const auto engine = startedEngine();
            announceSlot(firstChannel(*engine), datedSlotMs, {"123015 -12  0.3 1234 ~  CQ K1ABC FN42"});
            QVERIFY(collector.waitForSentinel());
            QVERIFY(collector.messages.isEmpty());
        }
        QVERIFY(collector.waitFor(1));
        QCOMPARE(callsOf(spotRecords(collector.messages)), QStringList{QStringLiteral("K1ABC")});
    }
};

FARLISTEN_TEST_MAIN(PskReporterTest)
#include "tst_pskreporter.moc"
