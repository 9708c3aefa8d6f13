// Families into accounts, swimmers into athletes, and each account's
// transactions, closed-out transactions and edit records.
#include "core/date_text.h"
#include "core/name_text.h"
#include "dos_conversion/conversion_steps.h"
#include "dos_conversion/staging_rows.h"
#include "dos_conversion/value_rules.h"
#include "platform/db/field_values.h"
#include "schema/club_tables.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <cstring>
#include <string_view>

namespace zt::dos {

using db::insertSql;
using db::quoteIdent;

namespace {

// Wraps the amount so that it can stand in the value lists given to bindAll(); copyMoney() binds
// raw amounts instead.
QVariant money(const QVariant &v)
{
    return QVariant::fromValue(dosMoney(v));
}

// A date written only when the DOS row holds one.
QVariant optionalDate(const QVariant &v)
{
    // The invalid default marks a missing date, which then becomes an empty QVariant instead of a
    // made-up day.
    const QDate d = dosDate(v, QDate());
    return d.isValid() ? QVariant(d) : QVariant();
}

// The place of a letter is its category number, counted from 1: "D" is 1, "T" is 3, "N" is 5.
// copyMoney() looks up descriptions by that number among the row_no values of InvoiceCodes, and
// repeats the same letters in its quick path, so both lists must change together.
const QString kCategoryLetters = QStringLiteral("DETSN");

// Reads of the staged transaction fields straight from the engine's row.
// The forms the staging tables hold (reals, plain text, dates as their
// stored text) convert as the general rules convert them, without a
// QVariant in between; any other form goes through those rules.

// dosMoney() of the field.
Money stagedMoney(StagingRows &rows, int c)
{
    // A negative position has to be caught here, because SQLite leaves the result undefined for a
    // column index out of range.
    if (c < 0)
        return Money();
    sqlite3_stmt *s = rows.handle();
    switch (sqlite3_column_type(s, c)) {
    case SQLITE_NULL: return Money();
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double n = sqlite3_column_double(s, c);
        return n == 0 ? Money() : Money::fromDouble(n);
    }
    default: return dosMoney(rows.value(c));
    }
}

// The stored text of a date at midnight ("YYYY-MM-DD 00:00:00") of a real
// day in the years the club database takes.
bool isMidnightDateText(const char *t, int size)
{
    // The length is tested first, so that the comparison of 9 bytes from offset 10 stays within
    // the 19 bytes of the text.
    if (size != 19 || std::memcmp(t + 10, " 00:00:00", 9) != 0)
        return false;
    // The shape alone would let a day such as 30 February through, so the date itself is read as
    // well. Text that fails here is not dropped: bindStagedDate() hands it to the general rules.
    const QDate date = db::storedDateFromText(QByteArrayView(t, size)).date;
    return date.isValid() && date.year() >= 100;
}

// Binds optionalDate() of the field: a staged date's text as it stands.
void bindStagedDate(db::Statement &add, int position, StagingRows &rows, int c)
{
    sqlite3_stmt *s = rows.handle();
    if (c < 0 || sqlite3_column_type(s, c) == SQLITE_NULL) {
        sqlite3_bind_null(add.handle(), position);
        return;
    }
    if (sqlite3_column_type(s, c) == SQLITE_TEXT) {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s, c));
        // Asked after sqlite3_column_text(), so that the count belongs to the UTF-8 bytes that t
        // points to.
        const int size = sqlite3_column_bytes(s, c);
        if (isMidnightDateText(t, size)) {
            // SQLITE_TRANSIENT makes the engine take its own copy; t belongs to the source row and
            // is no longer valid once that statement steps on.
            sqlite3_bind_text(add.handle(), position, t, size, SQLITE_TRANSIENT);
            return;
        }
    }
    // Reached by numbers and by text in another form, such as a date with a time of day other than
    // midnight.
    add.bind(position, optionalDate(rows.value(c)));
}

