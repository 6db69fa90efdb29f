#include "core/decode/delaycorrection.h"

#include <algorithm>
#include <cmath>

double DelayRule::median(QVector<double> values)
{
    if (values.isEmpty())
        return 0.0;
    const auto middle = values.begin() + values.size() / 2;
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1)
        return *middle;
    const double below = *std::max_element(values.begin(), middle);
    return (below + *middle) / 2.0;
}

double DelayRule::medianAbsoluteDeviation(const QVector<double> &values)
{
    const double centre = median(values);
    QVector<double> deviations;
    deviations.reserve(values.size());
    for (const double value : values)
        deviations << std::abs(value - centre);
    return median(deviations);
}

int DelayRule::nextCorrectionMs(int currentMs, const QVector<double> &dtSeconds, bool firstMove)
{
    if (dtSeconds.size() < minimumDecodes)
        return currentMs;
    const double medianDt = median(dtSeconds);
    // The small margin keeps a printed 0.1 inside the steady band.
    if (std::abs(medianDt) <= steadyS + 1e-9)
        return currentMs;
    const double target = std::clamp(currentMs + medianDt * 1000.0, 0.0, double(maximumMs));
    if (firstMove && medianAbsoluteDeviation(dtSeconds) <= agreeingSpreadS + 1e-9)
        return int(std::lround(target));
    const double step = std::clamp(target - currentMs, double(-largestStepMs), double(largestStepMs));
    return currentMs + int(std::lround(step));
}

void DelayCorrection::setEnabled(bool enabled)
{
    on = enabled;
    firstMove = true;
    dts.clear();
}

void DelayCorrection::addDecodes(qint64 slotStartMs, const QVector<double> &dtSeconds)
{
    if (!on || slotStartMs < sinceSlotMs)
        return;
    dts += dtSeconds;
    if (dts.size() > DelayRule::keptDecodes)
        dts.remove(0, dts.size() - DelayRule::keptDecodes);
}

bool DelayCorrection::settleAt(qint64 nextSlotStartMs)
{
    const int next = on ? DelayRule::nextCorrectionMs(currentMs, dts, firstMove) : 0;
    if (next == currentMs)
        return false;
    currentMs = next;
    firstMove = !on;
    sinceSlotMs = nextSlotStartMs;
    dts.clear();
    return true;
}

void DelayCorrection::reset()
{
    firstMove = true;
    currentMs = 0;
    sinceSlotMs = 0;
    dts.clear();
}

bool delayCorrectionFromSetting(const QVariant &stored)
{
    const QString text = stored.toString().trimmed().toLower();
    return text != QLatin1String("false") && text != QLatin1String("0");
}
