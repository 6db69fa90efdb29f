#include "core/base/clock.h"
#include "core/base/timings.h"
#include "core/decode/decodejob.h"
#include "core/decode/decoderpool.h"
#include "core/decode/slot.h"
#include "core/decode/slotcapture.h"
#include "core/decode/slotdecodes.h"
#include "support/filecontent.h"
#include "support/ft8audio.h"
#include "support/jt9lines.h"
#include "support/testenv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>

namespace {

// A channel's slots wait for the decoder for a minute at most.
constexpr int minuteOfSlots = int(60000 / Slot::lengthMs);

// One signal from the capture in readable form: the label of the slot, such as 12:00:15, and its
// decodes turned back into lines.
struct Delivery
{
    QString label;
    QStringList lines;
};

// The message part of each decode line.
QStringList messages(const QStringList &lines)
{
    // Takes everything behind the first "~", so a further "~" inside the message is kept, and
    // collapses the blanks.
    QStringList texts;
    for (const QString &line : lines)
        texts << line.section(QLatin1Char('~'), 1).simplified();
    return texts;
}

// Distinct neighbouring samples (a slot's worth unless told), so that any
// sample out of place shows.
QByteArray rampAudio(int sampleCount = Slot::sampleCount)
{
    QByteArray audio(2 * sampleCount, Qt::Uninitialized);
    auto *samples = reinterpret_cast<qint16 *>(audio.data());
    for (int i = 0; i < sampleCount; ++i)
        samples[i] = qint16(i * 7 - 30000);
    return audio;
}

// The lines a fake decoder printed under the given tag, without the tag.
QStringList tagged(const QStringList &lines, const QString &tag)
{
    // With the tag PWD, a message "PWD /x" gives "/x". The blank after the tag is required, so a
    // longer word that begins with the tag does not match.
    QStringList found;
    for (const QString &line : lines) {
        const QString text = line.section(QLatin1Char('~'), 1).trimmed();
        if (text.startsWith(tag + QLatin1Char(' ')))
            found << text.mid(tag.size() + 1);
    }
    return found;
}

// One channel's capture and its line to the shared decoder, wired as a
// channel wires them: each slot cut (and each early part) is handed to the
// decoder, each slice's records are gathered by slot, and the deliveries
// and what the decoder gave up on are kept.
class Channel
{
public:
    explicit Channel(DecoderPool &pool)
        : queue(&pool)
    {
        QObject::connect(&capture, &SlotCapture::slotCut, &queue,
                         [this](qint64 start, const QByteArray &audio) { submit(start, audio); });
        QObject::connect(&capture, &SlotCapture::slotPartCut, &queue,
                         [this](qint64 start, const QByteArray &audio) { submit(start, audio, true); });
        QObject::connect(&queue, &DecoderQueue::sliceDecoded, &queue,
                         [this](qint64 start, bool early, const QStringList &lines) {
                             const SlotDecodes::SliceResult result = decodes.addSlice(start, early, parseDecodeLines(lines));
                             if (!result.fresh.isEmpty())
                                 slices.append({slotLabel(start), decodeLinesOf(result.fresh)});
                             finish(result.finished);
                         });
        QObject::connect(&queue, &DecoderQueue::slotDropped, &queue, [this](qint64 start, bool early) {
            dropped << passName(start, early);
            finish(decodes.drop(start, early));
        });
        QObject::connect(&queue, &DecoderQueue::activity, &queue, [this](const QString &text) { activity << text; });
        QObject::connect(&capture, &SlotCapture::activity, &queue, [this](const QString &text) { activity << text; });
    }

    void submit(qint64 start, const QByteArray &audio, bool early = false)
    {
        decodes.expect(start, early);
        queue.submit({start, audio, Mode::Ft8, depth, early, capture.folder(), QString()});
    }

    // What a new connection does: nothing of the last stream is kept.
    void reset()
    {
        queue.clear();
        decodes.clear();
        capture.reset();
    }

    static QString passName(qint64 start, bool early)
    {
        return slotLabel(start) + (early ? QStringLiteral(" early") : QString());
    }

    DecoderQueue queue;
    SlotCapture capture;
    SlotDecodes decodes;
    int depth = 2;
    // Slots that found something, as a channel delivers them.
    QList<Delivery> slots;
    QList<Delivery> slices;
    // Every pass that finished, and every one the decoder gave up on.
    QStringList finished;
    QStringList dropped;
    QStringList activity;

private:
    void finish(const QList<FinishedPass> &passes)
    {
        for (const FinishedPass &pass : passes) {
            finished << passName(pass.slotStartMs, pass.early);
            if (!pass.decodes.isEmpty())
                slots.append({slotLabel(pass.slotStartMs), decodeLinesOf(pass.decodes)});
        }
    }
};

} // namespace

