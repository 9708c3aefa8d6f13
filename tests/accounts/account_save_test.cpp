/*
 * Checks an account's typed entries, writes them with WriteFamily and reads the stored row back
 * with plain SQL. The rule and number checks run on their own first, as they can before a save,
 * and the write then repeats the number check against the database. A refused number comes back as
 * a status in FamilySaveResult, while values that cannot be stored come back as exceptions, and
 * both must leave the table as it was. Each test starts from the empty club of the base fixture,
 * so row counts and next numbers follow from the rows it adds itself.
 */
#include "accounts/account_save.h"
#include "accounts_fixture.h"
#include "core/connections.h"
#include "core/error_reporter.h"
#include "platform/db/db_error.h"

namespace zt::test {
namespace {

class AccountSaveTest : public AccountsTest
{
protected:
    // Valid entries for every rule, varied by the tests one field at a time. The leading blanks of
    // the last name are deliberate: they show whether a save trims the text.
    static FamilyEntries entries(const QString &acctNo)
    {
        FamilyEntries e;
        e.primary_lastname = QStringLiteral("  garcia");
        e.primary_firstname1 = QStringLiteral("Luis");
        e.facility_abbr = QStringLiteral("MAI");
        e.acct_no = acctNo;
        e.entryfee_escrow = QStringLiteral("12.50");
        e.useprimarymother_email = true;
        e.primary_state = QStringLiteral("CA");
        return e;
    }
};

TEST_F(AccountSaveTest, RulesAndTheirMessages)
{
    FamilyEntries e = entries(QStringLiteral("1"));
    EXPECT_EQ(CheckFamilyRules(e), FamilyRule::Passed);
    e.primary_lastname2.clear(); // a blank mother's last name is accepted
    EXPECT_EQ(CheckFamilyRules(e), FamilyRule::Passed);
    // A lone blank counts as no facility, so the rule looks at the trimmed text.
    e.facility_abbr = QStringLiteral(" ");
    EXPECT_EQ(CheckFamilyRules(e), FamilyRule::Facility);
    e.primary_lastname = QStringLiteral("   "); // both broken: only the first counts
    EXPECT_EQ(CheckFamilyRules(e), FamilyRule::FatherLastName);

    EXPECT_EQ(FatherLastNameMessage(),
              QStringLiteral("You must enter a Father's Last Name.\rMake it the same as the "
                             "Mother's last name if there is no Father first name."));
    EXPECT_EQ(AccountNumberTakenMessage(8),
              QStringLiteral("Account Number already assigned to another account !\r"
                             "The next available account number is 8"));
}

// The check reads the text as a number, then looks for another account that holds it. Text without
// a number, and "0.4", which has no whole part, both count as zero. Number 7 is taken for a new
// account (family 0) but free for the account that already owns it.
TEST_F(AccountSaveTest, AccountNumberCheckOnLeavingTheBox)
{
    const qint32 own = addAccount(7, QStringLiteral("Lee"));
    struct Case
    {
        const char *text;
        qint32 ownFamily;
        AccountNumberCheck expected;
    };
    const Case cases[] = {
        {"0", 0, AccountNumberCheck::Zero},   {"", 0, AccountNumberCheck::Zero},   {"abc", 0, AccountNumberCheck::Zero},
        {"0.4", 0, AccountNumberCheck::Zero}, {"7", 0, AccountNumberCheck::Taken}, {"7", own, AccountNumberCheck::Free},
        {"8", 0, AccountNumberCheck::Free},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckAccountNumber(*gDataDB, QString::fromLatin1(c.text), c.ownFamily), c.expected) << c.text;
}

TEST_F(AccountSaveTest, EscrowTexts)
{
    EXPECT_EQ(LoadedEscrowText(QVariant()), QStringLiteral("0.00"));
    EXPECT_EQ(LoadedEscrowText(QVariant(qint64(0))), QStringLiteral("0.00"));
    // Amounts are stored in ten-thousandths: 75000 is 7.50 and 71234 is 7.1234. The text has at
    // least two decimals and shows more only when the stored value needs them; Null reads as zero.
    EXPECT_EQ(LoadedEscrowText(QVariant(qint64(75000))), QStringLiteral("7.50"));
    EXPECT_EQ(LoadedEscrowText(QVariant(qint64(71234))), QStringLiteral("7.1234"));
}

TEST_F(AccountSaveTest, NewAccountGetsStartDateZeroBalancesAndTypedTexts)
{
    const QDate today(2024, 4, 2);
    // The day is passed in so that the expected start date does not depend on the clock.
    const FamilySaveResult r = WriteFamily(*gDataDB, entries(QStringLiteral("41")), false, 0, today);
    ASSERT_EQ(r.status, FamilySaveResult::Status::Saved);
    const db::ResultSet row =
        gDataDB->select(QStringLiteral("SELECT * FROM \"Family\" WHERE family_no = ?"), {r.family_no});
    // Fatal on purpose, since the checks below read row 0.
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row.value(0, QStringLiteral("primary_lastname")).toString(), QStringLiteral("  garcia"));
    EXPECT_EQ(row.value(0, QStringLiteral("acct_no")).toLongLong(), 41);
    // 12.50 times 10000, the scale of the stored money columns.
    EXPECT_EQ(row.value(0, QStringLiteral("entryfee_escrow")).toLongLong(), 125000);
    EXPECT_EQ(row.value(0, QStringLiteral("useprimarymother_email")).toLongLong(), 1);
    EXPECT_EQ(row.value(0, QStringLiteral("primary_state")).toString(), QStringLiteral("CA"));
    // Only the start is compared because the stored text carries a time after the date.
    EXPECT_TRUE(row.value(0, QStringLiteral("start_date")).toString().startsWith(QStringLiteral("2024-04-02")));
    for (int n = 1; n <= 5; ++n) {
        for (const char *stem : {"curbal_", "prevbal_", "prevbaldayone_"}) {
            const QVariant v = row.value(0, QString::fromLatin1(stem) + QString::number(n));
            // Validity is tested as well as the value, because a Null would also convert to 0 and
            // hide a balance that was not written.
            EXPECT_TRUE(v.isValid() && v.toLongLong() == 0) << stem << n;
        }
    }
    EXPECT_FALSE(row.value(0, QStringLiteral("curbal_6")).isValid()); // left at the table default
    EXPECT_FALSE(row.value(0, QStringLiteral("closeout_date")).isValid());
}

TEST_F(AccountSaveTest, EditChangesOnlyTheEditorsFields)
{
    const qint32 fam = addAccount(5, QStringLiteral("Lee"));
    // Gives the row a start date that differs from the day of the test, so an edit that set it
    // again would show.
    gDataDB->execute(QStringLiteral("UPDATE \"Family\" SET start_date = '2020-01-01 00:00:00' WHERE family_no = ?"),
                     {fam});
    FamilyEntries e = entries(QStringLiteral("5"));
    e.useprimarymother_email = false;
    // The entries repeat number 5, which this account itself holds, so the number check inside the
    // write has to leave out the row being edited.
    const FamilySaveResult r = WriteFamily(*gDataDB, e, true, fam);
    ASSERT_EQ(r.status, FamilySaveResult::Status::Saved);
    EXPECT_EQ(r.family_no, fam);
    EXPECT_EQ(cell(QStringLiteral("SELECT primary_lastname FROM \"Family\" WHERE family_no = ?"), {fam}).toString(),
              QStringLiteral("  garcia"));
    // The helper's row starts with a current balance of 125.00 (1250000) and a previous one of
    // 25.00 (250000). The zero balances of a new account must not be written on an edit.
    EXPECT_EQ(cell(QStringLiteral("SELECT curbal_1 FROM \"Family\" WHERE family_no = ?"), {fam}).toLongLong(), 1250000);
    EXPECT_EQ(cell(QStringLiteral("SELECT prevbal_1 FROM \"Family\" WHERE family_no = ?"), {fam}).toLongLong(), 250000);
    EXPECT_EQ(cell(QStringLiteral("SELECT start_date FROM \"Family\" WHERE family_no = ?"), {fam}).toString(),
              QStringLiteral("2020-01-01 00:00:00"));
    EXPECT_EQ(
        cell(QStringLiteral("SELECT useprimarymother_email FROM \"Family\" WHERE family_no = ?"), {fam}).toLongLong(),
        0);
}

TEST_F(AccountSaveTest, NumberTakenMeanwhileIsRefusedInsideTheWrite)
{
    // Another workstation stored number 9 after this one's box was checked.
    addAccount(3, QStringLiteral("Lee"));
    addAccount(9, QStringLiteral("Kim"));
    const FamilySaveResult added = WriteFamily(*gDataDB, entries(QStringLiteral("9")), false, 0);
    EXPECT_EQ(added.status, FamilySaveResult::Status::NumberTaken);
    // One above the highest number in use: with 3 and 9 stored, 10 is offered, not the gap at 4.
    EXPECT_EQ(added.nextNumber, 10);
    EXPECT_EQ(count(QStringLiteral("Family")), 2);

    const qint32 lee = qint32(cell(QStringLiteral("SELECT family_no FROM \"Family\" WHERE acct_no = 3")).toLongLong());
    const FamilySaveResult edited = WriteFamily(*gDataDB, entries(QStringLiteral("9")), true, lee);
    EXPECT_EQ(edited.status, FamilySaveResult::Status::NumberTaken);
    // The name typed with the refused number must not be stored either: the whole edit is dropped,
    // not just the number.
    EXPECT_EQ(cell(QStringLiteral("SELECT primary_lastname FROM \"Family\" WHERE family_no = ?"), {lee}).toString(),
              QStringLiteral("Lee"));

    EXPECT_EQ(WriteFamily(*gDataDB, entries(QStringLiteral("0")), false, 0).status,
              FamilySaveResult::Status::ZeroNumber);
    EXPECT_EQ(count(QStringLiteral("Family")), 2);
}

TEST_F(AccountSaveTest, ValuesTheTableCannotHoldFailWithNothingWritten)
{
    FamilyEntries tooLong = entries(QStringLiteral("4"));
    tooLong.primary_state = QStringLiteral("ABCD"); // Text(3)
    // Uses a try block rather than EXPECT_THROW because the error's number is checked too.
    try {
        WriteFamily(*gDataDB, tooLong, false, 0);
        ADD_FAILURE() << "an over-long state was stored";
    } catch (const db::DbError &e) {
        EXPECT_EQ(e.number(), db::dberr::FieldTooSmall);
    }
    // Stricter than the check on leaving the box, where text such as "abc" merely counts as zero:
    // here a number with trailing letters raises an error.
    EXPECT_THROW(WriteFamily(*gDataDB, entries(QStringLiteral("12x")), false, 0), NumberedError);
    // Editing an account that is gone.
    EXPECT_THROW(WriteFamily(*gDataDB, entries(QStringLiteral("4")), true, 999), db::DbError);
    // Counts after all three failures, so a row left behind by any of them is caught.
    EXPECT_EQ(count(QStringLiteral("Family")), 0);
}

} // namespace
} // namespace zt::test
