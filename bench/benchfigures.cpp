#include "benchfigures.h"

#include "core/decode/jt9rules.h"
#include "support/realjt9.h"

#include <QThread>

#include <sched.h>
#include <sys/resource.h>

int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : QThread::idealThreadCount();
}

double cpuSeconds()
{
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
                 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

QList<Ft8Decode> fullBandDecodes(const QString &folder, const QString &wavPath, Mode mode)
{
    const Jt9Run run{mode, 2, 0, 3000, QString(), wavPath};
    return mergeSlotDecodes(realJt9Decodes(folder, jt9Arguments(run), mode));
}
