#include "app/bandactivityview.h"
#include "app/clock.h"
#include "app/mainwindow.h"
#include "app/waterfallhistory.h"
#include "app/waterfallspectrum.h"
#include "decode/capture.h"
#include "decode/slot.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/ft8audio.h"
#include "support/manualclock.h"
#include "support/simulatedstream.h"
#include "support/slotfeed.h"
#include "support/testenv.h"
#include "support/windowprofile.h"

#include <QDialog>
#include <QHelpEvent>
#include <QRandomGenerator>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolTip>

#include <cmath>

namespace {

using Spans = QVector<QPair<int, int>>;

constexpr double lineMs = 1000.0 * WaterfallSpectrum::lineSamples / WaterfallSpectrum::sampleRate;

// Two steady tones over a little noise, as the receiver's recording.
QVector<qint16> twoTones()
{
    QRandomGenerator noise(7);
    QVector<qint16> samples(AudioLoop::periodSamples);
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = qint16(6000 * std::sin(i * 2 * M_PI * 750 / 12000.0) + 6000 * std::sin(i * 2 * M_PI * 1500 / 12000.0)
                            + noise.bounded(-400, 400));
    return samples;
}

QVector<qint16> noiseOnly()
{
    QRandomGenerator noise(3);
    QVector<qint16> samples(AudioLoop::periodSamples);
    for (qint16 &sample : samples)
        sample = qint16(noise.bounded(-1500, 1500));
    return samples;
}

// The middle of the brightest columns of the picture between two x, over
// the given rows (a strong tone fills its neighbours' columns to the top of
// the palette too).
int brightestColumn(const QImage &image, int fromX, int toX, int fromY, int toY)
{
    QVector<long> sums;
    for (int x = fromX; x < toX; ++x) {
        long sum = 0;
        for (int y = fromY; y < toY; ++y)
            sum += qGray(image.pixel(x, y));
        sums << sum;
    }
    const long best = *std::max_element(sums.begin(), sums.end());
    const int first = int(std::find(sums.begin(), sums.end(), best) - sums.begin());
    int last = first;
    while (last + 1 < sums.size() && sums.at(last + 1) == best)
        ++last;
    return fromX + (first + last + 1) / 2;
}

// The Band Activity windows open now.
int bandActivityWindows()
{
    int windows = 0;
    for (const QWidget *widget : QApplication::topLevelWidgets())
        windows += widget->windowTitle() == QStringLiteral("TORV Farlisten Band Activity");
    return windows;
}

// A row drawn across: light in most of the columns away from the tones.
bool isLineAcross(const QImage &image, int y)
{
    int light = 0;
    int columns = 0;
    for (int x = image.width() / 2; x < image.width() * 9 / 10; x += 3, ++columns)
        light += qGray(image.pixel(x, y)) > 120;
    return light > columns * 9 / 10;
}

QList<int> rowsAcross(const QImage &image, int fromY, int toY)
{
    QList<int> rows;
    for (int y = fromY; y < toY; ++y) {
        if (isLineAcross(image, y))
            rows << y;
    }
    return rows;
}

// The pixels of one exact colour within a rectangle.
QList<QPoint> pixelsOf(const QImage &image, const QRect &area, QRgb colour)
{
    QList<QPoint> found;
    const QRect within = area.intersected(image.rect());
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                found << QPoint(x, y);
    return found;
}

} // namespace

class BandActivityTest : public QObject
{
    Q_OBJECT

    qint64 fakeNow = quarterMinuteMs;
    QTemporaryDir folder;

