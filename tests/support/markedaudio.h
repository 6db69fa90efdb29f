#pragma once

#include <QByteArray>
#include <QVector>
#include <QtGlobal>
#include <functional>

// A receiver whose audio marks every UTC quarter minute with a short tone
// burst, sent in frames of 2048 samples at its true rate over a network
// with jitter. The receiver's clock is UTC; a frame leaves when its last
// sample has been taken, and arrives in order, at whole milliseconds.
class MarkedReceiver
{
public:
    static constexpr int frameSamples = 2048;
    static constexpr qint64 burstMs = 50;
    static constexpr double burstHz = 1000;

    // lateAudioMs: the receiver's audio runs this much behind its clock
    // (a buffer in its own path), so every mark comes that much late in the
    // stream, which the frames' arrival does not show.
    MarkedReceiver(double trueRate, qint64 firstSampleUtcMs, qint64 networkDelayMs = 0, qint64 lateAudioMs = 0);

    // The next frame's samples and when it arrives.
    QVector<qint16> nextFrame();
    qint64 arrivalMs() const { return lastArrivalMs; }

private:
    double rate;
    qint64 originMs;
    qint64 delayMs;
    qint64 lateMs;
    qint64 sent = 0;
    qint64 lastArrivalMs = 0;
    quint32 noise = 12345;
};

// 15 seconds at 12000 samples/s that begin with the burst, for a simulated
// receiver that plays a recording from each quarter minute on.
QVector<qint16> markedRecording();

// How late a slot starts against the quarter-minute mark it holds, in ms
// (negative: early), read from where the burst ends. A slot that is off by
// more than half a slot shows the nearest mark. False when it holds none.
bool slotStartErrorMs(const QByteArray &slotAudio, double *errorMs);

// Slots counted in samples alone, from the first quarter minute at least
// 2.5 s after the first frame arrived: what a capture that trusts the
// nominal rate cuts. The control that shows why slots must be placed.
class CountedSlots
{
public:
    explicit CountedSlots(std::function<void(const QByteArray &slotAudio)> slotCut);

    // One frame's samples, which arrived at arrivalMs; a frame that arrives
    // on or after the first slot's start goes into the slots whole.
    void take(qint64 arrivalMs, const QVector<qint16> &samples);

private:
    std::function<void(const QByteArray &)> slotCut;
    qint64 firstSlotMs = -1;
    bool counting = false;
    QByteArray slot;
};
