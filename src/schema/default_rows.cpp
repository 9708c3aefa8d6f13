/*
 * Writes the fixed first rows of the code tables through one helper class. Each routine names its
 * table and fields, hands over its rows in field order and returns what finish() says. The helper
 * prepares one insert, binds it anew for each row and turns a DbError into a report and a failed
 * flag. The routines do not look for rows already there, so a second run inserts the same rows
 * again unless the table's own keys refuse them.
 */
#include "schema/default_rows.h"

#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/field_values.h"
#include "platform/db/statement.h"
#include "schema/club_schema_report.h"

#include <QLocale>

#include <optional>

namespace zt {

namespace {

// Adds rows to one table, each by its own insert, the way the default rows
// are written: a row that cannot be stored is reported under the routine's
// context text and the next row follows. The rows are grouped in a savepoint
// that is always kept, so a good row stays even when another one fails.
// finish() gives the routine's result: false when any step failed.
class RowWriter
{
public:
    // Both steps catch their own DbError, so the object is complete even when one fails and the
    // routine can go on to finish(). Without the savepoint the rows are still added, only not as a
    // group.
    RowWriter(db::Database &db, const QString &table, const QStringList &fields, const QString &routine)
        : m_db(db), m_context(QStringLiteral("basSetup.") + routine)
    {
        m_sql = db::insertSql(table, fields);
        try {
            m_db.execute(QStringLiteral("SAVEPOINT default_rows"));
            // Set only once the statement has succeeded, so finish() does not release a savepoint
            // that was never opened.
            m_inSavepoint = true;
        } catch (const DbError &e) {
            report(e);
        }
        open();
    }

    // Covers a routine that leaves without calling finish(). After an explicit call the savepoint
    // flag is already off and nothing more is executed.
    ~RowWriter() { finish(); }

    // Keeps the rows written so far; true when every step succeeded.
    bool finish()
    {
        if (m_inSavepoint) {
            // Cleared before the release, so that the second call from the destructor does not try
            // again, even when the release failed.
            m_inSavepoint = false;
            try {
                // In SQLite, releasing an outermost savepoint commits its rows; inside an open
                // transaction they wait for the outer commit.
                m_db.execute(QStringLiteral("RELEASE default_rows"));
            } catch (const DbError &e) {
                report(e);
            }
        }
        return !m_failed;
    }

    // A copy would hold the savepoint flag too, and both objects would release the same savepoint.
    RowWriter(const RowWriter &) = delete;
    RowWriter &operator=(const RowWriter &) = delete;

    void add(const QVariantList &values)
    {
        // An empty m_insert means the prepare failed, and each row tries it again. With a table
        // that stays unusable the seven age groups therefore give eight reports: one from the
        // constructor and one for each row.
        if (!m_insert && !open())
            return;
        try {
            // Values go in by position, so they must follow the order of the fields given to the
            // constructor.
            m_insert->bindAll(values);
            m_insert->execute();
        } catch (const DbError &e) {
            report(e);
        }
    }

private:
    // Prepares the insert ("opens the table"); reports and gives false when
    // the table cannot be used.
    bool open()
    {
        try {
            // If the Statement constructor throws, emplace leaves the optional empty, which is the
            // state add() tests for.
            m_insert.emplace(m_db, m_sql);
            return true;
        } catch (const DbError &e) {
            report(e);
            return false;
        }
    }

    void report(const DbError &e)
    {
        // Nothing clears this flag, so a single failure makes the routine's result false however
        // many rows are stored after it.
        m_failed = true;
        schema_msg::reportError(m_context, e.number(), e.description());
    }

