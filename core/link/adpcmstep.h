#pragma once

#include <QtGlobal>

// The IMA (DVI) ADPCM tables and one decoding step. The receiver's encoder
// keeps the same state, so the step must follow the standard exactly.
namespace ImaAdpcm {

constexpr int maxStepIndex = 88;

// Step sizes 7 to 32767, indexed 0 to 88.
extern const int stepSizes[maxStepIndex + 1];

// Change of the step index for codes 0 to 15.
extern const int indexAdjustments[16];

// Decodes the low four bits of code against the running state and returns
// the new predictor as the sample. Results are clamped, never wrapped.
qint16 decodeStep(int code, int &stepIndex, int &predictor);

} // namespace ImaAdpcm
