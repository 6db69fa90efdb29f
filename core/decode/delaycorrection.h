#pragma once

#include <QVariant>
#include <QVector>
#include <QtGlobal>

// The receiver path's delay, learnt from the decodes. Transmitting stations
// keep their clocks within a few tenths of a second, so on a busy band the
// median DT of the decodes is the delay that the audio still carries; moving
// the slot starts by it brings DT back near 0, where jt9 is most sensitive.
namespace DelayRule {
constexpr int minimumDecodes = 10;
// Enough decodes for a steady median that still follows a path that changes.
constexpr int keptDecodes = 100;
constexpr int maximumMs = 3000;
constexpr int largestStepMs = 500;
// Decodes whose median absolute deviation is at most this agree on one delay.
constexpr double agreeingSpreadS = 0.3;
// jt9 prints DT in steps of 0.1 s: a median this close to 0 is noise, and
// following it would re-cut every slot for nothing.
constexpr double steadyS = 0.1;

double median(QVector<double> values);
double medianAbsoluteDeviation(const QVector<double> &values);

// The correction that follows currentMs after decodes with these DTs (in s)
// were made under it: currentMs plus their median, within 0 to 3 s. While
// the path is still unlearnt (firstMove) and the decodes agree, it goes there
// at once; otherwise at most 0.5 s away from currentMs. Too few decodes, or
// a median within 0.1 s of 0, leave it as it is.
int nextCorrectionMs(int currentMs, const QVector<double> &dtSeconds, bool firstMove);
} // namespace DelayRule

// The delay correction in force and the decodes made under it. It changes
// only between slots, so each slot is cut under one correction.
class DelayCorrection
{
public:
    bool enabled() const { return on; }
    // Switching off lets the correction return to 0 at the next boundary.
    void setEnabled(bool enabled);

    int correctionMs() const { return currentMs; }

    // The decodes gathered under the correction in force, and their median.
    int decodeCount() const { return dts.size(); }
    double medianDt() const { return DelayRule::median(dts); }

    // The DTs (s) of the decodes of the slot that started at slotStartMs;
    // those of slots cut under an earlier correction do not count.
    void addDecodes(qint64 slotStartMs, const QVector<double> &dtSeconds);

    // Called at the boundary before the slot that starts at nextSlotStartMs;
    // true when that slot gets a new correction.
    bool settleAt(qint64 nextSlotStartMs);

    // A new receiver path: nothing is known about its delay.
    void reset();

private:
    bool on = true;
    // No correction has been learnt from decodes since the path began or the
    // correction was switched on, so the first agreeing decodes may jump.
    bool firstMove = true;
    int currentMs = 0;
    qint64 sinceSlotMs = 0;
    QVector<double> dts;
};

// The stored "decoder/delayCorrection": on unless it says false.
bool delayCorrectionFromSetting(const QVariant &stored);
