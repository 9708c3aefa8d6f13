/*
 * Checks, loads and saves one facility or one invoice category, passed around as a CodeEntry.
 * Loading fills such an entry, and a save takes it back beside the edited one, so that an edit
 * writes only the differences. Both saves follow the same path inside one transaction: find the
 * row, refuse a duplicate code, decide whether a changed code is carried, write the row, then
 * update the rows holding the old code. Their refusals all come before the first write. A carried
 * category code is also renamed in the second-payee list, in OPTIONS and in memory.
 */
#include "settings/facility_codes.h"

#include "core/club_options.h"
#include "platform/db/case_fold.h"
#include "platform/db/database.h"
#include "platform/db/settings_fields.h"
#include "platform/db/transaction.h"
#include "schema/club_tables.h"
#include "settings/options_row.h"

namespace zt::settings {

namespace {

// Spaces alone count as no entry: a box holding only blanks fails a required-field rule, and
// carryCode treats a loaded code of blanks as no code.
bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

std::optional<EntryProblem> problem(const char *message, int box)
{
    // The box number becomes part of the object name (box 3 gives "txtDesc_3"), so the editor's
    // names and the indexes of CodeEntry::boxes must keep the same numbering.
    return EntryProblem{QString::fromUtf8(message), QStringLiteral("txtDesc_%1").arg(box)};
}

// Replaces the code in one field of one table; the old code is matched
// apart from letter case, by the folding the code lists use.
void UpdateCodeInTable(db::Database &dataDb, const QString &table, const QString &field, const QString &newCode,
                       const QString &oldCode)
{
    // SQL cannot bind table and field names, so they are quoted into the text; the two codes are
    // bound as values.
    dataDb.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE foldcase(%2) = foldcase(?)")
                       .arg(db::quoteIdent(table), db::quoteIdent(field)),
                   {newCode, oldCode});
}

// The codes owed to the second payee with `oldCode` replaced by `newCode`.
QString renamedPayToCodes(const QString &codes, const QString &oldCode, const QString &newCode)
{
    if (oldCode.isEmpty())
        return codes;
    QString result;
    // The list is a run of one-character codes without separators, so it is compared character by
    // character: "AEI" with old code "e" and new code "X" gives "AXI". An empty new code drops the
    // letter.
    for (QChar ch : codes)
        result += db::sameApartFromCase(QString(ch), oldCode) ? newCode : QString(ch);
    return result;
}

// The fields of a facility or category entry, as its row stores them.
db::FieldList facilityFields(const CodeEntry &e)
{
    // Built once from the loaded and once from the edited entry, so both lists name the same
    // fields and can be compared value by value.
    return {{QStringLiteral("pool_abbr"), e.boxes[0]},
            {QStringLiteral("pool_name"), e.boxes[1]},
            {QStringLiteral("pool_returnaddrname"), e.boxes[2]},
            {QStringLiteral("pool_payck1"), e.boxes[3]},
            {QStringLiteral("pool_payck2"), e.boxes[4]}};
}

db::FieldList categoryFields(const CodeEntry &e)
{
    return {{QStringLiteral("invoice_abbr"), e.boxes[0]},
            {QStringLiteral("invoice_desc"), e.boxes[1]},
            {QStringLiteral("invoice_reportname1"), e.boxes[2]},
            {QStringLiteral("invoice_reportname2"), e.boxes[3]},
            {QStringLiteral("is_escrow"), e.escrow},
            {QStringLiteral("use_payck2"), e.secondPayee}};
}

} // namespace

// The rules run in box order and the first failure returns, so the user is sent to one box at a
// time. An edit type other than "F" is checked as a category.
std::optional<EntryProblem> CheckCodeEntry(const QString &editType, const CodeEntry &entry, bool yesTwoCks)
{
    const bool facility = editType == QLatin1String("F");
    if (blank(entry.boxes[0]))
        return problem("A code is required", 0);
    if (blank(entry.boxes[1]))
        return facility ? problem("You must enter a Facilty Name", 1) : problem("You must enter a Description", 1);
    if (facility) {
        if (blank(entry.boxes[2]))
            return problem("You must enter a Return Address Name", 2);
        if (blank(entry.boxes[3]))
            return problem("You must enter a Check Payable To Name", 3);
        // The second payee is required only when two payees are in use; otherwise box 4 may stay
        // blank.
        if (yesTwoCks && blank(entry.boxes[4]))
            return problem("You must enter a 2nd Check Payable To Name", 4);
    } else if (blank(entry.boxes[2]) && blank(entry.boxes[3])) {
        // One report name is enough for a category. When both are missing, the focus goes to the
        // first of the pair, box 2.
        return problem("You must enter a Report Name 1 or Report Name 2 or both", 2);
    }
    return std::nullopt;
}

