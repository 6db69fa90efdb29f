#include "core/decode/decoderpool.h"

#include "core/base/platform.h"
#include "core/decode/slot.h"

#include <QRunnable>
#include <algorithm>

namespace {

// A minute of a channel's audio waits for the decoder at most; real time
// never comes near it, as a slot decodes in a few seconds.
constexpr qint64 mostWaitingMs = 60000;

} // namespace

struct DecoderPool::Job
{
    QPointer<DecoderQueue> queue;
    quint64 serial = 0;
    SlotWork work;
    Jt9Setup decoder;
    int started = 0;
    int finished = 0;
    bool cancelled = false;

    bool waiting() const { return !cancelled && started == 0; }
    bool comesBefore(const Job &other) const
    {
        return work.slotStartMs != other.work.slotStartMs ? work.slotStartMs < other.work.slotStartMs
                                                          : serial < other.serial;
    }
};

DecoderQueue::DecoderQueue(DecoderPool *pool, QObject *parent)
    : QObject(parent), pool(pool)
{
}

DecoderQueue::~DecoderQueue()
{
    clear();
}

void DecoderQueue::submit(const SlotWork &work)
{
    if (pool)
        pool->submit(this, work);
}

void DecoderQueue::clear()
{
    if (pool)
        pool->forget(this);
}

void DecoderQueue::tellSliceWrites(const SliceWriteFailures &failures)
{
    if (failures.slotAudio.isEmpty())
        slotAudioWrites.ended();
    else if (slotAudioWrites.begins())
        Q_EMIT activity(QStringLiteral("Slot audio cannot be written: %1. Slots are not decoded until it can be.")
                            .arg(failures.slotAudio));
    if (failures.plans.isEmpty())
        planWrites.ended();
    else if (planWrites.begins())
        Q_EMIT activity(QStringLiteral("Decoder plans cannot be kept: %1. jt9 works them out again for each slot.")
                            .arg(failures.plans));
}

DecoderPool::DecoderPool(int processes, QObject *parent)
    : QObject(parent), processLimit(qMax(processes, Slot::sliceCount))
{
    threads.setMaxThreadCount(processLimit);
    threads.setExpiryTimeout(-1);
}

DecoderPool::~DecoderPool()
{
    jobs.clear();
    threads.clear();
    threads.waitForDone(-1);
}

int DecoderPool::defaultProcesses()
{
    return qMax(usableProcessorCount(), Slot::sliceCount);
}

int DecoderPool::waitingSlots() const
{
    return int(std::count_if(jobs.cbegin(), jobs.cend(),
                             [](const std::shared_ptr<Job> &job) { return !job->cancelled && job->started < Slot::sliceCount; }));
}

void DecoderPool::submit(DecoderQueue *queue, const SlotWork &work)
{
    if (!work.early && !makeRoom(queue, work))
        return;
    // An early decode helps only while the decoder keeps up.
    if (work.early && std::any_of(jobs.cbegin(), jobs.cend(), [queue](const std::shared_ptr<Job> &job) {
            return job->queue == queue && job->waiting() && !job->work.early;
        })) {
        Q_EMIT queue->slotDropped(work.slotStartMs, true);
        return;
    }
    auto job = std::make_shared<Job>();
    job->queue = queue;
    job->serial = nextSerial++;
    job->work = work;
    job->decoder = Jt9Setup::fromProcess();
    jobs.append(job);
    dispatch();
}

bool DecoderPool::makeRoom(DecoderQueue *queue, const SlotWork &work)
{
    const int limit = int(mostWaitingMs / Modes::slotLengthMs(work.mode));
    const int slots = int(std::count_if(jobs.cbegin(), jobs.cend(), [queue](const std::shared_ptr<Job> &job) {
        return job->queue == queue && !job->cancelled && !job->work.early;
    }));
    if (slots < limit) {
        queue->backlog.ended();
        return true;
    }
    std::shared_ptr<Job> oldest;
    for (auto it = jobs.begin(); it != jobs.end();) {
        const std::shared_ptr<Job> job = *it;
        if (job->queue == queue && job->waiting() && job->work.early) {
            it = jobs.erase(it);
            Q_EMIT queue->slotDropped(job->work.slotStartMs, true);
            continue;
        }
        if (job->queue == queue && job->waiting() && (!oldest || job->comesBefore(*oldest)))
            oldest = job;
        ++it;
    }
    const qint64 dropped = oldest ? oldest->work.slotStartMs : work.slotStartMs;
    if (queue->backlog.begins())
        Q_EMIT queue->activity(QStringLiteral("Slot %1 not decoded: %2 slots are still waiting for jt9.")
                                   .arg(slotLabel(dropped))
                                   .arg(slots));
    // The new slot is the one dropped when none waits; its channel is told
    // either way, as it expects every slot it handed in.
    if (oldest)
        jobs.removeOne(oldest);
    Q_EMIT queue->slotDropped(dropped, false);
    return bool(oldest);
}

void DecoderPool::forget(const DecoderQueue *queue)
{
    for (auto it = jobs.begin(); it != jobs.end();) {
        (*it)->cancelled = (*it)->cancelled || (*it)->queue == queue;
        if ((*it)->cancelled && (*it)->started == (*it)->finished)
            it = jobs.erase(it);
        else
            ++it;
    }
}

void DecoderPool::dispatch()
{
    while (running < processLimit) {
        std::shared_ptr<Job> next;
        for (const std::shared_ptr<Job> &job : qAsConst(jobs))
            if (!job->cancelled && job->started < Slot::sliceCount && (!next || job->comesBefore(*next)))
                next = job;
        if (!next)
            return;
        startSlice(next);
    }
}

void DecoderPool::startSlice(const std::shared_ptr<Job> &job)
{
    SliceJob slice;
    slice.slotStartMs = job->work.slotStartMs;
    slice.slice = job->started++;
    slice.mode = job->work.mode;
    slice.depth = job->work.depth;
    slice.myCall = job->work.myCall;
    slice.early = job->work.early;
    slice.captureDir = job->work.captureDir;
    slice.audio = job->work.audio;
    ++running;
    QPointer<DecoderPool> self(this);
    // The runnable holds copies only; its lines come back by a queued call.
    threads.start(QRunnable::create([self, job, slice, decoder = job->decoder] {
        SliceWriteFailures failures;
        const QStringList lines = decodeSlice(decoder, slice, &failures);
        if (self)
            QMetaObject::invokeMethod(self, [self, job, lines, failures] {
                if (self)
                    self->sliceFinished(job, lines, failures);
            }, Qt::QueuedConnection);
    }));
}

void DecoderPool::sliceFinished(const std::shared_ptr<Job> &job, const QStringList &lines,
                                const SliceWriteFailures &failures)
{
    --running;
    ++job->finished;
    if ((job->cancelled && job->finished == job->started) || job->finished == Slot::sliceCount)
        jobs.removeOne(job);
    if (!job->cancelled && job->queue) {
        job->queue->tellSliceWrites(failures);
        Q_EMIT job->queue->sliceDecoded(job->work.slotStartMs, job->work.early, lines);
    }
    dispatch();
}
