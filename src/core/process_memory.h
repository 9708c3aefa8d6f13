#pragma once

#include <malloc.h>

namespace zt {

// Keeps the memory that windows and reports free in the process's heap for
// the next one instead of handing it back to the system at once. A list of
// tens of thousands of accounts that is read again each time its window
// opens then lands in pages the process already has, instead of pages the
// system must map and clear anew (on a virtual machine each such page costs
// several microseconds). Blocks up to 32 MiB (the most the allocator takes
// from its heap) come from the heap, so that a freed one is used again, and
// the heap's free top goes back to the system only past 256 MiB.
// Called once, first thing in main().
inline void KeepFreedMemoryForReuse()
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

} // namespace zt
