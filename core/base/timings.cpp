#include "core/base/timings.h"

Timings &Timings::current()
{
    static Timings timings;
    return timings;
}
