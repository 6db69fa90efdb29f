#pragma once

#include "core/base/repeatedfailure.h"
#include "core/decode/decodejob.h"
#include "core/base/mode.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <memory>

class DecoderPool;

// What one channel hands the decoder for one slot: the audio of the whole
// slot, or for an early decode its first part.
struct SlotWork
{
    qint64 slotStartMs = 0;
    QByteArray audio;
    Mode mode = Mode::Ft8;
    int depth = 2;
    bool early = false;
    QString captureDir;
    // The listener's call for jt9's a-priori decoding; blank for none.
    QString myCall;
};

// One channel's line to the shared decoder: it hands in slots and gets
// their slices' lines back, on the GUI thread, for its own slots only.
class DecoderQueue : public QObject
{
    Q_OBJECT

public:
    explicit DecoderQueue(DecoderPool *pool, QObject *parent = nullptr);
    ~DecoderQueue() override;

    // Decodes the slot in its four slices, once processes are free for it.
    void submit(const SlotWork &work);
    // Forgets every slot handed in: those waiting are not decoded, the
    // lines of those running are not delivered.
    void clear();

Q_SIGNALS:
    // One slice's decode lines, as each slice finishes.
    void sliceDecoded(qint64 slotStartMs, bool early, const QStringList &lines);
    // A slot the decoder gave up on: it fell too far behind.
    void slotDropped(qint64 slotStartMs, bool early);
    void activity(const QString &text);

private:
    friend class DecoderPool;
    void tellSliceWrites(const SliceWriteFailures &failures);

    QPointer<DecoderPool> pool;
    // Slots dropped because the decoder fell behind, told once while it lasts.
    RepeatedFailure backlog;
    RepeatedFailure slotAudioWrites;
    RepeatedFailure planWrites;
};

// Every channel's slots go to one set of jt9 processes, as many as the
// machine has cores (four at least, so that one slot's slices run at once).
// Slots are taken oldest first, whichever channel they come from, and a
// slot's slices are started one after the other, so that they run together
// when processes are free.
class DecoderPool : public QObject
{
    Q_OBJECT

public:
    explicit DecoderPool(int processes = defaultProcesses(), QObject *parent = nullptr);
    // Waits for the jt9 runs under way.
    ~DecoderPool() override;

    static int defaultProcesses();
    int processes() const { return processLimit; }
    // Slices running now, and slots with slices still to start.
    int runningSlices() const { return running; }
    int waitingSlots() const;

private:
    friend class DecoderQueue;
    struct Job;

    void submit(DecoderQueue *queue, const SlotWork &work);
    void forget(const DecoderQueue *queue);
    // When a channel's slots would span more than a minute, its waiting
    // early decodes go first, then its oldest waiting slot; false when none
    // waits and the new slot is the one dropped.
    bool makeRoom(DecoderQueue *queue, const SlotWork &work);
    void dispatch();
    void startSlice(const std::shared_ptr<Job> &job);
    void sliceFinished(const std::shared_ptr<Job> &job, const QStringList &lines,
                       const SliceWriteFailures &failures);

    int processLimit;
    int running = 0;
    quint64 nextSerial = 0;
    QList<std::shared_ptr<Job>> jobs;
    QThreadPool threads;
};
