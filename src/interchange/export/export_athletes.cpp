/*
 * Reads athletes joined to their family accounts and turns each into fixed-width records: roster
 * lines in two layouts, or a registration batch. One column table drives both the SELECT list and
 * the row reader, so a value is found by the number of its Field. The line builders write to a
 * LineSink, which lets the same code fill a list in memory or stream to a file. The runs count the
 * matches, write in a work folder, settle an archive name, commit the file and zip it. A
 * registration run then stamps the exported athletes with their batch number inside a transaction.
 */
#include "interchange/export/export_athletes.h"

#include "core/date_text.h"
#include "core/globals.h"
#include "core/name_text.h"
#include "core/program_folder.h"
#include "interchange/export/export_files.h"
#include "interchange/export/fixed_line.h"
#include "interchange/read/line_checks.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/prompt/prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>

namespace zt::exp {

namespace {

const QString kMaker = QStringLiteral("Ombrel, Ltd");
// The registration file's contact telephone: the body's reader wants one, and
// the program has no number of its own to give, so it names none that rings.
const QString kContactPhone = QStringLiteral("000-000-0000");

QString versionText()
{
    return QString::fromLatin1(kVersionText);
}

// The checksum is taken from the filled line and then replaces columns 129 and 130; replace()
// counts from 0, hence 128. The line keeps its width of 130 as long as the checksum is two
// characters long.
QString withOb3Check(const FixedLine &line)
{
    QString text = line.text();
    text.replace(128, 2, GetOb3CheckSum(text));
    return text;
}

// Here the checksum takes columns 119 and 120 of a 120-column line, so the fields of a TDX record
// have to end by column 118.
QString withTdxCheck(const FixedLine &line)
{
    QString text = line.text();
    text.replace(118, 2, GetTdxLineCheckSum(text));
    return text;
}

QString digits(qint64 n)
{
    return QString::number(n);
}

} // namespace

// ---- rows ----

namespace {

// Decides where ExportRow::read stores a column. A Number goes to the integer array; Text and Date
// both stay text, and a date is parsed when date() asks for it.
enum class Kind {
    Text,
    Number,
    Date,
};

// The `field` member serves the compile-time order check below; at run time the position in the
// table alone decides which column belongs to which Field.
struct FieldColumn
{
    Field field;
    const char *column; // in the query, "a." or "f." and the column's name
    Kind kind;
};

using F = Field;

// The select list of the export query, in the order of Field.
constexpr FieldColumn kFields[] = {
    {F::ath_no, "a.ath_no", Kind::Number},
    {F::ath_sex, "a.ath_sex", Kind::Text},
    {F::last_name, "a.last_name", Kind::Text},
    {F::first_name, "a.first_name", Kind::Text},
    {F::pref_name, "a.pref_name", Kind::Text},
    {F::initial, "a.initial", Kind::Text},
    {F::middle_name, "a.middle_name", Kind::Text},
    {F::reg_id, "a.reg_id", Kind::Text},
    {F::birth_date, "a.birth_date", Kind::Date},
    {F::ath_age, "a.ath_age", Kind::Number},
    {F::class_year, "a.class_year", Kind::Text},
    {F::sxgroup_abbr, "a.sxgroup_abbr", Kind::Text},
    {F::sxsubgroup_abbr, "a.sxsubgroup_abbr", Kind::Text},
    {F::group_abbr, "a.group_abbr", Kind::Text},
    {F::subgroup_abbr, "a.subgroup_abbr", Kind::Text},
    {F::citizen_of, "a.citizen_of", Kind::Text},
    {F::use_secondary, "a.use_secondary", Kind::Number},
    {F::ethnic_choice, "a.ethnic_choice", Kind::Number},
    {F::is_blind, "a.is_blind", Kind::Number},
    {F::is_deaf, "a.is_deaf", Kind::Number},
    {F::has_physicaldisab, "a.has_physicaldisab", Kind::Number},
    {F::is_cognitive, "a.is_cognitive", Kind::Number},
    {F::HSGrad_Year, "a.HSGrad_Year", Kind::Text},
    {F::reg_date, "a.reg_date", Kind::Date},
    {F::is_FinaFed, "a.is_FinaFed", Kind::Number},
    {F::dual_citizen, "a.dual_citizen", Kind::Number},
    {F::is_inactive, "a.is_inactive", Kind::Number},
    {F::pay_code, "a.pay_code", Kind::Text},
    {F::facility_abbr, "a.facility_abbr", Kind::Text},
    {F::DoctorName, "a.DoctorName", Kind::Text},
    {F::DoctorPhone, "a.DoctorPhone", Kind::Text},
    {F::EmerContact, "a.EmerContact", Kind::Text},
    {F::EmerPhone, "a.EmerPhone", Kind::Text},
    {F::MedCondition, "a.MedCondition", Kind::Text},
    {F::Medication, "a.Medication", Kind::Text},
    {F::CusPrompt1, "a.CusPrompt1", Kind::Text},
    {F::CusValue1, "a.CusValue1", Kind::Text},
    {F::CusPrompt2, "a.CusPrompt2", Kind::Text},
    {F::CusValue2, "a.CusValue2", Kind::Text},
    {F::CusPrompt3, "a.CusPrompt3", Kind::Text},
    {F::CusValue3, "a.CusValue3", Kind::Text},
    {F::school_name, "a.school_name", Kind::Text},
    {F::begin_date, "a.begin_date", Kind::Date},
    {F::ath_phone, "a.ath_phone", Kind::Text},
    {F::ath_email, "a.ath_email", Kind::Text},
    {F::NRCDX_status, "a.NRCDX_status", Kind::Text},
    {F::FinaFedCntry, "a.FinaFedCntry", Kind::Text},
    {F::seasonal_code, "a.seasonal_code", Kind::Text},
    {F::USSDonation, "a.USSDonation", Kind::Number},
    {F::FINACompeted, "a.FINACompeted", Kind::Number},
    {F::RegEMail, "a.RegEMail", Kind::Text},
    {F::USSNewsLetter, "a.USSNewsLetter", Kind::Number},
    {F::f_primary_mailto, "f.primary_mailto", Kind::Text},
    {F::f_primary_lastname, "f.primary_lastname", Kind::Text},
    {F::f_primary_firstname1, "f.primary_firstname1", Kind::Text},
    {F::f_primary_firstname2, "f.primary_firstname2", Kind::Text},
    {F::f_primary_lastname2, "f.primary_lastname2", Kind::Text},
    {F::f_primary_address1, "f.primary_address1", Kind::Text},
    {F::f_primary_address2, "f.primary_address2", Kind::Text},
    {F::f_primary_city, "f.primary_city", Kind::Text},
    {F::f_primary_state, "f.primary_state", Kind::Text},
    {F::f_primary_zip, "f.primary_zip", Kind::Text},
    {F::f_primary_country, "f.primary_country", Kind::Text},
    {F::f_primary_homephone, "f.primary_homephone", Kind::Text},
    {F::f_primary_offphone, "f.primary_offphone", Kind::Text},
    {F::f_primary_faxphone, "f.primary_faxphone", Kind::Text},
    {F::f_primary_offphonep2, "f.primary_offphonep2", Kind::Text},
    {F::f_primary_cellphone, "f.primary_cellphone", Kind::Text},
    {F::f_primary_cellphonep2, "f.primary_cellphonep2", Kind::Text},
    {F::f_primary_email, "f.primary_email", Kind::Text},
    {F::f_primary_emailp2, "f.primary_emailp2", Kind::Text},
    {F::f_sec_mailto, "f.sec_mailto", Kind::Text},
    {F::f_sec_lastname, "f.sec_lastname", Kind::Text},
    {F::f_sec_firstname1, "f.sec_firstname1", Kind::Text},
    {F::f_sec_firstname2, "f.sec_firstname2", Kind::Text},
    {F::f_sec_address1, "f.sec_address1", Kind::Text},
    {F::f_sec_address2, "f.sec_address2", Kind::Text},
    {F::f_sec_city, "f.sec_city", Kind::Text},
    {F::f_sec_state, "f.sec_state", Kind::Text},
    {F::f_sec_zip, "f.sec_zip", Kind::Text},
    {F::f_sec_country, "f.sec_country", Kind::Text},
    {F::f_sec_homephone, "f.sec_homephone", Kind::Text},
    {F::f_sec_offphone, "f.sec_offphone", Kind::Text},
    {F::f_sec_faxphone, "f.sec_faxphone", Kind::Text},
    {F::f_sec_offphonep2, "f.sec_offphonep2", Kind::Text},
    {F::f_sec_cellphone, "f.sec_cellphone", Kind::Text},
    {F::f_sec_cellphonep2, "f.sec_cellphonep2", Kind::Text},
    {F::f_sec_email, "f.sec_email", Kind::Text},
    {F::f_sec_emailp2, "f.sec_emailp2", Kind::Text},
    {F::f_start_date, "f.start_date", Kind::Date},
    {F::f_is_inactive, "f.is_inactive", Kind::Number},
    {F::f_facility_abbr, "f.facility_abbr", Kind::Text},
    {F::f_entryfee_escrow, "f.entryfee_escrow", Kind::Number},
};
// read() walks kFieldCount entries of this table and as many statement columns, so a Field without
// an entry must stop the build.
static_assert(std::size(kFields) == size_t(kFieldCount));

// Proves that entry i describes field i. The accessors index this table and the row's arrays by
// the number of the Field, so two swapped entries would hand out each other's values without any
// error at run time.
constexpr bool fieldsInOrder()
{
    for (int i = 0; i < kFieldCount; ++i) {
        if (int(kFields[i].field) != i)
            return false;
    }
    return true;
}
static_assert(fieldsInOrder(), "kFields must follow the order of Field");

} // namespace

// Text that is not a whole number gives 0, and so does an empty one: a graduation year of "2027"
// reads as 2027, a missing year as 0.
qint64 ExportRow::number(Field f) const
{
    // A field kept as text (a year) reads as its digits.
    return kFields[size_t(f)].kind == Kind::Number ? m_number[size_t(f)] : m_text[size_t(f)].toLongLong();
}

// A null column is stored as empty text and comes back here as an invalid QDate. Callers test
// isValid() where a missing date must be handled differently.
QDate ExportRow::date(Field f) const
{
    const QString &text = m_text[size_t(f)];
    return text.isEmpty() ? QDate() : db::dateFromText(text);
}

void ExportRow::read(const db::Statement &query)
{
    // Straight from the statement: the columns are in the order of Field.
    sqlite3_stmt *st = query.handle();
    for (int i = 0; i < kFieldCount; ++i) {
        // SQLite delivers a null as 0 here, so an unset flag reads as off and an unset number as
        // 0.
        if (kFields[i].kind == Kind::Number) {
            m_number[size_t(i)] = sqlite3_column_int64(st, i);
            continue;
        }
        // The text is fetched before its length, so the length belongs to the UTF-8 form. A null
        // column gives a null pointer, which is turned into length 0 and never measured.
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
        const int n = p ? sqlite3_column_bytes(st, i) : 0;
        QString &text = m_text[size_t(i)];
        // An ASCII text (nearly every one) is widened over the field's own
        // storage of the row before, when nothing else shares it.
        if (text.isDetached() && std::all_of(p, p + n, [](char c) { return uchar(c) < 0x80; })) {
            // For a null column n is 0 and the test over an empty range passes, so the text of the
            // athlete before is emptied here and cannot carry over.
            text.resize(n);
            QChar *out = text.data();
            for (int k = 0; k < n; ++k)
                out[k] = QLatin1Char(p[k]);
        } else {
            // This also serves text whose storage is shared, as after LoadExportAthletes has
            // pushed a copy of the row: the copy keeps its text and this row gets a new string.
            text = QString::fromUtf8(p, n);
        }
    }
}

// Builds the FROM and WHERE text once, so that count() and next() select by the same conditions.
// Each question mark needs its value appended to m_params at the same step. The inner join leaves
// out an athlete whose family_no matches no account.
ExportQuery::ExportQuery(db::Database &db, const ExportFilters &filters) : m_db(db)
{
    QString &sql = m_where;
    sql = QStringLiteral(" FROM \"AthleteZT\" a INNER JOIN \"Family\" f ON f.family_no = a.family_no"
                         " WHERE a.ath_no > 0");
    switch (filters.status) {
    case StatusFilter::ActiveOnly: sql += QStringLiteral(" AND NOT COALESCE(a.is_inactive, 0)"); break;
    case StatusFilter::InactiveOnly: sql += QStringLiteral(" AND COALESCE(a.is_inactive, 0)"); break;
    case StatusFilter::Both: break;
    }
    if (!filters.sex.isEmpty()) {
        sql += QStringLiteral(" AND a.ath_sex = ?");
        m_params << filters.sex;
    }
    // For a registration, batch 3 picks the athletes stamped with 3. Batch 0 picks those without a
    // number, whether that is stored as 0 or as null. Other exports ignore the batch altogether.
    if (filters.registration) {
        if (filters.batch > 0) {
            sql += QStringLiteral(" AND a.batch_no = ?");
            m_params << filters.batch;
        } else {
            sql += QStringLiteral(" AND COALESCE(a.batch_no, 0) = 0");
        }
    }
    const std::pair<const char *, const QString *> codes[] = {
        {"group_abbr", &filters.group},     {"subgroup_abbr", &filters.subgroup},
        {"sxgroup_abbr", &filters.sxGroup}, {"sxsubgroup_abbr", &filters.sxSubgroup},
        {"class_year", &filters.classYear},
    };
    // A code of blanks adds no condition; a filled one is bound untrimmed. The filled codes are
    // joined by AND, so an athlete must match them all.
    for (const auto &[column, code] : codes) {
        if (!code->trimmed().isEmpty()) {
            sql += QStringLiteral(" AND a.%1 = ?").arg(QLatin1String(column));
            m_params << *code;
        }
    }
}

ExportQuery::~ExportQuery() = default;

// Runs a statement of its own, so it can be called before next() without starting or moving the
// row statement.
qint64 ExportQuery::count()
{
    return m_db.scalar(QStringLiteral("SELECT COUNT(*)") + m_where, m_params).toLongLong();
}

// The first call prepares and binds the statement, and later calls step through it; false marks
// the end. The same ExportRow can be passed each time, which lets read() reuse its text storage.
bool ExportQuery::next(ExportRow &row)
{
    if (!m_rows) {
        QString sql = QStringLiteral("SELECT ");
        // The address test is true for every entry but the first, which puts commas between the
        // columns and none in front. The order of this list is what lets read() use the loop index
        // as the column number.
        for (const FieldColumn &c : kFields) {
            if (&c != kFields)
                sql += QStringLiteral(", ");
            sql += QLatin1String(c.column);
        }
        // The athlete number comes last in the order, so athletes with equal names come out in the
        // same sequence each time.
        sql += m_where + QStringLiteral(" ORDER BY a.last_name, a.first_name, a.initial, a.ath_no");
        m_rows = std::make_unique<db::Statement>(m_db, sql);
        m_rows->bindAll(m_params);
    }
    if (!m_rows->next())
        return false;
    row.read(*m_rows);
    return true;
}

// Holds all matches in memory at once, for callers that want the rows in hand. The runs further
// down use ExportQuery directly and keep a single row.
std::vector<ExportRow> LoadExportAthletes(db::Database &db, const ExportFilters &filters)
{
    ExportQuery query(db, filters);
    std::vector<ExportRow> rows;
    ExportRow row;
    while (query.next(row))
        rows.push_back(row);
    return rows;
}

namespace {

// The lines of a file kept in a list.
class LineList : public LineSink
{
public:
    // Stands in for the export file, so the functions that return a list share the line builders
    // with the runs.
    void add(const QString &line) override { lines << line; }
    QStringList lines;
};

} // namespace

ClubInfo ClubInfo::fromSettings()
{
    ClubInfo c;
    c.teamAbbr = gTeamAbbr;
    c.teamName = gTeamName;
    c.lsc = gDefaultLSC;
    // The club's name stands for its organisation, as in the backup headers.
    c.organisation = gTeamName;
    // The comparison is exact. When it holds, RegistrationAddressComplete demands a full primary
    // address from each athlete.
    c.ussRegistration = gRegBody == QLatin1String("USS");
    return c;
}

// ---- OB3 ----

QString Ob3A1Line(const RosterOptions &o)
{
    // put() takes a column counted from 1 and a width: 5 and 25 cover columns 5 to 29, so the next
    // field can begin at 30. A new field must fit between its neighbours in this way.
    FixedLine l(130);
    l.put(1, 2, u"A1");
    l.put(3, 2, u"03");
    l.put(5, 25, u"Rosters Only");
    l.put(30, 15, kMaker);
    l.put(45, 14, QStringLiteral("Zentally ") + versionText());
    // The date comes from the options and not from the clock. The athletes' ages are worked out
    // for the same date, so header and ages agree even if the run passes midnight.
    l.put(59, 8, Mmddyyyy(o.runTime.date()));
    l.put(67, 9, Ob3TimeText(o.runTime.time()));
    l.put(76, 45, o.club.organisation);
    return withOb3Check(l);
}

QString Ob3C1Line(const ClubInfo &club)
{
    FixedLine l(130);
    l.put(1, 2, u"C1");
    l.put(3, 5, club.teamAbbr);
    // A line break inside the name would split the record in two, so breaks become blanks before
    // the name is placed.
    l.put(8, 30, LineBreaksToBlanks(club.teamName));
    l.put(54, 2, club.lsc);
    return withOb3Check(l);
}

namespace {

// A valid birth date wins, because it gives the age on the day asked for, while the stored age may
// belong to another day. The stored age is the fallback, and is 0 when that is unset as well.
int ageOf(const ExportRow &r, const QDate &on)
{
    const QDate birth = r.date(F::birth_date);
    if (birth.isValid())
        return AgeOnDate(birth, on);
    return int(r.number(F::ath_age));
}

// The trim comes after the lines are joined, so blanks that end up at either end of the joined
// text go as well.
QString joinedTrimmed(const ExportRow &r, Field f)
{
    return TrimBlanks(JoinLines(r.text(f)));
}

// Used by the OB3 D5 record and the registration D3 record, which both give it 15 columns, so a
// change in the packed form reaches both files.
QString registrationFlags(const ExportRow &r)
{
    return PackRegistrationFlags(int(r.number(F::ethnic_choice)), r.flag(F::is_blind), r.flag(F::is_deaf),
                                 r.flag(F::has_physicaldisab), r.flag(F::is_cognitive));
}

} // namespace

// Writes D1, then, if addresses are wanted, up to fourteen more records, D2 to DF, leaving out
// those that are blank. One FixedLine serves them all, so a block that did not begin with clear()
// would let text of the record before show through.
void Ob3AthleteLines(const ExportRow &r, const RosterOptions &o, LineSink &out)
{
    // One line at a time, each cleared to blanks before it is filled.
    FixedLine l(130);
    // The written return type keeps this a reference. Without it the lambda would return a copy of
    // the string at each call.
    auto t = [&r](Field f) -> const QString & { return r.text(f); };
    auto jt = [&r](Field f) { return joinedTrimmed(r, f); };
    {
        l.clear();
        l.put(1, 2, u"D1");
        l.put(3, 1, t(F::ath_sex));
        l.putRight(4, 5, digits(r.number(F::ath_no)));
        l.put(9, 20, LineBreaksToBlanks(t(F::last_name)));
        l.put(29, 20, LineBreaksToBlanks(t(F::first_name)));
        l.put(49, 20, LineBreaksToBlanks(t(F::pref_name)));
        l.put(69, 1, t(F::initial));
        l.put(70, 14, LineBreaksToBlanks(t(F::reg_id)));
        l.put(89, 8, Mmddyyyy(r.date(F::birth_date)));
        l.putRight(97, 3, digits(ageOf(r, o.runTime.date())));
        l.put(100, 2, t(F::class_year));
        l.put(106, 3, t(F::sxgroup_abbr));
        l.put(109, 3, t(F::sxsubgroup_abbr));
        l.put(113, 3, t(F::citizen_of));
        // The checksum goes in last because it has to cover the filled fields; a field put in
        // after it would make the two disagree.
        l.putOb3Check();
        out.add(l.text());
    }
    // Without addresses an athlete has just the D1 record, and contact, medical and custom data
    // stay out of the file.
    if (!o.includeAddresses)
        return;

    // The blank test has to come before the record code is put in, since the code itself would
    // make the line count as filled.
    auto emitLine = [&out, &l](QStringView code) {
        if (l.blankUpTo(120))
            return;
        l.put(1, 2, code);
        l.putOb3Check();
        out.add(l.text());
    };
    // These values are prepared once because they are spread over several fields. The primary city
    // has characters 1 to 20 in D2 and 21 to 30 in D5; the primary e-mail address has its first 36
    // in D3 and characters 37 to 50 in D7.
    const QString pCity = JoinLines(t(F::f_primary_city));
    const QString sCity = JoinLines(t(F::f_sec_city));
    const QString pMail = JoinLines(t(F::f_primary_email));
    const QString pMail2 = JoinLines(t(F::f_primary_emailp2));
    const QString pState = t(F::f_primary_state);
    const QString sState = t(F::f_sec_state);
    {
        l.clear();
        l.put(3, 30, LineBreaksToBlanks(t(F::f_primary_address1)));
        l.put(33, 30, LineBreaksToBlanks(t(F::f_primary_address2)));
        l.put(63, 20, pCity.left(20));
        // A state of three characters is split: "NSW" puts NS in columns 93 and 94 and W in column
        // 108. For a two-letter state mid(2, 1) is empty and adds nothing there. D4 does the same
        // with the secondary state.
        l.put(93, 2, pState.left(2));
        l.put(95, 10, jt(F::f_primary_zip));
        l.put(105, 3, t(F::f_primary_country));
        l.put(108, 1, pState.mid(2, 1));
        emitLine(u"D2");
    }
    {
        l.clear();
        l.put(33, 20, jt(F::f_primary_offphone));
        l.put(53, 20, jt(F::f_primary_homephone));
        l.put(73, 20, jt(F::f_primary_faxphone));
        l.put(93, 36, pMail.left(36));
        emitLine(u"D3");
    }
    {
        l.clear();
        l.put(3, 40, LineBreaksToBlanks(t(F::f_sec_mailto)));
        l.put(43, 30, LineBreaksToBlanks(t(F::f_sec_address1)));
        l.put(73, 20, t(F::f_sec_city).left(20));
        l.put(103, 2, sState.left(2));
        l.put(105, 10, jt(F::f_sec_zip));
        l.put(115, 3, t(F::f_sec_country));
        l.put(118, 1, sState.mid(2, 1));
        l.put(119, 1, Flag(r.flag(F::use_secondary)));
        l.put(120, 3, t(F::group_abbr));
        l.put(123, 3, t(F::subgroup_abbr));
        emitLine(u"D4");
    }
    {
        l.clear();
        // The contacts are interleaved: D4 has the secondary mail-to name and first address line,
        // while this record has the primary mail-to name and the secondary second address line. A
        // change to either contact has to look at both.
        l.put(3, 40, LineBreaksToBlanks(t(F::f_primary_mailto)));
        l.put(43, 30, LineBreaksToBlanks(t(F::f_sec_address2)));
        l.put(73, 15, registrationFlags(r));
        l.put(88, 4, t(F::HSGrad_Year));
        l.put(92, 8, Mmddyyyy(r.date(F::reg_date)));
        l.put(100, 1, Flag(r.flag(F::is_FinaFed)));
        l.put(101, 1, Flag(r.flag(F::dual_citizen)));
        l.put(102, 1, Flag(r.flag(F::is_inactive)));
        l.put(103, 4, t(F::pay_code));
        // There is one column for the facility here, so NTH appears as N; DC carries three
        // characters of it.
        l.put(107, 1, t(F::facility_abbr).left(1));
        l.put(108, 10, Piece(pCity, 21, 30));
        l.put(118, 10, Piece(sCity, 21, 30));
        emitLine(u"D5");
    }
    {
        l.clear();
        l.put(3, 30, jt(F::DoctorName));
        l.put(33, 20, jt(F::DoctorPhone));
        l.put(53, 30, jt(F::EmerContact));
        l.put(83, 20, jt(F::EmerPhone));
        emitLine(u"D6");
    }
    {
        l.clear();
        l.put(3, 20, jt(F::f_sec_offphone));
        l.put(23, 20, jt(F::f_sec_homephone));
        l.put(43, 20, jt(F::f_sec_faxphone));
        l.put(63, 50, jt(F::f_sec_email));
        l.put(113, 14, Piece(pMail, 37, 50));
        emitLine(u"D7");
    }
    {
        l.clear();
        // Breaks become bars here and not blanks, which keeps the lines of a longer note apart
        // within a single record.
        l.put(3, 120, LineBreaksToBars(t(F::MedCondition)));
        emitLine(u"D8");
    }
    {
        l.clear();
        l.put(3, 120, LineBreaksToBars(t(F::Medication)));
        emitLine(u"D9");
    }
    {
        l.clear();
        // Six fields of 20 start at columns 3, 23, 43, 63, 83 and 103, so the last ends at 122,
        // clear of the checksum at 129. The order of the list is the layout: moving an entry moves
        // its column. DB and DD are built the same way.
        int at = 3;
        for (const Field c : {F::CusPrompt1, F::CusValue1, F::CusPrompt2, F::CusValue2, F::CusPrompt3, F::CusValue3}) {
            l.put(at, 20, TrimBlanks(t(c)));
            at += 20;
        }
        emitLine(u"DA");
    }
    {
        l.clear();
        int at = 3;
        for (const Field c : {F::f_primary_lastname, F::f_primary_firstname1, F::f_primary_firstname2,
                              F::f_sec_lastname, F::f_sec_firstname1, F::f_sec_firstname2}) {
            l.put(at, 20, jt(c));
            at += 20;
        }
        emitLine(u"DB");
    }
    {
        l.clear();
        l.put(3, 30, jt(F::school_name));
        l.put(33, 8, Mmddyyyy(r.date(F::begin_date)));
        l.put(41, 8, Mmddyyyy(r.date(F::f_start_date)));
        l.put(49, 1, Flag(r.flag(F::f_is_inactive)));
        // The column holds the raw integer of a Money, so it goes through fromRaw before it is
        // turned into text of six columns.
        l.put(50, 6, EscrowText(Money::fromRaw(r.number(F::f_entryfee_escrow))));
        l.put(56, 3, t(F::f_facility_abbr));
        l.put(59, 3, t(F::facility_abbr));
        emitLine(u"DC");
    }
    {
        l.clear();
        int at = 3;
        for (const Field c : {F::f_primary_cellphone, F::f_primary_offphonep2, F::f_primary_cellphonep2,
                              F::f_sec_cellphone, F::f_sec_offphonep2, F::f_sec_cellphonep2}) {
            l.put(at, 20, jt(c));
            at += 20;
        }
        emitLine(u"DD");
    }
    {
        l.clear();
        // The second primary address is split like the first, but both parts are in this record:
        // characters 1 to 36 in columns 3 to 38, and 37 to 50 in columns 89 to 102. The secondary
        // contact's address lies between them.
        l.put(3, 36, pMail2.left(36));
        l.put(39, 50, jt(F::f_sec_emailp2));
        l.put(89, 14, Piece(pMail2, 37, 50));
        l.put(103, 20, jt(F::f_primary_lastname2));
        emitLine(u"DE");
    }
    {
        l.clear();
        l.put(3, 20, TrimBlanks(t(F::middle_name)));
        l.put(23, 20, TrimBlanks(t(F::ath_phone)));
        l.put(43, 50, jt(F::ath_email));
        emitLine(u"DF");
    }
}

QStringList Ob3AthleteLines(const ExportRow &row, const RosterOptions &o)
{
    LineList list;
    Ob3AthleteLines(row, o, list);
    return list.lines;
}

// The two header records come first, as in ExportRoster. With no rows the list still holds them
// and nothing else.
QStringList Ob3RosterLines(const std::vector<ExportRow> &rows, const RosterOptions &o)
{
    LineList list;
    list.lines << Ob3A1Line(o) << Ob3C1Line(o.club);
    for (const ExportRow &r : rows)
        Ob3AthleteLines(r, o, list);
    return list.lines;
}

// ---- TDX ----

QString TdxA1Line(const RosterOptions &o)
{
    FixedLine l(120);
    l.put(1, 2, u"A1");
    l.put(3, 2, u"03");
    l.put(5, 25, u"Rosters Only");
    l.put(30, 25, o.club.organisation);
    l.put(55, 8, QStringLiteral("ZT ") + versionText());
    l.put(63, 8, TdxDateText(o.runTime.date()));
    l.put(71, 8, TdxTimeText(o.runTime.time()));
    l.put(79, 2, u" 1");
    return withTdxCheck(l);
}

// The name is spread over two fields: characters 1 to 25 at column 7, and 26 to 30 at column 102.
// mid() counts from 0, so mid(25, 5) begins with the 26th character, and a shorter name gives an
// empty tail.
QString TdxC1Line(const ClubInfo &club)
{
    FixedLine l(120);
    const QString name = LineBreaksToBlanks(club.teamName);
    l.put(1, 2, u"C1");
    l.put(3, 4, club.teamAbbr.left(4));
    l.put(7, 25, name.left(25));
    l.put(102, 5, name.mid(25, 5));
    return withTdxCheck(l);
}

// The fields are narrower than in OB3, so long values are cut into a head and a tail that sits in
// a later gap or in another record. The tail must begin exactly where left() stopped, or
// characters are lost or repeated; a change to one part needs the same change to the other.
void TdxAthleteLines(const ExportRow &r, const RosterOptions &o, LineSink &out)
{
    // One line at a time, each cleared to blanks before it is filled.
    FixedLine l(120);
    auto t = [&r](Field f) -> const QString & { return r.text(f); };
    auto tr = [&r](Field f) { return TrimBlanks(r.text(f)); };
    {
        l.clear();
        const QString last = t(F::last_name);
        const QString first = t(F::first_name);
        const QString sxGroup = t(F::sxgroup_abbr);
        const QString state = t(F::f_primary_state);
        const QDate birth = r.date(F::birth_date);
        l.put(1, 2, u"D1");
        l.put(3, 1, t(F::ath_sex));
        l.putRight(4, 5, digits(r.number(F::ath_no)));
        // A last name of 18 characters puts 15 in columns 9 to 23 and the other 3 in columns 99 to
        // 101. The first name is cut at 12 in the same way, with its tail from column 104.
        l.put(9, 15, last.left(15));
        l.put(24, 12, first.left(12));
        l.put(36, 1, t(F::initial));
        l.put(37, 12, t(F::reg_id).left(12));
        // Without a valid birth date the columns stay blank; the age field after it can still be
        // filled, from the stored age.
        if (birth.isValid())
            l.put(54, 8, TdxDateText(birth));
        l.putRight(62, 2, digits(ageOf(r, o.runTime.date())));
        l.put(64, 2, t(F::class_year).left(2));
        l.put(68, 2, sxGroup.left(2));
        l.put(70, 20, t(F::f_primary_city).left(20));
        l.put(90, 2, state.left(2));
        // DF carries this flag too, but DF is left out of a roster without addresses, while D1 is
        // written for each athlete.
        if (r.flag(F::is_inactive))
            l.put(96, 1, u"X");
        l.put(98, 1, state.mid(2, 1));
        l.put(99, 5, last.mid(15, 5));
        l.put(104, 8, first.mid(12, 8));
        l.put(112, 3, t(F::sxsubgroup_abbr).left(3));
        // The third character gets its own column when the code has three: "ABC" gives AB in
        // columns 68 and 69 and C in column 115. For "AB" the test fails, since right(1) would
        // repeat the B.
        if (TrimBlanks(sxGroup).size() == 3)
            l.put(115, 1, sxGroup.right(1));
        l.putTdxCheck();
        out.add(l.text());
    }
    if (!o.includeAddresses)
        return;

    auto emitLine = [&out, &l](QStringView code) {
        if (l.blankUpTo(120))
            return;
        l.put(1, 2, code);
        l.putTdxCheck();
        out.add(l.text());
    };
    auto blanks = [](const QString &s) { return LineBreaksToBlanks(s); };
    const QString addr1 = t(F::f_primary_address1);
    const QString addr2 = t(F::f_primary_address2);
    const QString home = t(F::f_primary_homephone);
    const QString off = t(F::f_primary_offphone);
    const QString fax = t(F::f_primary_faxphone);
    const QString secOff = t(F::f_sec_offphone);
    const QString mailto = t(F::f_primary_mailto);
    const QString email = t(F::f_primary_email);
    // Padded or cut to exactly 120 characters, so that the first 116 can go to DA and the last 4
    // to DC without looking at the length. The padding is blanks, so an empty note still leaves DA
    // blank and the record is skipped. Medication is split the same way between DB and DC.
    const QString medical = LineBreaksToBars(t(F::MedCondition)).leftJustified(120, QLatin1Char(' '), true);
    const QString medication = LineBreaksToBars(t(F::Medication)).leftJustified(120, QLatin1Char(' '), true);
    {
        l.clear();
        // The heads of five values are placed here: 25 characters of each address line and 12 of
        // each phone. D7 has the tails, characters 26 to 30 and 13 to 20.
        l.put(3, 25, blanks(addr1.left(25)));
        l.put(28, 25, blanks(addr2.left(25)));
        l.put(53, 10, t(F::f_primary_zip));
        l.put(63, 3, t(F::f_primary_country));
        l.put(78, 12, home.left(12));
        l.put(90, 12, off.left(12));
        l.put(102, 12, fax.left(12));
        emitLine(u"D2");
    }
    {
        l.clear();
        l.put(3, 3, t(F::citizen_of));
        emitLine(u"D3");
    }
    {
        l.clear();
        // The secondary office phone is alone in this record, and its characters 13 to 20 are in
        // DE.
        l.put(27, 12, secOff.left(12));
        emitLine(u"D4");
    }
    {
        l.clear();
        l.put(33, 30, t(F::f_sec_city));
        l.put(63, 3, t(F::f_sec_state));
        l.put(66, 10, t(F::f_sec_zip));
        l.put(76, 3, t(F::f_sec_country));
        l.put(79, 30, blanks(t(F::f_sec_address1)));
        // Characters 21 to 30 of the primary city finish the name begun in D1. A long city is
        // therefore enough to bring out this record, even when the secondary address is empty.
        l.put(109, 10, t(F::f_primary_city).mid(20, 10));
        emitLine(u"D6");
    }
    {
        l.clear();
        l.put(3, 20, tr(F::CusPrompt3));
        l.put(23, 20, tr(F::CusValue3));
        // The mail-to name is cut at 30 characters; the next 10 are at column 107 of this same
        // record.
        l.put(43, 30, blanks(mailto.left(30)));
        l.put(73, 5, blanks(addr1.mid(25, 5)));
        l.put(78, 5, blanks(addr2.mid(25, 5)));
        l.put(83, 8, home.mid(12, 8));
        l.put(91, 8, off.mid(12, 8));
        l.put(99, 8, fax.mid(12, 8));
        l.put(107, 10, blanks(mailto.mid(30, 10)));
        emitLine(u"D7");
    }
    {
        l.clear();
        l.put(3, 30, t(F::DoctorName));
        l.put(33, 20, t(F::DoctorPhone));
        l.put(53, 30, t(F::EmerContact));
        l.put(83, 20, t(F::EmerPhone));
        emitLine(u"D8");
    }
    {
        l.clear();
        l.put(3, 20, t(F::f_sec_homephone));
        l.put(23, 20, t(F::f_sec_faxphone));
        l.put(43, 36, blanks(email).left(36));
        l.put(79, 36, blanks(t(F::f_sec_email)).left(36));
        l.put(115, 4, blanks(email.mid(36, 4)));
        emitLine(u"D9");
    }
    {
        l.clear();
        l.put(3, 116, medical.left(116));
        emitLine(u"DA");
    }
    {
        l.clear();
        l.put(3, 116, medication.left(116));
        emitLine(u"DB");
    }
    {
        l.clear();
        l.put(3, 20, tr(F::CusPrompt1));
        l.put(23, 20, tr(F::CusValue1));
        l.put(43, 20, tr(F::CusPrompt2));
        l.put(63, 20, tr(F::CusValue2));
        l.put(83, 20, tr(F::f_sec_firstname2));
        l.put(103, 4, medical.mid(116, 4));
        l.put(107, 4, medication.mid(116, 4));
        emitLine(u"DC");
    }
    {
        l.clear();
        // Five names of 20 fill columns 3 to 102, and the group codes start at 103. The sixth
        // name, the secondary contact's second first name, is therefore in DC.
        int at = 3;
        for (const Field c : {F::f_primary_lastname, F::f_primary_firstname1, F::f_primary_firstname2,
                              F::f_sec_lastname, F::f_sec_firstname1}) {
            l.put(at, 20, tr(c));
            at += 20;
        }
        l.put(103, 3, tr(F::group_abbr));
        l.put(106, 3, tr(F::subgroup_abbr));
        emitLine(u"DD");
    }
    {
        l.clear();
        l.put(3, 40, tr(F::f_sec_mailto));
        l.put(43, 30, tr(F::f_sec_address2));
        l.put(73, 8, secOff.mid(12, 8));
        l.put(81, 20, tr(F::pref_name));
        emitLine(u"DE");
    }
    {
        l.clear();
        // Columns 3 to 55 are laid out as in the OB3 DC record, so a change to one is worth
        // checking against the other. From column 56 on the two differ.
        l.put(3, 30, tr(F::school_name));
        l.put(33, 8, Mmddyyyy(r.date(F::begin_date)));
        l.put(41, 8, Mmddyyyy(r.date(F::f_start_date)));
        l.put(49, 1, Flag(r.flag(F::f_is_inactive)));
        l.put(50, 6, EscrowText(Money::fromRaw(r.number(F::f_entryfee_escrow))));
        l.put(56, 1, t(F::f_facility_abbr).left(1));
        // The athlete's own flag, where the readers take it from, so that an
        // inactive athlete stays inactive through a roster's round trip.
        l.put(66, 1, Flag(r.flag(F::is_inactive)));
        emitLine(u"DF");
    }
}

QStringList TdxAthleteLines(const ExportRow &row, const RosterOptions &o)
{
    LineList list;
    TdxAthleteLines(row, o, list);
    return list.lines;
}

QStringList TdxRosterLines(const std::vector<ExportRow> &rows, const RosterOptions &o)
{
    LineList list;
    list.lines << TdxA1Line(o) << TdxC1Line(o.club);
    for (const ExportRow &r : rows)
        TdxAthleteLines(r, o, list);
    return list.lines;
}

// ---- registration batch ----

namespace {

// Wraps a 160-column record and fills the columns that C1, D1 and D2 have in common.
struct SdifLine
{
    FixedLine l{160};
    // Four columns hold the team code, and a fifth letter goes elsewhere: to column 18 in D1 and
    // D2, but to column 150 in C1, where the team name occupies column 18. "ABCDE" in a D1 record
    // puts ABCD in columns 14 to 17 and E in column 18.
    void teamFields(const ClubInfo &club, bool fifthIn150)
    {
        const QString team = club.teamAbbr;
        l.put(3, 1, u"1");
        l.put(12, 2, club.lsc.left(2));
        l.put(14, 4, team.left(4));
        if (team.size() == 5)
            l.put(fifthIn150 ? 150 : 18, 1, team.mid(4, 1));
    }
};

} // namespace

// A field of blanks counts as missing. The primary contact is the one examined, even for an
// athlete whose mail goes to the secondary contact. A club with another registration body passes
// without a look at the fields.
bool RegistrationAddressComplete(const ExportRow &r, const ClubInfo &club)
{
    if (!club.ussRegistration)
        return true;
    for (const Field c :
         {F::f_primary_address1, F::f_primary_city, F::f_primary_state, F::f_primary_zip, F::f_primary_homephone}) {
        if (TrimBlanks(r.text(c)).isEmpty())
            return false;
    }
    return true;
}

namespace {

// The fields of the contact a registration's mail goes to.
struct ContactFields
{
    // These are Field numbers and not values, so add() can choose one of the two constant sets
    // below and build its D2 record with the same code for either contact.
    Field mailto, firstname1, lastname, address1, city, state, country, zip;
};
// The values are matched to the members by position, and they share one type, so a wrong order
// would compile and put, for example, a country where the zip belongs.
constexpr ContactFields kPrimaryContact{F::f_primary_mailto,   F::f_primary_firstname1, F::f_primary_lastname,
                                        F::f_primary_address1, F::f_primary_city,       F::f_primary_state,
                                        F::f_primary_country,  F::f_primary_zip};
constexpr ContactFields kSecondaryContact{F::f_sec_mailto, F::f_sec_firstname1, F::f_sec_lastname, F::f_sec_address1,
                                          F::f_sec_city,   F::f_sec_state,      F::f_sec_country,  F::f_sec_zip};

} // namespace

// Writes the A0 and C1 records at once, so constructing the writer begins the file. Then come
// add() for each athlete and finish() once. The sink is written to through the whole life of the
// writer and must outlive it.
RegistrationWriter::RegistrationWriter(const RegistrationOptions &o, LineSink &out) : m_o(o), m_out(out)
{
    {
        SdifLine a0;
        FixedLine &l = a0.l;
        l.put(1, 2, u"A0");
        l.put(3, 1, u"1");
        l.put(4, 2, u"V3");
        l.put(12, 2, u"10");
        l.put(14, 30, u"USS Registration");
        l.put(44, 20, kMaker);
        l.putRight(64, 10, versionText());
        l.put(74, 20, kMaker);
        l.put(94, 12, kContactPhone);
        l.put(106, 8, Mmddyyyy(o.today));
        l.put(150, 4, u"ZT43");
        l.put(158, 1, u"N");
        m_out.add(l.text());
    }
    {
        SdifLine c1;
        c1.l.put(1, 2, u"C1");
        c1.teamFields(o.club, true);
        c1.l.put(18, 30, o.club.teamName);
        c1.l.put(158, 1, u"N");
        m_out.add(c1.l.text());
    }
}

// Writes four records, D1 to D4, for an accepted athlete. An incomplete address raises `refused`;
// an athlete without a valid registration date or with a status that was not chosen is passed over
// without being counted. These tests come before the first line, so a rejected athlete leaves no
// partial set behind.
void RegistrationWriter::add(const ExportRow &r)
{
    const RegistrationOptions &o = m_o;
    auto t = [&r](Field f) -> const QString & { return r.text(f); };
    if (!RegistrationAddressComplete(r, o.club)) {
        ++refused;
        return;
    }
    // Trimmed once, then used both for the comparison with the chosen statuses and for column 157.
    const QString status = TrimBlanks(t(F::NRCDX_status));
    if (status.isEmpty() || !r.date(F::reg_date).isValid() || !o.statuses.contains(status))
        return;
    // Built once and placed in the same columns of D1 and D2, so both records name the athlete
    // alike.
    const QString regName = FormatRegName(TrimBlanks(t(F::first_name)), TrimBlanks(t(F::last_name)), t(F::initial));
    {
        SdifLine d1;
        FixedLine &l = d1.l;
        l.put(1, 2, u"D1");
        d1.teamFields(o.club, false);
        l.put(19, 28, regName);
        l.put(47, 1, t(F::initial));
        l.put(48, 12, t(F::reg_id).left(12));
        // The dual flag counts for USA citizens: it puts 2AL in place of the country. With any
        // other country the flag has no effect, and the country is written as stored.
        const bool dual = t(F::citizen_of) == QLatin1String("USA") && r.flag(F::dual_citizen);
        l.put(61, 3, dual ? QStringLiteral("2AL") : t(F::citizen_of));
        l.put(64, 8, Mmddyyyy(r.date(F::birth_date)));
        // This is the stored age, where the rosters prefer one worked out from the birth date. An
        // unset age is 0 and leaves the columns blank.
        const qint64 age = r.number(F::ath_age);
        if (age > 0)
            l.putRight(72, 2, digits(age));
        l.put(74, 1, t(F::ath_sex));
        l.put(75, 3, t(F::group_abbr));
        l.put(80, 3, t(F::subgroup_abbr));
        l.put(125, 12, t(F::f_primary_homephone).left(12));
        l.put(137, 12, t(F::f_primary_offphone).left(12));
        l.put(149, 8, Mmddyyyy(r.date(F::reg_date)));
        l.put(157, 1, status);
        m_out.add(l.text());
    }
    {
        // The flag switches the mail name and the address as a whole; a blank secondary field is
        // not filled from the primary contact. The phones in D1 stay those of the primary contact.
        const ContactFields &c = r.flag(F::use_secondary) ? kSecondaryContact : kPrimaryContact;
        QString mailName = r.text(c.mailto);
        // Without a mail-to name the contact's own names stand in. The trim takes away the joining
        // blank when one of the two is empty.
        if (TrimBlanks(mailName).isEmpty())
            mailName = TrimBlanks(r.text(c.firstname1) + QLatin1Char(' ') + r.text(c.lastname));
        SdifLine d2;
        FixedLine &l = d2.l;
        l.put(1, 2, u"D2");
        d2.teamFields(o.club, false);
        l.put(19, 28, regName);
        l.put(47, 30, LineBreaksToBlanks(mailName));
        l.put(77, 30, LineBreaksToBlanks(r.text(c.address1)));
        l.put(107, 20, r.text(c.city));
        l.put(127, 2, r.text(c.state).left(2));
        l.put(129, 12, r.text(c.country));
        l.put(141, 10, r.text(c.zip));
        // A country stored without the flag is held back, so columns 151 to 153 never contradict
        // the flag in column 155.
        const bool fina = r.flag(F::is_FinaFed);
        if (fina)
            l.put(151, 3, t(F::FinaFedCntry));
        l.put(155, 1, Flag(fina));
        const QString season = t(F::seasonal_code);
        l.put(156, 1, season.isEmpty() ? QStringLiteral("N") : season);
        m_out.add(l.text());
    }
    {
        // D3 and D4 do not have the team columns, so they use a bare FixedLine.
        FixedLine l(160);
        l.put(1, 2, u"D3");
        l.put(3, 14, t(F::reg_id).left(14));
        l.put(17, 15, t(F::pref_name).left(15));
        l.put(32, 15, registrationFlags(r));
        l.put(47, 20, t(F::middle_name));
        l.put(67, 20, t(F::f_primary_lastname));
        l.put(87, 20, t(F::f_primary_firstname1));
        l.put(107, 20, t(F::f_primary_lastname2));
        l.put(127, 20, t(F::f_primary_firstname2));
        l.put(147, 1, Flag(r.flag(F::USSDonation)));
        // The year is kept as text, and number() gives 0 for an empty or unreadable one, which
        // leaves the columns blank instead of printing a zero.
        const qint64 grad = r.number(F::HSGrad_Year);
        if (grad != 0)
            l.put(148, 4, digits(grad));
        // FINACompeted counts together with is_FinaFed, so a value left set on its own is not
        // reported.
        l.put(152, 1, Flag(r.flag(F::is_FinaFed) && r.flag(F::FINACompeted)));
        m_out.add(l.text());
    }
    {
        FixedLine l(160);
        l.put(1, 2, u"D4");
        l.put(3, 50, t(F::RegEMail));
        l.put(53, 1, Flag(r.flag(F::USSNewsLetter)));
        m_out.add(l.text());
    }
    // finish() takes its totals from this list, and ExportRegistration stamps exactly these
    // athletes with the batch. The entry is made after the fourth record, so an athlete whose
    // lines failed with an exception is not listed.
    exported << qint32(r.number(F::ath_no));
}

// Has to follow the last add(), because the totals are taken from `exported` at this moment.
void RegistrationWriter::finish()
{
    const RegistrationOptions &o = m_o;
    {
        FixedLine l(160);
        l.put(1, 2, u"Z0");
        l.put(3, 1, u"1");
        l.put(12, 2, u"02");
        l.put(14, 30, QStringLiteral("Successful Build on ") + o.today.toString(QStringLiteral("MM-dd-yyyy")));
        // Refused and passed-over athletes are not in this number: of 10 rows with 2 refused and 1
        // of another status, both totals read 7.
        const qsizetype n = exported.size();
        l.putRight(44, 3, u"0");
        l.putRight(47, 3, u"0");
        l.putRight(50, 4, u"1");
        l.putRight(54, 4, u"1");
        l.putRight(58, 6, digits(n));
        l.putRight(64, 6, digits(n));
        l.putRight(70, 5, u"0");
        l.putRight(75, 6, u"0");
        l.putRight(81, 6, u"0");
        l.put(158, 1, u"N");
        m_out.add(l.text());
    }
}

// The counterpart of ExportRegistration in memory: the same writer in the same order, but no file,
// no archive and no batch numbers stored. An empty `rows` still gives the A0, C1 and Z0 records.
RegistrationBatch BuildRegistrationBatch(const std::vector<ExportRow> &rows, const RegistrationOptions &o)
{
    LineList list;
    RegistrationWriter writer(o, list);
    for (const ExportRow &r : rows)
        writer.add(r);
    writer.finish();
    return {list.lines, writer.exported, writer.refused};
}

// ---- runs ----

QString SwimRosterStem(const ClubInfo &club)
{
    // Team ABC with lsc XY gives "ABC-XY-SwimRoster" before bad characters are removed. A blank
    // lsc drops out together with its hyphen, giving "ABC-SwimRoster".
    QString stem = club.teamAbbr.trimmed() + QLatin1Char('-');
    if (!club.lsc.trimmed().isEmpty())
        stem += club.lsc.trimmed() + QLatin1Char('-');
    return RemoveBadCharacters(stem + QStringLiteral("SwimRoster"));
}

QString TrackRosterStem(const ClubInfo &club)
{
    return RemoveBadCharacters(club.teamAbbr.trimmed() + QLatin1Char('-')) + QStringLiteral("TrackRoster");
}

// The lsc comes first here, unlike in the swim roster's name: XY and ABC give "XY-ABC-RegBatch".
// The member inside the archive takes its name from the archive, so this stem shows there too.
QString RegBatchStem(const ClubInfo &club)
{
    QString stem;
    if (!club.lsc.trimmed().isEmpty())
        stem = club.lsc.trimmed() + QLatin1Char('-');
    return RemoveBadCharacters(stem + club.teamAbbr.trimmed() + QStringLiteral("-RegBatch"));
}

namespace {

// `more` is joined directly to the path, so a caller who wants it on a new line starts it with a
// line break.
void exportedMessage(qsizetype count, const QString &archive, const QString &more = {})
{
    ui::msgBox(QString::number(count) + QStringLiteral(" Athletes exported to ") + QDir::toNativeSeparators(archive)
               + more);
}

// Commits the finished file and shows the reason if that fails. The runs call it before zipping,
// so a failed write ends them before an archive is made from it.
bool committed(ExportLineFile &file)
{
    QString error;
    if (file.commit(&error))
        return true;
    ui::msgBox(QStringLiteral("The export file could not be written: ") + error);
    return false;
}

// Runs every athlete of `query` through `write`, telling `progress` how far
// it has come; the number of athletes.
template <class Write> qint64 eachAthlete(ExportQuery &query, qint64 total, const Progress &progress, Write write)
{
    // One row object serves the whole run, so `write` must be done with it when it returns; the
    // next read overwrites its text.
    ExportRow row;
    qint64 done = 0;
    while (query.next(row)) {
        write(row);
        ++done;
        // Progress is told at athletes 1, 257, 513 and so on, and at the last one, which keeps the
        // display from slowing the run. With 300 athletes that is 1, 257 and 300. qMin keeps the
        // value in range should the query give more rows than were counted.
        if (done % 256 == 1 || done == total)
            progress.step(qMin(done, total));
    }
    return done;
}

} // namespace

// `swimming` picks the whole set of OB3 lines, member name and roster name, or the TDX set.
// `written` is set from the zip step alone, so `exported` and `archive` can hold values after a
// run that stopped before it.
RunResult ExportRoster(db::Database &db, const ExportFilters &filters, const RosterOptions &o, bool swimming,
                       const QString &folder, const Progress &progress)
{
    RunResult result;
    ExportQuery query(db, filters);
    // Counted first for the range of the progress display, and so that an empty selection ends the
    // run before a work folder or a file name is needed.
    const qint64 total = query.count();
    if (total == 0) {
        ui::msgBox(QStringLiteral("No athletes to export."));
        return result;
    }
    progress.step(0, total);
    // The lines go to the file as each athlete is read: the run holds one
    // athlete at a time, however large the club.
    const WorkFolder work(QStringLiteral("ZentallyExport"));
    const QString member = work.file(swimming ? QStringLiteral("OFILE001.OB3") : QStringLiteral("TFILE001.TDX"));
    ExportLineFile file(member);
    // Lines go out in the order they are added, so both header records have to be in before the
    // first athlete.
    file.add(swimming ? Ob3A1Line(o) : TdxA1Line(o));
    file.add(swimming ? Ob3C1Line(o.club) : TdxC1Line(o.club));
    result.exported = int(eachAthlete(query, total, progress, [&](const ExportRow &row) {
        swimming ? Ob3AthleteLines(row, o, file) : TdxAthleteLines(row, o, file);
    }));
    const QString stem = swimming ? SwimRosterStem(o.club) : TrackRosterStem(o.club);
    result.archive = GetFileName(folder, stem, QStringLiteral(".ZIP"));
    // An empty archive name is tested first and ends the run without committing the file.
    if (result.archive.isEmpty() || !committed(file))
        return result;
    result.written = ZipExportFiles(result.archive, {member}, work.path());
    if (result.written)
        exportedMessage(result.exported, result.archive);
    return result;
}

// The order protects the batch numbers: the file is written and zipped first, then the athletes
// are stamped, then the transaction is committed. A return on the way leaves the commit undone.
RunResult ExportRegistration(db::Database &db, const ExportFilters &filters, const RegistrationOptions &o,
                             const QString &folder, const Progress &progress)
{
    RunResult result;
    if (o.statuses.isEmpty()) {
        ui::msgBox(QStringLiteral("No Registration Options selected."));
        return result;
    }
    // Opened ahead of the first update, so that both parts of the reset and the stamps take effect
    // together at the commit.
    db::Transaction tx(db);
    // On a reset the athletes of the old batch 1 move to 999 before anything is selected. If the
    // new batch is numbered 1 again, they could not otherwise be told from the newly stamped ones.
    if (o.resetBatches)
        db.execute(QStringLiteral("UPDATE \"AthleteZT\" SET batch_no = 999 WHERE COALESCE(batch_no, 0) = 1"));
    // The caller's filters are const, so the registration mark is set on a copy. Without it
    // ExportQuery would ignore the batch and take athletes of every batch.
    ExportFilters f = filters;
    f.registration = true;
    ExportQuery query(db, f);
    const qint64 total = query.count();
    if (total == 0) {
        // Nothing is exported, so the numbering is left as it was.
        ui::msgBox(QStringLiteral("No athletes to export."));
        return result;
    }
    progress.step(0, total);
    // Written under a working name, then named after its archive.
    const WorkFolder work(QStringLiteral("ZentallyExport"));
    const QString building = work.file(QStringLiteral("RegBatch.part"));
    ExportLineFile file(building);
    RegistrationWriter batch(o, file);
    eachAthlete(query, total, progress, [&](const ExportRow &row) { batch.add(row); });
    // The closing record must be added before the file is committed below.
    batch.finish();
    result.archive = GetFileName(folder, RegBatchStem(o.club), QStringLiteral(".ZIP"));
    if (result.archive.isEmpty() || !committed(file))
        return result;
    // completeBaseName() removes just the last suffix, so "XY-ABC-RegBatch.ZIP" gives the member
    // "XY-ABC-RegBatch.sd3". The rename waits until the file is committed and the archive name is
    // known.
    const QString member = work.file(QFileInfo(result.archive).completeBaseName() + QStringLiteral(".sd3"));
    if (!QFile::rename(building, member)) {
        ui::msgBox(QStringLiteral("The export file could not be written: ") + QDir::toNativeSeparators(member));
        return result;
    }
    if (!ZipExportFiles(result.archive, {member}, work.path()))
        return result;

    // The archive is complete: now the athletes carry the batch.
    db::Statement stamp(db,
                        QStringLiteral("UPDATE \"AthleteZT\" SET batch_no = ? WHERE ath_no = ? AND "
                                       "COALESCE(batch_no, 0) <> ?"));
    // Just the athletes the writer accepted are stamped. A refused athlete without a number keeps
    // none, and so is found again by the next run for batch 0.
    for (qint32 athNo : batch.exported) {
        // The batch number is bound twice, as the new value and as the value to skip, so an
        // athlete who already carries it is not updated again.
        stamp.bindAll({o.nextBatch, athNo, o.nextBatch});
        stamp.execute();
    }
    // The second half of the reset moves numbers above 1 to 999. It follows the stamping, so with
    // a new batch 1 an athlete exported again from batch 4 already has 1 and keeps it, while the
    // others of batch 4 move.
    if (o.resetBatches)
        db.execute(QStringLiteral("UPDATE \"AthleteZT\" SET batch_no = 999 WHERE COALESCE(batch_no, 0) > 1"));
    try {
        tx.commit();
    } catch (const std::exception &) {
        // The numbers stay as they were; the archive holds a batch nobody was stamped with.
        QFile::remove(result.archive);
        // Passed on, so the caller learns that the numbers were not stored and no result reports a
        // success.
        throw;
    }
    // Set after the commit, so true means that the archive exists and the batch numbers are
    // stored.
    result.written = true;
    result.exported = int(batch.exported.size());
    QString more;
    // The count in the message covers accepted athletes and can be smaller than the number read.
    // This addition accounts for those with an incomplete address; athletes passed over for their
    // status or date are not mentioned.
    if (batch.refused > 0) {
        more = QStringLiteral("\r") + QString::number(batch.refused)
            + QStringLiteral(" athletes were not exported due to imcomplete information.\r"
                             "The primary address, city, state, zip, and home phone are required.\r"
                             "Go to Reports / Athlete Registration and create a report using batch 0 to see the "
                             "list of athletes that were not exported.");
    }
    exportedMessage(result.exported, result.archive, more);
    return result;
}

} // namespace zt::exp
