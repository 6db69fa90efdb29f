#include "core/decode/decodehistory.h"
#include "support/jt9lines.h"
#include "support/testenv.h"

namespace {

// Each slot, named by its label, adds its lines' records.
DecodeHistory historyOf(const QStringList &labels, const QList<QStringList> &lines)
{
    DecodeHistory history;
    // Slots go in by list order, so a case can send a late one. A label without lines gets an
    // empty list from value().
    for (int slot = 0; slot < labels.size(); ++slot)
        history.addSlot(utcMs(labels.at(slot)), parseDecodeLines(lines.value(slot)));
    return history;
}

// Two decodes a slot, told apart by the slot they came in.
DecodeHistory twoEachOf(const QStringList &labels)
{
    // The slot's index marks its rows: slot 2 gives "CQ QA2A JO01" and "CQ QB2B JO02", so a
    // message tells which addSlot call made it even when labels repeat.
    QList<QStringList> lines;
    for (int slot = 0; slot < labels.size(); ++slot)
        lines << QStringList{jt9Line(-slot, "0.1", 500, QStringLiteral("CQ QA%1A JO01").arg(slot)),
                             jt9Line(slot, "0.2", 800, QStringLiteral("CQ QB%1B JO02").arg(slot))};
    return historyOf(labels, lines);
}

// One column's texts, top to bottom.
QStringList columnOf(const DecodeHistory &history, QString DecodeRow::*column)
{
    QStringList texts;
    for (const DecodeRow &row : history.rows())
        texts << row.*column;
    return texts;
}

} // namespace

class DecodeHistoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows stay in the order their slots came, whatever the periods' order.
    void keptRows_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("nothing") << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("three periods kept")
            << QStringList{"12:00:00", "12:00:15", "12:00:30"}
            << QStringList{"12:00:00", "12:00:00", "12:00:15", "12:00:15", "12:00:30", "12:00:30"}
            << QStringList{"CQ QA0A JO01", "CQ QB0B JO02", "CQ QA1A JO01", "CQ QB1B JO02", "CQ QA2A JO01",
                           "CQ QB2B JO02"};
        // 12:00:45 is the fourth distinct period, so both rows of 12:00:00 go and six remain.
        QTest::newRow("a fourth drops the oldest")
            << QStringList{"12:00:00", "12:00:15", "12:00:30", "12:00:45"}
            << QStringList{"12:00:15", "12:00:15", "12:00:30", "12:00:30", "12:00:45", "12:00:45"}
            << QStringList{"CQ QA1A JO01", "CQ QB1B JO02", "CQ QA2A JO01", "CQ QB2B JO02", "CQ QA3A JO01",
                           "CQ QB3B JO02"};
        // Four slots but three periods: the second 12:00:15 adds to one already held, so all eight
        // rows stay. A limit counted in slots would fail here.
        QTest::newRow("a slot joins its period")
            << QStringList{"12:00:00", "12:00:15", "12:00:15", "12:00:30"}
            << QStringList{"12:00:00", "12:00:00", "12:00:15", "12:00:15", "12:00:15", "12:00:15", "12:00:30",
                           "12:00:30"}
            << QStringList{"CQ QA0A JO01", "CQ QB0B JO02", "CQ QA1A JO01", "CQ QB1B JO02", "CQ QA2A JO01",
                           "CQ QB2B JO02", "CQ QA3A JO01", "CQ QB3B JO02"};
        // The late 12:00:15 rows go after those of 12:00:30, not beside the earlier ones. 12:00:45
        // then pushes out only 12:00:00, so eight of the ten rows stay.
        QTest::newRow("a late slot of a kept period stays where it came")
            << QStringList{"12:00:00", "12:00:15", "12:00:30", "12:00:15", "12:00:45"}
            << QStringList{"12:00:15", "12:00:15", "12:00:30", "12:00:30", "12:00:15", "12:00:15", "12:00:45",
                           "12:00:45"}
            << QStringList{"CQ QA1A JO01", "CQ QB1B JO02", "CQ QA2A JO01", "CQ QB2B JO02", "CQ QA3A JO01",
                           "CQ QB3B JO02", "CQ QA4A JO01", "CQ QB4B JO02"};
    }

    void keptRows()
    {
        QFETCH(QStringList, labels);
        QFETCH(QStringList, times);
        QFETCH(QStringList, messages);
        const DecodeHistory history = twoEachOf(labels);
        QCOMPARE(columnOf(history, &DecodeRow::time), times);
        QCOMPARE(columnOf(history, &DecodeRow::message), messages);
    }

    // A slot adds a row for each record the table shows, also when older
    // periods go at the same time.
    void addedRows()
    {
        DecodeHistory history = twoEachOf({"12:00:00", "12:00:15", "12:00:30"});
        const QStringList lines{jt9Line(-5, "0.1", 500, "CQ QA1AA JO01"), QStringLiteral("120045 -12 0.3 1234 ~"),
                                QString(), QStringLiteral("a b c d e f  g")};
        // The line that ends at its marker and the empty one make no row. The result counts rows
        // added, not the change in size: 12:00:00 leaves in the same call, so the size is 6 - 2 +
        // 2 = 6.
        QCOMPARE(history.addSlot(utcMs(QStringLiteral("12:00:45")), parseDecodeLines(lines)), 2);
        QCOMPARE(history.rows().size(), 6);
        // The time is the slot's, not the line's first field "a". The fifth field, "e", is left
        // out, and the double space in "f  g" becomes one.
        QCOMPARE(history.rows().last().cells(), (QStringList{"12:00:45", "b", "c", "d", "f g"}));
        QCOMPARE(history.rows().at(4).cells(), (QStringList{"12:00:45", "-5", "0.1", "500", "CQ QA1AA JO01"}));
        QCOMPARE(history.rows().at(4).slotStartMs, utcMs(QStringLiteral("12:00:45")));
        // Without records a slot pushes no period out, though 12:01:00 would be the fourth.
        QCOMPARE(history.addSlot(utcMs(QStringLiteral("12:01:00")), {}), 0);
        QCOMPARE(history.rows().size(), 6);
    }

    // The newest period is the last row's, with every row of it counted
    // and the SNRs that are numbers giving the extremes.
    void latestPeriod_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<QStringList>>("lines");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("decodes");
        QTest::addColumn<QString>("snrs"); // strongest / weakest, "--" when none
        QTest::newRow("empty") << QStringList{} << QList<QStringList>{} << "" << 0 << "-- / --";
        // The older 20 and -30 lie outside the newest period's range, so counting them would show.
        // The row with "x5" counts as a decode but gives no SNR.
        QTest::newRow("the newest period only")
            << QStringList{"12:00:00", "12:00:15"}
            << QList<QStringList>{{jt9Line(-30, "0.1", 400, "CQ QA1A JO01"), jt9Line(20, "0.1", 500, "CQ QB1B JO01")},
                                  {jt9Line(-3, "0.1", 400, "CQ QA1A JO01"), jt9Line(-17, "0.1", 500, "CQ QB1B JO01"),
                                   jt9Line(5, "0.1", 600, "CQ QC1C JO01"), jt9Line("x5", "0.1", 700, "CQ QD1D JO01")}}
            << "12:00:15" << 4 << "5 / -17";
        QTest::newRow("no SNR a number")
            << QStringList{"12:00:00"} << QList<QStringList>{{jt9Line("+x", "0.1", 400, "CQ QA1A JO01")}}
            << "12:00:00" << 1 << "-- / --";
        QTest::newRow("a line without its marker")
            << QStringList{"12:00:00"}
            << QList<QStringList>{{QStringLiteral("120000 +7 0.3 1500 x CQ QA1A"), jt9Line(-9, "0.1", 500, "CQ QB1B")}}
            << "12:00:00" << 2 << "7 / -9";
        // The last row belongs to 12:00:00, so that is the latest period though 12:00:15 is later
        // by the clock. Its first and last rows count together, without the -2 between them.
        QTest::newRow("the last row's period, wherever it began")
            << QStringList{"12:00:00", "12:00:15", "12:00:00"}
            << QList<QStringList>{{jt9Line(-1, "0.1", 400, "CQ QA1A JO01")},
                                  {jt9Line(-2, "0.1", 400, "CQ QA1A JO01")},
                                  {jt9Line(-3, "0.1", 400, "CQ QB1B JO01")}}
            << "12:00:00" << 2 << "-1 / -3";
    }

    void latestPeriod()
    {
        QFETCH(QStringList, labels);
        QFETCH(QList<QStringList>, lines);
        QFETCH(QString, label);
        QFETCH(int, decodes);
        QFETCH(QString, snrs);
        const LatestPeriod latest = historyOf(labels, lines).latest();
        QCOMPARE(latest.label, label);
        QCOMPARE(latest.decodes, decodes);
        // An SNR of 0 is a real value, so a missing one needs a text of its own.
        const auto text = [](std::optional<int> snr) { return snr ? QString::number(*snr) : QStringLiteral("--"); };
        QCOMPARE(text(latest.strongestSnr) + " / " + text(latest.weakestSnr), snrs);
    }

    void clearEmpties()
    {
        DecodeHistory history = twoEachOf({"12:00:00", "12:00:15"});
        history.clear();
        QVERIFY(history.rows().isEmpty());
        QCOMPARE(history.latest().decodes, 0);
        QVERIFY(history.latest().label.isEmpty());
        // A cleared history takes slots again: only the new row is there, none of the four from
        // before.
        QCOMPARE(history.addSlot(utcMs(QStringLiteral("12:00:30")), parseDecodeLines({jt9Line(1, "0.1", 500, "TNX")})),
                 1);
        QCOMPARE(columnOf(history, &DecodeRow::time), QStringList{"12:00:30"});
    }
};

FARLISTEN_CORE_TEST_MAIN(DecodeHistoryTest)
#include "tst_decodehistory.moc"
