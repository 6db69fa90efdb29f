#pragma once

#include "core/decode/decodelines.h"

#include <QHash>
#include <QList>
#include <QSet>

// One decode pass of one slot that is ready to go out: its slices' records
// merged, without the messages an earlier pass of the slot delivered.
struct FinishedPass
{
    qint64 slotStartMs = 0;
    bool early = false;
    QList<Ft8Decode> decodes;
    // Everything the pass found, those delivered before included: what the
    // delay correction learns from.
    QList<Ft8Decode> found;
};

// A channel's slots between their cut and their delivery. The records of a
// pass's four slices are gathered until all have reported, and finished
// passes go out in the order they were handed in (slot after slot, a slot's
// early pass before its whole one). A message goes out once per slot: the
// whole slot's pass finds an early pass's decodes again, and they are left
// out then.
class SlotDecodes
{
public:
    static constexpr int sliceCount = 4;

    // A pass handed to the decoder.
    void expect(qint64 slotStartMs, bool early);
    // A pass the decoder gave up on; the passes it held back are returned.
    QList<FinishedPass> drop(qint64 slotStartMs, bool early);

    struct SliceResult
    {
        // The slice's records not delivered before for the slot.
        QList<Ft8Decode> fresh;
        // The passes now ready, in order.
        QList<FinishedPass> finished;
    };
    // One slice's records of a pass that is expected; nothing otherwise.
    SliceResult addSlice(qint64 slotStartMs, bool early, const QList<Ft8Decode> &decodes);

    // True while a pass is out for decoding.
    bool decoding() const { return !order.isEmpty(); }
    void clear();

private:
    struct Pending
    {
        qint64 slotStartMs = 0;
        bool early = false;
        int reportedSlices = 0;
        QList<Ft8Decode> decodes;
        // The message keys its slices delivered.
        QSet<QString> sliceKeys;
        bool done() const { return reportedSlices >= sliceCount; }
    };

    QList<Ft8Decode> fresh(qint64 slotStartMs, const QList<Ft8Decode> &decodes) const;
    // A slice's records that neither a finished pass of the slot nor the
    // slices of its other pass delivered: the whole pass's first slices
    // may be done before the early pass has all of its own.
    QList<Ft8Decode> freshInSlice(const Pending &pass, const QList<Ft8Decode> &decodes) const;
    QList<FinishedPass> deliverReady();

    QList<Pending> order;
    // The message keys delivered for each slot still expected.
    QHash<qint64, QSet<QString>> delivered;
};