// Binds dosText() of the field: staged text as it stands, Null as "".
void bindStagedText(db::Statement &add, int position, StagingRows &rows, int c)
{
    sqlite3_stmt *s = rows.handle();
    if (c < 0 || sqlite3_column_type(s, c) == SQLITE_NULL) {
        // The literal lives as long as the program, so SQLITE_STATIC spares the copy that the
        // staged text below needs.
        sqlite3_bind_text(add.handle(), position, "", 0, SQLITE_STATIC);
        return;
    }
    if (sqlite3_column_type(s, c) == SQLITE_TEXT) {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s, c));
        sqlite3_bind_text(add.handle(), position, t, sqlite3_column_bytes(s, c), SQLITE_TRANSIENT);
        return;
    }
    add.bind(position, dosText(rows.value(c)));
}

// The statements of one account's transactions, prepared once for the run.
class TransactionCopy
{
public:
    // TRANS feeds the open transactions, TRAN87ON the history and TRANEDIT the edit records, each
    // selected by the DOS account number. The column order of the first two inserts fixes the
    // positions 1 to 9 that copyMoney() binds by number; the ninth, trans_abbrdesc, exists for
    // history only. A column moved here must be moved there too.
    explicit TransactionCopy(ConversionContext &c)
        : m_trans(c.staging.db(), QStringLiteral("SELECT * FROM TRANS WHERE code_no = ? ORDER BY code_no, rowid")),
          m_history(c.staging.db(), QStringLiteral("SELECT * FROM TRAN87ON WHERE code_no = ? ORDER BY code_no, rowid")),
          m_edits(c.staging.db(), QStringLiteral("SELECT * FROM TRANEDIT WHERE code_no = ? ORDER BY code_no, rowid")),
          m_addTrans(c.club,
                     insertSql(club::Transaction,
                               {"family_no", "posting_date", "entered_date", "trans_abbr", "trans_description",
                                "tax_amount", "debit_amount", "credit_amount"})),
          m_addHistory(c.club,
                       insertSql(club::History,
                                 {"family_no", "posting_date", "entered_date", "trans_abbr", "trans_description",
                                  "tax_amount", "debit_amount", "credit_amount", "trans_abbrdesc"})),
          m_addEdit(c.club,
                    insertSql(club::TranEdit,
                              {"family_no", "posting_date", "edit_date", "trans_abbr", "trans_description",
                               "debit_amount", "credit_amount", "was_printed", "old_new"}))
    {
        // The descriptions of the invoice categories that history rows carry.
        db::Statement s(c.club,
                        QStringLiteral("SELECT row_no, invoice_desc FROM %1").arg(quoteIdent(club::InvoiceCodes)));
        // Read once for the whole run, so InvoiceCodes has to be filled before this object is
        // built. A Null description stays Null and does not turn into empty text.
        while (s.next())
            m_categoryDesc.insert(int(s.int64(0)), s.isNull(1) ? QVariant() : QVariant(s.text(1).trimmed()));
    }

