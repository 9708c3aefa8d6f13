/*
 * Gives storage to the five shared variables that globals.h declares extern, and puts the
 * program-wide state, most of it defined inline in that header, back to its start-up values. The
 * full reset includes the printer reset, which can also run alone and then leaves the other
 * settings as they are.
 */
#include "shell/globals.h"

namespace zt {

QString gErrSource;
int gErrAnswer = 0;
QString gDBShortName;
qint32 gCurAccount = 0;
qint32 gCurAthlete = 0;

void resetPrinterChoices()
{
    gRptPrinter.clear();
    gRptPrinterPort.clear();
    gRptPrinterDriver.clear();
    gLblPrinter.clear();
    gLblPrinterPort.clear();
    gLblPrinterDriver.clear();
    gRptCopies = 1;
}

void resetGlobals()
{
    gErrSource.clear();
    gErrAnswer = 0;
    gDBShortName.clear();
    gCurAccount = 0;
    gCurAthlete = 0;
    gCurTransaction = 0;

    gUserLevel = 0;
    gUserName.clear();
    gDBOpen = false;
    gSingleUser = true;
    gDBPath.clear();
    gRevDate = QDateTime();
    gSport = 0;
    gRegBody.clear();
    gUserRow = 0;
    gComputerName.clear();
    resetPrinterChoices();

    gTeamAbbr.clear();
    gTeamName.clear();
    gDefaultLSC.clear();
    // As with gSingleUser, gPreviewFirst and gRptCopies, the start value is not zero or empty, so
    // it must stay equal to the initializer in globals.h.
    gLanguage = QStringLiteral("English");
    gShowFirstFirst = false;
    gFavorite.clear();
    gFavGroup.clear();
    gFavSubGr.clear();
    gFavSXGroup.clear();
    gFavSXSubGr.clear();
    gFavClass.clear();
    gAthPunct0 = gAthPunct1 = false;
    gShowMI = gShowClass = gUseAthPrefName = false;
    gLabelType = 0;
    gTwoInvoicePayTo = false;
    gSecondPayToAbbr.clear();
    gEntryFeeTrigger = Money();
    gSalesTaxRate = Money();

    gBrowseShowAges = gBrowseShowBirthDate = gBrowseShowClassYear = false;
    gBrowseShowRegID = gBrowseShowPrefName = false;
    gInvMsgPtr = gInvEmailMsgPtr = 0;
    gInvInclMsg = gInvSkipIfBalDueLessThan = gInvSkipIfNoTrans = false;
    gInvShowAthletes = gInvShowAthleteGroups = false;
    gInvSortOrder = 0;
    gHistSinceDate = QDate();
    gHistSortOrder = 0;
    gPreviewFirst = true;
    gPaperSize = 0;

    // Clearing removes even the empty record the loaders leave, so index 0 is out of range until
    // they run again.
    gGroupArray.clear();
    gPoolArray.clear();
    gPayCodeArray.clear();
    gInvCodeArray.clear();
    gInvSubArray.clear();
    gTranDescArray.clear();
}

} // namespace zt