class CaptureTest : public QObject
{
    Q_OBJECT

    qint64 now = 0;
    // Shared by the tests for scripts and work folders alike, which is why many of them end by
    // checking that the capture folder is empty again.
    QTemporaryDir folder;

    QString captureDir() const { return folder.filePath(QStringLiteral("capture")); }

    // A decoder stand-in: a shell script in a folder of its own, executable as
    // an installed jt9 is. Its arguments: --ft8 -d D -L low -H high wav.
    QString writeFake(const QString &name, const QByteArray &body, bool executable = true)
    {
        const QString path = folder.filePath(QStringLiteral("fakes/%1/jt9").arg(name));
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeFile(path, "#!/bin/sh\nhere=$(dirname \"$0\")\n" + body);
        if (executable)
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }

    // Slice 0 of the slot at 00:00:00 for the audio, at depth 2.
    SliceJob sliceJob(const QByteArray &audio) const
    {
        SliceJob job;
        job.captureDir = captureDir();
        job.audio = audio;
        return job;
    }

    // Changes the environment of the test process. The capture looks at it when a slot is queued,
    // so a later call does not affect slots already waiting.
    static void useDecoder(const QString &path) { qputenv("TORV_JT9_PATH", path.toLocal8Bit()); }

    bool captureFolderEmpty() const
    {
        // A folder that does not exist gives an empty list as well, so this also holds before
        // anything was decoded.
        return QDir(captureDir()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty();
    }

    // A channel's capture, armed at the given time.
    void armAt(Channel &channel, const QString &time)
    {
        channel.capture.setFolder(captureDir());
        now = utcMs(time);
        QString error;
        QVERIFY2(channel.capture.arm(&error), qPrintable(error));
    }

    // Feeds samples from..from+count of the audio as one receiver frame
    // through the intake's entry, arriving when its last sample was taken;
    // the audio's sample 0 was taken at audioStartMs.
    void feed(SlotCapture &capture, const QByteArray &audio, qint64 audioStartMs, int from = 0, int count = -1)
    {
        const auto *samples = reinterpret_cast<const qint16 *>(audio.constData());
        const int end = count < 0 ? audio.size() / 2 : from + count;
        now = audioStartMs + qint64(std::ceil(end * 1000.0 / Slot::sampleRate));
        capture.feedFrame(now, QVector<qint16>(samples + from, samples + end));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // From here on the program's clock reads the variable of this object, so the source must
        // be removed before the object goes, as cleanupTestCase does.
        Clock::setSource([this] { return now; });
        qputenv("TORV_JT9_PATH", "/usr/bin/jt9");
    }

    void cleanupTestCase() { Clock::setSource({}); }

    void init()
    {
        // Tests change the decoder and the time limits, which are global to the process, so both
        // are set back before each one.
        useDecoder(QStringLiteral("/usr/bin/jt9"));
        Timings::current() = Timings();
    }

    void wavHeaderLayout()
    {
        const QByteArray expected = QByteArray::fromHex("52494646" "647e0500" "57415645" "666d7420" "10000000"
                                                        "0100" "0100" "e02e0000" "c05d0000" "0200" "1000"
                                                        "64617461" "407e0500");
        // Compared byte for byte, so a field in the wrong order or with the wrong byte order
        // shows. The function gets the number of audio bytes, without the header.
        QCOMPARE(wavHeader(Slot::byteCount), expected);
    }

    // The slices are 825 wide and start 725 apart, so neighbours share 100: slice 1 covers
    // 725-1550 and slice 2 begins at 1450. The index counts from 0, but the name counts from S1.
    void workFolderNames_data()
    {
        QTest::addColumn<int>("slice");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "WORKER_20261217_120015_S1_0_825";
        QTest::newRow("1") << 1 << "WORKER_20261217_120015_S2_725_1550";
        QTest::newRow("2") << 2 << "WORKER_20261217_120015_S3_1450_2275";
        QTest::newRow("3") << 3 << "WORKER_20261217_120015_S4_2175_3000";
    }

    void workFolderNames()
    {
        QFETCH(int, slice);
        QFETCH(QString, name);
        // The slot's start, the slice number and its limits make the name, so jobs running side by
        // side never share a folder.
        QCOMPARE(workFolderName(utcMs(QStringLiteral("12:00:15.000")), slice), name);
        QCOMPARE(slotLabel(utcMs(QStringLiteral("12:00:15.000"))), QStringLiteral("12:00:15"));
    }

    // The first slot must lie at least 2500 ms ahead. At 12:00:13 the next boundary is 2000 ms
    // away and is skipped for 12:00:30, while at 12:00:12.500 the lead is just enough. A capture
    // armed on a boundary waits for the following one.
    void firstSlotStart_data()
    {
        QTest::addColumn<QString>("armed");
        QTest::addColumn<QString>("first");
        QTest::newRow("lead below 2500 ms") << "12:00:13.000" << "12:00:30.000";
        QTest::newRow("lead of 3000 ms") << "12:00:12.000" << "12:00:15.000";
        QTest::newRow("on a boundary") << "12:00:15.000" << "12:00:30.000";
        QTest::newRow("lead of exactly 2500 ms") << "12:00:12.500" << "12:00:15.000";
    }

    void firstSlotStart()
    {
        QFETCH(QString, armed);
        QFETCH(QString, first);
        DecoderPool pool(4);
        Channel channel(pool);
        SlotCapture &capture = channel.capture;
        armAt(channel, armed);
        QCOMPARE(capture.slotStartMs(), utcMs(first));
        QVERIFY(capture.armed());
        // A frame taken in the second before the slot keeps nothing; the
        // next one begins the slot with its first sample.
        const QByteArray audio = rampAudio(12000 + Slot::sampleCount);
        const qint64 audioStart = utcMs(first) - 1000;
        QSignalSpy cut(&capture, &SlotCapture::slotCut);
        feed(capture, audio, audioStart, 0, 12000);
        QCOMPARE(capture.slotSamples(), 0);
        feed(capture, audio, audioStart, 12000, 1200);
        QCOMPARE(capture.slotSamples(), 1200);
        feed(capture, audio, audioStart, 12000 + 1200, Slot::sampleCount - 1200);
        QCOMPARE(cut.size(), 1);
        QCOMPARE(cut[0][0].toLongLong(), utcMs(first));
        QCOMPARE(cut[0][1].toByteArray(), audio.mid(2 * 12000));
    }

    void realJt9DecodesSlot()
    {
        const QByteArray audio = ft8SlotAudio({{QStringLiteral("CQ K1ABC FN42"), 600, 0.0, -8},
                                               {QStringLiteral("W9XYZ K1ABC -11"), 1500, 0.2, -8},
                                               {QStringLiteral("DL1AA G4ABC JO22"), 2500, -0.1, -8}});
        QCOMPARE(audio.size(), Slot::byteCount);
        DecoderPool pool(4);
        Channel channel(pool);
        SlotCapture &capture = channel.capture;
        armAt(channel, QStringLiteral("12:00:13.000"));
        feed(capture, audio, utcMs(QStringLiteral("12:00:29.000")), 0, 12000);
        QCOMPARE(capture.slotSamples(), 0);
        feed(capture, audio, utcMs(QStringLiteral("12:00:30.000")));
        QCOMPARE(capture.slotSamples(), 0);
        QCOMPARE(capture.slotStartMs(), utcMs(QStringLiteral("12:00:45.000")));

        QTRY_COMPARE_WITH_TIMEOUT(channel.slots.size(), 1, 60000);
        QCOMPARE(channel.slots[0].label, QStringLiteral("12:00:30"));
        QStringList found = messages(channel.slots[0].lines);
        QCOMPARE(found, (QStringList{QStringLiteral("CQ K1ABC FN42"), QStringLiteral("W9XYZ K1ABC -11"),
                                     QStringLiteral("DL1AA G4ABC JO22")}));
        int sliceLines = 0;
        for (const Delivery &slice : qAsConst(channel.slices)) {
            QCOMPARE(slice.label, QStringLiteral("12:00:30"));
            sliceLines += slice.lines.size();
        }
        QVERIFY(sliceLines >= 4); // the overlap signal comes from two slices
        QVERIFY(!channel.decodes.decoding());
        QCOMPARE(pool.runningSlices(), 0);
        QCOMPARE(pool.waitingSlots(), 0);
        QVERIFY(captureFolderEmpty());
        QVERIFY(QFile::exists(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                              + QStringLiteral("/jt9_wisdom.dat")));
    }

    // One full slot through the capture into a decoder that reports what it was
    // given: the slot boundary, the WAV file, the command line, the folders and
    // the environment. Its arguments: --ft8 -d D -L low -H high -c call -x call wav.
    void slotReachesDecoder()
    {
        const QString fake = writeFake(QStringLiteral("echo"), R"(cp "${12}" "$here/wav_$5"
echo "000000 0 0.0 $5 ~ ARGS $*"
echo "000000 0 0.0 $5 ~ PWD $PWD"
echo "000000 0 0.0 $5 ~ HOME $HOME $LOCALAPPDATA $APPDATA"
echo "000000 0 0.0 $5 ~ PATH $PATH"
echo "000000 0 0.0 $5 ~ FILES" $(ls)
echo "no decode marker"
)");
        useDecoder(fake);
        const QString stale = captureDir() + QStringLiteral("/WORKER_20261217_120015_S2_725_1550");
        QDir().mkpath(stale);
        writeFile(stale + QStringLiteral("/old.txt"), QByteArray());

        DecoderPool pool(4);
        Channel channel(pool);
        SlotCapture &capture = channel.capture;
        armAt(channel, QStringLiteral("12:00:12.000"));
        const qint64 slotStart = utcMs(QStringLiteral("12:00:15.000"));
        const QByteArray audio = rampAudio();
        feed(capture, audio, slotStart, 0, Slot::sampleCount - 1);
        QCOMPARE(capture.slotSamples(), qint64(Slot::sampleCount - 1));
        QVERIFY(!channel.decodes.decoding());
        channel.depth = 3; // read when the slot completes
        feed(capture, audio, slotStart, Slot::sampleCount - 1, 1);
        QCOMPARE(capture.slotSamples(), 0);
        QVERIFY(channel.decodes.decoding());
        QCOMPARE(pool.runningSlices(), Slot::sliceCount);
        QCOMPARE(capture.slotStartMs(), utcMs(QStringLiteral("12:00:30.000")));
        feed(capture, QByteArray("\x34\x12", 2), slotStart + Slot::lengthMs);
        QCOMPARE(capture.slotSamples(), 1);

        QTRY_COMPARE(channel.slices.size(), 4);
        QTRY_COMPARE(channel.slots.size(), 1);
        QCOMPARE(channel.slots[0].label, QStringLiteral("12:00:15"));
        QCOMPARE(channel.slots[0].lines.size(), 4 * 5);
        const QString fakeFolder = QFileInfo(fake).absolutePath();
        for (const Delivery &slice : qAsConst(channel.slices)) {
            QCOMPARE(slice.label, QStringLiteral("12:00:15"));
            QCOMPARE(slice.lines.size(), 5);
            const QString low = slice.lines[0].split(QLatin1Char(' '), Qt::SkipEmptyParts).value(3);
            int index = 0;
            while (index < Slot::sliceCount && QString::number(sliceRange(index).low) != low)
                ++index;
            QVERIFY(index < Slot::sliceCount);
            const QString work = captureDir() + QLatin1Char('/')
                                 + workFolderName(utcMs(QStringLiteral("12:00:15.000")), index);
            QCOMPARE(tagged(slice.lines, QStringLiteral("ARGS")),
                     QStringList{QStringLiteral("--ft8 -d 3 -L %1 -H %2 -c b -x b %3/torv_slot_120015.wav")
                                     .arg(sliceRange(index).low)
                                     .arg(sliceRange(index).high)
                                     .arg(work)});
            QCOMPARE(tagged(slice.lines, QStringLiteral("PWD")), QStringList{work});
            QCOMPARE(tagged(slice.lines, QStringLiteral("HOME")),
                     QStringList(QStringList({work, work, work}).join(QLatin1Char(' '))));
            QVERIFY(tagged(slice.lines, QStringLiteral("PATH")).value(0).startsWith(fakeFolder + QLatin1Char(':')));
            const QStringList files = tagged(slice.lines, QStringLiteral("FILES")).value(0).split(QLatin1Char(' '));
            QVERIFY(files.contains(QStringLiteral("torv_slot_120015.wav")));
            QVERIFY(!files.contains(QStringLiteral("old.txt")));
            QCOMPARE(readFile(fakeFolder + QStringLiteral("/wav_") + low), wavHeader(Slot::byteCount) + audio);
        }
        QVERIFY(captureFolderEmpty());
    }

    // With early parts on, an FT8 slot hands out its first 41 x 3456
    // samples once, while the rest is still arriving, then the whole slot;
    // FT4 slots, and FT8 ones with early parts off, come whole only.
    void earlyPartBeforeWholeSlot_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("earlyParts");
        QTest::addColumn<bool>("partCut");
        QTest::newRow("FT8, early parts") << "FT8" << true << true;
        QTest::newRow("FT8, whole slots only") << "FT8" << false << false;
        QTest::newRow("FT4, early parts") << "FT4" << true << false;
    }