    // The rows are found by acctNo, the number the family had under DOS, but written with
    // familyNo, the row id of the new account. Mixing up the two would attach postings to the
    // wrong account.
    void copy(qint32 acctNo, qint64 familyNo)
    {
        copyMoney(m_trans.bind(1, acctNo), m_addTrans, familyNo, false);
        copyMoney(m_history.bind(1, acctNo), m_addHistory, familyNo, true);
        m_edits.bind(1, acctNo);
        // Unlike postings, edit records are kept whatever their letter is, and their debit is the
        // charge alone, with no tax added. When completeStaging() had to create TRANEDIT the loop
        // body does not run, so the fields missing from that table are not asked for.
        while (m_edits.next()) {
            m_addEdit
                .bindAll({familyNo, optionalDate(m_edits["post_dat"]), optionalDate(m_edits["editdate"]),
                          dosFirstChar(m_edits["a"]), dosText(m_edits["Descript"]), money(m_edits["charges"]),
                          money(m_edits["credits"]), dosText(m_edits["prnted"]) == QLatin1String("Y"),
                          dosText(m_edits["oldnew"])})
                .execute();
        }
    }

private:
    // Runs once per posting: the fields are read by position and bound one
    // by one (see stagedMoney() and the binds above).
    void copyMoney(StagingRows &rows, db::Statement &add, qint64 familyNo, bool history)
    {
        // Looked up once ahead of the loop, so that no name has to be searched for again with each
        // posting.
        const int a = rows.column("a"), post = rows.column("post_dat"), entry = rows.column("entrydate"),
                  desc = rows.column("Descript"), taxch = rows.column("taxch"), charges = rows.column("charges"),
                  credits = rows.column("credits");
        sqlite3_stmt *in = rows.handle();
        sqlite3_stmt *out = add.handle();
        while (rows.next()) {
            // dosFirstChar() of the category letter.
            int position = 0;
            // The quick path takes a text whose first byte is a plain ASCII character. A byte of
            // 0x80 or above begins a longer UTF-8 sequence, and binding one byte of it would store
            // a broken character, so such text goes to the general branch.
            const bool text = a >= 0 && sqlite3_column_type(in, a) == SQLITE_TEXT;
            const unsigned char *t = text ? sqlite3_column_text(in, a) : nullptr;
            if (text && sqlite3_column_bytes(in, a) > 0 && t[0] < 0x80 && t[0] != 0) {
                // find() gives npos for an unknown letter, and adding 1 wraps that to 0. Position
                // 0 therefore means "no category", and the posting is left out; the match is
                // exact, so a lower-case "d" is left out too.
                position = int(std::string_view("DETSN").find(char(t[0])) + 1);
                if (position == 0)
                    continue;
                sqlite3_bind_text(out, 4, reinterpret_cast<const char *>(t), 1, SQLITE_TRANSIENT);
            } else {
                // Handles what the quick path declined: Null, empty text, numbers and letters
                // beyond ASCII.
                const QString letter = dosFirstChar(rows.value(a));
                position = int(kCategoryLetters.indexOf(letter)) + 1;
                if (position == 0 || letter == QLatin1String(" "))
                    continue;
                add.bind(4, letter);
            }
            const Money tax = stagedMoney(rows, taxch);
            // The stored debit includes the tax, which also stands in its own column: charges of
            // 100.00 with a tax of 8.00 give tax_amount 8.00 and debit_amount 108.00. Code that
            // adds the two columns would count the tax twice.
            const Money debit = stagedMoney(rows, charges) + tax;
            sqlite3_bind_int64(out, 1, familyNo);
            bindStagedDate(add, 2, rows, post);
            bindStagedDate(add, 3, rows, entry);
            bindStagedText(add, 5, rows, desc);
            // Amounts are bound as the raw integer of Money, without passing through a QVariant.
            sqlite3_bind_int64(out, 6, tax.raw());
            sqlite3_bind_int64(out, 7, debit.raw());
            sqlite3_bind_int64(out, 8, stagedMoney(rows, credits).raw());
            // A category without a row in InvoiceCodes yields an empty QVariant here, so the
            // posting is still written.
            if (history)
                add.bind(9, m_categoryDesc.value(position));
            // SQLite refuses new binds on a statement that is still running, so the binds of the
            // next round depend on this call leaving the insert reset.
            add.execute();
        }
    }

    StagingRows m_trans, m_history, m_edits;
    db::Statement m_addTrans, m_addHistory, m_addEdit;
    QHash<int, QVariant> m_categoryDesc;
};

// Fields that older DOS versions lack read as empty, and optional tables
// that are missing convert as if empty.
void completeStaging(ConversionContext &c)
{
    // These fields must exist before the SELECT statements on FAMILY and SWIMMER are prepared,
    // since familyValues() and athleteValues() ask for them by name whatever the DOS version.
    for (const char *f : {"area_2", "off_phon2", "off_ext2", "f2off_phon", "e_mail"})
        c.staging.addMissingField(QStringLiteral("FAMILY"), QString::fromLatin1(f));
    for (const char *f :
         {"cit_zen", "fina_yes", "reg_stat", "reg_date", "pref_name", "other_aff", "eth_city", "dis_abil"})
        c.staging.addMissingField(QStringLiteral("SWIMMER"), QString::fromLatin1(f));
    for (const char *t : {"SCOMMENT", "TRANEDIT"}) {
        if (!c.staging.hasTable(QString::fromLatin1(t)))
            c.staging.db().execute(
                QString::fromLatin1(t) == QLatin1String("SCOMMENT")
                    ? QStringLiteral("CREATE TABLE SCOMMENT (swim_no REAL, comment1 TEXT, comment2 TEXT)")
                    : QStringLiteral("CREATE TABLE TRANEDIT (code_no REAL)"));
    }
}

