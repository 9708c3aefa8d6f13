#pragma once
// Put back to its start-up values by resetGlobals (core/state_reset.h).
#include "platform/db/money.h"

#include <QString>

namespace zt {

// Club settings, copied from the OPTIONS row of the club database by
// GetOptions after every open (shell/settings.h); preference forms set them
// after a save.
struct ClubOptions
{
    QString teamAbbr;
    QString teamName;
    QString defaultLSC;
    QString language = QStringLiteral("English"); // report language
    bool showFirstFirst = false;
    QString favorite; // favourite filter in force; empty for none
    // The five codes of the favourite filter in force (FAVORITES row named by
    // favorite); an empty code presets nothing.
    QString favGroup;
    QString favSubGr;
    QString favSXGroup;
    QString favSXSubGr;
    QString favClass;
    bool athPunct0 = false; // report names in proper case
    bool athPunct1 = false; // report names in upper case
    bool showMI = false;
    bool showClass = false;
    bool useAthPrefName = false;
    qint16 labelType = 0;
    bool twoInvoicePayTo = false;
    QString secondPayToAbbr; // category letters payable to the second payee
    Money entryFeeTrigger;
    Money salesTaxRate; // percent
};

inline ClubOptions gClubOptions;

// The names the program reads and writes it by.
inline QString &gTeamAbbr = gClubOptions.teamAbbr;
inline QString &gTeamName = gClubOptions.teamName;
inline QString &gDefaultLSC = gClubOptions.defaultLSC;
inline QString &gLanguage = gClubOptions.language;
inline bool &gShowFirstFirst = gClubOptions.showFirstFirst;
inline QString &gFavorite = gClubOptions.favorite;
inline QString &gFavGroup = gClubOptions.favGroup;
inline QString &gFavSubGr = gClubOptions.favSubGr;
inline QString &gFavSXGroup = gClubOptions.favSXGroup;
inline QString &gFavSXSubGr = gClubOptions.favSXSubGr;
inline QString &gFavClass = gClubOptions.favClass;
inline bool &gAthPunct0 = gClubOptions.athPunct0;
inline bool &gAthPunct1 = gClubOptions.athPunct1;
inline bool &gShowMI = gClubOptions.showMI;
inline bool &gShowClass = gClubOptions.showClass;
inline bool &gUseAthPrefName = gClubOptions.useAthPrefName;
inline qint16 &gLabelType = gClubOptions.labelType;
inline bool &gTwoInvoicePayTo = gClubOptions.twoInvoicePayTo;
inline QString &gSecondPayToAbbr = gClubOptions.secondPayToAbbr;
inline Money &gEntryFeeTrigger = gClubOptions.entryFeeTrigger;
inline Money &gSalesTaxRate = gClubOptions.salesTaxRate;

} // namespace zt