    // Band Activity open on a window whose simulated receiver plays the
    // recording on the program clock until untilMs.
    bool streamWithBandActivity(MainWindow &window, SimulatedKiwi &kiwi, const QVector<qint16> &recording,
                                qint64 untilMs)
    {
        kiwi.audio().addRecording(recording);
        // The audio shown here; no slot goes to jt9.
        window.capture->decodeCutSlots = false;
        window.showBandActivity();
        return connectOnProgramClock(window, kiwi, folder.filePath(QStringLiteral("capture")))
            && runStreamUntil(kiwi, window, fakeNow, untilMs);
    }

private Q_SLOTS:
    void init()
    {
        fakeNow = quarterMinuteMs - 4000;
        Clock::setSource([this] { return fakeNow; });
        QDir(MainWindow::dataFolder()).removeRecursively();
        writeProfileWithFreeBridgePort();
        QSettings(QStringLiteral("TORV"), QStringLiteral("TORV Farlisten")).remove(QStringLiteral("bandactivity"));
    }

    void cleanup()
    {
        Clock::setSource({});
    }

    // A tone on a bin's frequency peaks in that bin; a full-scale sine
    // reads 0 dB.
    void toneLandsInItsBin_data()
    {
        QTest::addColumn<double>("hz");
        QTest::newRow("750 Hz") << 750.0;
        QTest::newRow("1500 Hz") << 1500.0;
        QTest::newRow("2994 Hz") << 511 * WaterfallSpectrum::binHz;
    }

    void toneLandsInItsBin()
    {
        QFETCH(double, hz);
        QVector<qint16> tone(3 * WaterfallSpectrum::lineSamples);
        for (int i = 0; i < tone.size(); ++i)
            tone[i] = qint16(32767 * std::sin(i * 2 * M_PI * hz / WaterfallSpectrum::sampleRate));
        WaterfallSpectrum spectrum;
        QList<QVector<float>> lines;
        spectrum.take(tone, [&lines](const float *levels) {
            lines << QVector<float>(levels, levels + WaterfallSpectrum::binCount);
        });
        QCOMPARE(lines.size(), 3);
        const QVector<float> &line = lines.last();
        const int peak = int(std::max_element(line.begin(), line.end()) - line.begin());
        QCOMPARE(peak, qRound(hz / WaterfallSpectrum::binHz));
        QVERIFY2(std::abs(line.at(peak)) < 0.1, qPrintable(QString::number(line.at(peak))));
    }

