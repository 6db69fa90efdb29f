/*
 * Decodes one code, carrying the step index and predictor between calls.
 */
#include "decode/capture.h"
#include "kiwi/adpcmstep.h"

qint16 KiwiAudioCapture::decodeAdpcmNibble(int code)
{
    return ImaAdpcm::decodeStep(code, adpcmStepIndex, adpcmPredictor);
}
