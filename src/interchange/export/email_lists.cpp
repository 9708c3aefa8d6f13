/*
 * Builds two CSV address lists, one from account records and one from athlete records, and writes
 * each to a file a mail program can import. An export run first settles a free file name, then has
 * its line builder query the database, then writes the lines and reports the outcome in a message
 * box. The builders return a header plus rows, or nullopt, which lets the runs tell an empty
 * selection from a failed write. Both runs report one less than the number of lines, because the
 * first line is the header.
 */
#include "interchange/export/email_lists.h"

#include "billing/billing_runs.h"
#include "core/name_text.h"
#include "interchange/export/export_files.h"
#include "platform/db/statement.h"
#include "platform/prompt/prompter.h"

#include <QDir>

namespace zt::exp {

// An empty value is quoted too, so a row keeps its number of fields. The quotes let a comma or a
// line break stand inside a value without ending the field.
QString CsvRow(const QStringList &values)
{
    QStringList quoted;
    // Each value is taken by copy because replace() works in place and the caller's list is const.
    for (QString v : values)
        quoted << QLatin1Char('"') + v.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    return quoted.join(QLatin1Char(','));
}

namespace {

// The text begins with AND, so it must follow an existing WHERE condition. COALESCE makes a null
// flag count as active; without it the NOT of a null is null, and the row would drop out of the
// active list. `table` goes into the SQL as text and must name the alias the query uses.
QString statusCondition(StatusFilter status, const char *table)
{
    switch (status) {
    case StatusFilter::ActiveOnly:
        return QStringLiteral(" AND NOT COALESCE(%1.is_inactive, 0)").arg(QLatin1String(table));
    case StatusFilter::InactiveOnly:
        return QStringLiteral(" AND COALESCE(%1.is_inactive, 0)").arg(QLatin1String(table));
    case StatusFilter::Both: break;
    }
    return {};
}

// `what` brings its own blanks at both ends, since the count and the path are joined straight to
// it.
QString closing(qsizetype count, const char *what, const QString &path)
{
    return QString::number(count) + QLatin1String(what) + QDir::toNativeSeparators(path)
        + QStringLiteral("\r\rIn Outlook Express, use 'File/Import/Other Address Book/Text File' to import.\r\r"
                         "In Outlook, use 'File/Import and Export/Import from another program or file/Comma "
                         "Separated Values (Windows)' to import.");
}

bool writeList(const QString &path, const QStringList &lines)
{
    QString error;
    if (WriteExportLines(path, lines, &error))
        return true;
    ui::msgBox(QStringLiteral("The address list could not be written: ") + error);
    return false;
}

} // namespace

// `params` has to grow in the same order as the question marks in the SQL, because bindAll
// receives it as one list.
std::optional<QStringList> AccountEmailLines(db::Database &db, const AccountEmailFilters &filters)
{
    QString sql = QStringLiteral(
        "SELECT primary_lastname, primary_firstname1, primary_firstname2, primary_email, primary_emailp2, "
        "primary_homephone, sec_lastname, sec_firstname1, sec_firstname2, sec_email, sec_emailp2, sec_homephone "
        "FROM \"Family\" f WHERE family_no <> 0");
    QVariantList params;
    // A facility of blanks counts as no filter. Any other value is bound as given, without
    // trimming.
    if (!filters.facility.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND facility_abbr = ?");
        params << filters.facility;
    }
    sql += statusCondition(filters.status, "f");
    // The four addresses are joined and compared with the empty text, so a single filled one
    // selects the account. Each needs its COALESCE because joining with null gives null, which
    // would lose an account that has, say, just a secondary address.
    sql += QStringLiteral(" AND (COALESCE(primary_email,'') || COALESCE(primary_emailp2,'') || COALESCE(sec_email,'')"
                          " || COALESCE(sec_emailp2,'')) <> ''"
                          " ORDER BY primary_lastname, primary_firstname1, family_no");
    db::Statement st(db, sql);
    st.bindAll(params);
    QStringList lines{CsvRow({QStringLiteral("Name"), QStringLiteral("Last Name"), QStringLiteral("First Name"),
                              QStringLiteral("E-mail Address"), QStringLiteral("Home Phone")})};
    // Records that an account was found, not that a row was added: an account whose contact has an
    // address but no last name still gives a list, holding just the header.
    bool any = false;
    while (st.next()) {
        any = true;
        auto v = [&st](int c) { return st.isNull(c) ? QString(QLatin1String("")) : st.text(c); };
        // Primary contact in columns 0-5, secondary in 6-11.
        for (int base : {0, 6}) {
            const QString last = v(base);
            if (last.isEmpty())
                continue;
            // The slot picks the first or second person of a contact. With base 6 and slot 1 the
            // first name is column 8 and the address column 10, while the home phone, column 11,
            // is shared by both.
            for (int slot : {0, 1}) {
                const QString first = v(base + 1 + slot);
                const QString mail = v(base + 3 + slot);
                if (!first.isEmpty() && !mail.isEmpty())
                    lines << CsvRow({first + QLatin1Char(' ') + last, last, first, mail, v(base + 5)});
            }
        }
    }
    if (!any)
        return std::nullopt;
    return lines;
}

std::optional<QStringList> AthleteEmailLines(db::Database &db, const ExportFilters &filters)
{
    QString sql = QStringLiteral("SELECT last_name, first_name, initial, pref_name, ath_email, ath_phone FROM "
                                 "\"AthleteZT\" a WHERE COALESCE(ath_email, '') <> ''");
    QVariantList params;
    const std::pair<const char *, const QString *> codes[] = {
        {"group_abbr", &filters.group},     {"subgroup_abbr", &filters.subgroup},
        {"sxgroup_abbr", &filters.sxGroup}, {"sxsubgroup_abbr", &filters.sxSubgroup},
        {"class_year", &filters.classYear},
    };
    // The column names come from the table above and can go into the SQL as text; the codes are
    // bound. Several filled codes must all match.
    for (const auto &[column, code] : codes) {
        if (!code->trimmed().isEmpty()) {
            sql += QStringLiteral(" AND %1 = ?").arg(QLatin1String(column));
            params << *code;
        }
    }
    sql += statusCondition(filters.status, "a");
    sql += QStringLiteral(" ORDER BY last_name, first_name, initial, ath_no");
    db::Statement st(db, sql);
    st.bindAll(params);
    QStringList lines{CsvRow({QStringLiteral("Name"), QStringLiteral("Last Name"), QStringLiteral("First Name"),
                              QStringLiteral("Email Address"), QStringLiteral("Athlete Phone")})};
    while (st.next()) {
        auto v = [&st](int c) { return st.isNull(c) ? QString(QLatin1String("")) : st.text(c); };
        // The combined name is built from trimmed last and first names, while the separate name
        // columns below keep them as stored.
        const QString name =
            billing::gAthleteName(TrimBlanks(v(0)), TrimBlanks(v(1)), v(2), v(3), false, QString(), false);
        lines << CsvRow({name, v(0), v(1), v(4), v(5)});
    }
    // One line means just the header. No flag is needed here, since each athlete found adds a
    // line.
    if (lines.size() == 1)
        return std::nullopt;
    return lines;
}

// The file name comes first, so an empty path ends the run before the accounts are queried.
bool ExportAccountEmail(db::Database &db, const AccountEmailFilters &filters, const QString &folder)
{
    const QString path = GetFileName(folder, QStringLiteral("Zentally-AcctEmail"), QStringLiteral(".csv"));
    if (path.isEmpty())
        return false;
    const std::optional<QStringList> lines = AccountEmailLines(db, filters);
    if (!lines) {
        ui::msgBox(QStringLiteral("No Account Email addresses to export."));
        return false;
    }
    if (!writeList(path, *lines))
        return false;
    ui::msgBox(closing(lines->size() - 1, " Account Email addresses exported to ", path));
    return true;
}

bool ExportAthleteEmail(db::Database &db, const ExportFilters &filters, const QString &folder)
{
    const QString path = GetFileName(folder, QStringLiteral("Zentally-AthleteEmail"), QStringLiteral(".csv"));
    if (path.isEmpty())
        return false;
    const std::optional<QStringList> lines = AthleteEmailLines(db, filters);
    if (!lines) {
        ui::msgBox(QStringLiteral("No Athlete Email addresses to export."));
        return false;
    }
    if (!writeList(path, *lines))
        return false;
    ui::msgBox(closing(lines->size() - 1, " Athlete Email addresses exported to ", path));
    return true;
}

} // namespace zt::exp
