#include "core/base/clock.h"
#include "core/base/timings.h"
#include "core/decode/capture.h"
#include "core/decode/decodejob.h"
#include "core/decode/slot.h"
#include "support/activitycapture.h"
#include "support/filecontent.h"
#include "support/ft8audio.h"
#include "support/jt9lines.h"
#include "support/testenv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>

namespace {

struct Delivery
{
    QString label;
    QStringList lines;
};

// The message part of each decode line.
QStringList messages(const QStringList &lines)
{
    QStringList texts;
    for (const QString &line : lines)
        texts << line.section(QLatin1Char('~'), 1).simplified();
    return texts;
}

// 180000 distinct samples, so that any sample out of place shows.
QByteArray rampAudio()
{
    QByteArray audio(Slot::byteCount, Qt::Uninitialized);
    auto *samples = reinterpret_cast<qint16 *>(audio.data());
    for (int i = 0; i < Slot::sampleCount; ++i)
        samples[i] = qint16(i * 7 - 30000);
    return audio;
}

// The lines a fake decoder printed under the given tag, without the tag.
QStringList tagged(const QStringList &lines, const QString &tag)
{
    QStringList found;
    for (const QString &line : lines) {
        const QString text = line.section(QLatin1Char('~'), 1).trimmed();
        if (text.startsWith(tag + QLatin1Char(' ')))
            found << text.mid(tag.size() + 1);
    }
    return found;
}

} // namespace

class CaptureTest : public QObject
{
    Q_OBJECT

    qint64 now = 0;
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

    static void useDecoder(const QString &path) { qputenv("TORV_JT9_PATH", path.toLocal8Bit()); }

