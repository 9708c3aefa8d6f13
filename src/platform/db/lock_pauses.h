#pragma once
// The pauses of every wait for another connection's lock (the engine's busy
// wait, a commit's wait for readers, a transaction's wait for the write
// lock), told to one listener of the program: a thread that sleeps in them
// takes no input, and what the user gives meanwhile is what the listener
// may want to know the time of.
#include <future>

namespace zt::db {

// Called on the waiting thread, just before a pause's sleep (`sleeping`
// true) and just after it (false); `first` says that the pause is the first
// of its wait (the wait began with it), later pauses of the same wait follow
// however long the work between them took. It must be quick and must not
// throw.
using LockPauseListener = void (*)(bool sleeping, bool first);

// Installs `listener` for every connection and thread; null removes it.
void setLockPauseListener(LockPauseListener listener);

// A wait of the calling thread for another workstation or for a worker's
// read outside the connection's busy wait (a file's own lock, a connection
// lent to a worker, a worker's first rows): told to the listener as one
// pause, from the wait's beginning to its end, for as long as it lives.
class ToldWait
{
public:
    ToldWait();
    ~ToldWait();
    ToldWait(const ToldWait &) = delete;
    ToldWait &operator=(const ToldWait &) = delete;
};

// Waits for `done`, as a ToldWait when it is not done yet (a wait for work
// already done is no pause).
void waitTold(const std::future<void> &done);

// How many ToldWaits have begun in the program (a test gives its input
// once the wait it watches has begun).
long long toldWaitsBegun();

// How many waits the calling thread has begun (each one told to the
// listener with `first`): a paint or a turn of the event loop that began
// none did not wait for another workstation, however long it took.
long long waitsBegunOnThisThread();

} // namespace zt::db

namespace zt::db::detail {

// Tells the listener, if any, of a pause (see LockPauseListener).
void tellLockPause(bool sleeping, bool first) noexcept;

} // namespace zt::db::detail
