#include "residentmemory.h"

#include "filecontent.h"

#include <QByteArrayList>

#include <malloc.h>

qint64 residentKib()
{
    malloc_trim(0);
    for (const QByteArray &line : readFile(QStringLiteral("/proc/self/status")).split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}
