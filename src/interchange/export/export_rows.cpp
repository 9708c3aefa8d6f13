/*
 * Turns a set of export filters into one SQL query over athletes and their families and hands out
 * the matches as rows. ExportQuery builds the FROM and WHERE part once, and count and next both
 * use it with the same parameters. A row delivered by next is a view of the statement's current
 * record: a field is fetched when first asked for and then kept. It has to be used before the
 * following call of next and while the query lives; a copy fetches everything first and stands
 * alone.
 */
#include "interchange/export/export_athletes.h"

#include "core/club_options.h"
#include "core/session_state.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"

#include <sqlite3.h>

namespace zt::exp {

// ---- rows ----

namespace {

// Decides how load fetches a column: Number as a 64-bit integer, Text and Date as text. A date is
// parsed only when date() is called.
enum class Kind {
    Text,
    Number,
    Date,
};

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
static_assert(std::size(kFields) == size_t(kFieldCount));

// An entry's place in kFields is both its Field value and its column number in the select list, so
// load can use one index for all three. The size check above catches a missing entry; this one
// catches two that were swapped, which would otherwise deliver one column under another's name.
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

ExportRow::ExportRow(const ExportRow &other)
{
    *this = other;
}

// Makes the copy independent of the statement, so it stays valid after the query has moved on or
// is gone.
ExportRow &ExportRow::operator=(const ExportRow &other)
{
    if (this == &other)
        return *this;
    // Fills the source's missing fields while its statement still stands on the record; the arrays
    // copied next are then complete.
    other.loadAll();
    m_text = other.m_text;
    m_number = other.m_number;
    // All fields count as read, so nothing goes back to load, which with no query would empty
    // them.
    m_read.set();
    m_query = nullptr;
    return *this;
}

// For a text field "2009" gives 2009, while an empty or non-numeric text gives 0.
qint64 ExportRow::number(Field f) const
{
    // A field kept as text (a year) reads as its digits.
    if (kFields[size_t(f)].kind != Kind::Number)
        return text(f).toLongLong();
    if (!m_read.test(size_t(f)))
        load(f);
    return m_number[size_t(f)];
}

QDate ExportRow::date(Field f) const
{
    const QString &t = text(f);
    // An empty text, which is also what a NULL column reads as, gives a null date.
    return t.isEmpty() ? QDate() : db::dateFromText(t);
}

// Only forgets which fields were read; the old strings stay, so load can reuse their storage. The
// row keeps a pointer to the statement and does not own it.
void ExportRow::read(const db::Statement &query)
{
    m_query = &query;
    m_read.reset();
}

void ExportRow::load(Field f) const
{
    // Straight from the statement: the columns are in the order of Field.
    const auto i = size_t(f);
    m_read.set(i);
    sqlite3_stmt *st = m_query ? m_query->handle() : nullptr;
    if (!st) {
        m_text[i].clear();
        m_number[i] = 0;
        return;
    }
    if (kFields[i].kind == Kind::Number) {
        m_number[i] = sqlite3_column_int64(st, int(i));
        return;
    }
    // The text is asked for before its byte count, because sqlite3_column_text may convert the
    // value and the count has to be that of the UTF-8 form. A NULL column gives a null pointer and
    // so length 0.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, int(i)));
    const int n = p ? sqlite3_column_bytes(st, int(i)) : 0;
    QString &text = m_text[i];
    // An ASCII text (nearly every one) is widened into the field's own
    // storage of the row before, when nothing else shares it.
    unsigned char seen = 0;
    for (int k = 0; k < n; ++k)
        seen |= static_cast<unsigned char>(p[k]);
    if (seen < 0x80)
        text = QLatin1StringView(p, n);
    else
        text = QString::fromUtf8(p, n);
}

void ExportRow::loadAll() const
{
    for (int i = 0; i < kFieldCount; ++i)
        if (!m_read.test(size_t(i)))
            load(Field(i));
}

// Builds the shared FROM and WHERE part. m_params has to grow in the order in which the question
// marks are added, since they are bound by position.
ExportQuery::ExportQuery(db::Database &db, const ExportFilters &filters) : m_db(db)
{
    QString &sql = m_where;
    // The inner join leaves out an athlete whose family_no matches no family.
    sql = QStringLiteral(" FROM \"AthleteZT\" a INNER JOIN \"Family\" f ON f.family_no = a.family_no"
                         " WHERE a.ath_no > 0");
    switch (filters.status) {
    // A NULL is_inactive counts as active in both filters.
    case StatusFilter::ActiveOnly: sql += QStringLiteral(" AND NOT COALESCE(a.is_inactive, 0)"); break;
    case StatusFilter::InactiveOnly: sql += QStringLiteral(" AND COALESCE(a.is_inactive, 0)"); break;
    case StatusFilter::Both: break;
    }
    if (!filters.sex.isEmpty()) {
        sql += QStringLiteral(" AND a.ath_sex = ?");
        m_params << filters.sex;
    }
    // A batch above 0 picks the athletes stamped with it; otherwise the ones with no batch yet,
    // NULL or 0, are taken. Outside a registration run the batch number is not looked at.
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
    for (const auto &[column, code] : codes) {
        // A code of blanks alone sets no condition. The column names come from the list above, so
        // only the code's value needs a parameter.
        if (!code->trimmed().isEmpty()) {
            sql += QStringLiteral(" AND a.%1 = ?").arg(QLatin1String(column));
            m_params << *code;
        }
    }
}

ExportQuery::~ExportQuery() = default;

// Runs as a statement of its own, so the number can differ from what next delivers if the table
// changes in between.
qint64 ExportQuery::count()
{
    return m_db.scalar(QStringLiteral("SELECT COUNT(*)") + m_where, m_params).toLongLong();
}

bool ExportQuery::next(ExportRow &row)
{
    if (!m_rows) {
        QString sql = QStringLiteral("SELECT ");
        for (const FieldColumn &c : kFields) {
            if (&c != kFields)
                sql += QStringLiteral(", ");
            sql += QLatin1String(c.column);
        }
        // The athlete number comes last in the sort, to give athletes with the same name and
        // initial a fixed order.
        sql += m_where + QStringLiteral(" ORDER BY a.last_name, a.first_name, a.initial, a.ath_no");
        m_rows = std::make_unique<db::Statement>(m_db, sql);
        m_rows->bindAll(m_params);
    }
    if (!m_rows->next())
        return false;
    row.read(*m_rows);
    return true;
}

// Holds all matches in memory at once. push_back copies the row, and the copy reads all fields, so
// the result outlives the query.
std::vector<ExportRow> LoadExportAthletes(db::Database &db, const ExportFilters &filters)
{
    ExportQuery query(db, filters);
    std::vector<ExportRow> rows;
    ExportRow row;
    while (query.next(row))
        rows.push_back(row);
    return rows;
}

ClubInfo ClubInfo::fromSettings()
{
    ClubInfo c;
    c.teamAbbr = gTeamAbbr;
    c.teamName = gTeamName;
    c.lsc = gDefaultLSC;
    // The club's name stands for its organisation, as in the backup headers.
    c.organisation = gTeamName;
    // Compared exactly, so a different case or a stray blank counts as another body.
    c.ussRegistration = gRegBody == QLatin1String("USS");
    return c;
}

} // namespace zt::exp
