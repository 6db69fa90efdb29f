#include "core/decode/decoderows.h"
#include "gui/mainwindow.h"
#include "core/decode/capture.h"
#include "support/filecontent.h"
#include "support/ft8audio.h"
#include "support/testenv.h"
#include "support/channeldecodes.h"
#include "support/profilefile.h"

#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

QStringList column(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, column)->text();
    return texts;
}

QString messageHeader(const QTableWidget *table)
{
    return table->horizontalHeaderItem(4)->text();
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
        QFile::remove(MainWindow::goodReceiversPath());
    }

    void tableAtStart()
    {
        MainWindow window;
        QTableWidget *table = window.decodeTable;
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

        auto *clear = qobject_cast<QPushButton *>(window.menuBar()->cornerWidget(Qt::TopRightCorner));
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
        MainWindow window;
        showSlot(window, QStringLiteral("12:30:15"),
                         {QStringLiteral("123015 -12  0.3 1234 ~  CQ   DX QB1CD\tFN42 ")});
        QTableWidget *table = window.decodeTable;
        QCOMPARE(table->rowCount(), 1);
        const QStringList row{table->item(0, 0)->text(), table->item(0, 1)->text(),
                              table->item(0, 2)->text(), table->item(0, 3)->text(),
                              table->item(0, 4)->text()};
        QCOMPARE(row, (QStringList{"12:30:15", "-12", "0.3", "1234", "CQ DX QB1CD FN42"}));
        QCOMPARE(messageHeader(table), QStringLiteral("Message (1)"));
    }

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
        const std::optional<DecodeRow> row = decodeRow(utcMs(QStringLiteral("12:30:15")), parseDecodeLine(line));
        QCOMPARE(bool(row), isRow);
        if (row) {
            QCOMPARE(row->message, message);
            QCOMPARE(row->time, QStringLiteral("12:30:15"));
        }
    }

    void shortLinesAddNoRows()
    {
        MainWindow window;
        showSlot(window, QStringLiteral("12:00:00"),
                         {jt9Line(-5, "0.1", 500, "CQ QA1AA JO01"),
                          jt9Line(3, "-0.2", 900, "QA1AA QB2BB R-07")});
        showSlot(window, QStringLiteral("12:00:15"),
                         {QStringLiteral("120015 -12 0.3 1234 ~"), QString()});
        QCOMPARE(window.decodeTable->rowCount(), 2);
        QCOMPARE(messageHeader(window.decodeTable), QStringLiteral("Message (2)"));
    }

    void threePeriodsKept()
    {
        MainWindow window;
        const QStringList labels{"12:00:00", "12:00:15", "12:00:30", "12:00:45", "12:01:00"};
        for (int period = 0; period < 4; ++period) {
            showSlot(window, labels.at(period), {jt9Line(-period, "0.1", 500, "CQ QA1AA JO01"),
                                                 jt9Line(period, "0.2", 800, "CQ QB1BB JO02")});
        }
        QCOMPARE(column(window.decodeTable, 0),
                 (QStringList{"12:00:15", "12:00:15", "12:00:30", "12:00:30", "12:00:45", "12:00:45"}));
        showSlot(window, labels.at(4), {jt9Line(1, "0.1", 500, "CQ QA1AA JO01")});
        QCOMPARE(column(window.decodeTable, 0),
                 (QStringList{"12:00:30", "12:00:30", "12:00:45", "12:00:45", "12:01:00"}));
        QCOMPARE(messageHeader(window.decodeTable), QStringLiteral("Message (1)"));
    }

    void periodRules()
    {
        QCOMPARE(keptPeriods({"a", " b", "", "b ", "c", "d", "c"}), (QStringList{"b", "c", "d"}));
        QCOMPARE(keptPeriods({"A", "a"}), (QStringList{"A", "a"}));
        QCOMPARE(latestPeriod({"a", "b", "a "}, {1, 2, 3}).decodes, 2);
        QCOMPARE(latestPeriod({"a", " "}, {1, 2}).decodes, 0);
        QCOMPARE(latestPeriod({}, {}).decodes, 0);
    }

    void batchJoinsItsPeriod()
    {
        MainWindow window;
        showSlot(window, QStringLiteral("12:00:00"), {jt9Line(-5, "0.1", 500, "CQ QA1AA JO01")});
        showSlot(window, QStringLiteral("12:00:15"), {jt9Line(-5, "0.1", 500, "CQ QA1AA JO01")});
        showSlot(window, QStringLiteral("12:00:15"), {jt9Line(-9, "0.4", 700, "CQ QC3CC IO91"),
                                                      jt9Line(-1, "0.0", 990, "CQ QD4DD KN02")});
        QCOMPARE(window.decodeTable->rowCount(), 4);
        QCOMPARE(messageHeader(window.decodeTable), QStringLiteral("Message (3)"));
    }

    void sessionCountsOnlyWhileRecorded()
    {
        MainWindow window;
        const QStringList lines{jt9Line(-5, "0.1", 500, "CQ QA1AA JO01"),
                                jt9Line(-7, "0.3", 600, "CQ QB1BB JO02")};
        showSlot(window, QStringLiteral("12:00:00"), lines);
        QCOMPARE(window.sessionDecodes, qint64(0));

        window.sessionActive = true;
        showSlot(window, QStringLiteral("12:00:15"), lines);
        QCOMPARE(window.sessionDecodes, qint64(2));
        QCOMPARE(window.statusLabel->text(),
                 QStringLiteral("Kiwi Disconnected | Bridge Disconnected | TDecodes 2"));

        showSlot(window, QStringLiteral("12:00:30"), {QStringLiteral("120030 -12 0.3 1234 ~")});
        QCOMPARE(window.sessionDecodes, qint64(2));

        window.clearDecodeTable();
        QCOMPARE(window.decodeTable->rowCount(), 0);
        QCOMPARE(messageHeader(window.decodeTable), QStringLiteral("Message (0)"));
        QCOMPARE(window.sessionDecodes, qint64(2));
        QCOMPARE(window.statusLabel->text(),
                 QStringLiteral("Kiwi Disconnected | Bridge Disconnected | TDecodes 2"));
    }

    void clearButtonEmptiesTable()
    {
        MainWindow window;
        showSlot(window, QStringLiteral("12:00:00"), {jt9Line(-5, "0.1", 500, "CQ QA1AA JO01")});
        auto *clear = qobject_cast<QPushButton *>(window.menuBar()->cornerWidget(Qt::TopRightCorner));
        clear->click();
        QCOMPARE(window.decodeTable->rowCount(), 0);
        QVERIFY(window.decodeTable->selectionModel()->selectedRows().isEmpty());
    }

    void newestRowSelectedUnlessHighlighted()
    {
        MainWindow window;
        window.highlightCalls = QStringList{QStringLiteral("QB1BB")};
        showSlot(window, QStringLiteral("12:00:00"), {jt9Line(-5, "0.1", 500, "CQ QA1AA JO01"),
                                                      jt9Line(-7, "0.3", 600, "CQ QC1CC JO02")});
        QCOMPARE(window.decodeTable->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(window.decodeTable->selectionModel()->selectedRows().first().row(), 1);

        showSlot(window, QStringLiteral("12:00:15"), {jt9Line(-5, "0.1", 500, "CQ QB1BB JO01")});
        QVERIFY(window.decodeTable->selectionModel()->selectedRows().isEmpty());
        const QTableWidgetItem *time = window.decodeTable->item(2, 0);
        QCOMPARE(time->background().color(), QColor(255, 255, 0));
        QCOMPARE(window.decodeTable->item(1, 4)->data(Qt::BackgroundRole), QVariant());
    }

    void windowFollowsTableWidth()
    {
        MainWindow window;
        window.show();
        showSlot(window, QStringLiteral("12:00:00"), {jt9Line(-5, "0.1", 500, "CQ QA1AA JO01")});
        const int narrow = window.width();
        QCOMPARE(window.minimumWidth(), narrow);

        window.resize(narrow + 300, window.height());
        showSlot(window, QStringLiteral("12:00:15"), {jt9Line(-5, "0.1", 500, "CQ QA1AA JO01")});
        QCOMPARE(window.width(), narrow);

        showSlot(window, QStringLiteral("12:00:30"),
                         {jt9Line(-5, "0.1", 500, "QA1AA QB2BB RR73 AND A MUCH LONGER FREE TEXT")});
        QVERIFY(window.width() > narrow);
        QCOMPARE(window.minimumWidth(), window.width());
    }

    void batchRecordsGoodReceiver()
    {
        MainWindow window;
        window.kiwiHost = QStringLiteral("rx.example.org");
        showSlot(window, QStringLiteral("12:00:00"), {jt9Line(-5, "0.1", 500, "CQ QA1AA JO01"),
                                                      jt9Line(-7, "0.3", 600, "CQ QC1CC JO02")});
        QVERIFY(QFile::exists(MainWindow::goodReceiversPath()));
        const QJsonObject entry =
            QJsonDocument::fromJson(readFile(MainWindow::goodReceiversPath())).array().first().toObject();
        QCOMPARE(entry.value("Host").toString(), QStringLiteral("rx.example.org"));
        QCOMPARE(entry.value("LastDecodeCount").toInt(), 2);
    }

    void slotBatchIsShownInALaterTurn()
    {
        MainWindow window;
        Q_EMIT window.capture->slotDecoded(utcMs(QStringLiteral("12:00:00")),
                                           parseDecodeLines({jt9Line(-5, "0.1", 500, "CQ QA1AA JO01")}));
        Q_EMIT window.capture->slotDecoded(utcMs(QStringLiteral("12:00:15")),
                                           parseDecodeLines({jt9Line(-6, "0.2", 700, "CQ QB1BB JO02")}));
        QCOMPARE(window.decodeTable->rowCount(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(column(window.decodeTable, 0), (QStringList{"12:00:00", "12:00:15"}));
    }

    void realJt9DecodesReachTheTable()
    {
        const QByteArray audio = ft8SlotAudio({{QStringLiteral("CQ K1ABC FN42"), 600, 0.0, -8},
                                               {QStringLiteral("W9XYZ K1ABC -11"), 1500, 0.2, -8}});
        QVERIFY(!audio.isEmpty());
        QTemporaryDir work;
        qputenv("TORV_JT9_PATH", "/usr/bin/jt9");
        MainWindow window;
        window.capture->captureDir = work.filePath(QStringLiteral("capture"));
        window.capture->queueDecodeSlices(utcMs(QStringLiteral("12:00:30")), audio);
        QTRY_COMPARE_WITH_TIMEOUT(window.decodeTable->rowCount(), 2, 60000);
        QCOMPARE(column(window.decodeTable, 0), (QStringList{"12:00:30", "12:00:30"}));
        QCOMPARE(column(window.decodeTable, 4), (QStringList{"CQ K1ABC FN42", "W9XYZ K1ABC -11"}));
        QCOMPARE(column(window.decodeTable, 3), (QStringList{"600", "1500"}));
        QCOMPARE(messageHeader(window.decodeTable), QStringLiteral("Message (2)"));
    }
};

FARLISTEN_TEST_MAIN(DecodeTableTest)
#include "tst_decodetable.moc"
