#include "core/base/clock.h"
#include "core/engine/engine.h"
#include "gui/mainwindow.h"
#include "gui/stationdisplay.h"
#include "gui/stationsummary.h"
#include "kiwisim/simulatedkiwi.h"
#include "core/base/settingsstore.h"
#include "support/jt9lines.h"
#include "support/manualclock.h"
#include "support/testenv.h"
#include "support/channeldecodes.h"
#include "support/profilefile.h"
#include "support/windowrun.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

namespace {

// The offset also becomes part of the call sign, so a row can be recognised by its message: an
// offset of 400 gives "CQ QA400A JO01".
QString decodeLine(const QString &snr, int df)
{
    return jt9Line(snr, QStringLiteral("0.1"), df, QStringLiteral("CQ QA%1A JO01").arg(df));
}

// Line i has SNR -i and offset 300 + 100 * i, so ten lines run from 0 at 300 to -9 at 1200.
// Messages differ within one call, but a second call starts at 300 again.
QStringList manyLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << decodeLine(QString::number(-i), 300 + 100 * i);
    return lines;
}

StationDisplay *stationDisplay(const WindowRun &run)
{
    return run.window().findChild<StationDisplay *>();
}

QStringList summaryLines(const WindowRun &run)
{
    return stationDisplay(run)->findChild<QLabel *>()->text().split('\n');
}

QTableWidget *stationTable(const WindowRun &run)
{
    return stationDisplay(run)->findChild<QTableWidget *>();
}

} // namespace

class StationDisplayTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every window of this program runs its bridge on a port of its own.
    void initTestCase()
    {
        // Once is enough, because cleanup() below resets the clock and leaves the profile alone.
        writeProfileWithFreeBridgePort();
    }

    void init()
    {
        writeSetting(QStringLiteral("highlight/calls"), QStringList());
    }

    // Drops the clock source so that the fixed time of one test does not reach the next.
    void cleanup()
    {
        Clock::setSource({});
    }

    void summaryWithoutSession()
    {
        const WindowRun run;
        run.window().showStationDisplay();
        QCOMPARE(summaryLines(run), (QStringList{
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
        // Milliseconds are cut off and not rounded: 999 ms shows 0 s and 59500 ms shows 59 s. The
        // last row is 93784 s, which is 86400 + 7200 + 180 + 4, so one day and 02:03:04.
        QTest::newRow("just started") << qint64(999) << "00:00:00";
        QTest::newRow("59 s") << qint64(59500) << "00:00:59";
        QTest::newRow("over a day") << qint64(93784000) << "1d 02:03:04";
    }

    void summaryWithSession()
    {
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, connected);
        ManualClock clock(quarterMinuteMs);
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        const WindowRun run;
        QVERIFY(streamFrom(run.engine(), kiwi));
        showSlot(run.channel(), QStringLiteral("12:00:00"), manyLines(42));
        clock.advance(elapsedMs);
        run.window().showStationDisplay();
        const QStringList lines = summaryLines(run);
        QCOMPARE(lines.mid(0, 5), (QStringList{QStringLiteral("Receiver: 127.0.0.1:%1").arg(kiwi.port()),
                                               "Frequency: 14.074000 MHz",
                                               // The simulated receiver tells its rate.
                                               "Audio rate: 12000.000 samples/s, delay correction 0.00 s",
                                               "Connected time: " + connected, "Session decodes: 42"}));
    }

    void latestPeriodSnrs()
    {
        const WindowRun run;
        showSlot(run.channel(), QStringLiteral("12:00:00"), {decodeLine("-30", 400), decodeLine("20", 500)});
        showSlot(run.channel(), QStringLiteral("12:00:15"), {decodeLine("-3", 400), decodeLine("-17", 500),
                                                      decodeLine("5", 600), decodeLine("x5", 700)});
        run.window().showStationDisplay();
        QCOMPARE(summaryLines(run).mid(5, 3),
                 (QStringList{"Latest FT8 period: 12:00:15", "Latest-period decodes: 4",
                              "Strongest / weakest SNR: 5 / -17 dB"}));

        showSlot(run.channel(), QStringLiteral("12:00:30"), {decodeLine("+x", 400)});
        QCOMPARE(summaryLines(run).mid(5, 3),
                 (QStringList{"Latest FT8 period: 12:00:30", "Latest-period decodes: 1",
                              "Strongest / weakest SNR: -- / -- dB"}));
    }

    void bridgeLine()
    {
        StationState state;
        state.bridgeListening = true;
        state.bridgeClients = 2;
        QCOMPARE(stationSummaryText(state).split('\n').at(8), QStringLiteral("Local WSJT bridge: Listening \u2014 2 client(s)"));

        const WindowRun run;
        run.window().showStationDisplay();
        QCOMPARE(summaryLines(run).at(8), QStringLiteral("Local WSJT bridge: Listening \u2014 0 client(s)"));
        run.engine().stopBridge();
        stationDisplay(run)->refresh();
        QCOMPARE(summaryLines(run).at(8), QStringLiteral("Local WSJT bridge: Stopped"));
    }

    void tableMirrorsEveryPeriod()
    {
        writeSetting(QStringLiteral("highlight/calls"), QStringList{QStringLiteral("QA400A")});
        const WindowRun run;
        showSlot(run.channel(), QStringLiteral("12:00:00"), {decodeLine("-3", 400)});
        showSlot(run.channel(), QStringLiteral("12:00:15"), {decodeLine("-4", 500), decodeLine("1", 600)});
        run.window().showStationDisplay();
        QTableWidget *table = stationTable(run);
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
        const WindowRun run;
        showSlot(run.channel(), QStringLiteral("12:00:00"), manyLines(10));
        run.window().showStationDisplay();
        QVERIFY(QTest::qWaitForWindowExposed(stationDisplay(run)));
        QTableWidget *table = stationTable(run);
        const int tenRowsHeight = table->minimumHeight();
        const int tenRowsWidth = table->width();
        int expectedHeight = table->horizontalHeader()->height() + 2 * table->frameWidth() + 2;
        for (int row = 0; row < 10; ++row)
            expectedHeight += table->rowHeight(row);
        QCOMPARE(tenRowsHeight, expectedHeight);
        QVERIFY(!table->verticalScrollBar()->isVisible());

        showSlot(run.channel(), QStringLiteral("12:00:00"), manyLines(2));
        QCOMPARE(table->rowCount(), 12);
        QCOMPARE(table->minimumHeight(), tenRowsHeight);
        QCOMPARE(table->width(), tenRowsWidth + table->verticalScrollBar()->sizeHint().width());
        QTRY_VERIFY(table->verticalScrollBar()->isVisible());
        QCOMPARE(stationDisplay(run)->width(),
                 qMax(stationDisplay(run)->findChild<QLabel *>()->sizeHint().width(), table->width()) + 16);
    }

    void emptyTableIsOneRowHigh()
    {
        const WindowRun run;
        run.window().showStationDisplay();
        QTableWidget *table = stationTable(run);
        QCOMPARE(table->minimumHeight(), table->horizontalHeader()->height() + 2 * table->frameWidth() + 2
                                             + table->verticalHeader()->defaultSectionSize());
    }

    void oneDisplayAtATime()
    {
        SimulatedKiwi kiwi;
        QVERIFY(kiwi.listen());
        const WindowRun run;
        run.window().showStationDisplay();
        QPointer<StationDisplay> first = stationDisplay(run);
        QCOMPARE(first->windowTitle(), QStringLiteral("TORV Farlisten Station Display"));
        auto *timer = first->findChild<QTimer *>();
        QCOMPARE(timer->interval(), 5000);
        QVERIFY(timer->isActive());
        QVERIFY(!first->isModal());
        QCOMPARE(summaryLines(run).at(0), QStringLiteral("Receiver: Disconnected"));

        // Shown again, the one that is open shows the run as it is now.
        QVERIFY(streamFrom(run.engine(), kiwi));
        run.window().showStationDisplay();
        QCOMPARE(stationDisplay(run), first.data());
        QCOMPARE(run.window().findChildren<QDialog *>().size(), 1);
        QCOMPARE(summaryLines(run).at(0), QStringLiteral("Receiver: 127.0.0.1:%1").arg(kiwi.port()));

        first->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->click();
        QTRY_VERIFY(!first);
        QVERIFY(!stationDisplay(run));

        run.window().showStationDisplay();
        QVERIFY(stationDisplay(run) && stationDisplay(run)->isVisible());
    }
};

FARLISTEN_TEST_MAIN(StationDisplayTest)
#include "tst_stationdisplay.moc"
