#pragma once

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace zt {

// Sets up the process's heap for the work of a club database, once, first
// thing in main(), before any other allocation of size.
//
// Freed memory stays in the heap for the next window or report instead of
// going back to the system at once. A list of tens of thousands of accounts
// that is read again each time its window opens then lands in pages the
// process already has, instead of pages the system must map and clear anew
// (on a virtual machine each such page costs several microseconds). Blocks
// up to 32 MiB (the most the allocator takes from its heap) come from the
// heap, so that a freed one is used again, and the heap's free top goes back
// to the system only past 256 MiB.
//
// The first 192 MiB of the heap are taken at once (address space only) and
// marked for large pages where the system offers them on request: the page
// cache of a big club (the 64 MB of a connection fill in a report or a list
// that reads much of it) then fills two megabytes a time instead of four
// kilobytes, about five hundred times fewer page faults. Where the system
// has no large pages the mark does nothing.
inline void SetUpProcessHeap()
{
    constexpr std::size_t kMiB = 1024 * 1024;
    constexpr std::size_t kLargePage = 2 * kMiB;
    constexpr std::size_t kFirstHeap = 192 * kMiB; // below the trim threshold, so that it is not handed back
    mallopt(M_MMAP_THRESHOLD, 32 * kMiB);
    mallopt(M_TRIM_THRESHOLD, 256 * kMiB);
    mallopt(M_TOP_PAD, kFirstHeap);
    // A block larger than the heap's free top makes the heap grow, by the
    // block and the pad; freed, it leaves the whole of it as the free top.
    void *first = std::malloc(mallinfo2().keepcost + 64);
    void *const top = sbrk(0);
    if (first && top != reinterpret_cast<void *>(-1)) {
        const auto begin = (reinterpret_cast<std::uintptr_t>(first) + kLargePage - 1) & ~std::uintptr_t(kLargePage - 1);
        const auto end = reinterpret_cast<std::uintptr_t>(top) & ~std::uintptr_t(kLargePage - 1);
        // Only the heap's own new room: an allocator of another kind (a
        // checking build's) hands out blocks far from the heap's top.
        if (end > begin && end - begin <= kFirstHeap + 32 * kMiB)
            madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
    }
    std::free(first);
    // Later growth of the heap asks the system for what it needs, as usual.
    mallopt(M_TOP_PAD, 128 * 1024);
}

// The most resident memory the process has held since its start, or since
// the mark was last set back (writing "5" to /proc/self/clear_refs), in KiB:
// the VmHWM line of /proc/self/status; 0 where the system does not tell it.
inline long long PeakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atoll(line.c_str() + 6);
    return 0;
}

} // namespace zt
