#include "core/decode/decoderows.h"
#include "gui/mainwindow.h"
#include "core/base/settingsstore.h"
#include "core/engine/engine.h"
#include "core/store/datapaths.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/filecontent.h"
#include "support/ft8audio.h"
#include "support/jt9lines.h"
#include "support/manualclock.h"
#include "support/menucommand.h"
#include "support/slotfeed.h"
#include "support/testenv.h"
#include "support/channeldecodes.h"
#include "support/profilefile.h"
#include "support/windowrun.h"

#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// Gives one column from top to bottom, so that rows, order and count are compared in one step.
// Each row must hold an item in that column, because item() returns null for an unset cell.
QStringList column(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, column)->text();
    return texts;
}

// The header of column 4 carries a count of the latest period's decodes, not of the table's rows.
QString messageHeader(const QTableWidget *table)
{
    return table->horizontalHeaderItem(4)->text();
}

QTableWidget *decodeTable(const WindowRun &run)
{
    return qobject_cast<QTableWidget *>(run.window().centralWidget());
}

// A second channel on 40 m beside the first, the two on one receiver.
void addFortyMetres(Engine &engine)
{
    ChannelConfig forty = engine.channelConfigs().first();
    forty.frequencyMhz = 7.074;
    engine.setChannels({engine.channelConfigs().first(), forty});
}

} // namespace

