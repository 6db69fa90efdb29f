#pragma once

#include <QtGlobal>

// This process's resident memory in KiB once the allocator has given back
// what is free, so that memory a run let go of does not count; -1 where the
// kernel does not say.
qint64 residentKib();
