#pragma once

#include "kiwisim/adpcmencoder.h"
#include "kiwisim/audioloop.h"

#include <QByteArray>
#include <QList>

// The audio stream of one receiver connection as compressed SND frames.
// Given a time, it produces the frames due by then; whoever calls it decides
// whether that time is the wall clock (paced) or a simulated one.
class SndProducer
{
public:
    static constexpr int samplesPerFrame = 2048;
    static constexpr int frameSize = 10 + samplesPerFrame / 2;

    struct Settings
    {
        // The receiver's true audio rate; a rate other than 12000 drops or
        // repeats samples of the recordings as a real receiver's clock does.
        double sampleRate = 12000;
        // How much later than its moment each sample is heard.
        int networkDelayMs = 0;
        int sMeterDbm = -73;
        // Frames whose last sample's moment falls in the stretch from
        // lossStartMs for lossMs are lost on the way: encoded and numbered
        // as always, but never sent, so the sequence numbers jump.
        qint64 lossStartMs = 0;
        int lossMs = 0;
    };

    SndProducer(const Settings &settings, const AudioLoop &audio, qint64 startMs);

    // Every frame whose last sample's moment lies at or before nowMs and
    // that has not been produced yet, in stream order.
    QList<QByteArray> framesDue(qint64 nowMs);

    // The frames from now on carry these recordings, as a receiver's audio
    // follows a retune without a new connection.
    void retune(const AudioLoop &recordings) { audio = &recordings; }

    qint64 framesProduced() const { return produced; }
    qint64 framesLost() const { return lost; }

    // The samples frame number (from 0) carries, as the recordings hold them.
    QVector<qint16> frameSamples(qint64 frame) const;

private:
    QByteArray frame();
    bool isLost(qint64 frame) const;

    Settings settings;
    const AudioLoop *audio;
    qint64 startMs;
    qint64 produced = 0;
    qint64 lost = 0;
    ImaAdpcmEncoder encoder;
};
