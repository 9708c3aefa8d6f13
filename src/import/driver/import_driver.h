#pragma once
// File > Import: the user picks an interchange file or a zip that holds
// one, backup archives of the maker's programs are refused, the file is
// read and checked, taken or refused by its kind, purpose and producer, its
// header is shown for confirmation and one team of it is chosen; then the
// import dialog runs the scan (Accounts/Athletes) or the entry-fee windows
// take over (Entry Fees). Both imports' windows stand on this driver.
#include "core/state_reset.h"
#include "import/accounts/import_acceptance.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace zt {

// The driver's state kept from one import to the next.
struct ImportDriverState
{
    QString ImportFile; // the file last imported (a zip's member is removed with its folder)
    QString ImportExt;
    QString ImportMaker;
};
ImportDriverState &importDriverState();
// Empties it (a program start).
void resetImportDriverState();
inline const bool kImportDriverStateResets = registerStateReset(&resetImportDriverState);

// What takes the file once its header is confirmed and its team chosen:
// the file's lines, its kind ("OB3", "DX2", "TDX"), its producer and the
// team's code; answers whether the import reached its end.
using ImportHandOn = std::function<bool(const QStringList &lines, const QString &fileType, const QString &maker,
                                        const QString &teamAbbr)>;

// The road of one import: the swimming road (`track` false) takes OB3 files
// and, for entry fees, DX2 files (certified first; an SDIF file refused), the
// track road TDX files. True when the import reached its end (`handOn`
// answered, or the file's kind ended it with its message), false when it
// stopped earlier (cancelled, refused, unreadable, declined).
bool RunImportDriver(QWidget *owner, bool track, ImportMode mode, const ImportHandOn &handOn);

// File > Import > Entry Fees on the same road: a swimming club's OB3 or DX2
// meet file, a track club's TDX meet file; `handOn` runs the fee questions
// and the posting.
bool OpenSwimEntryFeeFile(QWidget *owner, const ImportHandOn &handOn);
bool OpenTrackEntryFeeFile(QWidget *owner, const ImportHandOn &handOn);

} // namespace zt
