#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVector>
#include <functional>

// One decode as the waterfall writes it into its slot's band.
struct WaterfallDecode
{
    int df = 0;
    // The label: the sender's call.
    QString call;
    // What hovering shows: the whole decode line.
    QString line;
    // What the highlight rule reads.
    QString text;
    bool highlighted = false;
};

// A line's place among the kept ones: 0 is the newest.
using LineAge = int;

// The lines of the waterfall with their times, and the decodes of the slots
// they show. It keeps a fixed number of lines; the oldest go as new ones
// come, and with their slot's last line a slot's decodes go too.
class WaterfallHistory
{
public:
    WaterfallHistory(int capacity, int binCount);

    int capacity() const { return lineCapacity; }
    int binCount() const { return bins; }
    int lineCount() const { return count; }
    // Every line ever added, the dropped ones included.
    qint64 linesAdded() const { return added; }

    void addLine(const float *levelsDb, double noiseFloorDb, qint64 timeMs);

    const float *levels(LineAge age) const;
    double noiseFloor(LineAge age) const;
    qint64 timeMs(LineAge age) const;
    // The line is the first one seen of its slot, after a line of an earlier one.
    bool startsSlot(LineAge age) const;

    // The ages of the slot's newest and oldest kept line; false when none is kept.
    bool slotLines(qint64 slotStartMs, LineAge *newest, LineAge *oldest) const;

    // Kept only while a line of the slot is.
    void addDecodes(qint64 slotStartMs, const QList<WaterfallDecode> &decodes);
    const QMap<qint64, QList<WaterfallDecode>> &decodes() const { return slotDecodes; }
    void rehighlight(const std::function<bool(const QString &text)> &highlighted);

private:
    int index(LineAge age) const;
    void dropGoneSlots();

    int lineCapacity;
    int bins;
    int count = 0;
    qint64 added = 0;
    int newestIndex = -1;
    QVector<float> levelRows;
    QVector<double> floors;
    QVector<qint64> times;
    QVector<bool> slotStarts;
    QMap<qint64, QList<WaterfallDecode>> slotDecodes;
};

// Stacks labels so that none covers another: each span [left, right) gets
// the first of laneCount lanes (at least one) where it overlaps no label
// placed before it, taking them from the left; when every lane is taken, the
// lane that frees first.
QVector<int> labelLanes(const QVector<QPair<int, int>> &spans, int laneCount);
