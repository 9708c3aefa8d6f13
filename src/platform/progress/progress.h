#pragma once
// How far a long piece of work has come, as the work tells it, and whether
// the user asked it to stop. Work functions take a `const Progress &` and
// tell it their stage, the item they are on and done of total; whatever
// shows it (a progress window, a bar inside a window, a test) listens. An
// empty Progress reports nowhere and never stops the work, so callers that
// show nothing pass {}.
#include <QString>

#include <functional>
#include <memory>

namespace zt {

class Progress
{
public:
    // What the work has told so far.
    struct State
    {
        QString stage;        // what is being done ("Posting...")
        QString detail;       // the item being worked on (a file, a name); cleared by a new stage
        qint64 done = 0;      // of `total`
        qint64 total = 0;     // 0 while unknown: the display shows that work goes on
        int itemPercent = -1; // how far into `detail`, -1 when the work does not say

        // done of total in percent (0 while the total is unknown).
        int percent() const;
    };

    // Told of every change and asked between changes; returns false to stop
    // the work. Once it has said stop, the work is told to stop from then on.
    using Listener = std::function<bool(const State &state)>;

    Progress() = default;
    explicit Progress(Listener listener);

    // Each call below tells the listener and returns whether the work goes on.
    // A new stage: its text, the detail cleared and the count back to 0 of `total`.
    bool stage(const QString &text, qint64 total = 0) const;
    // The item being worked on, and optionally how far into it.
    bool detail(const QString &text, int itemPercent = -1) const;
    // done of total (a total of 0 keeps the one given before).
    bool step(qint64 done, qint64 total = 0) const;
    // Asks without news: between slow calls, while a server is waited on.
    bool keepGoing() const;

    // Whether the listener has said stop (asks it no more).
    bool stopped() const;
    // What was told so far.
    State state() const;
    // Whether anyone listens.
    explicit operator bool() const { return bool(m_shared); }
    // Tells the listener no more (it is going away): copies still held by
    // the work report nowhere from now on, and keep a stop already said.
    void detach() const;

private:
    bool tell() const;

    struct Shared
    {
        Listener listener;
        State state;
        bool stopped = false;
    };
    // Shared, so that copies of one Progress (a work function keeps one in a
    // struct, hands another to a helper) tell one listener of one state.
    std::shared_ptr<Shared> m_shared;
};

} // namespace zt
