#pragma once

#include <QtGlobal>

// The IMA ADPCM encoder of a receiver: its state runs on from frame to frame
// and mirrors the state of the client's decoder.
class ImaAdpcmEncoder
{
public:
    // The four-bit code for the sample; the state moves to the value the
    // decoder will reconstruct.
    int encode(qint16 sample);

    int predictor() const { return predicted; }
    int stepIndex() const { return index; }

private:
    int predicted = 0;
    int index = 0;
};
