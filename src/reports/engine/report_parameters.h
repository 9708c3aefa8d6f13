#pragma once
// The report-parameter row: the single row of RPTWINSX in the report work
// database that every layout reads its headings, title and options from.
#include <QString>

namespace zt::reports {

// Overwrites the first RPTWINSX row (adds it when the table is empty) with
// the title (trimmed, cut to 78), the club's heading lines, the invoice
// return address (blank lines skipped, the rest moved up and indented by
// gInvAddressIndent), the invoice category texts, the current invoice and
// invoice e-mail messages, the team line (cut to 108 characters, in the
// caller's variable too) and the caller's lines and options.
// Throws DbError when a database is not open or a value does not fit its field.
void gSetReportParameters(const QString &Title, const QString &SortBy, QString &TeamLine, const QString &MeetLine,
                          const QString &MiscLine, const QString &DateLine, bool Double_space, bool Incl_phones,
                          int Incl_lastpayment, bool Escrow_Rept, bool Incl_AthBeginDate);

// Sets the title and the caller's lines of the RPTWINSX row (as
// gSetReportParameters does for a plain list) and keeps the club's heading
// lines, return address, category texts and messages that were written
// there last: for a list made by a run that wrote them just before, so that
// its report reads nothing of the club. Throws DbError when the report work
// database is not open or cannot be written.
void gSetReportTitle(const QString &Title, const QString &SortBy, QString &TeamLine);

} // namespace zt::reports
