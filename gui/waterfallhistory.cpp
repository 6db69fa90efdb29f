#include "gui/waterfallhistory.h"

#include "core/decode/slot.h"

#include <algorithm>
#include <limits>
#include <numeric>

WaterfallHistory::WaterfallHistory(int capacity, int binCount)
    : lineCapacity(capacity)
    , bins(binCount)
    , levelRows(capacity * binCount)
    , floors(capacity)
    , times(capacity)
    , slotStarts(capacity)
{
}

int WaterfallHistory::index(LineAge age) const
{
    return (newestIndex - age + lineCapacity) % lineCapacity;
}

void WaterfallHistory::addLine(const float *levelsDb, double noiseFloorDb, qint64 timeMs)
{
    const bool startsNewSlot = count > 0 && slotStartOf(timeMs) > slotStartOf(this->timeMs(0));
    newestIndex = (newestIndex + 1) % lineCapacity;
    std::copy(levelsDb, levelsDb + bins, levelRows.begin() + newestIndex * bins);
    floors[newestIndex] = noiseFloorDb;
    times[newestIndex] = timeMs;
    slotStarts[newestIndex] = startsNewSlot;
    count = qMin(count + 1, lineCapacity);
    ++added;
    dropGoneSlots();
}

const float *WaterfallHistory::levels(LineAge age) const
{
    return levelRows.constData() + index(age) * bins;
}

double WaterfallHistory::noiseFloor(LineAge age) const
{
    return floors.at(index(age));
}

qint64 WaterfallHistory::timeMs(LineAge age) const
{
    return times.at(index(age));
}

bool WaterfallHistory::startsSlot(LineAge age) const
{
    return slotStarts.at(index(age));
}

bool WaterfallHistory::slotLines(qint64 slotStartMs, LineAge *newest, LineAge *oldest) const
{
    bool found = false;
    for (LineAge age = 0; age < count; ++age) {
        const qint64 slot = slotStartOf(timeMs(age));
        if (slot < slotStartMs)
            break;
        if (slot > slotStartMs)
            continue;
        if (!found)
            *newest = age;
        *oldest = age;
        found = true;
    }
    return found;
}

void WaterfallHistory::addDecodes(qint64 slotStartMs, const QList<WaterfallDecode> &decodes)
{
    LineAge newest = 0;
    LineAge oldest = 0;
    if (!decodes.isEmpty() && slotLines(slotStartMs, &newest, &oldest))
        slotDecodes[slotStartMs] += decodes;
}

void WaterfallHistory::rehighlight(const std::function<bool(const QString &)> &highlighted)
{
    for (QList<WaterfallDecode> &decodes : slotDecodes) {
        for (WaterfallDecode &decode : decodes)
            decode.highlighted = highlighted(decode.text);
    }
}

void WaterfallHistory::dropGoneSlots()
{
    const qint64 oldestSlot = slotStartOf(timeMs(count - 1));
    while (!slotDecodes.isEmpty() && slotDecodes.firstKey() < oldestSlot)
        slotDecodes.erase(slotDecodes.begin());
}

QVector<int> labelLanes(const QVector<QPair<int, int>> &spans, int laneCount)
{
    QVector<int> order(spans.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&spans](int a, int b) { return spans.at(a).first < spans.at(b).first; });
    const int lanes = qMax(1, laneCount);
    QVector<int> laneEnds(lanes, std::numeric_limits<int>::min());
    QVector<int> chosen(spans.size());
    for (const int label : order) {
        const QPair<int, int> &span = spans.at(label);
        int lane = int(std::find_if(laneEnds.begin(), laneEnds.end(), [&span](int end) { return end <= span.first; })
                       - laneEnds.begin());
        if (lane == lanes)
            lane = int(std::min_element(laneEnds.begin(), laneEnds.end()) - laneEnds.begin());
        laneEnds[lane] = qMax(laneEnds[lane], span.second);
        chosen[label] = lane;
    }
    return chosen;
}