    // Must outlive the writer, because the destructor may still execute the release on it.
    db::Database &m_db;
    QString m_context;
    QString m_sql;
    std::optional<db::Statement> m_insert;
    bool m_inSavepoint = false;
    bool m_failed = false;
};

// One space, so that a text field with nothing to show still holds a value and is not null.
const QString Blank = QStringLiteral(" ");

// Values for a run of n money fields. The count must match the numbered() list of the same
// routine: 5 for std_1 to std_5, 12 for month_1 to month_12.
QVariantList zeros(int n)
{
    QVariantList v;
    for (int i = 0; i < n; ++i)
        v << qint64(0); // Currency 0: a raw count of 0
    return v;
}

// Both ends are included: stem std_ with 1 and 5 gives std_1 to std_5. A first above last gives an
// empty list.
QStringList numbered(const QString &stem, int first, int last)
{
    QStringList names;
    for (int n = first; n <= last; ++n)
        names << stem + QString::number(n);
    return names;
}

} // namespace

bool PopulateAgeGroupsTable(db::Database &db)
{
    RowWriter rows(db, QStringLiteral("AGEGROUPS"), {QStringLiteral("low_age"), QStringLiteral("high_age")},
                   QStringLiteral("PopulateAgeGroupsTable"));
    // The ranges meet without gap or overlap, so each whole age from 0 to 109 belongs to exactly
    // one row: 10 falls in 9-10 and 11 in 11-12. A changed bound needs its neighbour changed as
    // well.
    const int groups[][2] = {{0, 8}, {9, 10}, {11, 12}, {13, 14}, {15, 16}, {17, 18}, {19, 109}};
    for (const auto &g : groups)
        rows.add({g[0], g[1]});
    return rows.finish();
}

bool PopulateCodeTable(db::Database &db)
{
    RowWriter rows(db, QStringLiteral("GroupCodes"),
                   {QStringLiteral("TYPE"), QStringLiteral("ABBR"), QStringLiteral("DESC")},
                   QStringLiteral("PopulateCodeTable"));
    // An abbreviation can recur under another type: G and B stand under 0 and 2, SR under 1 and 4.
    // Only TYPE and ABBR together tell these rows apart.
    const struct
    {
        int type;
        const char *abbr;
        const char *desc;
    } codes[] = {
        {0, "G", "Gold"},      {0, "B", "Blue"},       {1, "SR", "Senior"}, {1, "AGE", "Age Group"},
        {2, "G", "Gold"},      {2, "B", "Blue"},       {3, "S", "Senior"},  {3, "AG", "Age Group"},
        {4, "FR", "Freshman"}, {4, "SO", "Sophomore"}, {4, "JR", "Junior"}, {4, "SR", "Senior"},
    };
    for (const auto &c : codes)
        rows.add({c.type, QString::fromLatin1(c.abbr), QString::fromLatin1(c.desc)});
    return rows.finish();
}

bool PopulateSpecialPayCodeTable(db::Database &db)
{
    RowWriter rows(db, QStringLiteral("SpecialPayCodes"),
                   QStringList{QStringLiteral("pay_code")} + numbered(QStringLiteral("std_"), 1, 5),
                   QStringLiteral("PopulateSpecialPayCodeTable"));
    // The code and five zeros make six values for the six fields.
    rows.add(QVariantList{QStringLiteral("SKP")} + zeros(5));
    return rows.finish();
}

bool PopulateFacilityCodeTable(db::Database &db)
{
    // Fields of PoolCodes that are not named here, pool_codeno among them, are left to the table's
    // definition.
    RowWriter rows(db, QStringLiteral("PoolCodes"),
                   {QStringLiteral("pool_abbr"), QStringLiteral("pool_name"), QStringLiteral("pool_returnaddrname"),
                    QStringLiteral("pool_payck1"), QStringLiteral("pool_payck2")},
                   QStringLiteral("PopulateFacilityCodeTable"));
    rows.add({QStringLiteral("B"), QStringLiteral("Best Sport Center"), QStringLiteral("Best Sports Team"),
              QStringLiteral("Best Sports Incorporated"), Blank});
    return rows.finish();
}

bool PopulateInvoiceCodeTable(db::Database &db)
{
    RowWriter rows(db, QStringLiteral("InvoiceCodes"),
                   {QStringLiteral("row_no"), QStringLiteral("invoice_abbr"), QStringLiteral("invoice_desc"),
                    QStringLiteral("invoice_reportname1"), QStringLiteral("invoice_reportname2"),
                    QStringLiteral("is_escrow"), QStringLiteral("use_payck2"), QStringLiteral("order_no")},
                   QStringLiteral("PopulateInvoiceCodeTable"));
    // The two report fields hold a short name in two parts. Travel Fund is split into Travel and
    // Fund, while a name kept whole, such as Entry Fee, goes in the second with a space in the
    // first.
    const struct
    {
        const char *abbr;
        const char *desc;
        const char *report1;
        const char *report2;
        bool escrow;
    } categories[] = {
        {"D", "Dues", " ", "Dues", false},
        {"E", "Entry Fee", " ", "Entry Fee", true},
        {"T", "Travel Fund", "Travel", "Fund", true},
        {"S", "Taxable Sales", "Taxable", "Sales", false},
        {"N", "Non-Taxable Sales", "No Tax", "Sales", false},
    };
    int row = 0;
    for (const auto &c : categories) {
        // Raised before use, so D gets 1 and N gets 5. The same number goes into row_no and
        // order_no, and the two placeholder rows continue row_no at 6.
        ++row;
        rows.add({row, QString::fromLatin1(c.abbr), QString::fromLatin1(c.desc), QString::fromLatin1(c.report1),
                  QString::fromLatin1(c.report2), c.escrow, false, row});
    }
    // Two placeholder rows, blank in every text field, with no order number.
    for (int r = 6; r <= 7; ++r)
        rows.add({r, Blank, Blank, Blank, Blank, false, false, 0});
    return rows.finish();
}

bool PopulateInvoiceMsgTable(db::Database &db, const QDate &today)
{
    RowWriter rows(db, QStringLiteral("InvoiceMsg"),
                   QStringList{QStringLiteral("msg_name")} + numbered(QStringLiteral("msgline_"), 1, 12),
                   QStringLiteral("PopulateInvoiceMsgTable"));
    const QLocale locale;
    // The month name and the date below come from the same default locale, so the message does not
    // mix languages.
    const QString month = locale.monthName(today.month(), QLocale::LongFormat);
    // Each month has a 26th, so the date is valid for any valid today. With an English locale, 3
    // March 2024 gives 26-Mar-24.
    const QString the26th = locale.toString(QDate(today.year(), today.month(), 26), QStringLiteral("dd-MMM-yy"));
    QVariantList values = {
        QStringLiteral("Message 1"),
        QStringLiteral("** Subtract $10.00 from the amount due for ") + month
            + QStringLiteral(" dues, if you pay before"),
        QStringLiteral("   ") + the26th + QStringLiteral(". If any athletes will not be attending this ") + month
            + QStringLiteral(","),
        QStringLiteral("   please call us at the number listed at the top of this invoice. Thank you."),
    };
    for (int n = 4; n <= 12; ++n)
        values << Blank;
    rows.add(values);
    return rows.finish();
}

bool PopulateInvoiceEmailMsgTable(db::Database &db)
{
    RowWriter rows(db, QStringLiteral("InvoiceEmailMsg"),
                   QStringList{QStringLiteral("msg_name")} + numbered(QStringLiteral("msgline_"), 1, 8),
                   QStringLiteral("PopulateInvoiceEmailMsgTable"));
    rows.add({QStringLiteral("Invoice for"), QStringLiteral("Dear Member :"), Blank,
              QStringLiteral("Your invoice appears below. Please remit payment at your earliest convenience."), Blank,
              QStringLiteral("Regards,"), QStringLiteral("Club Bookkeeper"), Blank, Blank});
    return rows.finish();
}

bool PopulateInvoiceSubCodeTable(db::Database &db)
{
    // The invsub_ptr field is not in this list, so no number is chosen here for a subcategory.
    RowWriter rows(db, QStringLiteral("InvoiceSubCategories"),
                   {QStringLiteral("invsub_desc"), QStringLiteral("invsubrept_desc"), QStringLiteral("yes_include")},
                   QStringLiteral("PopulateInvoiceSubCodeTable"));
    for (const char *name :
         {"Training Fees", "Meet Fees", "Raffle Proceeds", "Uniforms", "Lesson Fees", "Registration Fees"})
        rows.add({QString::fromLatin1(name), Blank, false});
    return rows.finish();
}

bool PopulateChkAccountTable(db::Database &db, const QDate &today)
{
    RowWriter rows(db, QStringLiteral("ChkAccount"),
                   {QStringLiteral("acct_name"), QStringLiteral("acct_type"), QStringLiteral("begin_date"),
                    QStringLiteral("curbal_date"), QStringLiteral("begin_balance"), QStringLiteral("cur_balance"),
                    QStringLiteral("yes_include")},
                   QStringLiteral("PopulateChkAccountTable"));
    // The same day goes into begin_date and curbal_date and both balances are 0, so each account
    // starts with its current balance equal to its opening one.
    for (const char *name : {"Payroll - FICA", "Payroll - FWH", "Payroll - MED", "Payroll - SEP-IRA"})
        rows.add({QString::fromLatin1(name), QStringLiteral("L"), today, today, qint64(0), qint64(0), false});
    return rows.finish();
}

bool PopulateChkCategoriesTable(db::Database &db)
{
    RowWriter rows(db, QStringLiteral("ChkCategories"),
                   QStringList{QStringLiteral("cat_desc"), QStringLiteral("catrept_desc"),
                               QStringLiteral("income_expense"), QStringLiteral("yes_include")}
                       + numbered(QStringLiteral("month_"), 1, 12),
                   QStringLiteral("PopulateChkCategoriesTable"));
    const QStringList expenses = {
        QStringLiteral("Bank Charges"),    QStringLiteral("Entry Fees"), QStringLiteral("Legal and Prof"),
        QStringLiteral("Office Supplies"), QStringLiteral("Payroll"),    QStringLiteral("Taxes"),
        QStringLiteral("Telephone"),       QStringLiteral("Travel"),     QStringLiteral("Travel Fund"),
    };
    const QStringList incomes = {
        QStringLiteral("Dues"),          QStringLiteral("Entry Fees"),
        QStringLiteral("Interest"),      QStringLiteral("Non-Taxable Sales"),
        QStringLiteral("Taxable Sales"), QStringLiteral("Travel Fund"),
    };
    for (const QString &name : expenses)
        rows.add(QVariantList{name, Blank, QStringLiteral("X"), false} + zeros(12));
    for (const QString &name : incomes)
        rows.add(QVariantList{name, Blank, QStringLiteral("I"), false} + zeros(12));
    return rows.finish();
}

bool PopulateChkSubCategoriesTable(db::Database &db)
{
    RowWriter rows(db, QStringLiteral("ChkSubCategories"),
                   {QStringLiteral("sub_desc"), QStringLiteral("subrept_desc"), QStringLiteral("yes_include")},
                   QStringLiteral("PopulateChkSubCategoriesTable"));
    for (const char *name : {"Commissions", "Company FICA", "Company MED", "Dross Salary", "SEP-IRA"})
        rows.add({QString::fromLatin1(name), Blank, false});
    return rows.finish();
}

} // namespace zt