std::optional<CodeEntry> LoadCodeEntry(db::Database &dataDb, const QString &editType, const QString &dataRow)
{
    CodeEntry entry;
    if (editType == QLatin1String("F")) {
        // NOCASE can match several rows whose codes differ only in case; the lowest rowid wins.
        const db::ResultSet rs = dataDb.select(
            QStringLiteral("SELECT pool_abbr, pool_name, pool_returnaddrname, pool_payck1, pool_payck2 FROM %1 "
                           "WHERE pool_abbr = ? COLLATE NOCASE ORDER BY rowid LIMIT 1")
                .arg(db::quoteIdent(club::PoolCodes)),
            {dataRow});
        if (rs.isEmpty())
            return std::nullopt;
        // The SELECT lists its columns in box order, so one index serves both. Reordering the
        // columns would put values into the wrong boxes.
        for (int i = 0; i < 5; ++i)
            entry.boxes[i] = TextOf(rs.rows.first().at(i));
        return entry;
    }
    const db::ResultSet rs = dataDb.select(
        QStringLiteral("SELECT invoice_abbr, invoice_desc, invoice_reportname1, invoice_reportname2, is_escrow, "
                       "use_payck2 FROM %1 WHERE row_no = ?")
            .arg(db::quoteIdent(club::InvoiceCodes)),
        {LeadingWhole(dataRow)});
    if (rs.isEmpty())
        return std::nullopt;
    const QVariantList &row = rs.rows.first();
    // A category fills boxes 0 to 3 only; box 4 stays empty, and columns 4 and 5 are the flags.
    for (int i = 0; i < 4; ++i)
        entry.boxes[i] = TextOf(row.at(i));
    entry.escrow = FlagOf(row.at(4));
    entry.secondPayee = FlagOf(row.at(5));
    return entry;
}

namespace {

// Whether a changed code is carried into the rows holding the old one. A
// blank old code is carried only on the user's word: rows with no code are
// not known to belong to the facility or category being edited.
bool carryCode(const QString &code, const QString &loadedCode, const std::function<bool()> &confirmBlankCarry)
{
    // The code box upper-cases what is typed: a stored lower-case code
    // typed again in capitals is the same code, and nothing is carried.
    if (code == loadedCode || code == db::upperCase(loadedCode))
        return false;
    if (!blank(loadedCode))
        return true;
    // Without a callback the answer is no, so rows with a blank code stay as they are.
    return confirmBlankCarry && confirmBlankCarry();
}

} // namespace

