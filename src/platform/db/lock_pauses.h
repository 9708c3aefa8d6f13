#pragma once
// The pauses of every wait for another connection's lock (the engine's busy
// wait, a commit's wait for readers, a transaction's wait for the write
// lock), told to one listener of the program: a thread that sleeps in them
// takes no input, and what the user gives meanwhile is what the listener
// may want to know the time of. The waits of a thread for the program's own
// worker are told to a listener of their own: the worker may itself wait
// for another workstation's lock meanwhile, on its own thread.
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

// What a wait of the calling thread outside the connection's busy wait is for.
enum class WaitFor {
    // Another workstation (a file's own lock that it holds): the thread is
    // held by it for as long as the wait lasts.
    AnotherWorkstation,
    // The program's own worker (a connection lent to it, its first rows, its
    // end): the thread is held by another workstation only while the worker
    // waits for that workstation's lock meanwhile.
    OwnWorker,
};

// A wait of the calling thread outside the connection's busy wait: one of
// WaitFor::AnotherWorkstation is told to the lock pause listener as one
// pause, from the wait's beginning to its end, for as long as it lives; one
// of WaitFor::OwnWorker to the worker wait listener as it begins and ends.
class ToldWait
{
public:
    explicit ToldWait(WaitFor what);
    ~ToldWait();
    ToldWait(const ToldWait &) = delete;
    ToldWait &operator=(const ToldWait &) = delete;

private:
    WaitFor m_for;
};

// Waits for `done`, work of the program's own worker, as a ToldWait when it
// is not done yet (a wait for work already done is no wait).
void waitTold(const std::future<void> &done);

// Called on the waiting thread as a wait for the program's own worker
// begins (`waiting` true) and ends (false). It must be quick and must not
// throw.
using WorkerWaitListener = void (*)(bool waiting);

// Installs `listener` for every thread; null removes it.
void setWorkerWaitListener(WorkerWaitListener listener);

// How many ToldWaits have begun in the program (a test gives its input
// once the wait it watches has begun).
long long toldWaitsBegun();

// How many waits the calling thread has begun (each one told to the
// listener with `first`): a paint or a turn of the event loop that began
// none did not wait for another workstation, however long it took.
long long waitsBegunOnThisThread();

// How many waits of every kind the calling thread has begun: those above,
// and every wait for the program's own worker (a use of a connection lent
// to it held at the connection's gate, its first rows, its end), which
// lasts as long as the worker is kept out by another workstation. A paint
// that began none did not wait at all.
long long everyWaitBegunOnThisThread();

} // namespace zt::db

namespace zt::db::detail {

// Tells the listener, if any, of a pause (see LockPauseListener).
void tellLockPause(bool sleeping, bool first) noexcept;
// Tells the listener, if any, of a wait for a worker (see WorkerWaitListener).
void tellWorkerWait(bool waiting) noexcept;

} // namespace zt::db::detail
