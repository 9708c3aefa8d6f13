#pragma once
// Put back to its start-up values by resetGlobals (core/state_reset.h).
#include <QDate>

namespace zt {

// Workstation settings, copied from the LocalOptions row of the system
// database by GetLocalOptions.
struct WorkstationOptions
{
    bool browseShowAges = false;
    bool browseShowBirthDate = false;
    bool browseShowClassYear = false;
    bool browseShowRegID = false;
    bool browseShowPrefName = false;
    qint32 invMsgPtr = 0;
    qint32 invEmailMsgPtr = 0;
    bool invInclMsg = false;
    bool invSkipIfBalDueLessThan = false;
    bool invSkipIfNoTrans = false;
    bool invShowAthletes = false;
    bool invShowAthleteGroups = false;
    qint16 invSortOrder = 0; // 0 by invoice code, otherwise by posting date
    QDate histSinceDate;
    qint16 histSortOrder = 0; // 1 by date
    bool previewFirst = true; // reports show a preview before printing
    qint16 paperSize = 0;     // 0 letter, 1 legal, 2 A4
};

inline WorkstationOptions gWorkstationOptions;

// The names the program reads and writes it by.
inline bool &gBrowseShowAges = gWorkstationOptions.browseShowAges;
inline bool &gBrowseShowBirthDate = gWorkstationOptions.browseShowBirthDate;
inline bool &gBrowseShowClassYear = gWorkstationOptions.browseShowClassYear;
inline bool &gBrowseShowRegID = gWorkstationOptions.browseShowRegID;
inline bool &gBrowseShowPrefName = gWorkstationOptions.browseShowPrefName;
inline qint32 &gInvMsgPtr = gWorkstationOptions.invMsgPtr;
inline qint32 &gInvEmailMsgPtr = gWorkstationOptions.invEmailMsgPtr;
inline bool &gInvInclMsg = gWorkstationOptions.invInclMsg;
inline bool &gInvSkipIfBalDueLessThan = gWorkstationOptions.invSkipIfBalDueLessThan;
inline bool &gInvSkipIfNoTrans = gWorkstationOptions.invSkipIfNoTrans;
inline bool &gInvShowAthletes = gWorkstationOptions.invShowAthletes;
inline bool &gInvShowAthleteGroups = gWorkstationOptions.invShowAthleteGroups;
inline qint16 &gInvSortOrder = gWorkstationOptions.invSortOrder;
inline QDate &gHistSinceDate = gWorkstationOptions.histSinceDate;
inline qint16 &gHistSortOrder = gWorkstationOptions.histSortOrder;
inline bool &gPreviewFirst = gWorkstationOptions.previewFirst;
inline qint16 &gPaperSize = gWorkstationOptions.paperSize;

} // namespace zt
