#pragma once

namespace zt::db {

// Hands the heap a long command freed back to the system: the allocator
// would otherwise keep it for the rest of the session, the free room lying
// spread among blocks still in use. Never throws.
void ReturnFreedHeap();

// The first member of what holds a long command's data (a billing run's
// lines): once the members after it are gone, what they took of the heap
// goes back to the system.
struct FreedHeapReturned
{
    FreedHeapReturned() = default;
    FreedHeapReturned(const FreedHeapReturned &) = default;
    FreedHeapReturned &operator=(const FreedHeapReturned &) = default;
    ~FreedHeapReturned() { ReturnFreedHeap(); }
};

} // namespace zt::db
