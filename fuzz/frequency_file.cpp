// The frequency file's text.
#include "fuzzinput.h"
#include "core/base/frequency.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<double> mhz = parseFrequencyMhz(QString::fromUtf8(fuzzBytes(data, size)));
    if (!mhz)
        return 0;
    // The range is tested in negated form so that NaN, which fails every comparison, traps as
    // well.
    if (!(*mhz >= 0.001 && *mhz <= 3000.0))
        __builtin_trap();
    formatFrequencyMhz(*mhz);
    return 0;
}
