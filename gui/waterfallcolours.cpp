#include "gui/waterfallcolours.h"

#include <QtGlobal>
#include <algorithm>
#include <array>

namespace {

// The viridis colour map at nine even steps, its darkest end turned to a
// deep blue so the noise floor recedes.
constexpr std::array<std::array<int, 3>, 9> anchors{{
    {8, 10, 45}, {50, 30, 110}, {59, 81, 139}, {44, 113, 142}, {33, 144, 141},
    {39, 173, 129}, {92, 200, 99}, {170, 220, 50}, {253, 231, 37},
}};

std::array<QRgb, 256> paletteTable()
{
    std::array<QRgb, 256> table{};
    const int steps = int(anchors.size()) - 1;
    for (int i = 0; i < 256; ++i) {
        const double at = i / 255.0 * steps;
        const int low = qMin(int(at), steps - 1);
        const double t = at - low;
        int channel[3];
        for (int c = 0; c < 3; ++c)
            channel[c] = qRound(anchors[low][c] + t * (anchors[low + 1][c] - anchors[low][c]));
        table[i] = qRgb(channel[0], channel[1], channel[2]);
    }
    return table;
}

// The share of a line's bins below its floor: low enough that a band full
// of signals still shows its noise between them.
constexpr double floorPercentile = 0.2;
// How much of each new line's percentile the floor takes: about a second
// and a half of lines to follow a change in the receiver's gain.
constexpr double floorFollow = 1.0 / 8;

} // namespace

QRgb waterfallColour(double level)
{
    static const std::array<QRgb, 256> table = paletteTable();
    return table[qBound(0, int(level * 255 + 0.5), 255)];
}

double WaterfallScale::spanForContrast(int contrast)
{
    return 50.0 - 0.4 * qBound(0, contrast, 100);
}

double WaterfallScale::level(float levelDb, double noiseFloorDb) const
{
    return (levelDb - noiseFloorDb - floorOffsetDb) / spanDb;
}

double NoiseFloor::add(const float *levelsDb, int count)
{
    if (count <= 0)
        return floorDb;
    scratch.resize(count);
    std::copy(levelsDb, levelsDb + count, scratch.begin());
    const auto nth = scratch.begin() + int(count * floorPercentile);
    std::nth_element(scratch.begin(), nth, scratch.end());
    floorDb = started ? floorDb + floorFollow * (*nth - floorDb) : *nth;
    started = true;
    return floorDb;
}