QStringList familyColumns()
{
    // The order is a contract with familyValues(), which supplies its values by place, not by
    // name: 22 fixed columns, then three for each of the five balances, 37 in all. A column added
    // here needs its value at the same place there.
    QStringList columns = {"acct_no",          "start_date",         "primary_lastname",
                           "primary_mailto",   "primary_firstname1", "primary_firstname2",
                           "primary_address1", "primary_address2",   "primary_city",
                           "primary_state",    "primary_zip",        "primary_homephone",
                           "primary_offphone", "primary_faxphone",   "primary_email",
                           "facility_abbr",    "is_inactive",        "entryfee_escrow",
                           "invoice_date",     "closeout_date",      "reference_no",
                           "datachanged_date"};
    for (int n = 1; n <= 5; ++n)
        columns << QStringLiteral("prevbal_%1").arg(n) << QStringLiteral("curbal_%1").arg(n)
                << QStringLiteral("prevbaldayone_%1").arg(n);
    return columns;
}

// The account row of a DOS family, in the order of familyColumns().
QVariantList familyValues(ConversionContext &c, StagingRows &f, const QString &usaFlag)
{
    // The letter at place n fills the balances numbered n: "e" is second, so prev_e goes to
    // prevbal_2 and cur_e to curbal_2. The fifth letter is "c", where the category letters of the
    // postings have "N", so one list cannot serve for both.
    static const char *const balanceLetters[5] = {"d", "e", "t", "s", "c"};
    const QString lastName = dosText(f["last_name"]);
    const QString firstName = dosText(f["first_name"]);
    QString first1, first2;
    SplitCoupleNames(firstName, first1, first2);
    DosPhones p;
    p.harea = dosText(f["harea"]), p.hom_phon = dosText(f["hom_phon"]);
    p.barea = dosText(f["barea"]), p.off_phon = dosText(f["off_phon"]), p.off_ext = dosText(f["off_ext"]);
    p.area_2 = dosText(f["area_2"]), p.off_phon2 = dosText(f["off_phon2"]), p.off_ext2 = dosText(f["off_ext2"]);
    p.fhom_phon = dosText(f["fhom_phon"]), p.foff_phon = dosText(f["foff_phon"]);
    p.f2off_phon = dosText(f["f2off_phon"]);
    const ClubPhones phones = ConvertPhones(p, usaFlag);
    // Joined texts are cut only after joining: the mailing name to 40 characters, the second
    // address line, made of Addr1 and County, to 30. A family without a start date gets today's,
    // while missing invoice and closeout dates stay empty. Only an "act" of exactly "N" makes the
    // account inactive.
    QVariantList v{dosWholeNumber(f["code_no"]),
                   dosDate(f["start_date"], c.today()),
                   lastName,
                   (firstName.trimmed() + QLatin1Char(' ') + lastName.trimmed()).left(40),
                   first1,
                   first2,
                   dosText(f["Address"]),
                   (dosText(f["Addr1"]).trimmed() + QLatin1Char(' ') + dosText(f["County"]).trimmed()).left(30),
                   dosText(f["City"]),
                   dosText(f["State"]),
                   dosText(f["ZIP"]),
                   phones.home,
                   phones.office,
                   phones.fax,
                   dosText(f["e_mail"]),
                   dosFirstChar(f["pool"]),
                   dosText(f["act"]) == QLatin1String("N"),
                   money(f["ef_escrow"]),
                   optionalDate(f["inv_date"]),
                   optionalDate(f["close_date"]),
                   dosText(f["ref_no"]),
                   c.today()};
    // Follows the triples of familyColumns(): previous, current, then the day-one balance, which
    // starts at zero.
    for (const char *b : balanceLetters)
        v << money(f[(QByteArray("prev_") + b).constData()]) << money(f[(QByteArray("cur_") + b).constData()])
          << QVariant::fromValue(Money());
    return v;
}

