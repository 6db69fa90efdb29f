#pragma once

#include <QRgb>
#include <QVector>

// How the waterfall turns a bin's level into a colour: dark blue at the
// noise floor through to yellow, on a perceptual scale so that equal steps
// in dB look like equal steps in brightness.

// The colour of a level from 0 (floor) to 1 (top); outside values are held
// at the ends.
QRgb waterfallColour(double level);

// Where the colour scale sits: its bottom at the noise floor plus
// floorOffsetDb, its top spanDb above that.
struct WaterfallScale
{
    double floorOffsetDb = 0;
    double spanDb = 30;

    // The Contrast slider (0 to 100) narrows the span from 50 dB to 10 dB.
    static constexpr int defaultContrast = 50;
    static double spanForContrast(int contrast);
    // The Floor slider moves the bottom from 20 dB below the noise floor to
    // 20 dB above it.
    static constexpr int floorOffsetLimitDb = 20;
    static constexpr int defaultFloorOffsetDb = 3;

    double level(float levelDb, double noiseFloorDb) const;
};

// The running noise floor: a low percentile of each line's bins, followed
// smoothly so that a burst of strong signals does not lift it at once.
class NoiseFloor
{
public:
    // The line's levels move the floor; returns the floor after them.
    double add(const float *levelsDb, int count);
    double value() const { return floorDb; }

private:
    QVector<float> scratch;
    double floorDb = 0;
    bool started = false;
};
