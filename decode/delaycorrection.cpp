#include "decode/delaycorrection.h"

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
    // nth_element leaves nothing larger before middle, so the largest there is the lower middle
    // value: 0.4, 0.1, 0.3, 0.2 gives (0.2 + 0.3) / 2 = 0.25.
    const double below = *std::max_element(values.begin(), middle);
    return (below + *middle) / 2.0;
}

int DelayRule::nextCorrectionMs(int currentMs, const QVector<double> &dtSeconds)
{
    if (dtSeconds.size() < minimumDecodes)
        return currentMs;
    const double target = std::clamp(currentMs + median(dtSeconds) * 1000.0, 0.0, double(maximumMs));
    const double step = std::clamp(target - currentMs, double(-largestStepMs), double(largestStepMs));
    return currentMs + int(std::lround(step));
}

void DelayCorrection::setEnabled(bool enabled)
{
    on = enabled;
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
    const int next = on ? DelayRule::nextCorrectionMs(currentMs, dts) : 0;
    if (next == currentMs)
        return false;
    currentMs = next;
    sinceSlotMs = nextSlotStartMs;
    dts.clear();
    return true;
}

void DelayCorrection::reset()
{
    currentMs = 0;
    sinceSlotMs = 0;
    dts.clear();
}

bool delayCorrectionFromSetting(const QVariant &stored)
{
    const QString text = stored.toString().trimmed().toLower();
    return text != QLatin1String("false") && text != QLatin1String("0");
}
