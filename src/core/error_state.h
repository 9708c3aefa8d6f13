#pragma once
// Put back to its start-up values by resetGlobals (core/state_reset.h).
#include <QString>

namespace zt {

// The error reporter's context and last answer.
struct ErrorState
{
    // Context text of the procedure whose error is being reported: its
    // module's or form's name, a dot and its own name ("basUtil.OpenLocalDB").
    QString source;
    int answer = 0; // 0 retry, 1 go on, 2 abandon, 3 go on
    // A box about another workstation's lock has been answered other than
    // Retry since the user's current event began: the reads of the same
    // event that the lock keeps out after it (the lists a command reads
    // again once it ends) are logged, not asked about again.
    bool lockAnswered = false;
    // The club file whose last upgrade was left unfinished, a write or look
    // of it kept out by another workstation and given up (empty when none):
    // while it is the open club, a field that the work in hand needs and
    // the club lacks is said to be the upgrade's, once an event.
    QString upgradeLeftFor;
    bool upgradeLeftSaid = false;
};

inline ErrorState gErrorState;

// The names the program reads and writes it by.
inline QString &gErrSource = gErrorState.source;
inline int &gErrAnswer = gErrorState.answer;

} // namespace zt
