/*
 * Takes memory figures from the kernel's text status of this process; a field that is not found
 * gives -1.
 */
#include "residentmemory.h"

#include "filecontent.h"

#include <QByteArrayList>
#include <QFile>

#include <malloc.h>

namespace {

// A "Name:   N kB" line of /proc/self/status.
qint64 statusKib(const QByteArray &status, const QByteArray &name)
{
    // The colon keeps a longer name from matching. From "VmRSS:   5120 kB" the part after the
    // colon is trimmed and split, which leaves 5120.
    for (const QByteArray &line : status.split('\n'))
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').first().toLongLong();
    return -1;
}

QByteArray processStatus()
{
    return readFile(QStringLiteral("/proc/self/status"));
}

} // namespace

qint64 residentKib()
{
    malloc_trim(0);
    return statusKib(processStatus(), "VmRSS");
}

QString ResidentMemory::text() const
{
    return QStringLiteral("%1 KiB, peak %2 KiB").arg(kib).arg(peakKib);
}

ResidentMemory residentMemory()
{
    // One reading serves both figures, so they belong to the same moment.
    const QByteArray status = processStatus();
    return {statusKib(status, "VmRSS"), statusKib(status, "VmHWM")};
}

void resetResidentPeak()
{
    // Writing 5 to clear_refs sets the peak to the resident size of now.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}
