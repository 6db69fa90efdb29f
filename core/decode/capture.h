#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRunnable>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVector>
#include <functional>

#include "core/decode/decodejob.h"
#include "core/decode/decodelines.h"
#include "core/decode/slottiming.h"
#include "core/base/repeatedfailure.h"

// The records of a slot's slices that have reported, while it waits for all four.
struct PendingSlot
{
    int reportedSlices = 0;
    QList<Ft8Decode> decodes;
};

// Cuts the continuous 12000 samples/s stream into 15-second slots that start
// on UTC quarter minutes, decodes each complete slot in four frequency slices
// on its own pool, and delivers the results on the GUI thread.
class KiwiAudioCapture : public QObject
{
    Q_OBJECT

public:
    // One decode slice of one slot, run on the pool; the pool deletes it.
    class DecodeTask : public QRunnable
    {
    public:
        explicit DecodeTask(std::function<void()> job);
        void run() override;
        ~DecodeTask() override;

    private:
        std::function<void()> job;
    };

    explicit KiwiAudioCapture(QObject *parent = nullptr);
    ~KiwiAudioCapture() override;

    // Starts capturing: the first slot is the next quarter minute at least
    // 2500 ms ahead. On failure, error holds the reason.
    bool arm(QString *error = nullptr);
    // Drops the slot being filled; the next slot starts on the next quarter
    // minute at least 2500 ms ahead, placed by the audio still to come.
    void skipSlot();
    void appendSample(qint16 sample);
    void queueDecodeSlices(qint64 slotStart, const QByteArray &audio);
    void resetCapture();

    // One IMA ADPCM step on the running decoder state.
    qint16 decodeAdpcmNibble(int code);

    // Gathers one slice's lines and delivers finished slots in slot order.
    static void sliceFinished(const QPointer<KiwiAudioCapture> &capture, qint64 slotStart,
                              const QStringList &lines);

    // True while a slot's slices are out for decoding.
    bool decoding() const;

    // Tells in the activity log, once while they last, that a slice could
    // not write its slot audio or keep the decoder's plans.
    void tellSliceWrites(const SliceWriteFailures &failures);

    // decode/slotfeed.cpp
    // One frame of receiver audio at its true rate, which arrived at
    // arrivalMs: converted to 12000 samples/s and kept in slots that each
    // start on their quarter minute by the receiver's tracked lag. Returns
    // the activity texts of the corrections it made.
    QStringList feedFrame(qint64 arrivalMs, const QVector<qint16> &samples);

    QString captureDir;
    QThreadPool decodePool;
    QList<qint64> slotOrder;
    QMap<qint64, PendingSlot> pendingSlots;
    QMap<qint64, QList<Ft8Decode>> completedSlots;
    int decodeDepth = 2;
    QByteArray slotPcm;
    bool armed = false;
    bool aligned = false;
    qint64 slotStartMs = 0;
    qint64 slotSamples = 0;
    int adpcmStepIndex = 0;
    int adpcmPredictor = 0;
    // The receiver's true rate, lag and delay, which place the slot starts.
    SlotTiming slotTiming;
    // When false, the slots cut from the stream are only reported, not
    // decoded, so a run can follow the slot timing for hours without jt9.
    bool decodeCutSlots = true;
    RepeatedFailure slotAudioWrites;
    RepeatedFailure planWrites;
    // Slots dropped because too many were still waiting for jt9.
    RepeatedFailure decodeBacklog;

Q_SIGNALS:
    // Every record carries its line; one that did not parse has valid false
    // and at most the texts the table shows of it, and goes where the lines
    // that do not read as decodes go.
    // One decode slice's records, as each slice finishes; the slices'
    // 100 Hz overlaps repeat decodes.
    void sliceDecoded(qint64 slotStartMs, const QList<Ft8Decode> &decodes);
    // One slot's merged records, slot after slot in slot order.
    void slotDecoded(qint64 slotStartMs, const QList<Ft8Decode> &decodes);
    // A slot's decode started or ended, or a reset dropped the slots still
    // being decoded.
    void decodingChanged(bool decoding);
    // One frame's audio converted to 12000 samples/s, in stream order. The
    // first sample has index firstIndex in slotTiming, which places it as
    // the slots of this frame were cut.
    void audioConverted(const QVector<qint16> &samples, qint64 firstIndex);
    // A whole slot cut from the stream, before it goes to decoding.
    void slotCut(qint64 slotStartMs, const QByteArray &audio);

private:
    // Hands out finished slots, oldest first, up to the first unfinished one.
    void deliverCompletedSlots();
    // A new, empty slot buffer with room for one whole slot.
    void emptySlot();
    // Keeps one converted sample in the slot being filled.
    void keepSample(qint16 sample);
    // Puts the slot that has just begun on its quarter minute.
    QStringList alignNextSlot(qint64 nextIndex);
};
