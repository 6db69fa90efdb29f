#pragma once

#include "ft8audio.h"

#include <QByteArray>
#include <QList>

// Three FT8 periods of a lively band: QSOs in progress and calls at SNRs
// from -3 to -19 dB across the audio range, with signals in the 100 Hz
// overlaps of neighbouring decode slices. The screenshot, the offline demo
// and the end-to-end test all play them, so what one shows the others prove.
const QList<QList<Ft8Signal>> &sampleBandPeriods();

// One period's audio, each mixed over its own noise; empty when ft8sim fails.
QByteArray sampleBandAudio(int period);
