// The club's reference checks: a row that names a checkbook account,
// category or subcategory, a facility, a group or subgroup, or an invoice
// code or subcategory the club does not hold is refused as it is written or
// changed to name it, whichever connection writes it; a row naming one
// deleted since it was written is left alone and saves unchanged.
#include "club_test_support.h"
#include "plain_connection.h"

#include "platform/db/gone_reference.h"
#include "schema/new_database.h"
#include "schema/reference_checks.h"

#include <QSet>

namespace zt::test {
namespace {

using Kind = ReferenceCheck::Kind;

// Every column of the club's tables that names a row of another table.
const char *const kReferenceColumns[] = {
    "ChkTrans.acct_no",
    "ChkSplitTran.acct_no",
    "ChkSplitTran.cat_ptr",
    "ChkSplitTran.sub_ptr",
    "ChkMemorizedTran.acct_no",
    "ChkPayrollPercentages.cat_ptr",
    "ChkPayrollPercentages.sub_ptr",
    "InvoiceSplitTran.invsub_ptr",
};

// A row the check's referenced table holds, as SQL, and the value naming it.
struct Held
{
    QString insert;
    QString remove;
    QVariant value;
};

Held heldFor(const ReferenceCheck &c)
{
    const QString ref = QLatin1String(c.refTable);
    if (ref == QLatin1String("ChkAccount"))
        return {"INSERT INTO ChkAccount (acct_no, acct_name, acct_type) VALUES (901, 'Held', 'B')",
                "DELETE FROM ChkAccount WHERE acct_no = 901", c.kind == Kind::Negative ? -901 : 901};
    if (ref == QLatin1String("ChkCategories"))
        return {"INSERT INTO ChkCategories (cat_ptr, cat_desc, income_expense) VALUES (902, 'Held', 'X')",
                "DELETE FROM ChkCategories WHERE cat_ptr = 902", 902};
    if (ref == QLatin1String("ChkSubCategories"))
        return {"INSERT INTO ChkSubCategories (sub_ptr, sub_desc) VALUES (903, 'Held')",
                "DELETE FROM ChkSubCategories WHERE sub_ptr = 903", 903};
    if (ref == QLatin1String("InvoiceSubCategories"))
        return {"INSERT INTO InvoiceSubCategories (invsub_ptr, invsub_desc) VALUES (904, 'Held')",
                "DELETE FROM InvoiceSubCategories WHERE invsub_ptr = 904", 904};
    if (ref == QLatin1String("PoolCodes"))
        return {"INSERT INTO PoolCodes (pool_abbr, pool_name) VALUES ('HLD', 'Held')",
                "DELETE FROM PoolCodes WHERE pool_abbr = 'HLD'", QStringLiteral("HLD")};
    if (ref == QLatin1String("InvoiceCodes"))
        return {"INSERT INTO InvoiceCodes (row_no, invoice_abbr) VALUES (99, 'Q')",
                "DELETE FROM InvoiceCodes WHERE row_no = 99", QStringLiteral("Q")};
    // A group code of the check's list (TYPE = n), named in another list too.
    const QString type = QString::fromLatin1(c.refWhere).section(QLatin1Char('='), 1).trimmed();
    return {QStringLiteral("INSERT INTO GroupCodes (ABBR, DESC, TYPE) VALUES ('HLD', 'Held', %1), "
                           "('OTH', 'Other list', %2)")
                .arg(type)
                .arg(type == QLatin1String("0") ? 1 : 0),
            "DELETE FROM GroupCodes WHERE ABBR IN ('HLD', 'OTH')", QStringLiteral("HLD")};
}

// A value naming nothing the club holds (for a group: a code of another list).
QVariant missingFor(const ReferenceCheck &c)
{
    switch (c.kind) {
    case Kind::Code:
        return QLatin1String(c.refTable) == QLatin1String("GroupCodes")  ? QStringLiteral("OTH")
            : QLatin1String(c.refTable) == QLatin1String("InvoiceCodes") ? QStringLiteral("Z")
                                                                         : QStringLiteral("ZZZ");
    case Kind::Negative: return -9876;
    default: return 9876;
    }
}

QString sqlLiteral(const QVariant &v)
{
    return v.typeId() == QMetaType::QString ? QLatin1Char('\'') + v.toString() + QLatin1Char('\'') : v.toString();
}

TEST(ReferenceChecks, EveryReferenceIsCheckedAtEveryWriteThatNamesItAndAnOldRowSavesUnchanged)
{
    TempDir dir;
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter scoped{prompter};
    const QString path = dir.file("Club.zdb");
    {
        std::unique_ptr<db::Database> made;
        ASSERT_TRUE(CreateNewDataDatabase(path, made));
        EXPECT_TRUE(HasReferenceChecks(*made));
    }
    db::Database club(path, db::OpenMode::Shared);
    const PlainConnection other(path);
    ASSERT_TRUE(other.isOpen());

    // Every reference column is checked, and every check has both triggers.
    QSet<QString> checked;
    for (const ReferenceCheck &c : ReferenceChecks())
        checked.insert(QLatin1String(c.table) + QLatin1Char('.') + QLatin1String(c.column));
    for (const char *column : kReferenceColumns)
        EXPECT_TRUE(checked.contains(QLatin1String(column))) << column;
    for (int n = 1; n <= 15; ++n)
        for (const char *prefix : {"cat_ptr", "sub_ptr"})
            EXPECT_TRUE(checked.contains(QStringLiteral("ChkMemorizedTran.%1%2").arg(QLatin1String(prefix)).arg(n)));

    for (const ReferenceCheck &c : ReferenceChecks()) {
        const QString table = QLatin1String(c.table);
        const QString column = QLatin1String(c.column);
        SCOPED_TRACE((table + '.' + column + (c.kind == Kind::Negative ? " (account)" : "")).toStdString());
        for (const char *event : {"insert", "update"})
            EXPECT_TRUE(club.scalar("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = ?",
                                    {ReferenceCheckTrigger(c, event)})
                            .isValid())
                << event;
        const Held held = heldFor(c);
        const QVariant missing = missingFor(c);
        const QString refusal = QStringLiteral("zt-gone:%1:%2:%3")
                                    .arg(table, column, c.kind == Kind::Negative ? QStringLiteral("-") : QString());
        ASSERT_EQ(other.run(held.insert.toUtf8().constData()), QString());
        const QString quoted = QLatin1Char('"') + table + QLatin1Char('"');
        // Naming what the club holds, or nothing, is written.
        ASSERT_EQ(other.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(quoted, column, sqlLiteral(held.value))
                                .toUtf8()
                                .constData()),
                  QString());
        const qint64 row = club.scalar(QStringLiteral("SELECT MAX(rowid) FROM %1").arg(quoted)).toLongLong();
        const QString none = c.kind == Kind::Code ? QStringLiteral("' '") : QStringLiteral("0");
        EXPECT_EQ(other.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3); DELETE FROM %1 WHERE rowid > %4")
                                .arg(quoted, column, none)
                                .arg(row)
                                .toUtf8()
                                .constData()),
                  QString());
        // Naming what it does not hold is refused, added or changed, at the
        // other connection and through the program's own layer alike.
        EXPECT_EQ(other.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(quoted, column, sqlLiteral(missing))
                                .toUtf8()
                                .constData()),
                  refusal);
        try {
            club.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(quoted, column), {missing, row});
            ADD_FAILURE() << "a change naming nothing was written";
        } catch (const DbError &e) {
            EXPECT_EQ(e.number(), dberr::ReferenceGone);
            const std::optional<GoneReference> gone = goneReferenceOf(e);
            ASSERT_TRUE(gone.has_value());
            EXPECT_EQ(gone->table, table);
            EXPECT_EQ(gone->column, column);
            EXPECT_EQ(ReferenceCheckOf(*gone), &c);
            EXPECT_EQ(GoneReferenceWhat(*gone), QLatin1String(c.what));
        }
        EXPECT_EQ(club.scalar(QStringLiteral("SELECT %2 FROM %1 WHERE rowid = ?").arg(quoted, column), {row}),
                  held.value);
        EXPECT_TRUE(ReferenceHeld(club, c, held.value));
        EXPECT_FALSE(ReferenceHeld(club, c, missing));
        // Deleted since: the row keeps it, and saves unchanged.
        ASSERT_EQ(other.run(held.remove.toUtf8().constData()), QString());
        EXPECT_FALSE(ReferenceHeld(club, c, held.value));
        EXPECT_NO_THROW(club.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(quoted, column),
                                     {held.value, row}));
        EXPECT_EQ(club.scalar(QStringLiteral("SELECT %2 FROM %1 WHERE rowid = ?").arg(quoted, column), {row}),
                  held.value);
        ASSERT_EQ(
            other.run(QStringLiteral("DELETE FROM %1 WHERE rowid = %2").arg(quoted).arg(row).toUtf8().constData()),
            QString());
    }
    EXPECT_TRUE(prompter.shown().isEmpty());
}