// The statements of one family's swimmers, prepared once for the run.
class AthleteCopy
{
public:
    // Keeps references to the context and the group list, so both must outlive this object. The 29
    // columns of the insert are filled by place from athleteValues(), and the two lists have to
    // stay in step.
    AthleteCopy(ConversionContext &c, const GroupList &groups)
        : m_c(c),
          m_groups(groups),
          m_addAthlete(c.club,
                       insertSql(club::AthleteZT,
                                 {"family_no",   "last_name",     "first_name",        "initial",      "pref_name",
                                  "ath_sex",     "birth_date",    "ath_Age",           "group_abbr",   "subgroup_abbr",
                                  "is_inactive", "facility_abbr", "pay_code",          "reg_id",       "seasonal_code",
                                  "reg_type",    "citizen_of",    "dual_citizen",      "is_FinaFed",   "NRCDX_status",
                                  "is_blind",    "is_deaf",       "has_physicaldisab", "is_cognitive", "ethnic_choice",
                                  "reg_date",    "school_name",   "begin_date",        "comment_1"})),
          m_swimmers(c.staging.db(), QStringLiteral("SELECT * FROM SWIMMER WHERE code_no = ? ORDER BY code_no, rowid")),
          m_comments(c.staging.db(),
                     QStringLiteral("SELECT comment1, comment2 FROM SCOMMENT WHERE swim_no = ? "
                                    "ORDER BY swim_no, rowid LIMIT 1"))
    { }

    void copy(qint32 acctNo, qint64 familyNo)
    {
        // Binding the account number starts the query anew for each family; athleteValues() and
        // comment() then read whichever swimmer row this loop stands on.
        m_swimmers.bind(1, acctNo);
        while (m_swimmers.next())
            m_addAthlete.bindAll(athleteValues(familyNo)).execute();
    }

private:
    QVariant comment()
    {
        QVariant comment;
        // Without a swimmer number there is nothing to look up, as "= ?" matches no row for Null.
        // The comment then stays empty, as it does when SCOMMENT has no row for the number.
        if (!m_swimmers["swim_no"].isNull()) {
            m_comments.bind(1, m_swimmers["swim_no"]);
            if (m_comments.next())
                comment = CommentFor(m_comments["comment1"], m_comments["comment2"]);
            // At most one row is read, so the query is not run to its end; the reset releases it
            // before the next swimmer binds it again.
            m_comments.reset();
        }
        return comment;
    }

    QVariantList athleteValues(qint64 familyNo)
    {
        StagingRows &s = m_swimmers;
        // A missing birth date stays invalid here, so that below the athlete gets today as birth
        // date together with age 0.
        const QDate birthDate = dosDate(s["Birth"], QDate());
        const QString group = s["group_no"].isNull()
            ? QStringLiteral(" ")
            : GroupAbbrFromNumber(m_groups, qint16(dosWholeNumber(s["group_no"])));
        const RegistrationType reg = RegistrationTypeFor(dosText(s["Regtype"]));
        // "Y" gives citizen_of "USA" alone, "D" gives "USA" and also sets dual_citizen; any other
        // text leaves citizen_of empty.
        const QString citizen = dosText(s["cit_zen"]);
        const Disabilities dis = DisabilitiesFor(dosText(s["dis_abil"]));
        const QVariant note = comment();
        const QString sex = dosText(s["Sex"]);
        return {familyNo,
                dosText(s["last_name"]),
                dosText(s["first_name"]),
                dosFirstChar(s["Initial"]),
                dosText(s["pref_name"]),
                sex.isEmpty() ? QStringLiteral("M") : sex.left(1),
                birthDate.isValid() ? birthDate : m_c.today(),
                birthDate.isValid() ? AgeOnDate(birthDate, m_c.now) : 0,
                group,
                QStringLiteral(" "),
                dosText(s["active"]) == QLatin1String("N"),
                dosFirstChar(s["pool"]),
                dosText(s["paycod1"]),
                dosText(s["Reg"]),
                reg.seasonal_code,
                reg.reg_type,
                citizen == QLatin1String("Y") || citizen == QLatin1String("D") ? QVariant(QStringLiteral("USA"))
                                                                               : QVariant(),
                citizen == QLatin1String("D"),
                dosFlag(s["fina_yes"]),
                dosText(s["reg_stat"]),
                dis.blind,
                dis.deaf,
                dis.physical,
                dis.cognitive,
                EthnicChoiceFor(dosText(s["eth_city"])),
                optionalDate(s["Reg_Date"]),
                dosText(s["schl_name"]),
                optionalDate(s["begin_date"]),
                note};
    }

