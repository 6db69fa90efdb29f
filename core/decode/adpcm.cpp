#include "core/decode/capture.h"
#include "core/link/adpcmstep.h"

qint16 KiwiAudioCapture::decodeAdpcmNibble(int code)
{
    return ImaAdpcm::decodeStep(code, adpcmStepIndex, adpcmPredictor);
}
