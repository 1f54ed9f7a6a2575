#include "app/HeapRelease.h"

#include <QThreadPool>

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace HeapRelease {

namespace {

std::atomic<bool> pending { false };

} // namespace

void releaseFreeMemory()
{
#if defined(__GLIBC__)
    if (pending.exchange(true))
        return;
    QThreadPool::globalInstance()->start([] {
        malloc_trim(0);
        pending = false;
    });
#endif
}

bool isPending()
{
    return pending;
}

} // namespace HeapRelease