CodeSave SaveFacility(db::Database &dataDb, bool forEdit, const CodeEntry &loaded, const CodeEntry &entry,
                      const std::function<bool()> &confirmBlankCarry)
{
    const QString table = db::quoteIdent(club::PoolCodes);
    const QString &code = entry.boxes[0];
    const QString &loadedCode = loaded.boxes[0];
    db::Transaction tx(dataDb);

    // 0 stands for "no row yet": SQLite numbers rows from 1 by itself, so for a new facility the
    // duplicate test below excludes no row.
    qint64 rowId = 0;
    if (forEdit) {
        // The facility as the editor knows it: its code exactly as loaded.
        const QVariant id = dataDb.scalar(
            QStringLiteral("SELECT rowid FROM %1 WHERE COALESCE(pool_abbr, '') = ? COLLATE BINARY ORDER BY rowid "
                           "LIMIT 1")
                .arg(table),
            {loadedCode});
        // No row has the loaded code any more, so there is nothing to write into.
        if (!id.isValid())
            return CodeSave::RowGone;
        rowId = id.toLongLong();
    }
    if (!forEdit || code != loadedCode) {
        // Leaving out the row itself lets an edit change only the letter case: "ab" to "AB" does
        // not clash with its own old code.
        const QVariant other = dataDb.scalar(
            QStringLiteral("SELECT 1 FROM %1 WHERE foldcase(trim(pool_abbr)) = foldcase(?) AND rowid <> ? LIMIT 1")
                .arg(table),
            {code.trimmed(), rowId});
        if (other.isValid())
            return CodeSave::Duplicate;
    }

    // Decided after the duplicate test, so the user is not asked about a save that is refused
    // anyway, and before the first write.
    const bool carry = forEdit && carryCode(code, loadedCode, confirmBlankCarry);
    if (forEdit)
        db::WriteEditedRow(dataDb, club::PoolCodes, QStringLiteral("rowid = ?"), {rowId}, facilityFields(loaded),
                           facilityFields(entry));
    else
        dataDb.execute(QStringLiteral("INSERT INTO %1 (pool_abbr, pool_name, pool_returnaddrname, pool_payck1, "
                                      "pool_payck2) VALUES (?, ?, ?, ?, ?)")
                           .arg(table),
                       {entry.boxes[0], entry.boxes[1], entry.boxes[2], entry.boxes[3], entry.boxes[4]});

    // Runs in the same transaction as the row's own write, so accounts and athletes cannot be left
    // with a code that PoolCodes has already given up.
    if (carry) {
        UpdateCodeInTable(dataDb, club::Family, QStringLiteral("facility_abbr"), code, loadedCode);
        UpdateCodeInTable(dataDb, club::AthleteZT, QStringLiteral("facility_abbr"), code, loadedCode);
    }
    tx.commit();
    return CodeSave::Saved;
}

CodeSave SaveCategory(db::Database &dataDb, int rowNo, const CodeEntry &loaded, const CodeEntry &entry,
                      const std::function<bool()> &confirmBlankCarry)
{
    const QString table = db::quoteIdent(club::InvoiceCodes);
    const QString &code = entry.boxes[0];
    const QString &loadedCode = loaded.boxes[0];
    db::Transaction tx(dataDb);

    const db::ResultSet row =
        dataDb.select(QStringLiteral("SELECT invoice_abbr FROM %1 WHERE row_no = ?").arg(table), {rowNo});
    if (row.isEmpty())
        return CodeSave::RowGone;
    // With an unchanged code there is nothing to compare or carry: the code is not among the
    // edited fields, so one stored meanwhile by another workstation stays.
    if (code != loadedCode) {
        // The code is carried from the one loaded: when another workstation
        // has given the category another code meanwhile, that carry would
        // miss the rows it moved.
        if (TextOf(row.rows.first().at(0)) != loadedCode)
            return CodeSave::RowChanged;
        const QVariant other = dataDb.scalar(
            QStringLiteral("SELECT 1 FROM %1 WHERE foldcase(invoice_abbr) = foldcase(?) AND row_no <> ? LIMIT 1")
                .arg(table),
            {code.trimmed(), rowNo});
        if (other.isValid())
            return CodeSave::Duplicate;
    }

    const bool carry = carryCode(code, loadedCode, confirmBlankCarry);
    db::WriteEditedRow(dataDb, club::InvoiceCodes, QStringLiteral("row_no = ?"), {rowNo}, categoryFields(loaded),
                       categoryFields(entry));

    // Worked on as a copy, so a throw before the commit leaves gSecondPayToAbbr as it was.
    QString payTo = gSecondPayToAbbr;
    if (carry) {
        for (const QString &t : {club::Transaction, club::History, club::TranEdit})
            UpdateCodeInTable(dataDb, t, QStringLiteral("trans_abbr"), code, loadedCode);
        // The stored list is read afresh and renamed by itself, since it may differ from the one
        // in memory. Without an OPTIONS row only the list in memory is renamed.
        if (HasSettingsRow(dataDb, club::Options)) {
            const QString stored =
                TextOf(FieldOf(ReadSettingsRow(dataDb, club::Options), QStringLiteral("secnd_paytoabbr")));
            WriteSettingsRow(dataDb, club::Options,
                             {{QStringLiteral("secnd_paytoabbr"), renamedPayToCodes(stored, loadedCode, code)}});
        }
        payTo = renamedPayToCodes(payTo, loadedCode, code);
    }
    tx.commit();
    // Set only after the commit, so memory never runs ahead of the database.
    gSecondPayToAbbr = payTo;
    return CodeSave::Saved;
}

} // namespace zt::settings