class DecodeTableTest : public QObject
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
        writeSetting(QStringLiteral("highlight/calls"), QStringList());
    }

    void tableAtStart()
    {
        const WindowRun run;
        const MainWindow &window = run.window();
        QTableWidget *table = window.findChild<QTableWidget *>();
        QVERIFY(table);
        QCOMPARE(window.centralWidget(), table);
        QCOMPARE(table->columnCount(), 5);
        QCOMPARE(table->rowCount(), 0);
        QCOMPARE(messageHeader(table), QStringLiteral("Message (0)"));
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Time"));
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(table->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(table->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(table->verticalHeader()->isHidden());
        QCOMPARE(table->horizontalHeader()->sectionResizeMode(4), QHeaderView::ResizeToContents);

        auto *clear = qobject_cast<QPushButton *>(run.window().menuBar()->cornerWidget(Qt::TopRightCorner));
        QVERIFY(clear);
        QCOMPARE(clear->text(), QStringLiteral("Clear"));
        QCOMPARE(clear->toolTip(), QStringLiteral("Clear the displayed decode list"));
        QCOMPARE(clear->focusPolicy(), Qt::NoFocus);
        QCOMPARE(clear->minimumWidth(), 52);
        QVERIFY(clear->minimumHeight() >= 20);
        QCOMPARE(clear->maximumHeight(), clear->minimumHeight());
    }

    void lineBecomesRow()
    {
        const WindowRun run;
        showSlot(run.channel(), QStringLiteral("12:30:15"),
                         {QStringLiteral("123015 -12  0.3 1234 ~  CQ   DX QB1CD\tFN42 ")});
        QTableWidget *table = decodeTable(run);
        QCOMPARE(table->rowCount(), 1);
        const QStringList row{table->item(0, 0)->text(), table->item(0, 1)->text(),
                              table->item(0, 2)->text(), table->item(0, 3)->text(),
                              table->item(0, 4)->text()};
        QCOMPARE(row, (QStringList{"12:30:15", "-12", "0.3", "1234", "CQ DX QB1CD FN42"}));
        QCOMPARE(messageHeader(table), QStringLiteral("Message (1)"));
    }

    // Six parts separated by blanks are the least that makes a row: the line ending in "~" has
    // five and gives none, and "TNX" as the sixth is enough. The parts aren't checked as numbers,
    // so "a b c d e f  g" is a row with the message "f g".
    void rowFields_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("isRow");
        QTest::addColumn<QString>("message");
        QTest::newRow("five parts") << "123015 -12 0.3 1234 ~" << false << "";
        QTest::newRow("empty") << "   " << false << "";
        QTest::newRow("six parts") << "123015 -12 0.3 1234 ~ TNX" << true << "TNX";
        QTest::newRow("numbers unchecked") << "a b c d e f  g" << true << "f g";
    }

    void rowFields()
    {
        QFETCH(QString, line);
        QFETCH(bool, isRow);
        QFETCH(QString, message);
        // The time shown comes from the slot start passed here, not from the line, so even the
        // line that begins with "a" gets 12:30:15.
        const std::optional<DecodeRow> row = decodeRow(utcMs(QStringLiteral("12:30:15")), parseDecodeLine(line));
        QCOMPARE(bool(row), isRow);
        if (row) {
            QCOMPARE(row->message, message);
            QCOMPARE(row->time, QStringLiteral("12:30:15"));
        }
    }

    void shortLinesAddNoRows()
    {
        const WindowRun run;
        showSlot(run.channel(), QStringLiteral("12:00:00"),
                         {jt9Line(-5, "0.1", 500, "CQ QA1AA JO01"),
                          jt9Line(3, "-0.2", 900, "QA1AA QB2BB R-07")});
        showSlot(run.channel(), QStringLiteral("12:00:15"),
                         {QStringLiteral("120015 -12 0.3 1234 ~"), QString()});
        QCOMPARE(decodeTable(run)->rowCount(), 2);
        QCOMPARE(messageHeader(decodeTable(run)), QStringLiteral("Message (2)"));
    }

    void threePeriodsKept()
    {
        const WindowRun run;
        const QStringList labels{"12:00:00", "12:00:15", "12:00:30", "12:00:45", "12:01:00"};
        for (int period = 0; period < 4; ++period) {
            showSlot(run.channel(), labels.at(period), {jt9Line(-period, "0.1", 500, "CQ QA1AA JO01"),
                                                 jt9Line(period, "0.2", 800, "CQ QB1BB JO02")});
        }
        QCOMPARE(column(decodeTable(run), 0),
                 (QStringList{"12:00:15", "12:00:15", "12:00:30", "12:00:30", "12:00:45", "12:00:45"}));
        showSlot(run.channel(), labels.at(4), {jt9Line(1, "0.1", 500, "CQ QA1AA JO01")});
        QCOMPARE(column(decodeTable(run), 0),
                 (QStringList{"12:00:30", "12:00:30", "12:00:45", "12:00:45", "12:01:00"}));
        QCOMPARE(messageHeader(decodeTable(run)), QStringLiteral("Message (1)"));
    }

    void periodRules()
    {
        // Labels are compared trimmed and blanks are skipped, which leaves a, b, c, d in order of
        // first appearance, and the last three are kept. The second "c" doesn't move c behind d.
        QCOMPARE(keptPeriods({"a", " b", "", "b ", "c", "d", "c"}), (QStringList{"b", "c", "d"}));
        QCOMPARE(keptPeriods({"A", "a"}), (QStringList{"A", "a"}));
        QCOMPARE(latestPeriod({"a", "b", "a "}, {1, 2, 3}).decodes, 2);
        // A blank label in the last row gives no decodes, although a labelled row stands before
        // it. Empty lists give none either.
        QCOMPARE(latestPeriod({"a", " "}, {1, 2}).decodes, 0);
        QCOMPARE(latestPeriod({}, {}).decodes, 0);
    }

    void batchJoinsItsPeriod()
    {
        const WindowRun run;
        showSlot(run.channel(), QStringLiteral("12:00:00"), {jt9Line(-5, "0.1", 500, "CQ QA1AA JO01")});
        showSlot(run.channel(), QStringLiteral("12:00:15"), {jt9Line(-5, "0.1", 500, "CQ QA1AA JO01")});
        showSlot(run.channel(), QStringLiteral("12:00:15"), {jt9Line(-9, "0.4", 700, "CQ QC3CC IO91"),
                                                      jt9Line(-1, "0.0", 990, "CQ QD4DD KN02")});
        QCOMPARE(decodeTable(run)->rowCount(), 4);
        QCOMPARE(messageHeader(decodeTable(run)), QStringLiteral("Message (3)"));
    }

    void sessionCountsOnlyWhileRecorded()
    {
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        const WindowRun run;
        const QStringList lines{jt9Line(-5, "0.1", 500, "CQ QA1AA JO01"),
                                jt9Line(-7, "0.3", 600, "CQ QB1BB JO02")};
        showSlot(run.channel(), QStringLiteral("12:00:00"), lines);
        QCOMPARE(run.engine().sessionDecodes(), qint64(0));

        QVERIFY(streamFrom(run.engine(), kiwi));
        showSlot(run.channel(), QStringLiteral("12:00:15"), lines);
        QCOMPARE(run.engine().sessionDecodes(), qint64(2));
        QCOMPARE(run.statusLine(), QStringLiteral("Kiwi Connected | Bridge Disconnected | TDecodes 2"));

        showSlot(run.channel(), QStringLiteral("12:00:30"), {QStringLiteral("120030 -12 0.3 1234 ~")});
        QCOMPARE(run.engine().sessionDecodes(), qint64(2));

        qobject_cast<QPushButton *>(run.window().menuBar()->cornerWidget(Qt::TopRightCorner))->click();
        QVERIFY(runQueuedWork());
        QCOMPARE(decodeTable(run)->rowCount(), 0);
        QCOMPARE(messageHeader(decodeTable(run)), QStringLiteral("Message (0)"));
        QCOMPARE(run.engine().sessionDecodes(), qint64(2));
        QCOMPARE(run.statusLine(), QStringLiteral("Kiwi Connected | Bridge Disconnected | TDecodes 2"));
    }

    void clearButtonEmptiesTable()
    {
        const WindowRun run;
        showSlot(run.channel(), QStringLiteral("12:00:00"), {jt9Line(-5, "0.1", 500, "CQ QA1AA JO01")});
        auto *clear = qobject_cast<QPushButton *>(run.window().menuBar()->cornerWidget(Qt::TopRightCorner));
        clear->click();
        QVERIFY(runQueuedWork());
        QCOMPARE(decodeTable(run)->rowCount(), 0);
        QVERIFY(decodeTable(run)->selectionModel()->selectedRows().isEmpty());
    }

    void newestRowSelectedUnlessHighlighted()
    {
        writeSetting(QStringLiteral("highlight/calls"), QStringList{QStringLiteral("QB1BB")});
        const WindowRun run;
        showSlot(run.channel(), QStringLiteral("12:00:00"), {jt9Line(-5, "0.1", 500, "CQ QA1AA JO01"),
                                                      jt9Line(-7, "0.3", 600, "CQ QC1CC JO02")});
        QCOMPARE(decodeTable(run)->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(decodeTable(run)->selectionModel()->selectedRows().first().row(), 1);

        showSlot(run.channel(), QStringLiteral("12:00:15"), {jt9Line(-5, "0.1", 500, "CQ QB1BB JO01")});
        QVERIFY(decodeTable(run)->selectionModel()->selectedRows().isEmpty());
        const QTableWidgetItem *time = decodeTable(run)->item(2, 0);
        QCOMPARE(time->background().color(), QColor(255, 255, 0));
        QCOMPARE(decodeTable(run)->item(1, 4)->data(Qt::BackgroundRole), QVariant());
    }

    void windowFollowsTableWidth()
    {
        const WindowRun run;
        run.window().show();
        showSlot(run.channel(), QStringLiteral("12:00:00"), {jt9Line(-5, "0.1", 500, "CQ QA1AA JO01")});
        const int narrow = run.window().width();
        QCOMPARE(run.window().minimumWidth(), narrow);

        run.window().resize(narrow + 300, run.window().height());
        showSlot(run.channel(), QStringLiteral("12:00:15"), {jt9Line(-5, "0.1", 500, "CQ QA1AA JO01")});
        QCOMPARE(run.window().width(), narrow);

        showSlot(run.channel(), QStringLiteral("12:00:30"),
                         {jt9Line(-5, "0.1", 500, "QA1AA QB2BB RR73 AND A MUCH LONGER FREE TEXT")});
        QVERIFY(run.window().width() > narrow);
        QCOMPARE(run.window().minimumWidth(), run.window().width());
    }

    void batchRecordsGoodReceiver()
    {
        const WindowRun run;
        ChannelConfig receiver = run.engine().channelConfigs().first();
        receiver.host = QStringLiteral("rx.example.org");
        run.engine().setChannels({receiver});
        showSlot(run.channel(), QStringLiteral("12:00:00"), {jt9Line(-5, "0.1", 500, "CQ QA1AA JO01"),
                                                      jt9Line(-7, "0.3", 600, "CQ QC1CC JO02")});
        QVERIFY(QFile::exists(DataPaths::goodReceivers()));
        const QJsonObject entry =
            QJsonDocument::fromJson(readFile(DataPaths::goodReceivers())).array().first().toObject();
        QCOMPARE(entry.value("Host").toString(), QStringLiteral("rx.example.org"));
        QCOMPARE(entry.value("LastDecodeCount").toInt(), 2);
    }

    void slotBatchIsShownInALaterTurn()
    {
        const WindowRun run;
        run.channel().deliverSlot(utcMs(QStringLiteral("12:00:00")),
                                  parseDecodeLines({jt9Line(-5, "0.1", 500, "CQ QA1AA JO01")}));
        run.channel().deliverSlot(utcMs(QStringLiteral("12:00:15")),
                                  parseDecodeLines({jt9Line(-6, "0.2", 700, "CQ QB1BB JO02")}));
        QCOMPARE(decodeTable(run)->rowCount(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(column(decodeTable(run), 0), (QStringList{"12:00:00", "12:00:15"}));
    }

    void realJt9DecodesReachTheTable()
    {
        const QByteArray audio = ft8SlotAudio({{QStringLiteral("CQ K1ABC FN42"), 600, 0.0, -8},
                                               {QStringLiteral("W9XYZ K1ABC -11"), 1500, 0.2, -8}});
        QVERIFY(!audio.isEmpty());
        // The slot that starts next is 12:00:30.
        ManualClock clock(utcMs(QStringLiteral("12:00:20")));
        const WindowRun run;
        const DecodedSlot slot = decodeOneSlot(clock, audio);
        QCOMPARE(slot.slotStartMs, utcMs(QStringLiteral("12:00:30")));
        run.channel().deliverSlot(slot.slotStartMs, slot.merged());
        QTRY_COMPARE(decodeTable(run)->rowCount(), 2);
        QCOMPARE(column(decodeTable(run), 0), (QStringList{"12:00:30", "12:00:30"}));
        QCOMPARE(column(decodeTable(run), 4), (QStringList{"CQ K1ABC FN42", "W9XYZ K1ABC -11"}));
        QCOMPARE(column(decodeTable(run), 3), (QStringList{"600", "1500"}));
        QCOMPARE(messageHeader(decodeTable(run)), QStringLiteral("Message (2)"));
    }

    // With two channels a column after the message tells their bands apart.
    void twoChannelsShowTheirBands()
    {
        const WindowRun run;
        addFortyMetres(run.engine());
        const QString twenty = run.channel(0).label();
        const QString forty = run.channel(1).label();
        QVERIFY(twenty != forty);
        showSlot(run.channel(0), QStringLiteral("12:00:00"), {jt9Line(-5, "0.1", 500, "CQ QA1AA JO01")});
        showSlot(run.channel(1), QStringLiteral("12:00:00"), {jt9Line(-6, "0.2", 700, "CQ QB1BB JO02"),
                                                               jt9Line(-7, "0.3", 900, "CQ QC1CC JO03")});
        QTableWidget *table = decodeTable(run);
        QCOMPARE(table->columnCount(), 6);
        QCOMPARE(table->horizontalHeaderItem(5)->text(), QStringLiteral("Band"));
        QCOMPARE(column(table, 5), (QStringList{twenty, forty, forty}));
        QCOMPARE(column(table, 4), (QStringList{"CQ QA1AA JO01", "CQ QB1BB JO02", "CQ QC1CC JO03"}));
        QCOMPARE(messageHeader(table), QStringLiteral("Message (3)"));

        // Back to one channel, the table looks as it always has.
        run.engine().setChannels({run.engine().channelConfigs().first()});
        QVERIFY(runQueuedWork());
        QCOMPARE(table->columnCount(), 5);
        QCOMPARE(column(table, 4), QStringList{"CQ QA1AA JO01"});
    }

    void showBandsHidesABand()
    {
        const WindowRun run;
        QAction *bands = menuCommand(run.window(), QStringLiteral("Show Bands"));
        QVERIFY(bands && !bands->isVisible());
        addFortyMetres(run.engine());
        QVERIFY(bands->isVisible());
        const QString forty = run.channel(1).label();
        showSlot(run.channel(0), QStringLiteral("12:00:00"), {jt9Line(-5, "0.1", 500, "CQ QA1AA JO01")});
        showSlot(run.channel(1), QStringLiteral("12:00:00"), {jt9Line(-6, "0.2", 700, "CQ QB1BB JO02")});
        QAction *fortyEntry = nullptr;
        for (QAction *entry : bands->menu()->actions()) {
            QVERIFY(entry->isCheckable() && entry->isChecked());
            if (entry->text() == forty)
                fortyEntry = entry;
        }
        QCOMPARE(bands->menu()->actions().size(), 2);
        QVERIFY(fortyEntry);
        fortyEntry->trigger();
        QTableWidget *table = decodeTable(run);
        QCOMPARE(column(table, 4), QStringList{"CQ QA1AA JO01"});
        QCOMPARE(run.window().shownRows().size(), 1);
        // Its decodes are kept: shown again, they are back.
        fortyEntry->trigger();
        QCOMPARE(column(table, 4), (QStringList{"CQ QA1AA JO01", "CQ QB1BB JO02"}));
    }
};

FARLISTEN_TEST_MAIN(DecodeTableTest)
#include "tst_decodetable.moc"
