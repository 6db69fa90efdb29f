#include "app/clock.h"
#include "decode/capture.h"
#include "decode/slot.h"
#include "support/ft8audio.h"
#include "support/testenv.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

namespace {

qint64 utcMs(const QString &time)
{
    return QDateTime::fromString(QStringLiteral("2026-12-17T") + time + QStringLiteral("Z"), Qt::ISODateWithMs)
        .toMSecsSinceEpoch();
}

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

} // namespace

class CaptureTest : public QObject
{
    Q_OBJECT

    qint64 now = 0;
    QTemporaryDir folder;

    QString captureDir() const { return folder.filePath(QStringLiteral("capture")); }

    // A capture recording what it delivers, armed at the given time.
    void armAt(KiwiAudioCapture &capture, const QString &time, QList<Delivery> *slots,
               QList<Delivery> *slices = nullptr)
    {
        capture.captureDir = captureDir();
        capture.onSlotDecoded = [slots](const QString &label, const QStringList &lines) {
            slots->append({label, lines});
        };
        if (slices) {
            capture.onSliceDecoded = [slices](const QString &label, const QStringList &lines) {
                slices->append({label, lines});
            };
        }
        now = utcMs(time);
        QString error;
        QVERIFY2(capture.arm(&error), qPrintable(error));
    }

    // Feeds samples as the SND intake does: checks the boundary, then keeps the
    // frame's samples only once aligned.
    static void feed(KiwiAudioCapture &capture, const QByteArray &audio, int from = 0, int count = -1)
    {
        const auto *samples = reinterpret_cast<const qint16 *>(audio.constData());
        const int end = count < 0 ? audio.size() / 2 : from + count;
        capture.checkAlignment();
        for (int i = from; i < end; ++i) {
            if (capture.armed && capture.aligned)
                capture.appendSample(samples[i]);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        Clock::setSource([this] { return now; });
        qputenv("TORV_JT9_PATH", "/usr/bin/jt9");
    }

    void cleanupTestCase() { Clock::setSource({}); }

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
        capture.checkAlignment();
        QVERIFY(!capture.aligned);
        now = utcMs(first) - 1;
        capture.checkAlignment();
        QVERIFY(!capture.aligned);
        now = utcMs(first);
        capture.checkAlignment();
        QVERIFY(capture.aligned);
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
        feed(capture, audio, 0, 12000);
        QCOMPARE(capture.slotSamples, 0);
        now = utcMs(QStringLiteral("12:00:30.000"));
        feed(capture, audio);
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
        QVERIFY(QDir(captureDir()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }
};

FARLISTEN_TEST_MAIN(CaptureTest)
#include "tst_capture.moc"
