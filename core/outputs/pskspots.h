#pragma once

#include "core/outputs/pskreporterformat.h"
#include "core/decode/decodelines.h"

#include <QHash>
#include <QList>

namespace PskReporter {

// The spots a finished slot gives: one for each decode whose sender the
// message names plainly, at the slot's dial frequency plus its DF, in the
// slot's mode. Low-confidence ("?") decodes are never spotted, as a wrong
// call would be published under the receiver's name.
QList<Spot> spotsOf(qint64 slotStartMs, const QList<Ft8Decode> &decodes, double dialMhz, Mode mode);

// The amateur band a frequency lies in, as a number that names it; outside
// the bands, the whole MHz.
int bandOf(quint64 frequencyHz);

// At most one spot per call and band in each window of time, so a station
// calling CQ for an hour is not reported 240 times.
class SpotRepeats
{
public:
    explicit SpotRepeats(qint64 windowMs) : windowMs(windowMs) {}

    // The spots not seen within the window before their slot, which are
    // remembered from now on.
    QList<Spot> fresh(const QList<Spot> &spots);

private:
    qint64 windowMs;
    QHash<QString, qint64> lastMs;
};

} // namespace PskReporter