    void earlyPartBeforeWholeSlot()
    {
        QFETCH(QString, mode);
        QFETCH(bool, earlyParts);
        QFETCH(bool, partCut);
        SlotCapture capture(*Modes::fromName(mode));
        capture.setFolder(captureDir());
        capture.setEarlyParts(earlyParts);
        QStringList cuts;
        QByteArray part;
        QByteArray whole;
        connect(&capture, &SlotCapture::slotPartCut, this, [&](qint64 start, const QByteArray &audio) {
            cuts << QStringLiteral("part ") + slotLabel(start);
            part = audio;
        });
        connect(&capture, &SlotCapture::slotCut, this, [&](qint64 start, const QByteArray &audio) {
            cuts << QStringLiteral("whole ") + slotLabel(start);
            whole = audio;
        });
        now = utcMs(QStringLiteral("12:00:12.000"));
        QVERIFY(capture.arm());
        const qint64 slotStart = utcMs(QStringLiteral("12:00:15.000"));
        const int slotSamples = Modes::slotSampleCount(capture.mode());
        const QByteArray audio = rampAudio(slotSamples + 4096);
        for (int from = 0; from < slotSamples + 4096; from += 2048)
            feed(capture, audio, slotStart, from, 2048);
        QStringList expected;
        if (partCut)
            expected << QStringLiteral("part 12:00:15");
        expected << QStringLiteral("whole 12:00:15");
        QCOMPARE(cuts, expected);
        QCOMPARE(whole, audio.left(2 * slotSamples));
        if (partCut)
            QCOMPARE(part, audio.left(2 * SlotCapture::earlyPartSamples));
    }