    ConversionContext &m_c;
    const GroupList &m_groups;
    db::Statement m_addAthlete;
    StagingRows m_swimmers, m_comments;
};

} // namespace

void ConvertFamiliesAthletes(ConversionContext &c, const GroupList &groups, const QString &usaFlag,
                             const std::function<void()> &progress)
{
    // Has to come first: the queries prepared further down fail on a missing table.
    completeStaging(c);
    const qint64 families = c.staging.db().scalar(QStringLiteral("SELECT COUNT(*) FROM FAMILY")).toLongLong();
    if (families == 0)
        return;
    // Reports progress at most 13 times: 100 families give 100 / 14 + 1 = 8, hence a call after
    // every eighth family and 12 calls in all. The added 1 keeps the stride above zero when there
    // are fewer than 14 families.
    const qint64 stride = families / 14 + 1;
    qint64 counter = 0;

    db::Statement addFamily(c.club, insertSql(club::Family, familyColumns()));
    AthleteCopy athletes(c, groups);
    TransactionCopy transactions(c);

    QSet<qint32> seen;
    // In rowid order, so when families share an account number the first one staged under it gets
    // the swimmers and transactions.
    StagingRows f(c.staging.db(), QStringLiteral("SELECT * FROM FAMILY ORDER BY rowid"));
    while (f.next()) {
        const qint32 acctNo = dosWholeNumber(f["code_no"]);
        addFamily.bindAll(familyValues(c, f, usaFlag)).execute();
        // Taken right after the insert, because the athletes and transactions written below go
        // through the same connection and would change the last row id.
        const qint64 familyNo = c.club.lastInsertRowId();

        // A number that an earlier family bears: its swimmers and transactions
        // belong to that account already, and are not counted twice.
        const bool duplicate = seen.contains(acctNo);
        // The number 0 is remembered like any other, so a second family with 0 gets the note about
        // a shared number, not the one about a missing number.
        seen.insert(acctNo);
        const QString who =
            (dosText(f["first_name"]).trimmed() + QLatin1Char(' ') + dosText(f["last_name"]).trimmed()).trimmed();
        if (duplicate) {
            c.notes << QStringLiteral("The DOS account number %1 is used by more than one family: \"%2\" was converted "
                                      "as an account of its own without swimmers or transactions.")
                           .arg(acctNo)
                           .arg(who);
        } else {
            if (acctNo == 0)
                c.notes << QStringLiteral("The DOS family \"%1\" has no account number; it was converted with the "
                                          "account number 0.")
                               .arg(who);
            // The account row already exists at this point, so its athletes and postings can carry
            // familyNo.
            athletes.copy(acctNo, familyNo);
            transactions.copy(acctNo, familyNo);
        }

        if (++counter >= stride) {
            counter = 0;
            if (progress)
                progress();
        }
        // Called for every family, duplicates included, whereas progress() waits for a full
        // stride; either callback may be left unset.
        if (c.tick)
            c.tick();
    }
}

} // namespace zt::dos
