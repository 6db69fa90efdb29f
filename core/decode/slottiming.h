#pragma once

#include "core/decode/delaycorrection.h"
#include "core/decode/slotalignment.h"
#include "core/decode/audiolag.h"
#include "core/link/receivermessage.h"
#include "core/decode/resampler.h"

#include <QString>
#include <QVector>

// How one receiver's audio stands against UTC: its true rate and the
// conversion to 12000 samples/s, the lag learnt from the frames' arrival,
// the delay correction learnt from the decodes, and the place of every
// converted sample on the UTC clock.
class SlotTiming
{
public:
    // Takes the rate from a receiver message; true when it changed.
    bool takeMessage(const QMap<QString, QString> &pairs);
    const ReceiverRate &rate() const { return receiverRate; }

    // A new stream begins: its first converted sample has index 0.
    void restart();
    // A new connection: the rate is nominal again, the delay unknown.
    void reset();

    // Converts one frame of samples at the true rate, which arrived at
    // arrivalMs, to 12000 samples/s and appends them to out. The first of
    // them has index nextIndex() as it was before the call.
    void convert(qint64 arrivalMs, const qint16 *samples, int count, QVector<qint16> &out);
    qint64 nextIndex() const { return convertedSamples; }

    // The index of the sample that belongs at utcMs, delay correction
    // included: the slot starting there begins with it.
    qint64 sampleAt(qint64 utcMs) const;
    // The other way round: when the sample of that index was taken, on the
    // clock the slots are cut by.
    double timeOfSample(qint64 index) const;

    // At a boundary, with the sample of index nextIndex coming next: first
    // settles the delay correction for the next slot, then where it starts.
    SlotAlignment::Boundary nextBoundary(qint64 lastSlotStartMs, qint64 nextIndex, qint64 slotLengthMs) const;

    // How far the newest audio trails the clock, in ms.
    double lagMs(qint64 nowMs) const { return lag.lagMs(nowMs, streamSeconds); }

    // The most recent samples kept in slots, to repeat at a late boundary.
    void keep(qint16 sample);
    QVector<qint16> lastKept(qint64 count) const;

    DelayCorrection delay;

private:
    double audioOriginMs() const { return lag.originMs() - delay.correctionMs(); }

    ReceiverRate receiverRate;
    StreamResampler resampler;
    AudioLagTracker lag;
    double streamSeconds = 0;
    qint64 convertedSamples = 0;
    QVector<qint16> recent;
    int recentEnd = 0;
};

// The activity texts of the corrections.
QString realignmentText(const SlotAlignment::Boundary &boundary);
QString delayChangeText(int fromMs, int toMs, int decodes, double medianDt, bool enabled);
QString trueRateText(const ReceiverRate &rate);

// The true rate and the delay correction in force, as the station display
// and the status log window show them.
QString audioTimingText(const ReceiverRate &rate, const DelayCorrection &delay);