// A transaction's invoice code is checked by the stores that post it,
// inside their own transaction: blank and "B" name no category, a code the
// club holds passes, one deleted at another workstation is refused as the
// triggers refuse, unless the row already stored it.
TEST(ReferenceChecks, AStoresCheckOfAnInvoiceCodeRefusesOnlyACodeTheClubLacks)
{
    TempDir dir;
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter scoped{prompter};
    const QString path = dir.file("Club.zdb");
    {
        std::unique_ptr<db::Database> made;
        ASSERT_TRUE(CreateNewDataDatabase(path, made));
    }
    db::Database club(path, db::OpenMode::Shared);
    const PlainConnection other(path);
    const auto refusal = [&](const QString &code,
                             const std::optional<QString> &stored) -> std::optional<GoneReference> {
        try {
            RequireHeld(club, InvoiceCodeCheck(), code, stored);
        } catch (const DbError &e) {
            EXPECT_EQ(e.number(), dberr::ReferenceGone);
            return goneReferenceOf(e);
        }
        return std::nullopt;
    };
    for (const char *none : {"", "  ", "B"})
        EXPECT_FALSE(refusal(QLatin1String(none), std::nullopt).has_value()) << none;
    EXPECT_FALSE(refusal(QStringLiteral("D"), std::nullopt).has_value());
    EXPECT_NO_THROW(RequireInvoiceCode(club, QStringLiteral(" D ")));
    ASSERT_EQ(other.run("DELETE FROM InvoiceCodes WHERE invoice_abbr = 'D'"), QString());
    const std::optional<GoneReference> gone = refusal(QStringLiteral("D"), std::nullopt);
    ASSERT_TRUE(gone.has_value());
    EXPECT_EQ(gone->table, QStringLiteral("Transaction"));
    EXPECT_EQ(gone->column, QStringLiteral("trans_abbr"));
    EXPECT_THROW(RequireInvoiceCode(club, QStringLiteral("D")), DbError);
    // A row that stored it keeps it through an edit that does not change it.
    EXPECT_FALSE(refusal(QStringLiteral("D"), QStringLiteral("D")).has_value());
    EXPECT_TRUE(refusal(QStringLiteral("D"), QStringLiteral("E")).has_value());
    EXPECT_TRUE(prompter.shown().isEmpty());
}

} // namespace
} // namespace zt::test
