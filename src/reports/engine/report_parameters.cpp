/*
 * Gathers the texts and switches a report prints around its data and stores them in one row of the
 * report work database. Each of the two entry points builds a map from column name to value in
 * memory, adds the caller's lines to it and hands it to one writer. The full version first reads
 * the club database for headings, return address, category texts and messages; the short one reads
 * nothing there. Because the write comes last, an error while reading the club's tables leaves the
 * stored row as it was. Columns missing from the map keep their stored value on an update, which
 * the short version relies on.
 */
#include "reports/engine/report_parameters.h"

#include "core/club_options.h"
#include "core/connections.h"
#include "core/workstation_options.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "reports/engine/report_state.h"
#include "reports/engine/report_work_db.h"

namespace zt::reports {

namespace {

// Texts of one invoice category, held between reading InvoiceCodes and filling the numbered
// fields. Only the abbreviation is trimmed, as it decides whether the category counts as in use.
struct Category
{
    QString abbr, desc, top, bottom;
};

QString text(const db::ResultSet &rs, int row, const QString &column)
{
    return rs.value(row, column).toString();
}

void setCallersLines(QHash<QString, QVariant> &row, const QString &SortBy, QString &TeamLine, const QString &MeetLine,
                     const QString &MiscLine, const QString &DateLine, bool Double_space, bool Incl_phones,
                     int Incl_lastpayment, bool Escrow_Rept, bool Incl_AthBeginDate);
void writeParameterRow(const QHash<QString, QVariant> &row);

} // namespace

void gSetReportParameters(const QString &Title, const QString &SortBy, QString &TeamLine, const QString &MeetLine,
                          const QString &MiscLine, const QString &DateLine, bool Double_space, bool Incl_phones,
                          int Incl_lastpayment, bool Escrow_Rept, bool Incl_AthBeginDate)
{
    if (!gRptDB || !gDataDB)
        throw DbError(91, QStringLiteral("Object variable or With block variable not set"));
    db::Database &club = *gDataDB;
    QHash<QString, QVariant> row;

    // Trimming comes before the cut, so leading blanks don't use up the 78 characters: two blanks
    // and 78 letters keep every letter.
    row["Title"] = Title.trimmed().left(78);
    const db::ResultSet options = club.select(QStringLiteral("SELECT * FROM \"OPTIONS\" LIMIT 1"));
    // An empty OPTIONS table yields null values here instead of a read from a row that isn't
    // there.
    auto option = [&](const QString &name) { return options.isEmpty() ? QVariant() : options.value(0, name); };
    row["header1"] = option("Line1");
    row["header2"] = option("Line2");

    // A negative indent counts as none.
    const QString indent(qMax(0, gInvAddressIndent), QChar(' '));
    QStringList address;
    for (const char *name : {"invoice_addr1", "invoice_addr2", "invoice_addr3"}) {
        const QString line = option(name).toString();
        if (!line.trimmed().isEmpty())
            address.append(indent + line);
    }
    // With an indent of 2, the lines "A", "" and "B" become "  A", "  B" and a single blank. All
    // three fields are written, so no line of an earlier address stays behind.
    for (int i = 0; i < 3; ++i)
        row[QStringLiteral("invoice_addr%1").arg(i + 1)] = i < address.size() ? address[i] : QStringLiteral(" ");
    row["invoice_phone"] = indent + option("invoice_phone").toString();

    // Invoice categories by row 1 to 5; " " for a row with no category in use.
    QHash<int, Category> categories;
    const db::ResultSet codes = club.select(QStringLiteral("SELECT * FROM \"InvoiceCodes\""));
    for (int i = 0; i < codes.size(); ++i) {
        const QString abbr = text(codes, i, "invoice_abbr").trimmed();
        // A later row with the same row_no replaces the earlier one, and numbers outside 1 to 5
        // are stored but not read below.
        if (!abbr.isEmpty())
            categories.insert(codes.value(i, "row_no").toInt(),
                              {abbr, text(codes, i, "invoice_desc"), text(codes, i, "invoice_reportname1"),
                               text(codes, i, "invoice_reportname2")});
    }
    auto orBlank = [](const QString &s) { return s.isEmpty() ? QStringLiteral(" ") : s; };
    for (int n = 1; n <= 5; ++n) {
        const auto it = categories.constFind(n);
        const bool used = it != categories.constEnd();
        row[QStringLiteral("invoice_abbrdesc%1").arg(n)] = used ? orBlank(it->desc) : QStringLiteral(" ");
        row[QStringLiteral("invoice_desctop%1").arg(n)] = used ? orBlank(it->top) : QStringLiteral(" ");
        row[QStringLiteral("invoice_descbott%1").arg(n)] = used ? orBlank(it->bottom) : QStringLiteral(" ");
    }

    // Blanked first, so that a report without a message doesn't print the lines left by the one
    // before.
    for (int n = 1; n <= 12; ++n)
        row[QStringLiteral("msgline_%1").arg(n)] = QStringLiteral(" ");
    if (gInvInclMsg && gInvMsgPtr > 0) {
        const db::ResultSet msg =
            club.select(QStringLiteral("SELECT * FROM \"InvoiceMsg\" WHERE \"msg_ptr\" = ?"), {gInvMsgPtr});
        if (!msg.isEmpty())
            for (int n = 1; n <= 12; ++n)
                row[QStringLiteral("msgline_%1").arg(n)] = msg.value(0, QStringLiteral("msgline_%1").arg(n));
    }
    for (int n = 1; n <= 8; ++n)
        row[QStringLiteral("emailmsgline_%1").arg(n)] = QStringLiteral(" ");
    if (gInvEmailMsgPtr > 0) {
        const db::ResultSet msg =
            club.select(QStringLiteral("SELECT * FROM \"InvoiceEmailMsg\" WHERE \"msg_ptr\" = ?"), {gInvEmailMsgPtr});
        if (!msg.isEmpty()) {
            const QVariant subject = msg.value(0, "msg_name");
            row["invoice_emailsubject"] = subject.isNull() ? QStringLiteral("") : subject.toString();
            // The source columns are named msgline_ here too; the email prefix on the target keeps
            // them apart from the invoice message.
            for (int n = 1; n <= 8; ++n)
                row[QStringLiteral("emailmsgline_%1").arg(n)] = msg.value(0, QStringLiteral("msgline_%1").arg(n));
        }
    }

    setCallersLines(row, SortBy, TeamLine, MeetLine, MiscLine, DateLine, Double_space, Incl_phones, Incl_lastpayment,
                    Escrow_Rept, Incl_AthBeginDate);
    writeParameterRow(row);
}

void gSetReportTitle(const QString &Title, const QString &SortBy, QString &TeamLine)
{
    if (!gRptDB)
        throw DbError(91, QStringLiteral("Object variable or With block variable not set"));
    QHash<QString, QVariant> row;
    row["Title"] = Title.trimmed().left(78);
    // The empty lines and false switches are written as well, so they replace what the previous
    // report left in those columns.
    setCallersLines(row, SortBy, TeamLine, {}, {}, {}, false, false, 0, false, false);
    writeParameterRow(row);
}

namespace {

void setCallersLines(QHash<QString, QVariant> &row, const QString &SortBy, QString &TeamLine, const QString &MeetLine,
                     const QString &MiscLine, const QString &DateLine, bool Double_space, bool Incl_phones,
                     int Incl_lastpayment, bool Escrow_Rept, bool Incl_AthBeginDate)
{
    if (TeamLine.size() > 108)
        TeamLine.truncate(108);
    row["TeamLine"] = TeamLine;
    row["MeetLine"] = MeetLine;
    row["MiscLine"] = MiscLine;
    row["DateLine"] = DateLine;
    row["SortBy"] = SortBy;
    row["Double_space"] = Double_space;
    row["Incl_phones"] = Incl_phones;
    row["Incl_lastpayment"] = Incl_lastpayment;
    row["escrow_rept"] = Escrow_Rept;
    // Taken from the global setting, not from an argument, so both entry points refresh it.
    row["show_schoolyear"] = gShowClass;
    row["Incl_AthBeginDate"] = Incl_AthBeginDate;
}

// Overwrites the named fields of the first RPTWINSX row, or adds the row.
void writeParameterRow(const QHash<QString, QVariant> &row)
{
    db::Database &rpt = *gRptDB;
    db::Transaction tx(rpt);
    // Null when the table is empty, which selects the insert below.
    const QVariant first = rpt.scalar(QStringLiteral("SELECT min(rowid) FROM \"RPTWINSX\""));
    QStringList names;
    QVariantList values;
    // The hash has no fixed order, so names and values are collected in the same pass to keep each
    // placeholder matched to its column.
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        names.append(db::quoteIdent(it.key()));
        values.append(it.value());
    }
    if (first.isNull()) {
        rpt.execute(QStringLiteral("INSERT INTO \"RPTWINSX\" (%1) VALUES (%2)")
                        .arg(names.join(','), QStringList(names.size(), QStringLiteral("?")).join(',')),
                    values);
    } else {
        QStringList sets;
        for (const QString &n : names)
            sets.append(n + QStringLiteral(" = ?"));
        // The rowid goes in last because its placeholder, in the WHERE clause, follows those of
        // the SET list.
        values.append(first);
        rpt.execute(QStringLiteral("UPDATE \"RPTWINSX\" SET %1 WHERE rowid = ?").arg(sets.join(',')), values);
    }
    tx.commit();
}

} // namespace

} // namespace zt::reports
