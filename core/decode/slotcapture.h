#pragma once

#include "core/base/mode.h"
#include "core/decode/slottiming.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// What became of one SND frame that carries audio.
struct SndAudioTaken
{
    // Why the capture could not start; the frame was not taken then.
    QString armError;
    // The frames lost before it, for the frame log; empty when none were.
    QString lostFrames;
    // The corrections the slots took, for the activity log.
    QStringList corrections;
};

// Cuts one receiver's audio into the slots of its mode, each starting on
// its place of the UTC grid by the receiver's true rate, its tracked lag and
// the delay learnt from the decodes. It keeps no decodes: a whole slot, and
// for FT8 the first part of one, leave as signals.
class SlotCapture : public QObject
{
    Q_OBJECT

public:
    explicit SlotCapture(Mode mode = Mode::Ft8, QObject *parent = nullptr);

    Mode mode() const { return slotMode; }
    // Another mode's slots from the next connection on; what was being cut
    // is dropped.
    void setMode(Mode mode);
    // The folder the slots' decode work goes into; arming moves it to the
    // user's cache once when it cannot be made.
    void setFolder(const QString &folder) { captureFolder = folder; }
    QString folder() const { return captureFolder; }

    // Starts capturing: the first slot is the next slot start at least
    // 2500 ms ahead. On failure, error holds the reason.
    bool arm(QString *error = nullptr);
    bool armed() const { return isArmed; }
    // A new connection: nothing of the last stream is kept, the receiver's
    // rate and delay are unknown again.
    void reset();
    // Drops the slot being filled; the next starts on the next slot start
    // at least 2500 ms ahead, placed by the audio still to come.
    void skipSlot();

    // One SND frame that carries audio, which arrived at nowMs, armed first
    // when the capture is not. Frames lost before it (by their sequence
    // numbers) are stood in for by silence of their length, since they would
    // pull every later sample forward; past half a slot the slot is skipped.
    SndAudioTaken takeSndFrame(const QByteArray &sndFrame, qint64 nowMs);
    // One frame of receiver audio at its true rate, which arrived at
    // arrivalMs: converted to 12000 samples/s and kept in slots. Returns the
    // activity texts of the corrections it made.
    QStringList feedFrame(qint64 arrivalMs, const QVector<qint16> &samples);
    // A receiver message; true when it changed the receiver's rate.
    bool takeReceiverMessage(const QMap<QString, QString> &pairs);

    // The slot being filled and how far.
    qint64 slotStartMs() const { return fillingStartMs; }
    qint64 slotSamples() const { return filledSamples; }

    const SlotTiming &timing() const { return slotTiming; }
    void setDelayCorrection(bool enabled) { slotTiming.delay.setEnabled(enabled); }
    // The DTs of a decoded slot's decodes, which teach the delay correction.
    void addSlotDts(qint64 slotStartMs, const QVector<double> &dtSeconds);

    // When the first part of an FT8 slot is handed out for an early decode.
    static constexpr int earlyPartSamples = 41 * 3456;
    void setEarlyParts(bool on) { earlyParts = on; }

Q_SIGNALS:
    // A whole slot cut from the stream, 16-bit little-endian samples.
    void slotCut(qint64 slotStartMs, const QByteArray &audio);
    // The first 11.8 s of an FT8 slot while the rest is still arriving.
    void slotPartCut(qint64 slotStartMs, const QByteArray &audioSoFar);
    // One frame's audio converted to 12000 samples/s, in stream order. The
    // first sample has index firstIndex in timing(), which places it as the
    // slots of this frame were cut.
    void audioConverted(const QVector<qint16> &samples, qint64 firstIndex);
    // An activity line of the capture's own.
    void activity(const QString &text);

private:
    void emptySlot();
    void keepSample(qint16 sample);
    void appendSample(qint16 sample);
    // Puts the slot that has just begun on its place of the grid.
    QStringList alignNextSlot(qint64 nextIndex);
    QString standInForLost(qint64 missingFrames, qint64 silenceSamples, bool tooLong, qint64 nowMs,
                           QStringList &corrections);

    Mode slotMode;
    QString captureFolder;
    QByteArray slotPcm;
    bool isArmed = false;
    bool aligned = false;
    bool earlyParts = false;
    qint64 fillingStartMs = 0;
    qint64 filledSamples = 0;
    int adpcmStepIndex = 0;
    int adpcmPredictor = 0;
    std::optional<quint32> lastSequence;
    SlotTiming slotTiming;
};
