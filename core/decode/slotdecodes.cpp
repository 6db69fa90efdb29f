#include "core/decode/slotdecodes.h"

#include <algorithm>

void SlotDecodes::expect(qint64 slotStartMs, bool early)
{
    order.append({slotStartMs, early, 0, {}, {}});
}

QList<FinishedPass> SlotDecodes::drop(qint64 slotStartMs, bool early)
{
    if (!early)
        delivered.remove(slotStartMs);
    order.erase(std::remove_if(order.begin(), order.end(),
                               [&](const Pending &pass) {
                                   return pass.slotStartMs == slotStartMs && pass.early == early;
                               }),
                order.end());
    return deliverReady();
}

SlotDecodes::SliceResult SlotDecodes::addSlice(qint64 slotStartMs, bool early, const QList<Ft8Decode> &decodes)
{
    const auto pass = std::find_if(order.begin(), order.end(), [&](const Pending &pending) {
        return pending.slotStartMs == slotStartMs && pending.early == early && !pending.done();
    });
    if (pass == order.end())
        return {};
    SliceResult result;
    result.fresh = freshInSlice(*pass, decodes);
    for (const Ft8Decode &decode : qAsConst(result.fresh))
        if (decode.valid)
            pass->sliceKeys.insert(decode.messageKey);
    pass->decodes += decodes;
    ++pass->reportedSlices;
    result.finished = deliverReady();
    return result;
}

void SlotDecodes::clear()
{
    order.clear();
    delivered.clear();
}

QList<Ft8Decode> SlotDecodes::fresh(qint64 slotStartMs, const QList<Ft8Decode> &decodes) const
{
    const auto seen = delivered.constFind(slotStartMs);
    if (seen == delivered.constEnd())
        return decodes;
    QList<Ft8Decode> kept;
    for (const Ft8Decode &decode : decodes)
        if (!decode.valid || !seen->contains(decode.messageKey))
            kept.append(decode);
    return kept;
}

QList<Ft8Decode> SlotDecodes::freshInSlice(const Pending &pass, const QList<Ft8Decode> &decodes) const
{
    QList<Ft8Decode> kept = fresh(pass.slotStartMs, decodes);
    for (const Pending &other : order) {
        if (other.slotStartMs != pass.slotStartMs || other.early == pass.early)
            continue;
        kept.erase(std::remove_if(kept.begin(), kept.end(),
                                  [&other](const Ft8Decode &decode) {
                                      return decode.valid && other.sliceKeys.contains(decode.messageKey);
                                  }),
                   kept.end());
    }
    return kept;
}

QList<FinishedPass> SlotDecodes::deliverReady()
{
    QList<FinishedPass> ready;
    while (!order.isEmpty() && order.first().done()) {
        const Pending pass = order.takeFirst();
        const QList<Ft8Decode> found = mergeSlotDecodes(pass.decodes);
        const QList<Ft8Decode> merged = fresh(pass.slotStartMs, found);
        QSet<QString> &keys = delivered[pass.slotStartMs];
        for (const Ft8Decode &decode : merged)
            if (decode.valid)
                keys.insert(decode.messageKey);
        ready.append({pass.slotStartMs, pass.early, merged, found});
    }
    // A slot's keys are kept until its whole pass is done: its early pass
    // finishes before the whole slot has even been cut.
    for (const FinishedPass &pass : qAsConst(ready)) {
        if (!pass.early)
            delivered.remove(pass.slotStartMs);
    }
    return ready;
}
