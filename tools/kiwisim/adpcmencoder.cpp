#include "kiwisim/adpcmencoder.h"

#include "core/link/adpcmstep.h"

int ImaAdpcmEncoder::encode(qint16 sample)
{
    int step = ImaAdpcm::stepSizes[index];
    int difference = sample - predicted;
    int code = 0;
    if (difference < 0) {
        code = 8;
        difference = -difference;
    }
    // Successive approximation of the difference by step, step/2, step/4,
    // with the decoder's reconstruction built alongside.
    int reconstructed = step >> 3;
    // With step 16 and difference 21, bits 4 and 1 are set: code 5, reconstructed 2 + 16 + 4 = 22.
    for (int bit = 4; bit >= 1; bit >>= 1) {
        if (difference >= step) {
            code |= bit;
            difference -= step;
            reconstructed += step;
        }
        step >>= 1;
    }
    predicted = qBound(-32768, code & 8 ? predicted - reconstructed : predicted + reconstructed,
                       32767);
    index = qBound(0, index + ImaAdpcm::indexAdjustments[code], ImaAdpcm::maxStepIndex);
    return code;
}