    void failingDecoders_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("executable");
        QTest::newRow("no output") << QByteArray("exit 0\n") << true;
        QTest::newRow("crash") << QByteArray("echo '000000 -5 0.1 1000 ~ CQ K1ABC FN42'\nkill -SEGV $$\n") << true;
        QTest::newRow("exit code 3") << QByteArray("echo '000000 -5 0.1 1000 ~ CQ K1ABC FN42'\nexit 3\n") << true;
        QTest::newRow("hang") << QByteArray("echo '000000 -5 0.1 1000 ~ CQ K1ABC FN42'\nexec sleep 30\n") << true;
        QTest::newRow("not executable") << QByteArray("echo '000000 -5 0.1 1000 ~ CQ K1ABC FN42'\n") << false;
        QTest::newRow("missing") << QByteArray() << true;
        QTest::newRow("unset") << QByteArray() << true;
    }

    void failingDecoders()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, executable);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        QString path = writeFake(tag.simplified().replace(QLatin1Char(' '), QLatin1Char('_')), script, executable);
        if (tag == QLatin1String("missing"))
            path += QStringLiteral(".gone");
        useDecoder(tag == QLatin1String("unset") ? QString() : path);
        Timings::current().jt9.finishMs = 300;

        DecoderPool pool(4);
        Channel channel(pool);
        armAt(channel, QStringLiteral("12:00:12.000"));
        channel.submit(utcMs(QStringLiteral("12:00:15.000")), rampAudio());
        QTRY_VERIFY(!channel.decodes.decoding());
        QCOMPARE(channel.finished, QStringList{QStringLiteral("12:00:15")});
        QCOMPARE(pool.runningSlices(), 0);
        QVERIFY(channel.slots.isEmpty());
        QVERIFY(channel.slices.isEmpty());
        QVERIFY(captureFolderEmpty());
    }

    // Audio that is no slot nor part of one decodes nothing; an early part
    // of a slot is decoded.
    void wrongAudioSizeDecodesNothing_data()
    {
        QTest::addColumn<QByteArray>("audio");
        QTest::addColumn<int>("decodes");
        QTest::newRow("none") << QByteArray() << 0;
        QTest::newRow("odd size") << rampAudio().left(1001) << 0;
        QTest::newRow("longer than a slot") << rampAudio(Slot::sampleCount + 1) << 0;
        QTest::newRow("early part") << rampAudio(SlotCapture::earlyPartSamples) << 1;
        QTest::newRow("whole slot") << rampAudio() << 1;
    }

    void wrongAudioSizeDecodesNothing()
    {
        QFETCH(QByteArray, audio);
        QFETCH(int, decodes);
        useDecoder(writeFake(QStringLiteral("always"), "echo '000000 -5 0.1 1000 ~ CQ K1ABC FN42'\n"));
        QCOMPARE(decodeSlice(Jt9Setup::fromProcess(), sliceJob(audio)).size(), decodes);
        QVERIFY(captureFolderEmpty());
    }

    // The decoder and its environment are taken when a slot is queued, so a
    // new choice of decoder applies from the next slot on.
    void decoderChoiceAppliesFromNextSlot()
    {
        const QString first = writeFake(QStringLiteral("first"), "sleep 0.3\necho '000000 -5 0.1 1000 ~ FIRST'\n");
        const QString second = writeFake(QStringLiteral("second"), "echo '000000 -5 0.1 1000 ~ SECOND'\n");
        DecoderPool pool(4);
        Channel channel(pool);
        armAt(channel, QStringLiteral("12:00:12.000"));
        useDecoder(first);
        channel.submit(utcMs(QStringLiteral("12:00:15.000")), rampAudio());
        useDecoder(second);
        channel.submit(utcMs(QStringLiteral("12:00:30.000")), rampAudio());
        QTRY_COMPARE(channel.slots.size(), 2);
        QCOMPARE(channel.slots[0].label, QStringLiteral("12:00:15"));
        QCOMPARE(messages(channel.slots[0].lines), QStringList{QStringLiteral("FIRST")});
        QCOMPARE(channel.slots[1].label, QStringLiteral("12:00:30"));
        QCOMPARE(messages(channel.slots[1].lines), QStringList{QStringLiteral("SECOND")});
    }

    // A work folder starts with the cached plans; a run that changed them
    // replaces them, one that gave them back unchanged, wrote none or failed
    // does not.
    void wisdomIsSeededAndKept()
    {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                              + QStringLiteral("/jt9_wisdom.dat");
        QDir().mkpath(QFileInfo(cache).absolutePath());
        const auto decodeWith = [&](const QByteArray &written, int exitCode = 0) {
            QFile::remove(folder.filePath(QStringLiteral("fakes/wisdom/seen")));
            useDecoder(writeFake(QStringLiteral("wisdom"), "cat jt9_wisdom.dat >> \"$here/seen\"\nprintf '"
                                                               + written + "' > jt9_wisdom.dat\nexit "
                                                               + QByteArray::number(exitCode) + "\n"));
            decodeSlice(Jt9Setup::fromProcess(), sliceJob(rampAudio()));
            return readFile(folder.filePath(QStringLiteral("fakes/wisdom/seen")));
        };
        QFile::remove(cache);
        QVERIFY(decodeWith("first plans").isEmpty());
        QCOMPARE(readFile(cache), QByteArray("first plans"));
        // Dated an hour back, so that a rewrite shows whatever the file
        // system's time resolution.
        {
            QFile kept(cache);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QVERIFY(kept.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        const QDateTime stored = QFileInfo(cache).lastModified();
        QCOMPARE(decodeWith("first plans"), QByteArray("first plans"));
        QCOMPARE(QFileInfo(cache).lastModified(), stored);
        writeFile(cache, "(header\n  (plan a)\n  (plan b)\n)\n");
        QCOMPARE(decodeWith("(header\\n  (plan b)\\n  (plan a)\\n)\\n"), readFile(cache));
        QCOMPARE(readFile(cache), QByteArray("(header\n  (plan a)\n  (plan b)\n)\n"));
        writeFile(cache, "first plans");
        QCOMPARE(decodeWith("first plans and more"), QByteArray("first plans"));
        QCOMPARE(readFile(cache), QByteArray("first plans and more"));
        QCOMPARE(decodeWith(""), QByteArray("first plans and more"));
        QCOMPARE(readFile(cache), QByteArray("first plans and more"));
        QCOMPARE(decodeWith("other decoder"), QByteArray("first plans and more"));
        QCOMPARE(readFile(cache), QByteArray("other decoder"));
        // A failed run's plans may be half written: they are not kept.
        QCOMPARE(decodeWith("half writ", 3), QByteArray("other decoder"));
        QCOMPARE(readFile(cache), QByteArray("other decoder"));
        QFile::remove(cache);
        QVERIFY(captureFolderEmpty());
    }

    void resetDiscardsSlotAndLateResults()
    {
        const QString slow = writeFake(QStringLiteral("slow"),
                                       "echo $5 >> \"$here/ran\"\nsleep 0.5\necho '000000 -5 0.1 1000 ~ LATE'\n");
        useDecoder(slow);
        DecoderPool pool(4);
        Channel channel(pool);
        SlotCapture &capture = channel.capture;
        armAt(channel, QStringLiteral("12:00:12.000"));
        channel.submit(utcMs(QStringLiteral("12:00:00.000")), rampAudio());
        QCOMPARE(pool.runningSlices(), 4);
        const qint64 slotStart = utcMs(QStringLiteral("12:00:15.000"));
        const QByteArray audio = rampAudio();
        feed(capture, audio, slotStart);
        feed(capture, audio, slotStart + Slot::lengthMs, 0, 5000);
        QCOMPARE(capture.slotSamples(), 5000);
        QCOMPARE(pool.waitingSlots(), 1);

        channel.reset();
        QVERIFY(!capture.armed());
        QCOMPARE(capture.slotSamples(), 0);
        QVERIFY(!channel.decodes.decoding());
        QCOMPARE(pool.waitingSlots(), 0);
        // The running slices' results come back and change nothing.
        QTRY_COMPARE(pool.runningSlices(), 0);
        QVERIFY(runQueuedWork());
        QVERIFY(channel.slots.isEmpty());
        QVERIFY(channel.slices.isEmpty());
        QVERIFY(channel.finished.isEmpty());
        // The second slot's jobs had not started and never ran.
        QCOMPARE(readFile(folder.filePath(QStringLiteral("fakes/slow/ran"))).count('\n'), 4);
        QVERIFY(captureFolderEmpty());

        now = utcMs(QStringLiteral("12:01:07.000"));
        QVERIFY(capture.arm());
        QCOMPARE(capture.slotStartMs(), utcMs(QStringLiteral("12:01:15.000")));
    }

    // Slots that come faster than jt9 decodes them (audio faster than real
    // time) wait at most a minute's worth; the oldest waiting ones are
    // dropped for the new ones, told once.
    void waitingSlotsAreBounded()
    {
        useDecoder(writeFake(QStringLiteral("slow"), "sleep 0.3\necho '000000 -5 0.1 1000 ~ LATE'\n"));
        DecoderPool pool(4);
        Channel channel(pool);
        armAt(channel, QStringLiteral("12:00:12.000"));
        const qint64 first = utcMs(QStringLiteral("12:00:15.000"));
        for (int slot = 0; slot < 10; ++slot)
            channel.submit(first + slot * Slot::lengthMs, rampAudio());
        // The slot being decoded and three behind it.
        QCOMPARE(pool.waitingSlots(), minuteOfSlots - 1);
        QCOMPARE(channel.activity,
                 QStringList{QStringLiteral("Slot 12:00:30 not decoded: 4 slots are still waiting for jt9.")});
        QTRY_COMPARE_WITH_TIMEOUT(channel.slots.size(), minuteOfSlots, 20000);
        QCOMPARE(channel.slots.first().label, slotLabel(first));
        QCOMPARE(channel.slots.last().label, slotLabel(first + 9 * Slot::lengthMs));

        // Once they are decoded, slots are taken again; a new backlog is told again.
        for (int slot = 10; slot < 15; ++slot)
            channel.submit(first + slot * Slot::lengthMs, rampAudio());
        QCOMPARE(pool.waitingSlots(), minuteOfSlots - 1);
        QCOMPARE(channel.activity.size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!channel.decodes.decoding(), 20000);
    }

    // When every slot of a channel's minute is already being decoded, none
    // waits to be given up: the new slot is the one not decoded, and the
    // channel learns it, so that the slots before and after it go out.
    void newSlotDroppedWhenAllAreRunning()
    {
        DecoderPool pool(minuteOfSlots * Slot::sliceCount);
        Channel channel(pool);
        armAt(channel, QStringLiteral("12:00:12.000"));
        const qint64 first = utcMs(QStringLiteral("12:00:15.000"));
        for (int slot = 0; slot <= minuteOfSlots; ++slot)
            channel.submit(first + slot * Slot::lengthMs, rampAudio());
        QCOMPARE(pool.runningSlices(), minuteOfSlots * Slot::sliceCount);
        QCOMPARE(channel.dropped, QStringList{QStringLiteral("12:01:15")});
        QCOMPARE(channel.activity,
                 QStringList{QStringLiteral("Slot 12:01:15 not decoded: 4 slots are still waiting for jt9.")});
        QTRY_VERIFY_WITH_TIMEOUT(!channel.decodes.decoding(), 60000);
        QCOMPARE(channel.finished, (QStringList{QStringLiteral("12:00:15"), QStringLiteral("12:00:30"),
                                                QStringLiteral("12:00:45"), QStringLiteral("12:01:00")}));
    }

    // Two channels share the decoder. The one that falls behind drops its
    // own oldest waiting slot (its waiting early passes first) and tells it
    // once; the other one's slots are all decoded, in their turn.
    void backlogIsEachChannelsOwn()
    {
        const QByteArray audio = ft8SlotAudio({{QStringLiteral("CQ K1ABC FN42"), 1000, 0.0, -8}});
        QCOMPARE(audio.size(), Slot::byteCount);
        const QByteArray early = audio.left(2 * SlotCapture::earlyPartSamples);
        DecoderPool pool(4);
        Channel behind(pool);
        Channel other(pool);
        armAt(behind, QStringLiteral("12:00:12.000"));
        armAt(other, QStringLiteral("12:00:12.000"));
        const qint64 first = utcMs(QStringLiteral("12:00:15.000"));
        const auto slot = [first](int n) { return first + n * Slot::lengthMs; };
        behind.submit(slot(0), audio);
        other.submit(slot(0), audio);
        behind.submit(slot(1), early, true);
        behind.submit(slot(1), audio);
        other.submit(slot(1), audio);
        behind.submit(slot(2), audio);
        behind.submit(slot(3), audio);
        QVERIFY(behind.dropped.isEmpty());
        QVERIFY(behind.activity.isEmpty());
        behind.submit(slot(4), audio);
        QCOMPARE(behind.dropped, (QStringList{QStringLiteral("12:00:30 early"), QStringLiteral("12:00:30")}));
        QCOMPARE(behind.activity,
                 QStringList{QStringLiteral("Slot 12:00:30 not decoded: 4 slots are still waiting for jt9.")});
        behind.submit(slot(5), audio);
        QCOMPARE(behind.dropped.size(), 3);
        QCOMPARE(behind.dropped.last(), QStringLiteral("12:00:45"));
        QCOMPARE(behind.activity.size(), 1);

        // A dropped slot's slices that were already running end on their own;
        // their work folders go with them.
        QTRY_VERIFY_WITH_TIMEOUT(!behind.decodes.decoding() && !other.decodes.decoding() && pool.runningSlices() == 0,
                                 120000);
        QCOMPARE(behind.finished, (QStringList{slotLabel(slot(0)), slotLabel(slot(3)), slotLabel(slot(4)),
                                               slotLabel(slot(5))}));
        QCOMPARE(other.finished, (QStringList{slotLabel(slot(0)), slotLabel(slot(1))}));
        QVERIFY(other.dropped.isEmpty());
        QVERIFY(other.activity.isEmpty());
        for (const Delivery &delivered : qAsConst(other.slots))
            QCOMPARE(messages(delivered.lines), QStringList{QStringLiteral("CQ K1ABC FN42")});
        QCOMPARE(other.slots.size(), 2);
        QCOMPARE(behind.slots.size(), 4);
        QVERIFY(captureFolderEmpty());
    }

    void destructionWaitsForRunningJobs()
    {
        useDecoder(writeFake(QStringLiteral("slow"), "sleep 0.3\necho '000000 -5 0.1 1000 ~ LATE'\n"));
        QList<Delivery> slots;
        {
            DecoderPool pool(4);
            Channel channel(pool);
            armAt(channel, QStringLiteral("12:00:12.000"));
            channel.submit(utcMs(QStringLiteral("12:00:15.000")), rampAudio());
            QCOMPARE(pool.runningSlices(), 4);
            connect(&channel.queue, &DecoderQueue::sliceDecoded, this, [&slots] { slots.append(Delivery()); });
        }
        QVERIFY(captureFolderEmpty());
        QCoreApplication::sendPostedEvents();
        QVERIFY(slots.isEmpty());
    }

    void captureFolderFallback()
    {
        const QString blocker = folder.filePath(QStringLiteral("plain-file"));
        writeFile(blocker, QByteArray());
        const QString fallback = QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                                 + QStringLiteral("/capture");
        SlotCapture capture;
        capture.setFolder(blocker + QStringLiteral("/capture"));
        QSignalSpy activity(&capture, &SlotCapture::activity);
        QVERIFY(capture.arm());
        QCOMPARE(capture.folder(), fallback);
        QVERIFY(QFileInfo(fallback).isDir());
        QCOMPARE(activity.size(), 1);
        const QString line = activity[0][0].toString();
        QVERIFY(line.contains(blocker + QStringLiteral("/capture")));
        QVERIFY(line.contains(fallback));
    }

    void armingFailures()
    {
        const QString blocker = folder.filePath(QStringLiteral("plain-file"));
        writeFile(blocker, QByteArray());
        const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", (blocker + QStringLiteral("/cache")).toLocal8Bit());
        SlotCapture capture;
        capture.setFolder(blocker + QStringLiteral("/capture"));
        QString error;
        QVERIFY(!capture.arm(&error));
        qputenv("XDG_CACHE_HOME", cacheHome);
        QCOMPARE(error, QStringLiteral("Could not create the capture directory."));
        QVERIFY(!capture.armed());

        capture.setFolder(QStringLiteral("  "));
        QVERIFY(!capture.arm(&error));
        QCOMPARE(error, QStringLiteral("Capture directory was not configured."));
        QVERIFY(!capture.armed());
    }
};

FARLISTEN_CORE_TEST_MAIN(CaptureTest)
#include "tst_capture.moc"
