#include "gui/bandactivityview.h"
#include "core/base/clock.h"
#include "core/base/settingsstore.h"
#include "gui/bandactivitywindow.h"
#include "gui/mainwindow.h"
#include "gui/waterfallhistory.h"
#include "gui/waterfallspectrum.h"
#include "core/decode/decodelines.h"
#include "core/decode/delaycorrection.h"
#include "core/decode/slot.h"
#include "core/decode/slottiming.h"
#include "core/engine/engine.h"
#include "core/store/datapaths.h"
#include "kiwisim/simulatedkiwi.h"
#include "support/ft8audio.h"
#include "support/manualclock.h"
#include "support/markedaudio.h"
#include "support/simulatedstream.h"
#include "support/sampleband.h"
#include "support/testenv.h"
#include "support/profilefile.h"

#include <QDialog>
#include <QHelpEvent>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolTip>

#include <cmath>

namespace {

using Spans = QVector<QPair<int, int>>;

constexpr double lineMs = 1000.0 * WaterfallSpectrum::lineSamples / Slot::sampleRate;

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

// The receiver's quarter-minute marks in a band of noise, which hides the
// clicks of their edges; the noise stays below what reads as a mark.
QVector<qint16> marksOverNoise()
{
    QRandomGenerator noise(5);
    QVector<qint16> samples = markedRecording();
    for (qint16 &sample : samples)
        sample = qint16(sample + noise.bounded(-800, 800));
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

// The kept line, between two ages, where a frequency is loudest.
LineAge loudestLine(const WaterfallHistory &history, double hz, LineAge from, LineAge to)
{
    const int bin = qRound(hz / WaterfallSpectrum::binHz);
    const LineAge first = qMax(0, from);
    LineAge loudest = first;
    for (LineAge age = first; age <= qMin(to, history.lineCount() - 1); ++age) {
        if (history.levels(age)[bin] > history.levels(loudest)[bin])
            loudest = age;
    }
    return loudest;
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

// The leftmost column in the area where two pictures differ; -1 where none does.
int leftmostChange(const QImage &before, const QImage &after, const QRect &area)
{
    const QRect within = area.intersected(before.rect()).intersected(after.rect());
    for (int x = within.left(); x <= within.right(); ++x)
        for (int y = within.top(); y <= within.bottom(); ++y)
            if (before.pixel(x, y) != after.pixel(x, y))
                return x;
    return -1;
}

BandActivityWindow *bandActivity(const MainWindow &window)
{
    return window.findChild<BandActivityWindow *>();
}

BandActivityView *waterfall(const MainWindow &window)
{
    BandActivityWindow *shown = bandActivity(window);
    return shown ? shown->waterfall() : nullptr;
}

// Band Activity's sliders: Floor reaches below zero, Contrast does not.
QSlider *slider(const MainWindow &window, bool floor)
{
    const QList<QSlider *> sliders = bandActivity(window)->findChildren<QSlider *>();
    for (QSlider *slider : sliders)
        if ((slider->minimum() < 0) == floor)
            return slider;
    return nullptr;
}

// Decodes of a slot whose DTs teach the delay correction.
QList<Ft8Decode> decodesLate(qint64 slotStartMs, int count, double dtSeconds)
{
    QList<Ft8Decode> decodes;
    for (int i = 0; i < count; ++i)
        decodes << parseDecodeLine(QStringLiteral("%1 -10 %2 %3 ~ CQ QA%4A JO01")
                                       .arg(QDateTime::fromMSecsSinceEpoch(slotStartMs, Qt::UTC).toString(QStringLiteral("HHmmss")))
                                       .arg(dtSeconds, 0, 'f', 1)
                                       .arg(200 + 20 * i)
                                       .arg(i));
    return decodes;
}

} // namespace

class BandActivityTest : public QObject
{
    Q_OBJECT

    qint64 fakeNow = quarterMinuteMs;
    QTemporaryDir folder;

    // The engine as the program starts it, its decoder found.
    void startEngine(Engine &engine)
    {
        QString failure;
        QVERIFY2(engine.start(StartOptions(), &failure), qPrintable(failure));
        QVERIFY(runQueuedWork());
    }

    // Band Activity open on a window whose simulated receiver plays the
    // recording on the program clock until untilMs.
    bool streamWithBandActivity(MainWindow &window, SimulatedKiwi &kiwi, const QVector<qint16> &recording,
                                qint64 untilMs)
    {
        kiwi.audio().addRecording(recording);
        // The audio shown here; no slot needs jt9.
        qputenv("TORV_JT9_PATH", "");
        window.showBandActivity();
        Engine &engine = window.engine();
        return connectOnProgramClock(engine, kiwi, folder.filePath(QStringLiteral("capture")))
            && runStreamUntil(kiwi, *engine.channels().first(), fakeNow, untilMs);
    }

    ReceiverChannel &channelOf(const MainWindow &window) const { return *window.engine().channels().first(); }

private Q_SLOTS:
    void init()
    {
        fakeNow = quarterMinuteMs - 4000;
        Clock::setSource([this] { return fakeNow; });
        QDir(DataPaths::dataFolder()).removeRecursively();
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
            tone[i] = qint16(32767 * std::sin(i * 2 * M_PI * hz / Slot::sampleRate));
        WaterfallSpectrum spectrum;
        QList<QVector<float>> lines;
        spectrum.take(tone, [&lines](const float *levels, int) {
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
        Engine engine;
        startEngine(engine);
        MainWindow window(engine);
        window.showBandActivity();
        bandActivity(window)->resize(width, 500);
        QVERIFY(streamWithBandActivity(window, kiwi, twoTones(), fakeNow + 6000));
        BandActivityView *view = waterfall(window);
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
        Engine engine;
        startEngine(engine);
        MainWindow window(engine);
        QVERIFY(streamWithBandActivity(window, kiwi, noiseOnly(), quarterMinuteMs + 3000));
        BandActivityView *view = waterfall(window);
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

    // A receiver whose audio comes late, and the delay correction learnt
    // for it from the first slot's decodes: each line across lies where the
    // audio the capture cut into its slot begins, before the correction and
    // after it. The receiver marks every quarter minute of its audio.
    void slotLinesWhereTheSlotsAudioBegins_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("on time") << 0;
        QTest::newRow("1 s late") << 1000;
        QTest::newRow("2.5 s late") << 2500;
    }

    void slotLinesWhereTheSlotsAudioBegins()
    {
        QFETCH(int, delayMs);
        SimulatedKiwi kiwi;
        SndProducer::Settings stream;
        stream.networkDelayMs = delayMs;
        kiwi.setStreamSettings(stream);
        Engine engine;
        startEngine(engine);
        MainWindow window(engine);
        window.showBandActivity();
        bandActivity(window)->resize(700, 600);
        const qint64 secondSlot = quarterMinuteMs + Slot::lengthMs;
        const qint64 thirdSlot = secondSlot + Slot::lengthMs;
        QVERIFY(streamWithBandActivity(window, kiwi, marksOverNoise(), secondSlot + 3000));
        // The first slot's decodes are back from jt9: the third slot is cut
        // under the correction they give.
        ReceiverChannel &channel = channelOf(window);
        channel.deliverSlot(quarterMinuteMs, decodesLate(quarterMinuteMs, DelayRule::minimumDecodes, delayMs / 1000.0));
        QVERIFY(runStreamUntil(kiwi, channel, fakeNow, thirdSlot + Slot::lengthMs + delayMs + 500));
        QCOMPARE(channel.slotTiming().delay.correctionMs(), delayMs);

        BandActivityView *view = waterfall(window);
        const QImage picture = view->grab().toImage();
        const int bottom = qMin(view->yForAge(view->history().lineCount()), picture.height());
        // The lines across as drawn, by the slot each begins.
        QMap<qint64, LineAge> lineAges;
        for (const int y : rowsAcross(picture, view->yForAge(0), bottom)) {
            const LineAge age = y - view->yForAge(0);
            QVERIFY(view->history().startsSlot(age));
            lineAges.insert(slotStartOf(view->history().timeMs(age)), age);
        }
        const int searched = qRound(3000 / lineMs);
        for (const qint64 slot : {quarterMinuteMs, secondSlot, thirdSlot}) {
            QVERIFY2(lineAges.contains(slot), qPrintable(slotLabel(slot)));
            // The slot's band, where its labels go, begins there too.
            LineAge newest = 0;
            LineAge oldest = 0;
            QVERIFY(view->history().slotLines(slot, &newest, &oldest));
            QCOMPARE(oldest, lineAges.value(slot));
            // The audio that comes late puts a slot cut by the arrival alone
            // that much before its mark; the third slot is cut on its mark.
            // As far as the slot begins before its mark, the line lies before
            // the mark's line (the newest line has age 0).
            const double errorMs = slot == thirdSlot ? 0.0 : -delayMs;
            const LineAge expected = lineAges.value(slot) + qRound(errorMs / lineMs);
            const LineAge mark =
                loudestLine(view->history(), MarkedReceiver::burstHz, expected - searched, expected + searched);
            QVERIFY2(std::abs(mark - expected) <= 1,
                     qPrintable(QStringLiteral("slot %1: its mark %2 lines old, expected %3 (line across %4, "
                                               "the slot %5 ms off its mark)")
                                    .arg(slotLabel(slot))
                                    .arg(mark)
                                    .arg(expected)
                                    .arg(lineAges.value(slot))
                                    .arg(errorMs)));
        }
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
        const QByteArray audio = ft8SlotAudio({{QStringLiteral("CQ K1ABC FN42"), 1200, 0, -8},
                                               {QStringLiteral("TNX BOB 73 GL"), 2400, 0, -8}});
        QCOMPARE(audio.size(), Slot::byteCount);
        QVERIFY(writeSetting(QStringLiteral("highlight/calls"), highlighted).isEmpty());
        Engine engine;
        startEngine(engine);
        MainWindow window(engine);
        window.showBandActivity();
        SimulatedKiwi kiwi;
        kiwi.audio().addRecording(slotSamples(audio));
        QVERIFY(connectOnProgramClock(engine, kiwi, folder.filePath(QStringLiteral("capture"))));
        ReceiverChannel &channel = channelOf(window);
        // The picture as it was before the labels: the window takes the
        // slot's decodes in a queued call after this one.
        QImage unlabelled;
        QList<qint64> decoded;
        const QMetaObject::Connection beforeLabels =
            connect(&channel, &ReceiverChannel::slotDecoded, this, [&](qint64 slotStartMs) {
                if (decoded.isEmpty())
                    unlabelled = waterfall(window)->grab().toImage();
                decoded << slotStartMs;
            });
        QVERIFY(runStreamUntil(kiwi, channel, fakeNow, quarterMinuteMs + Slot::lengthMs + 1000));
        QTRY_VERIFY_WITH_TIMEOUT(!decoded.isEmpty() && !channel.decoding(), 60000);
        disconnect(beforeLabels);
        const qint64 slot = decoded.first();
        QCOMPARE(slot, quarterMinuteMs);
        // Lines that are no decode get no label.
        channel.deliverSlot(slot, {parseDecodeLine(QStringLiteral("no decode"))});
        QVERIFY(runQueuedWork());

        BandActivityView *view = waterfall(window);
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
        // The leftmost label's background, plain or highlighted, begins at its DF.
        const int boxLeft = leftmostChange(unlabelled, view->grab().toImage(), band);
        QVERIFY2(std::abs(boxLeft - labelX) <= 1,
                 qPrintable(QStringLiteral("label at x %1, expected %2").arg(boxLeft).arg(labelX)));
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

        bandActivity(window)->setHighlight([](const QString &text) { return text.contains(QStringLiteral("K1ABC")); });
        QVERIFY(std::abs(yellowLeft() - labelX) <= 1);
    }

    // Floor darkens the lines already kept, Contrast brightens what stands
    // above the floor; both are kept for the next opening.
    void slidersRecolourTheKeptLines()
    {
        SimulatedKiwi kiwi;
        Engine engine;
        startEngine(engine);
        MainWindow window(engine);
        QVERIFY(streamWithBandActivity(window, kiwi, noiseOnly(), fakeNow + 3000));
        const auto brightness = [&window] {
            BandActivityView *view = waterfall(window);
            const QImage picture = view->grab(view->waterfallRect()).toImage();
            long sum = 0;
            for (int y = 0; y < view->history().lineCount(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    sum += qGray(picture.pixel(x, y));
            return sum;
        };
        const long usual = brightness();
        slider(window, true)->setValue(slider(window, true)->maximum());
        QVERIFY(brightness() < usual);
        slider(window, true)->setValue(slider(window, true)->minimum());
        const long lowFloor = brightness();
        QVERIFY(lowFloor > usual);
        slider(window, false)->setValue(slider(window, false)->maximum());
        QVERIFY(brightness() > lowFloor);

        bandActivity(window)->close();
        QTRY_VERIFY(!bandActivity(window));
        window.showBandActivity();
        QCOMPARE(slider(window, true)->value(), slider(window, true)->minimum());
        QCOMPARE(slider(window, false)->value(), slider(window, false)->maximum());
    }

    // Opening it twice shows one window; closing it removes it whole, and
    // it opens again empty where it was left.
    void reopeningKeepsOneWindow()
    {
        SimulatedKiwi kiwi;
        Engine engine;
        startEngine(engine);
        MainWindow window(engine);
        QVERIFY(streamWithBandActivity(window, kiwi, noiseOnly(), fakeNow + 3000));
        const int objectsOpen = window.findChildren<QObject *>().size();
        BandActivityWindow *first = bandActivity(window);
        window.showBandActivity();
        QCOMPARE(bandActivity(window), first);
        QCOMPARE(bandActivityWindows(), 1);
        first->setGeometry(60, 70, 700, 380);
        const QRect placed = first->geometry();

        int objectsClosed = -1;
        for (int round = 0; round < 3; ++round) {
            bandActivity(window)->close();
            QTRY_VERIFY(!bandActivity(window));
            QCOMPARE(bandActivityWindows(), 0);
            if (objectsClosed < 0)
                objectsClosed = window.findChildren<QObject *>().size();
            QCOMPARE(window.findChildren<QObject *>().size(), objectsClosed);
            // The audio goes on while the window is closed, and is not computed.
            QVERIFY(runStreamUntil(kiwi, channelOf(window), fakeNow, fakeNow + 1000));
            window.showBandActivity();
            QCOMPARE(bandActivityWindows(), 1);
            QCOMPARE(window.findChildren<QObject *>().size(), objectsOpen);
            QCOMPARE(waterfall(window)->history().lineCount(), 0);
            QCOMPARE(bandActivity(window)->geometry(), placed);
            QVERIFY(runStreamUntil(kiwi, channelOf(window), fakeNow, fakeNow + 1000));
            QVERIFY(waterfall(window)->history().lineCount() > 0);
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
