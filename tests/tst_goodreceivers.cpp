#include "core/base/clock.h"
#include "core/engine/engine.h"
#include "core/engine/goodreceiverbook.h"
#include "core/store/datapaths.h"
#include "gui/mainwindow.h"
#include "core/store/goodreceiverfile.h"
#include "core/base/jsonarrayreader.h"
#include "core/base/settingsstore.h"
#include "support/activitycapture.h"
#include "support/filecontent.h"
#include "support/receiverdialogview.h"
#include "support/testenv.h"
#include "support/profilefile.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <functional>

namespace {

// Holds "host:port" texts. Removal adds them in lower case, but an entry in another letter case
// counts as the same receiver.
const QString removedKeys = QStringLiteral("receivers/removedKeys");

QJsonArray goodReceiversArray()
{
    return QJsonDocument::fromJson(readFile(DataPaths::goodReceivers())).array();
}

// 2026-01-05 14:03:30 UTC.
const qint64 recordingMs = 1767621810000;

ChannelConfig receiver(const QString &host, int port = 8073, double frequencyMhz = 14.074)
{
    ChannelConfig channel;
    channel.host = host;
    channel.port = port;
    channel.frequencyMhz = frequencyMhz;
    return channel;
}

// A started run: its good receivers list is the data folder's.
struct Run
{
    Run() { QVERIFY(engine.start(StartOptions(), nullptr)); }
    GoodReceiverBook &book() const { return *engine.goodReceivers(); }

    Engine engine;
};

// The receiver dialog with the saved receiver at index chosen (none for
// 0), its Remove Selected clicked; check runs while it is still open.
void removeInDialog(Engine &engine, int index, const std::function<void(const DialogView &)> &check)
{
    MainWindow window(engine);
    runReceiverDialog(window, [&](const DialogView &view) {
        view.goodReceivers()->setCurrentIndex(index);
        view.removeSelected()->click();
        check(view);
    });
}

} // namespace

class GoodReceiversTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every window of this program runs its bridge on a port of its own.
    void initTestCase()
    {
        writeProfileWithFreeBridgePort();
    }

    void init()
    {
        QFile::remove(DataPaths::goodReceivers());
        writeSetting(removedKeys, QStringList());
        Clock::setSource([] { return recordingMs; });
    }

    void cleanup()
    {
        Clock::setSource({});
    }

    // Each row has one reason to record nothing: a count below one, a host that is blank once
    // trimmed, or a key that the user removed.
    void nothingRecorded_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QStringList>("removed");
        QTest::newRow("no decodes") << 0 << "rx.example.org" << QStringList();
        QTest::newRow("negative count") << -2 << "rx.example.org" << QStringList();
        QTest::newRow("blank host") << 5 << "  " << QStringList();
        // The test sets no port, so this row relies on 8073 being the port of a fresh window.
        QTest::newRow("removed key") << 5 << "Rx.Example.org" << QStringList{"rx.example.org:8073"};
        // The match is in second place and in capitals, so the whole list has to be searched and
        // letter case ignored.
        QTest::newRow("removed key in other case")
            << 5 << "rx.example.org" << QStringList{"other:1", "RX.EXAMPLE.ORG:8073"};
    }

    void nothingRecorded()
    {
        QFETCH(int, count);
        QFETCH(QString, host);
        QFETCH(QStringList, removed);
        writeSetting(removedKeys, removed);
        Run run;
        ActivityCapture activity;
        run.book().record(receiver(host), count);
        QVERIFY(!QFile::exists(DataPaths::goodReceivers()));
        QVERIFY(activity.lines().isEmpty());
    }

    void firstRecordingAppends()
    {
        Run run;
        ActivityCapture activity;
        run.book().record(receiver(QStringLiteral("  Rx.Example.org "), 8074, 7.074), 12);
        QCOMPARE(activity.lines(), QStringList{"Good receiver recorded: Rx.Example.org:8074"});
        const QByteArray expected = "[\n"
                                    "    {\n"
                                    "        \"FrequencyMhz\": 7.074,\n"
                                    "        \"Host\": \"Rx.Example.org\",\n"
                                    "        \"LastDecodeCount\": 12,\n"
                                    "        \"LastDecodeUtc\": \"2026-01-05T14:03:30Z\",\n"
                                    "        \"Port\": 8074\n"
                                    "    }\n"
                                    "]\n";
        QCOMPARE(readFile(DataPaths::goodReceivers()), expected);

        run.book().record(receiver(QStringLiteral("second.example.org"), 8073, 7.074), 1);
        const QJsonArray entries = goodReceiversArray();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).toObject().value("Host").toString(), QStringLiteral("Rx.Example.org"));
        QCOMPARE(entries.at(1).toObject().value("Host").toString(), QStringLiteral("second.example.org"));
    }

    void repeatedReceiverIsNotWrittenAgain()
    {
        Run run;
        run.book().record(receiver(QStringLiteral("rx.example.org")), 3);
        const QByteArray first = readFile(DataPaths::goodReceivers());

        Clock::setSource([] { return recordingMs + 60000; });
        ActivityCapture activity;
        run.book().record(receiver(QStringLiteral("RX.example.ORG")), 40);
        QCOMPARE(readFile(DataPaths::goodReceivers()), first);
        QVERIFY(activity.lines().isEmpty());

        // The same host on another port is another receiver.
        run.book().record(receiver(QStringLiteral("RX.example.ORG"), 8075), 40);
        QCOMPARE(goodReceiversArray().size(), 2);
    }

    // A long list is read a piece at a time: the elements, and whether the
    // file is a list at all, are what Qt finds in the whole text, however
    // often the text is cut between elements.
    void piecesReadAsTheWhole_data()
    {
        // The second column says whether the text is a complete JSON array. Invalid rows must be
        // refused by the whole-text parser and by the piecewise reader alike.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("valid");
        QTest::newRow("entries") << QByteArray(R"([{"Host": "a", "Port": 1}, {"Host": "b"}, 5, "x"])") << true;
        QTest::newRow("empty") << QByteArray(" [ ] ") << true;
        // The three bytes of a UTF-8 byte order mark may stand in front of the list, followed by
        // white space.
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf [1, 2]") << true;
        // Once the C++ escapes are resolved, the strings contain brackets, commas, an escaped
        // quote and an escaped backslash. A reader has to know when it is inside a string, and
        // that the quote after the escaped backslash ends it, or it would cut in the wrong place.
        // The last element is nested, and its inner commas do not separate elements of the list.
        QTest::newRow("brackets and commas in strings")
            << QByteArray("[{\"Host\": \"a],[b\"}, \"\\\"]\", \"\\\\\", \"{,}\", [1, [2, {\"k\": [3]}]]]") << true;
        QTest::newRow("white space everywhere") << QByteArray("\r\n\t[\n1\t,\r\n2 ]\n\n") << true;
        QTest::newRow("trailing comma") << QByteArray("[1, 2,]") << false;
        QTest::newRow("two commas") << QByteArray("[1,, 2]") << false;
        QTest::newRow("leading comma") << QByteArray("[, 1]") << false;
        QTest::newRow("brace closes the list") << QByteArray("[1, 2}") << false;
        // Three brackets open and three close, so counting depth alone would accept this text;
        // only the kinds do not match, as the brace closes before the inner bracket.
        QTest::newRow("unbalanced element") << QByteArray(R"([{"a": [1}], 2])") << false;
        QTest::newRow("text after") << QByteArray("[1] x") << false;
        QTest::newRow("second list") << QByteArray("[1] [2]") << false;
        QTest::newRow("not closed") << QByteArray("[1, 2") << false;
        QTest::newRow("string not closed") << QByteArray("[1, \"2]") << false;
        QTest::newRow("object") << QByteArray(R"({"Host": "a"})") << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }

    void piecesReadAsTheWhole()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, valid);
        // Parsing the whole text at once gives the reference for the reader below.
        const std::optional<QJsonArray> whole = parseGoodReceivers(content);
        QCOMPARE(whole.has_value(), valid);
        // One byte asks for as many cuts as possible, 16 bytes cut some of the rows, and one
        // mebibyte is larger than any row, so that the text goes through in one piece.
        for (const int batchBytes : {1, 16, 1 << 20}) {
            QBuffer buffer(&content);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            QJsonArray read;
            const std::optional<ArrayEnd> end = readJsonArrayInPieces(
                buffer,
                [&read](const QJsonArray &elements) {
                    // The elements arrive in groups whose size depends on batchBytes. Joined in
                    // order of arrival they must give the same list for each size.
                    for (const QJsonValue &element : elements)
                        read.append(element);
                    return true;
                },
                batchBytes);
            QCOMPARE(end.has_value(), valid);
            // For a refused text only the refusal counts; elements handed over before the error
            // was met are not looked at.
            if (!valid)
                continue;
            QCOMPARE(read, *whole);
            // The end of the list is found in two ways, by reading forward in pieces and by
            // arrayEnd on the whole text. Both must give the same positions.
            const std::optional<ArrayEnd> fromTheBack = arrayEnd(content);
            QCOMPARE(end->lastElementEnd, fromTheBack->lastElementEnd);
            QCOMPARE(end->closingBracket, fromTheBack->closingBracket);
            QCOMPARE(end->empty, whole->isEmpty());
        }
    }

    // A new receiver goes in front of the closing bracket and the rest of
    // the text stays as it was, however it is laid out; in the program's
    // own layout the file is what writing the whole list would give.
    void newReceiverKeepsTheText_data()
    {
        // The test sets neither port nor frequency, so 8073 and 14.074 here are the values of a
        // fresh window. The time is recordingMs from the fixed clock.
        const QByteArray record = "    {\n"
                                  "        \"FrequencyMhz\": 14.074,\n"
                                  "        \"Host\": \"new.example.org\",\n"
                                  "        \"LastDecodeCount\": 6,\n"
                                  "        \"LastDecodeUtc\": \"2026-01-05T14:03:30Z\",\n"
                                  "        \"Port\": 8073\n"
                                  "    }";
        // The unknown field "Extra" and the bare number 5 are not things the program records; they
        // have to survive the addition all the same.
        const QJsonArray listed{QJsonObject{{"Host", "a.example.org"}, {"Port", 8074}, {"Extra", true}}, 5};
        const QByteArray own = goodReceiversJson(listed);
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("expected");
        QJsonArray withRecord = listed;
        withRecord.append(goodReceiverRecord(QStringLiteral("new.example.org"), 8073, 14.074, 6,
                                             QDateTime::fromMSecsSinceEpoch(recordingMs)));
        QTest::newRow("own layout") << own << goodReceiversJson(withRecord);
        // The comma goes directly behind the last element, and the closing bracket moves to a line
        // of its own.
        QTest::newRow("one line") << QByteArray(R"([{"Host": "a.example.org"},"text"])")
                                  << QByteArray(R"([{"Host": "a.example.org"},"text")") + ",\n" + record + "\n]";
        // With no element in front, the record follows the opening bracket without a comma.
        QTest::newRow("empty") << QByteArray("[]") << "[\n" + record + "\n]";
        // The newline between the brackets is not doubled, and the one behind the closing bracket
        // stays.
        QTest::newRow("empty, own layout") << QByteArray("[\n]\n") << "[\n" + record + "\n]\n";
        // Only the white space between the 2 and the closing bracket is replaced. What stands
        // before the end of the 2 and behind the bracket, odd spacing included, comes through
        // unchanged.
        QTest::newRow("white space around")
            << QByteArray(" \r\n[ 1 ,\t2 \n\n ]  \n\t") << " \r\n[ 1 ,\t2,\n" + record + "\n]  \n\t";
    }

    void newReceiverKeepsTheText()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, expected);
        writeFile(DataPaths::goodReceivers(), content);
        Run run;
        ActivityCapture activity;
        run.book().record(receiver(QStringLiteral("new.example.org")), 6);
        QCOMPARE(readFile(DataPaths::goodReceivers()), expected);
        QCOMPARE(activity.lines(), QStringList{"Good receiver recorded: new.example.org:8073"});
        // Known from the recording on, without the file being read.
        run.book().record(receiver(QStringLiteral("new.example.org")), 7);
        QCOMPARE(readFile(DataPaths::goodReceivers()), expected);
        run.book().record(receiver(QStringLiteral("second.example.org")), 8);
        const QJsonArray entries = goodReceiversArray();
        QCOMPARE(entries.at(entries.size() - 2).toObject().value("Host").toString(), QStringLiteral("new.example.org"));
        QCOMPARE(entries.last().toObject().value("Host").toString(), QStringLiteral("second.example.org"));
    }

    // The dialog lists a receiver as soon as it is recorded.
    void recordedReceiverIsListed()
    {
        writeFile(DataPaths::goodReceivers(), R"([{"Host": "a.example.org", "Port": 8074, "FrequencyMhz": 7.074}])");
        Run run;
        MainWindow window(run.engine);
        runReceiverDialog(window, [&](const DialogView &view) {
            const QComboBox &list = *view.goodReceivers();
            QCOMPARE(list.count(), 2);
            run.book().record(receiver(QStringLiteral("Rx.Example.org"), 8075, 10.136), 12);
            QCOMPARE(list.count(), 3);
            QCOMPARE(list.itemText(1), QStringLiteral("a.example.org:8074 \u2014 7.074000 MHz \u2014 0 decode(s)"));
            QCOMPARE(list.itemText(2), QStringLiteral("Rx.Example.org:8075 \u2014 10.136000 MHz \u2014 12 decode(s)"));
            QCOMPARE(list.itemData(2).toMap().value("Host").toString(), QStringLiteral("Rx.Example.org"));
            QCOMPARE(list.itemData(2).toMap().value("Port").toInt(), 8075);
        });
    }

    void missingPortMatchesDefaultPort()
    {
        writeFile(DataPaths::goodReceivers(), R"([{"Host": "rx.example.org"}])");
        Run run;
        run.book().record(receiver(QStringLiteral("rx.example.org")), 3);
        QCOMPARE(goodReceiversArray().size(), 1);
    }

    // The first and last reasons are Qt's own parse errors. The middle text is valid JSON, so Qt
    // has no error for it and the program gives a reason of its own.
    void damagedFileIsLeftUntouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("syntax error") << QByteArray("[{\"Host\": \"a\", ") << "unterminated object";
        QTest::newRow("object") << QByteArray(R"({"Host": "a"})") << "the top level is not an array";
        QTest::newRow("empty") << QByteArray() << "illegal value";
    }

    void damagedFileIsLeftUntouched()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        writeFile(DataPaths::goodReceivers(), content);
        Run run;
        ActivityCapture activity;
        // Every slice and table update asks again; the file is told once.
        for (int call = 0; call < 5; ++call)
            run.book().record(receiver(QStringLiteral("rx.example.org")), 7);
        QCOMPARE(readFile(DataPaths::goodReceivers()), content);
        QCOMPARE(activity.lines(),
                 QStringList{"GOOD RECEIVER LIST NOT VALID, LEFT UNCHANGED: " + reason});
        writeFile(DataPaths::goodReceivers(), content + " ");
        run.book().record(receiver(QStringLiteral("rx.example.org")), 7);
        QCOMPARE(activity.lines().size(), 2);
    }

    // The list is read once; a file changed by another program is read again.
    void changedFileIsReadAgain()
    {
        Run run;
        run.book().record(receiver(QStringLiteral("rx.example.org")), 3);
        const QByteArray edited = R"([{"Host": "other.example.org"}, {"Host": "RX.example.org"}])";
        writeFile(DataPaths::goodReceivers(), edited);
        ActivityCapture activity;
        run.book().record(receiver(QStringLiteral("rx.example.org")), 3);
        QCOMPARE(readFile(DataPaths::goodReceivers()), edited);
        writeFile(DataPaths::goodReceivers(), "[]");
        run.book().record(receiver(QStringLiteral("rx.example.org")), 4);
        QCOMPARE(goodReceiversArray().size(), 1);
        QCOMPARE(goodReceiversArray().first().toObject().value("LastDecodeCount").toInt(), 4);
        QCOMPARE(activity.lines(), QStringList{"Good receiver recorded: rx.example.org:8073"});
    }

    void saveFailureIsLogged()
    {
        // A folder in the file's place cannot be replaced by a file.
        QVERIFY(QDir().mkpath(DataPaths::goodReceivers()));
        Run run;
        ActivityCapture activity;
        // Every slice that fails alike: told once until a save works.
        for (int call = 0; call < 3; ++call)
            run.book().record(receiver(QStringLiteral("rx%1.example.org").arg(call)), 2);
        QDir(DataPaths::goodReceivers()).removeRecursively();
        QCOMPARE(activity.lines().size(), 1);
        QVERIFY(activity.lines().first().startsWith("GOOD RECEIVER SAVE FAILED: "));

        run.book().record(receiver(QStringLiteral("saved.example.org")), 2);
        QCOMPARE(activity.lines().last(), QStringLiteral("Good receiver recorded: saved.example.org:8073"));
        QVERIFY(QFile::remove(DataPaths::goodReceivers()));
        QVERIFY(QDir().mkpath(DataPaths::goodReceivers()));
        for (int call = 0; call < 3; ++call)
            run.book().record(receiver(QStringLiteral("again%1.example.org").arg(call)), 2);
        QDir(DataPaths::goodReceivers()).removeRecursively();
        QCOMPARE(activity.lines().filter(QStringLiteral("GOOD RECEIVER SAVE FAILED: ")).size(), 2);
        QCOMPARE(activity.lines().size(), 3);
    }

    // Port and frequency are left as a new entry has them, so the text also fixes the defaults:
    // 8073 and 14.074, shown with six decimals.
    void itemText()
    {
        GoodReceiverEntry entry;
        entry.host = QStringLiteral("H");
        entry.lastDecodeCount = 12;
        QCOMPARE(entry.itemText(), QStringLiteral("H:8073 \u2014 14.074000 MHz \u2014 12 decode(s)"));
    }

    void listing()
    {
        writeFile(DataPaths::goodReceivers(), R"([
            {"Host": "a.example.org", "Port": 8074, "FrequencyMhz": 7.074, "LastDecodeCount": 3},
            {"Host": "  ", "Port": 8073},
            5,
            {"Host": " b.example.org"},
            "text",
            {"Port": 8073}
        ])");
        Run run;
        MainWindow window(run.engine);
        runReceiverDialog(window, [](const DialogView &view) {
            const QComboBox &list = *view.goodReceivers();
            QCOMPARE(list.count(), 3);
            QCOMPARE(list.itemText(0), QStringLiteral("Select a saved good receiver"));
            QVERIFY(!list.itemData(0).isValid());
            QCOMPARE(list.itemText(1), QStringLiteral("a.example.org:8074 \u2014 7.074000 MHz \u2014 3 decode(s)"));
            QCOMPARE(list.itemText(2), QStringLiteral(" b.example.org:8073 \u2014 14.074000 MHz \u2014 0 decode(s)"));
            const QVariantMap data = list.itemData(1).toMap();
            QCOMPARE(data.value("Host").toString(), QStringLiteral("a.example.org"));
            QCOMPARE(data.value("Port").toInt(), 8074);
            QCOMPARE(data.value("FrequencyMhz").toDouble(), 7.074);
            QCOMPARE(data.size(), 3);
        });
    }

    void listingOfUnreadableFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        // An empty text stands for having no file at all, since the test writes a file only for
        // rows with content.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("syntax error") << QByteArray("[{");
        QTest::newRow("object") << QByteArray(R"({"Host": "a"})");
    }

    void listingOfUnreadableFile()
    {
        QFETCH(QByteArray, content);
        if (!content.isEmpty())
            writeFile(DataPaths::goodReceivers(), content);
        Run run;
        MainWindow window(run.engine);
        runReceiverDialog(window, [](const DialogView &view) {
            QCOMPARE(view.goodReceivers()->count(), 1);
            QCOMPARE(view.goodReceivers()->itemText(0), QStringLiteral("Select a saved good receiver"));
        });
    }

    void removingTakesEveryMatchingEntry()
    {
        writeFile(DataPaths::goodReceivers(), R"([
            {"Host": "rx.example.org", "Port": 8073, "FrequencyMhz": 7.074},
            "kept",
            {"Host": "other.example.org", "Port": 8073},
            {"Host": "RX.EXAMPLE.ORG"},
            {"Host": "rx.example.org", "Port": 8074}
        ])");
        writeSetting(removedKeys, QStringList{"old:1"});
        Run run;
        ActivityCapture activity;
        removeInDialog(run.engine, 1, [](const DialogView &view) {
            QCOMPARE(view.goodReceivers()->count(), 3);
            QCOMPARE(view.goodReceivers()->currentIndex(), 0);
            QVERIFY(!view.removeSelected()->isEnabled());
            QCOMPARE(view.connection()->text(), QStringLiteral("Removed saved receiver: rx.example.org:8073"));
        });

        const QJsonArray entries = goodReceiversArray();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(0).toString(), QStringLiteral("kept"));
        QCOMPARE(entries.at(1).toObject().value("Host").toString(), QStringLiteral("other.example.org"));
        QCOMPARE(entries.at(2).toObject().value("Port").toInt(), 8074);
        QCOMPARE(readSetting(removedKeys).toStringList(), (QStringList{"old:1", "rx.example.org:8073"}));
        QCOMPARE(activity.lines().filter(QStringLiteral("receiver")),
                 QStringList{"Saved receiver removed: rx.example.org:8073"});
    }

    void removingTheOnlyEntry()
    {
        writeFile(DataPaths::goodReceivers(), R"([{"Host": "Rx.Example.org", "Port": 8075}])");
        writeSetting(removedKeys, QStringList{"RX.EXAMPLE.ORG:8075"});
        Run run;
        removeInDialog(run.engine, 1, [](const DialogView &view) {
            QCOMPARE(view.goodReceivers()->count(), 1);
            QCOMPARE(view.connection()->text(), QStringLiteral("Removed saved receiver: Rx.Example.org:8075"));
        });
        QCOMPARE(readFile(DataPaths::goodReceivers()), QByteArray("[\n]\n"));
        // Already listed in another letter case: not added twice.
        QCOMPARE(readSetting(removedKeys).toStringList(), QStringList{"RX.EXAMPLE.ORG:8075"});

        // A removed receiver is no longer recorded by itself.
        run.book().record(receiver(QStringLiteral("rx.example.org"), 8075), 9);
        QCOMPARE(readFile(DataPaths::goodReceivers()), QByteArray("[\n]\n"));
    }

    void hostWithSpacesIsAlreadyAbsent()
    {
        const QByteArray content = R"([{"Host": " rx.example.org ", "Port": 8073}])";
        writeFile(DataPaths::goodReceivers(), content);
        Run run;
        ActivityCapture activity;
        removeInDialog(run.engine, 1, [](const DialogView &view) {
            QCOMPARE(view.connection()->text(), QStringLiteral("That receiver was already absent."));
            QCOMPARE(view.goodReceivers()->count(), 2);
        });
        QCOMPARE(readFile(DataPaths::goodReceivers()), content);
        QVERIFY(readSetting(removedKeys).toStringList().isEmpty());
        QVERIFY(activity.lines().filter(QStringLiteral("receiver")).isEmpty());
    }

    // As in the listing test, an empty text means that there is no file.
    void removalFailuresChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray() << "Could not open the saved receiver list.";
        QTest::newRow("syntax error") << QByteArray("[{\"Host\": ") << "The saved receiver list is not valid.";
        QTest::newRow("object") << QByteArray(R"({"Host": "rx.example.org"})")
                                << "The saved receiver list is not valid.";
    }

    void removalFailuresChangeNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        writeFile(DataPaths::goodReceivers(), R"([{"Host": "rx.example.org", "Port": 8073}])");
        Run run;
        MainWindow window(run.engine);
        runReceiverDialog(window, [&](const DialogView &view) {
            view.goodReceivers()->setCurrentIndex(1);
            QFile::remove(DataPaths::goodReceivers());
            if (!content.isEmpty())
                writeFile(DataPaths::goodReceivers(), content);
            view.removeSelected()->click();
            QCOMPARE(view.connection()->text(), message);
            QCOMPARE(view.goodReceivers()->currentIndex(), 1);
            QVERIFY(view.removeSelected()->isEnabled());
        });
        QCOMPARE(readFile(DataPaths::goodReceivers()), content);
        QVERIFY(readSetting(removedKeys).toStringList().isEmpty());
    }

    void placeholderRemovesNothing()
    {
        const QByteArray content = R"([{"Host": "rx.example.org", "Port": 8073}])";
        writeFile(DataPaths::goodReceivers(), content);
        Run run;
        MainWindow window(run.engine);
        runReceiverDialog(window, [](const DialogView &view) {
            const QString before = view.connection()->text();
            view.removeSelected()->setEnabled(true);
            view.removeSelected()->click();
            QCOMPARE(view.connection()->text(), before);
        });
        QCOMPARE(readFile(DataPaths::goodReceivers()), content);
    }

    // Tests the filtering without window or file; the input array is unchanged afterwards, so both
    // calls use the same one.
    void removalAsValue()
    {
        const QJsonArray entries{QJsonObject{{"Host", "A"}, {"Port", 1}}, 3,
                                 QJsonObject{{"Host", "a"}, {"Port", 1}}, QJsonObject{{"Host", "a"}}};
        // Drops the objects at positions 0 and 2, since "A" and "a" are the same host. The number
        // 3 stays, and so does the last object, whose missing port means 8073 and not 1.
        const QJsonArray kept = withoutGoodReceiver(entries, QStringLiteral("a"), 1);
        QCOMPARE(kept, (QJsonArray{3, QJsonObject{{"Host", "a"}}}));
        // The reverse case: for port 8073 only the object without a port matches, and the two with
        // port 1 remain.
        QCOMPARE(withoutGoodReceiver(entries, QStringLiteral("a"), 8073), (QJsonArray{entries.at(0), 3, entries.at(2)}));
        QCOMPARE(receiverKey(QStringLiteral("Rx.Example.ORG"), 8073), QStringLiteral("rx.example.org:8073"));
        // A host is text, never a template.
        QCOMPARE(receiverKey(QStringLiteral("a%1"), 8073), QStringLiteral("a%1:8073"));
    }
};

FARLISTEN_TEST_MAIN(GoodReceiversTest)
#include "tst_goodreceivers.moc"
