#pragma once

#include <QString>
#include <QStringList>
#include <QByteArray>
#include <optional>

class KiwiAudioCapture;

// What became of one SND frame that carries audio.
struct SndAudioTaken
{
    // Why the capture could not start; the frame was not taken then.
    QString armError;
    // The frames lost before it, for the frame log; empty when none were.
    QString lostFrames;
    // The corrections the slots took, for the activity log.
    QStringList corrections;
};

// Takes one SND frame that carries audio into the capture, arming it first
// when it is not, at nowMs. lastSequence is the number of the frame before,
// and becomes this one's. Lost frames would pull every later sample forward
// on the clock and put the slots off their quarter minutes, so silence of
// their length stands in for them; past half a slot nothing can save the
// slot, and it is dropped.
SndAudioTaken takeSndAudio(KiwiAudioCapture &capture, std::optional<quint32> &lastSequence,
                           const QByteArray &sndFrame, qint64 nowMs);