    bool captureFolderEmpty() const
    {
        return QDir(captureDir()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty();
    }

    // A capture recording what it delivers, armed at the given time.
    void armAt(KiwiAudioCapture &capture, const QString &time, QList<Delivery> *slots,
               QList<Delivery> *slices = nullptr)
    {
        capture.captureDir = captureDir();
        QObject::connect(&capture, &KiwiAudioCapture::slotDecoded,
                         [slots](qint64 slotStart, const QList<Ft8Decode> &decodes) {
                             slots->append({slotLabel(slotStart), decodeLinesOf(decodes)});
                         });
        if (slices) {
            QObject::connect(&capture, &KiwiAudioCapture::sliceDecoded,
                             [slices](qint64 slotStart, const QList<Ft8Decode> &decodes) {
                                 slices->append({slotLabel(slotStart), decodeLinesOf(decodes)});
                             });
        }
        now = utcMs(time);
        QString error;
        QVERIFY2(capture.arm(&error), qPrintable(error));
    }

    // Feeds samples from..from+count of the audio as one receiver frame
    // through the intake's entry, arriving when its last sample was taken;
    // the audio's sample 0 was taken at audioStartMs.
    void feed(KiwiAudioCapture &capture, const QByteArray &audio, qint64 audioStartMs, int from = 0,
              int count = -1)
    {
        const auto *samples = reinterpret_cast<const qint16 *>(audio.constData());
        const int end = count < 0 ? audio.size() / 2 : from + count;
        now = audioStartMs + qint64(std::ceil(end * 1000.0 / Slot::sampleRate));
        capture.feedFrame(now, QVector<qint16>(samples + from, samples + end));
    }

private Q_SLOTS:
    void initTestCase()
    {
        Clock::setSource([this] { return now; });
        qputenv("TORV_JT9_PATH", "/usr/bin/jt9");
    }

    void cleanupTestCase() { Clock::setSource({}); }

    void init()
    {
        useDecoder(QStringLiteral("/usr/bin/jt9"));
        Timings::current() = Timings();
    }

    void wavHeaderLayout()
    {
        const QByteArray expected = QByteArray::fromHex("52494646" "647e0500" "57415645" "666d7420" "10000000"
                                                        "0100" "0100" "e02e0000" "c05d0000" "0200" "1000"
                                                        "64617461" "407e0500");
        QCOMPARE(wavHeader(Slot::byteCount), expected);
    }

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
        QCOMPARE(workFolderName(utcMs(QStringLiteral("12:00:15.000")), slice), name);
        QCOMPARE(slotLabel(utcMs(QStringLiteral("12:00:15.000"))), QStringLiteral("12:00:15"));
    }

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
        KiwiAudioCapture capture;
        QList<Delivery> slots;
        armAt(capture, armed, &slots);
        QCOMPARE(capture.slotStartMs, utcMs(first));
        QVERIFY(capture.armed);
        QVERIFY(!capture.aligned);
        // A frame taken in the second before the slot keeps nothing; the
        // next one begins the slot with its first sample.
        const QByteArray audio = rampAudio();
        const qint64 audioStart = utcMs(first) - 1000;
        feed(capture, audio, audioStart, 0, 12000);
        QVERIFY(!capture.aligned);
        QCOMPARE(capture.slotSamples, 0);
        feed(capture, audio, audioStart, 12000, 1200);
        QVERIFY(capture.aligned);
        QCOMPARE(capture.slotSamples, 1200);
        QCOMPARE(capture.slotPcm.left(2), audio.mid(2 * 12000, 2));
    }

    void realJt9DecodesSlot()
    {
        const QByteArray audio = ft8SlotAudio({{QStringLiteral("CQ K1ABC FN42"), 600, 0.0, -8},
                                               {QStringLiteral("W9XYZ K1ABC -11"), 1500, 0.2, -8},
                                               {QStringLiteral("DL1AA G4ABC JO22"), 2500, -0.1, -8}});
        QCOMPARE(audio.size(), Slot::byteCount);
        KiwiAudioCapture capture;
        QList<Delivery> slots, slices;
        armAt(capture, QStringLiteral("12:00:13.000"), &slots, &slices);
        feed(capture, audio, utcMs(QStringLiteral("12:00:29.000")), 0, 12000);
        QCOMPARE(capture.slotSamples, 0);
        feed(capture, audio, utcMs(QStringLiteral("12:00:30.000")));
        QCOMPARE(capture.slotSamples, 0);
        QCOMPARE(capture.slotStartMs, utcMs(QStringLiteral("12:00:45.000")));

        QTRY_COMPARE_WITH_TIMEOUT(slots.size(), 1, 60000);
        QCOMPARE(slots[0].label, QStringLiteral("12:00:30"));
        QStringList found = messages(slots[0].lines);
        QCOMPARE(found, (QStringList{QStringLiteral("CQ K1ABC FN42"), QStringLiteral("W9XYZ K1ABC -11"),
                                     QStringLiteral("DL1AA G4ABC JO22")}));
        int sliceLines = 0;
        for (const Delivery &slice : slices) {
            QCOMPARE(slice.label, QStringLiteral("12:00:30"));
            sliceLines += slice.lines.size();
        }
        QVERIFY(sliceLines >= 4); // the overlap signal comes from two slices
        QVERIFY(capture.slotOrder.isEmpty());
        QVERIFY(capture.pendingSlots.isEmpty());
        QVERIFY(captureFolderEmpty());
        QVERIFY(QFile::exists(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                              + QStringLiteral("/jt9_wisdom.dat")));
    }

    // One full slot through the capture into a decoder that reports what it was
    // given: the slot boundary, the WAV file, the command line, the folders and
    // the environment.
    void slotReachesDecoder()
    {
        const QString fake = writeFake(QStringLiteral("echo"), R"(cp "$8" "$here/wav_$5"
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

        KiwiAudioCapture capture;
        QList<Delivery> slots, slices;
        armAt(capture, QStringLiteral("12:00:12.000"), &slots, &slices);
        const qint64 slotStart = utcMs(QStringLiteral("12:00:15.000"));
        const QByteArray audio = rampAudio();
        feed(capture, audio, slotStart, 0, Slot::sampleCount - 1);
        QCOMPARE(capture.slotSamples, qint64(Slot::sampleCount - 1));
        QVERIFY(capture.slotOrder.isEmpty());
        capture.decodeDepth = 3; // read when the slot completes
        feed(capture, audio, slotStart, Slot::sampleCount - 1, 1);
        QCOMPARE(capture.slotSamples, 0);
        QCOMPARE(capture.slotOrder, QList<qint64>{slotStart});
        QCOMPARE(capture.slotStartMs, utcMs(QStringLiteral("12:00:30.000")));
        feed(capture, QByteArray("\x34\x12", 2), slotStart + Slot::lengthMs);
        QCOMPARE(capture.slotSamples, 1);
        QCOMPARE(capture.slotPcm, QByteArray("\x34\x12", 2));

        QTRY_COMPARE(slices.size(), 4);
        QTRY_COMPARE(slots.size(), 1);
        QCOMPARE(slots[0].label, QStringLiteral("12:00:15"));
        QCOMPARE(slots[0].lines.size(), 4 * 5);
        const QString fakeFolder = QFileInfo(fake).absolutePath();
        for (const Delivery &slice : slices) {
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
                     QStringList{QStringLiteral("--ft8 -d 3 -L %1 -H %2 %3/torv_ft8_slot.wav")
                                     .arg(sliceRange(index).low)
                                     .arg(sliceRange(index).high)
                                     .arg(work)});
            QCOMPARE(tagged(slice.lines, QStringLiteral("PWD")), QStringList{work});
            QCOMPARE(tagged(slice.lines, QStringLiteral("HOME")),
                     QStringList(QStringList({work, work, work}).join(QLatin1Char(' '))));
            QVERIFY(tagged(slice.lines, QStringLiteral("PATH")).value(0).startsWith(fakeFolder + QLatin1Char(':')));
            const QStringList files = tagged(slice.lines, QStringLiteral("FILES")).value(0).split(QLatin1Char(' '));
            QVERIFY(files.contains(QStringLiteral("torv_ft8_slot.wav")));
            QVERIFY(!files.contains(QStringLiteral("old.txt")));
            QCOMPARE(readFile(fakeFolder + QStringLiteral("/wav_") + low), wavHeader(Slot::byteCount) + audio);
        }
        QVERIFY(captureFolderEmpty());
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

        KiwiAudioCapture capture;
        QList<Delivery> slots, slices;
        armAt(capture, QStringLiteral("12:00:12.000"), &slots, &slices);
        const qint64 start = utcMs(QStringLiteral("12:00:15.000"));
        capture.queueDecodeSlices(start, rampAudio());
        QTRY_VERIFY(capture.slotOrder.isEmpty());
        QVERIFY(capture.pendingSlots.isEmpty());
        QVERIFY(capture.completedSlots.isEmpty());
        QVERIFY(slots.isEmpty());
        QVERIFY(slices.isEmpty());
        QVERIFY(captureFolderEmpty());
    }

    void wrongAudioSizeDecodesNothing()
    {
        useDecoder(writeFake(QStringLiteral("always"), "echo '000000 -5 0.1 1000 ~ CQ K1ABC FN42'\n"));
        const Jt9Setup decoder = Jt9Setup::fromProcess();
        QVERIFY(decodeSlice(decoder, 0, 0, sliceRange(0), 2, captureDir(), rampAudio().left(1000)).isEmpty());
        QCOMPARE(decodeSlice(decoder, 0, 0, sliceRange(0), 2, captureDir(), rampAudio()).size(), 1);
        QVERIFY(captureFolderEmpty());
    }

    // The decoder and its environment are taken when a slot is queued, so a
    // new choice of decoder applies from the next slot on.
    void decoderChoiceAppliesFromNextSlot()
    {
        const QString first = writeFake(QStringLiteral("first"), "sleep 0.3\necho '000000 -5 0.1 1000 ~ FIRST'\n");
        const QString second = writeFake(QStringLiteral("second"), "echo '000000 -5 0.1 1000 ~ SECOND'\n");
        KiwiAudioCapture capture;
        QList<Delivery> slots;
        armAt(capture, QStringLiteral("12:00:12.000"), &slots);
        useDecoder(first);
        capture.queueDecodeSlices(utcMs(QStringLiteral("12:00:15.000")), rampAudio());
        useDecoder(second);
        capture.queueDecodeSlices(utcMs(QStringLiteral("12:00:30.000")), rampAudio());
        QTRY_COMPARE(slots.size(), 2);
        QCOMPARE(slots[0].label, QStringLiteral("12:00:15"));
        QCOMPARE(messages(slots[0].lines), QStringList{QStringLiteral("FIRST")});
        QCOMPARE(slots[1].label, QStringLiteral("12:00:30"));
        QCOMPARE(messages(slots[1].lines), QStringList{QStringLiteral("SECOND")});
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
            const Jt9Setup decoder = Jt9Setup::fromProcess();
            decodeSlice(decoder, 0, 0, sliceRange(0), 2, captureDir(), rampAudio());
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
        KiwiAudioCapture capture;
        QList<Delivery> slots, slices;
        armAt(capture, QStringLiteral("12:00:12.000"), &slots, &slices);
        capture.queueDecodeSlices(utcMs(QStringLiteral("12:00:00.000")), rampAudio());
        QTRY_COMPARE(capture.decodePool.activeThreadCount(), 4);
        const qint64 slotStart = utcMs(QStringLiteral("12:00:15.000"));
        const QByteArray audio = rampAudio();
        feed(capture, audio, slotStart);
        feed(capture, audio, slotStart + Slot::lengthMs, 0, 5000);
        QCOMPARE(capture.slotSamples, 5000);

        capture.resetCapture();
        QVERIFY(!capture.armed);
        QVERIFY(!capture.aligned);
        QCOMPARE(capture.slotSamples, 0);
        QVERIFY(capture.slotPcm.isEmpty());
        QVERIFY(capture.slotPcm.capacity() >= Slot::byteCount);
        QVERIFY(capture.slotOrder.isEmpty());
        QVERIFY(capture.pendingSlots.isEmpty());
        QVERIFY(capture.decodePool.waitForDone(10000));
        // The finished jobs' results are posted by now; they change nothing.
        QCoreApplication::sendPostedEvents();
        QVERIFY(slots.isEmpty());
        QVERIFY(slices.isEmpty());
        // The second slot's jobs had not started and never ran.
        QCOMPARE(readFile(folder.filePath(QStringLiteral("fakes/slow/ran"))).count('\n'), 4);
        QVERIFY(captureFolderEmpty());

        now = utcMs(QStringLiteral("12:01:07.000"));
        QVERIFY(capture.arm());
        QCOMPARE(capture.slotStartMs, utcMs(QStringLiteral("12:01:15.000")));
    }

    // Slots that come faster than jt9 decodes them (audio faster than real
    // time) wait at most a minute's worth; the rest are dropped, told once.
    void waitingSlotsAreBounded()
    {
        useDecoder(writeFake(QStringLiteral("slow"), "sleep 0.3\necho '000000 -5 0.1 1000 ~ LATE'\n"));
        QList<Delivery> slots;
        KiwiAudioCapture capture;
        armAt(capture, QStringLiteral("12:00:12.000"), &slots);
        ActivityCapture activity;
        const qint64 first = utcMs(QStringLiteral("12:00:15.000"));
        for (int slot = 0; slot < 10; ++slot)
            capture.queueDecodeSlices(first + slot * Slot::lengthMs, rampAudio());
        QCOMPARE(capture.pendingSlots.size(), Slot::mostWaitingSlots);
        QCOMPARE(capture.slotOrder.size(), Slot::mostWaitingSlots);
        QCOMPARE(activity.lines(),
                 QStringList{QStringLiteral("Slot 12:01:15 not decoded: 4 slots are still waiting for jt9.")});
        QTRY_COMPARE_WITH_TIMEOUT(slots.size(), Slot::mostWaitingSlots, 20000);
        QCOMPARE(slots.last().label, slotLabel(first + 3 * Slot::lengthMs));

        // Once they are decoded, slots are taken again; a new backlog is told again.
        for (int slot = 10; slot < 15; ++slot)
            capture.queueDecodeSlices(first + slot * Slot::lengthMs, rampAudio());
        QCOMPARE(capture.pendingSlots.size(), Slot::mostWaitingSlots);
        QCOMPARE(activity.lines().size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!capture.decoding(), 20000);
    }

    void destructionWaitsForRunningJobs()
    {
        useDecoder(writeFake(QStringLiteral("slow"), "sleep 0.3\necho '000000 -5 0.1 1000 ~ LATE'\n"));
        QList<Delivery> slots;
        {
            KiwiAudioCapture capture;
            armAt(capture, QStringLiteral("12:00:12.000"), &slots);
            capture.queueDecodeSlices(utcMs(QStringLiteral("12:00:15.000")), rampAudio());
            QTRY_COMPARE(capture.decodePool.activeThreadCount(), 4);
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
        KiwiAudioCapture capture;
        capture.captureDir = blocker + QStringLiteral("/capture");
        ActivityCapture activity;
        QVERIFY(capture.arm());
        QCOMPARE(capture.captureDir, fallback);
        QVERIFY(QFileInfo(fallback).isDir());
        QCOMPARE(activity.lines().size(), 1);
        QVERIFY(activity.lines()[0].contains(blocker + QStringLiteral("/capture")));
        QVERIFY(activity.lines()[0].contains(fallback));
    }

    void armingFailures()
    {
        const QString blocker = folder.filePath(QStringLiteral("plain-file"));
        writeFile(blocker, QByteArray());
        const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", (blocker + QStringLiteral("/cache")).toLocal8Bit());
        KiwiAudioCapture capture;
        capture.captureDir = blocker + QStringLiteral("/capture");
        QString error;
        QVERIFY(!capture.arm(&error));
        qputenv("XDG_CACHE_HOME", cacheHome);
        QCOMPARE(error, QStringLiteral("Could not create the capture directory."));
        QVERIFY(!capture.armed);

        capture.captureDir = QStringLiteral("  ");
        QVERIFY(!capture.arm(&error));
        QCOMPARE(error, QStringLiteral("Capture directory was not configured."));
        QVERIFY(!capture.armed);
    }
};

FARLISTEN_CORE_TEST_MAIN(CaptureTest)
#include "tst_capture.moc"
