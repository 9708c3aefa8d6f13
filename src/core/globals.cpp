/*
 * Puts the program-wide state back to its defaults, first the shared structures and then whatever
 * other code registered a reset function for.
 */
#include "core/globals.h"

#include <vector>

namespace zt {

namespace {

std::vector<void (*)()> &stateResets()
{
    // Built on first call, so a registration made during static initialization finds the list
    // ready whichever source file is initialized first.
    static std::vector<void (*)()> resets;
    return resets;
}

} // namespace

bool registerStateReset(void (*reset)())
{
    stateResets().push_back(reset);
    return true;
}

void resetPrinterChoices()
{
    PrinterState &p = gPrinterState;
    // Only the seven fields copied below change; the rest of gPrinterState keeps its values.
    const PrinterState fresh;
    p.rptPrinter = fresh.rptPrinter;
    p.rptPrinterPort = fresh.rptPrinterPort;
    p.rptPrinterDriver = fresh.rptPrinterDriver;
    p.lblPrinter = fresh.lblPrinter;
    p.lblPrinterPort = fresh.lblPrinterPort;
    p.lblPrinterDriver = fresh.lblPrinterDriver;
    p.rptCopies = fresh.rptCopies;
}

void resetGlobals()
{
    gErrorState = ErrorState{};
    gSessionState = SessionState{};
    gConnections = Connections{};
    gPrinterState = PrinterState{};
    gClubOptions = ClubOptions{};
    gWorkstationOptions = WorkstationOptions{};
    gDatabaseSettings = DatabaseSettings{};
    gCodeLists = CodeLists{};
    for (void (*reset)() : stateResets())
        reset();
}

} // namespace zt
