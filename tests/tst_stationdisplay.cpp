#include "core/base/clock.h"
#include "gui/mainwindow.h"
#include "gui/stationsummary.h"
#include "support/manualclock.h"
#include "support/testenv.h"
#include "support/channeldecodes.h"
#include "support/profilefile.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

namespace {

QString decodeLine(const QString &snr, int df)
{
    return jt9Line(snr, QStringLiteral("0.1"), df, QStringLiteral("CQ QA%1A JO01").arg(df));
}

QStringList manyLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << decodeLine(QString::number(-i), 300 + 100 * i);
    return lines;
}

QStringList summaryLines(const MainWindow &window)
{
    return window.stationSummaryLabel->text().split('\n');
}

} // namespace

class StationDisplayTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every window of this program runs its bridge on a port of its own.
    void initTestCase()
    {
        writeProfileWithFreeBridgePort();
    }

    void cleanup()
    {
        Clock::setSource({});
    }

    void summaryWithoutSession()
    {
        MainWindow window;
        window.showStationDisplay();
        QCOMPARE(summaryLines(window), (QStringList{
                                           "Receiver: Disconnected",
                                           "Frequency: --",
                                           "Audio rate: --",
                                           "Connected time: --",
                                           "Session decodes: 0",
                                           "Latest FT8 period: --",
                                           "Latest-period decodes: 0",
                                           "Strongest / weakest SNR: -- / -- dB",
                                           "Local WSJT bridge: Listening \u2014 0 client(s)",
                                           "PSK Reporter: off",
                                       }));
    }

    void summaryWithSession_data()
    {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("connected");
        QTest::newRow("just started") << qint64(999) << "00:00:00";
        QTest::newRow("59 s") << qint64(59500) << "00:00:59";
        QTest::newRow("over a day") << qint64(93784000) << "1d 02:03:04";
    }

    void summaryWithSession()
    {
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, connected);
        const qint64 start = quarterMinuteMs;
        Clock::setSource([=] { return start + elapsedMs; });
        MainWindow window;
        window.sessionActive = true;
        window.sessionHost = QStringLiteral("h");
        window.sessionPort = 8073;
        window.sessionFrequencyMhz = 14.074;
        window.sessionStartMs = start;
        window.sessionDecodes = 42;
        window.showStationDisplay();
        const QStringList lines = summaryLines(window);
        QCOMPARE(lines.mid(0, 5), (QStringList{"Receiver: h:8073", "Frequency: 14.074000 MHz",
                                               "Audio rate: 12000 samples/s (nominal), delay correction 0.00 s",
                                               "Connected time: " + connected, "Session decodes: 42"}));
    }

    void latestPeriodSnrs()
    {
        MainWindow window;
        showSlot(window, QStringLiteral("12:00:00"), {decodeLine("-30", 400), decodeLine("20", 500)});
        showSlot(window, QStringLiteral("12:00:15"), {decodeLine("-3", 400), decodeLine("-17", 500),
                                                      decodeLine("5", 600), decodeLine("x5", 700)});
        window.showStationDisplay();
        QCOMPARE(summaryLines(window).mid(5, 3),
                 (QStringList{"Latest FT8 period: 12:00:15", "Latest-period decodes: 4",
                              "Strongest / weakest SNR: 5 / -17 dB"}));

        showSlot(window, QStringLiteral("12:00:30"), {decodeLine("+x", 400)});
        QCOMPARE(summaryLines(window).mid(5, 3),
                 (QStringList{"Latest FT8 period: 12:00:30", "Latest-period decodes: 1",
                              "Strongest / weakest SNR: -- / -- dB"}));
    }

    void bridgeLine()
    {
        StationState state;
        state.bridgeListening = true;
        state.bridgeClients = 2;
        QCOMPARE(stationSummaryText(state).split('\n').at(8), QStringLiteral("Local WSJT bridge: Listening \u2014 2 client(s)"));

        MainWindow window;
        window.showStationDisplay();
        QCOMPARE(summaryLines(window).at(8), QStringLiteral("Local WSJT bridge: Listening \u2014 0 client(s)"));
        window.stopBridge();
        window.refreshStationDisplay();
        QCOMPARE(summaryLines(window).at(8), QStringLiteral("Local WSJT bridge: Stopped"));
    }

    void tableMirrorsEveryPeriod()
    {
        MainWindow window;
        window.highlightCalls = QStringList{QStringLiteral("QA400A")};
        showSlot(window, QStringLiteral("12:00:00"), {decodeLine("-3", 400)});
        showSlot(window, QStringLiteral("12:00:15"), {decodeLine("-4", 500), decodeLine("1", 600)});
        window.showStationDisplay();
        QTableWidget *table = window.stationTable;
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->columnCount(), 5);
        QCOMPARE(table->horizontalHeaderItem(4)->text(), QStringLiteral("Message"));
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("12:00:00"));
        QCOMPARE(table->item(2, 4)->text(), QStringLiteral("CQ QA600A JO01"));
        QVERIFY(!(table->item(0, 1)->flags() & Qt::ItemIsEditable));
        QCOMPARE(table->item(0, 4)->data(Qt::BackgroundRole), QVariant());
        QVERIFY(table->verticalHeader()->isHidden());
        QCOMPARE(table->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(table->columnWidth(4) >= 220 && table->columnWidth(4) <= 420);
    }

    void tableShowsAtMostTenRows()
    {
        MainWindow window;
        showSlot(window, QStringLiteral("12:00:00"), manyLines(10));
        window.showStationDisplay();
        QVERIFY(QTest::qWaitForWindowExposed(window.stationDialog));
        QTableWidget *table = window.stationTable;
        const int tenRowsHeight = table->minimumHeight();
        const int tenRowsWidth = table->width();
        int expectedHeight = table->horizontalHeader()->height() + 2 * table->frameWidth() + 2;
        for (int row = 0; row < 10; ++row)
            expectedHeight += table->rowHeight(row);
        QCOMPARE(tenRowsHeight, expectedHeight);
        QVERIFY(!table->verticalScrollBar()->isVisible());

        showSlot(window, QStringLiteral("12:00:00"), manyLines(2));
        QCOMPARE(table->rowCount(), 12);
        QCOMPARE(table->minimumHeight(), tenRowsHeight);
        QCOMPARE(table->width(), tenRowsWidth + table->verticalScrollBar()->sizeHint().width());
        QTRY_VERIFY(table->verticalScrollBar()->isVisible());
        QCOMPARE(window.stationDialog->width(),
                 qMax(window.stationSummaryLabel->sizeHint().width(), table->width()) + 16);
    }

    void emptyTableIsOneRowHigh()
    {
        MainWindow window;
        window.showStationDisplay();
        QTableWidget *table = window.stationTable;
        QCOMPARE(table->minimumHeight(), table->horizontalHeader()->height() + 2 * table->frameWidth() + 2
                                             + table->verticalHeader()->defaultSectionSize());
    }

    void oneDisplayAtATime()
    {
        MainWindow window;
        window.showStationDisplay();
        QPointer<QDialog> first = window.stationDialog;
        QCOMPARE(first->windowTitle(), QStringLiteral("TORV Farlisten Station Display"));
        QVERIFY(window.stationSized);
        QCOMPARE(window.stationTimer->interval(), 5000);
        QVERIFY(window.stationTimer->isActive());
        QVERIFY(!first->isModal());

        window.sessionDecodes = 7;
        window.showStationDisplay();
        QCOMPARE(window.stationDialog, first.data());
        QCOMPARE(window.findChildren<QDialog *>().size(), 1);
        QCOMPARE(summaryLines(window).at(4), QStringLiteral("Session decodes: 7"));

        first->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->click();
        QTRY_VERIFY(!first);
        QVERIFY(!window.stationDialog && !window.stationSummaryLabel && !window.stationTable
                && !window.stationTimer);
        QVERIFY(!window.stationSized);
        window.refreshStationDisplay();

        window.showStationDisplay();
        QVERIFY(window.stationDialog);
        QVERIFY(window.stationSized);
    }
};

FARLISTEN_TEST_MAIN(StationDisplayTest)
#include "tst_stationdisplay.moc"