    // The tones of the receiver's audio, through the SND frames, ADPCM and
    // the rate converter, are the brightest columns at their frequencies.
    // In a window narrower than the bins, too.
    void tonesAreBrightestAtTheirFrequencies_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 960;
        QTest::newRow("narrow") << 420;
    }

    void tonesAreBrightestAtTheirFrequencies()
    {
        QFETCH(int, width);
        SimulatedKiwi kiwi;
        MainWindow window;
        window.showBandActivity();
        window.bandActivityDialog->resize(width, 500);
        QVERIFY(streamWithBandActivity(window, kiwi, twoTones(), fakeNow + 6000));
        BandActivityView *view = window.bandActivityView;
        QVERIFY(view->history().lineCount() > 30);
        const QImage picture = view->grab().toImage();
        QCOMPARE(picture.width(), width - 12);
        const double columnWidth =
            qMax(1.0, view->xForFrequency(WaterfallSpectrum::binHz) - view->xForFrequency(0));
        const int middle = qRound(view->xForFrequency(1125));
        for (const auto &[hz, from, to] : {std::make_tuple(750, 0, middle), std::make_tuple(1500, middle, picture.width())}) {
            const int x = brightestColumn(picture, from, to, view->yForAge(2), view->yForAge(25));
            QVERIFY2(std::abs(x - view->xForFrequency(hz)) <= columnWidth,
                     qPrintable(QStringLiteral("%1 Hz at x %2, expected %3").arg(hz).arg(x).arg(view->xForFrequency(hz))));
        }
    }

    // One line across at the quarter minute, counted in lines back from
    // the newest, with the slot's time.
    void slotBoundaryAtTheQuarterMinute()
    {
        SimulatedKiwi kiwi;
        MainWindow window;
        QVERIFY(streamWithBandActivity(window, kiwi, noiseOnly(), quarterMinuteMs + 3000));
        BandActivityView *view = window.bandActivityView;
        const QImage picture = view->grab().toImage();
        const QList<int> rows = rowsAcross(picture, view->yForAge(0), view->yForAge(view->history().lineCount()));
        QCOMPARE(rows.size(), 1);
        const int expectedAge = int((fakeNow - quarterMinuteMs) / lineMs);
        QVERIFY2(std::abs(rows.first() - view->yForAge(expectedAge)) <= 1,
                 qPrintable(QStringLiteral("line at y %1, expected %2").arg(rows.first()).arg(view->yForAge(expectedAge))));
        const LineAge age = rows.first() - view->yForAge(0);
        QVERIFY(view->history().startsSlot(age));
        QCOMPARE(slotStartOf(view->history().timeMs(age)), quarterMinuteMs);
    }

    // A slot of FT8 through the frame path and jt9: each decode is written
    // into the slot's band at its DF as its sender's call (else the first
    // word), in the highlight colour when its call is highlighted, now or
    // later; hovering shows the whole line.
    void decodeLabelsAtTheirDf_data()
    {
        QTest::addColumn<QStringList>("highlighted");
        QTest::newRow("plain") << QStringList();
        QTest::newRow("highlighted") << QStringList{QStringLiteral("K1ABC")};
    }

    void decodeLabelsAtTheirDf()
    {
        QFETCH(QStringList, highlighted);
        qputenv("TORV_JT9_PATH", "/usr/bin/jt9");
        const QByteArray audio = ft8SlotAudio({{QStringLiteral("CQ K1ABC FN42"), 1200, 0, -8},
                                               {QStringLiteral("TNX BOB 73 GL"), 2400, 0, -8}});
        QCOMPARE(audio.size(), Slot::byteCount);
        ManualClock clock(quarterMinuteMs - 5000);
        MainWindow window;
        window.capture->captureDir = folder.filePath(QStringLiteral("capture"));
        window.highlightCalls = highlighted;
        window.showBandActivity();
        const qint64 slot = decodeOneSlot(window, clock, audio);
        QCOMPARE(slot, quarterMinuteMs);

        BandActivityView *view = window.bandActivityView;
        const QList<WaterfallDecode> labels = view->history().decodes().value(slot);
        QStringList calls;
        for (const WaterfallDecode &label : labels)
            calls << label.call;
        QCOMPARE(calls, (QStringList{QStringLiteral("K1ABC"), QStringLiteral("TNX")}));
        const WaterfallDecode &label = labels.first();
        QVERIFY2(std::abs(label.df - 1200) <= 10, qPrintable(QString::number(label.df)));

        LineAge newest = 0;
        LineAge oldest = 0;
        QVERIFY(view->history().slotLines(slot, &newest, &oldest));
        const QRect band(0, view->yForAge(newest), view->width(), oldest - newest);
        const auto yellowLeft = [&] {
            const QList<QPoint> yellow = pixelsOf(view->grab().toImage(), band, qRgb(255, 255, 0));
            if (yellow.isEmpty())
                return -1;
            return std::min_element(yellow.begin(), yellow.end(),
                                    [](const QPoint &a, const QPoint &b) { return a.x() < b.x(); })->x();
        };
        const int labelX = qRound(view->xForFrequency(label.df));
        QCOMPARE(yellowLeft() >= 0, !highlighted.isEmpty());
        if (!highlighted.isEmpty())
            QVERIFY(std::abs(yellowLeft() - labelX) <= 1);

        // The label starts at the decode's frequency, in the slot's band.
        const QPoint inLabel(labelX + 3, view->yForAge(newest) + 4);
        QCOMPARE(view->decodeLineAt(inLabel), label.line);
        QVERIFY(view->decodeLineAt(inLabel - QPoint(6, 0)).isEmpty());
        QHelpEvent hover(QEvent::ToolTip, inLabel, view->mapToGlobal(inLabel));
        QCoreApplication::sendEvent(view, &hover);
        QTRY_COMPARE(QToolTip::text(), label.line);

        window.highlightCalls = QStringList{QStringLiteral("K1ABC")};
        window.rehighlightBandActivity();
        QVERIFY(std::abs(yellowLeft() - labelX) <= 1);
    }

    // Opening it twice shows one window; closing it removes it whole, and
    // it opens again empty where it was left.
    void reopeningKeepsOneWindow()
    {
        SimulatedKiwi kiwi;
        MainWindow window;
        QVERIFY(streamWithBandActivity(window, kiwi, noiseOnly(), fakeNow + 3000));
        const int objectsOpen = window.findChildren<QObject *>().size();
        QDialog *first = window.bandActivityDialog;
        window.showBandActivity();
        QCOMPARE(window.bandActivityDialog, first);
        QCOMPARE(bandActivityWindows(), 1);
        first->setGeometry(60, 70, 700, 380);
        const QRect placed = first->geometry();

        int objectsClosed = -1;
        for (int round = 0; round < 3; ++round) {
            window.bandActivityDialog->close();
            QTRY_VERIFY(!window.bandActivityDialog && !window.bandActivityView);
            QCOMPARE(bandActivityWindows(), 0);
            if (objectsClosed < 0)
                objectsClosed = window.findChildren<QObject *>().size();
            QCOMPARE(window.findChildren<QObject *>().size(), objectsClosed);
            // The audio goes on while the window is closed, and is not computed.
            QVERIFY(runStreamUntil(kiwi, window, fakeNow, fakeNow + 1000));
            window.showBandActivity();
            QCOMPARE(bandActivityWindows(), 1);
            QCOMPARE(window.findChildren<QObject *>().size(), objectsOpen);
            QCOMPARE(window.bandActivityView->history().lineCount(), 0);
            QCOMPARE(window.bandActivityDialog->geometry(), placed);
            QVERIFY(runStreamUntil(kiwi, window, fakeNow, fakeNow + 1000));
            QVERIFY(window.bandActivityView->history().lineCount() > 0);
        }
        QVERIFY(objectsClosed < objectsOpen);
    }

    // However long it runs, it keeps its fixed number of lines, and a
    // slot's decodes only while a line of the slot is kept.
    void historyKeepsAFixedNumberOfLines()
    {
        WaterfallHistory history(100, 4);
        const float levels[4] = {1, 2, 3, 4};
        for (int line = 0; line < 1000; ++line) {
            const qint64 time = quarterMinuteMs + qint64(line * lineMs);
            history.addLine(levels, 0, time);
            if (line % 88 == 87)
                history.addDecodes(slotStartOf(time) - Slot::lengthMs, {WaterfallDecode{1000, "K1ABC", "line", "text", false}});
        }
        QCOMPARE(history.lineCount(), 100);
        QCOMPARE(history.linesAdded(), qint64(1000));
        QVERIFY(history.decodes().size() <= 2);
        LineAge newest = 0;
        LineAge oldest = 0;
        for (const qint64 slot : history.decodes().keys())
            QVERIFY(history.slotLines(slot, &newest, &oldest));
        QCOMPARE(history.timeMs(0), quarterMinuteMs + qint64(999 * lineMs));
    }

    void labelLanes_data()
    {
        QTest::addColumn<Spans>("spans");
        QTest::addColumn<int>("lanes");
        QTest::addColumn<QVector<int>>("chosen");
        QTest::newRow("apart") << Spans{{0, 10}, {10, 20}, {30, 40}} << 3 << QVector<int>{0, 0, 0};
        QTest::newRow("overlapping") << Spans{{0, 10}, {5, 15}, {12, 20}} << 3 << QVector<int>{0, 1, 0};
        QTest::newRow("out of order") << Spans{{12, 20}, {0, 10}, {5, 15}} << 3 << QVector<int>{0, 0, 1};
        QTest::newRow("lanes full") << Spans{{0, 30}, {5, 15}, {8, 20}} << 2 << QVector<int>{0, 1, 1};
    }

    void labelLanes()
    {
        QFETCH(Spans, spans);
        QFETCH(int, lanes);
        QFETCH(QVector<int>, chosen);
        QCOMPARE(::labelLanes(spans, lanes), chosen);
    }
};

FARLISTEN_TEST_MAIN(BandActivityTest)
#include "tst_bandactivity.moc"
