#pragma once

#include "ft8audio.h"

#include <QByteArray>
#include <QList>
#include <QVector>

// Three FT8 periods of a lively band: QSOs in progress and calls at SNRs
// from -3 to -19 dB across the audio range, with signals in the 100 Hz
// overlaps of neighbouring decode slices. The screenshot, the offline demo
// and the end-to-end test all play them, so what one shows the others prove.
const QList<QList<Ft8Signal>> &sampleBandPeriods();

// One period's audio, each mixed over its own noise; empty when ft8sim fails.
QByteArray sampleBandAudio(int period);

// The samples of one slot's audio, as the simulated receiver keeps its
// recordings.
QVector<qint16> slotSamples(const QByteArray &audio);
