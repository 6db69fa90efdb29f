#pragma once

#include <QString>
#include <QtGlobal>

// This process's resident memory in KiB once the allocator has given back
// what is free, so that memory a run let go of does not count; -1 where the
// kernel does not say. The trimming itself changes what later readings show.
qint64 residentKib();

// Resident memory as the program holds it, nothing given back first, and
// the most it has held since the start or the last resetResidentPeak(), in
// KiB; -1 where the kernel does not say.
struct ResidentMemory
{
    qint64 kib = -1;
    qint64 peakKib = -1;

    // "N KiB, peak M KiB".
    QString text() const;
};

ResidentMemory residentMemory();

// Starts the peak afresh from what is resident now.
void resetResidentPeak();
