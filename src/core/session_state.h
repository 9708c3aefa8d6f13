#pragma once
// Put back to its start-up values by resetGlobals (core/state_reset.h).
#include <QDateTime>
#include <QString>

namespace zt {

// The log-in and the club database: who is logged in, in which mode, which
// database is chosen or open, and what is being worked on in it.
struct SessionState
{
    int userLevel = 0;      // 1 administrator, 2 staff, 3 report-only; 0 nobody logged in
    QString userName;       // the logged-in user's name
    int userRow = 0;        // the logged-in user's slot in the password file, 0 to 8
    QString computerName;   // this computer's name, as the logged-on marks carry it
    QDateTime revDate;      // the program's revision date, shown by the About box
    bool dbOpen = false;    // a club database is open
    bool singleUser = true; // the club database is (to be) opened exclusively
    QString dbPath;         // the club database to open or already open; empty = none
    QString dbShortName;    // its file name without folder and extension; empty when none
    QString dbFolder;       // the folder of the current club database (by default ~/ZentallyData)
    int sport = 0;          // the club's sport: 0 swimming, 2 track and field, others
    QString regBody;        // registration body code ("USS", "AUST", ...)
    // The account (Family.family_no) and athlete (athletezt.ath_no) being worked on; 0 when none.
    qint32 curAccount = 0;
    qint32 curAthlete = 0;
    // The account transaction (Transaction.invtran_ptr) being worked on; 0
    // when none. Unlike the two above it survives the close of the club database.
    qint32 curTransaction = 0;
};

inline SessionState gSessionState;

// The names the program reads and writes it by.
inline int &gUserLevel = gSessionState.userLevel;
inline QString &gUserName = gSessionState.userName;
inline int &gUserRow = gSessionState.userRow;
inline QString &gComputerName = gSessionState.computerName;
inline QDateTime &gRevDate = gSessionState.revDate;
inline bool &gDBOpen = gSessionState.dbOpen;
inline bool &gSingleUser = gSessionState.singleUser;
inline QString &gDBPath = gSessionState.dbPath;
inline QString &gDBShortName = gSessionState.dbShortName;
inline QString &gDBFolder = gSessionState.dbFolder;
inline int &gSport = gSessionState.sport;
inline QString &gRegBody = gSessionState.regBody;
inline qint32 &gCurAccount = gSessionState.curAccount;
inline qint32 &gCurAthlete = gSessionState.curAthlete;
inline qint32 &gCurTransaction = gSessionState.curTransaction;

} // namespace zt
