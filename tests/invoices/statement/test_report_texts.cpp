// The account's display name and key in its four built forms and with a Mail
// To name, phone tidying, and the balance split between the two payees.
#include "invoices/statement/report_texts.h"

#include "core/club_options.h"
#include "core/code_list_state.h"
#include "core/connections.h"
#include "core/state_reset.h"
#include "platform/db/database.h"
#include "platform/db/table_cursor.h"
#include "platform/prompt/scripted_prompter.h"
#include "schema/new_database.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace zt;

namespace {

// Calls the text helpers directly on Family rows, without building a statement. No report database
// is needed, only a new club database and the invoice category list.
class ReportTextsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The name preferences and the second payee's letters are globals, so a value left by an
        // earlier test would change the results here.
        resetGlobals();
        ASSERT_TRUE(CreateNewDataDatabase(dir.file("Club.zdb"), gDataDB));
        club = gDataDB.get();
        // Categories D, E (escrow), T, S, N at rows 1 to 5.
        gInvCodeArray = {InvoiceCodeEntry{}};
        const char *codes[] = {"D", "E", "T", "S", "N"};
        // Entry 0 of the array is a blank one, so a category's row number is also its index:
        // gInvCodeArray[2] is E.
        for (int row = 1; row <= 5; ++row) {
            InvoiceCodeEntry e;
            e.row_no = qint16(row);
            e.invoice_abbr = QString::fromLatin1(codes[row - 1]);
            // Only row 2 starts as escrow. The balance split test switches this flag from case to
            // case.
            e.is_escrow = row == 2;
            gInvCodeArray.append(e);
        }
    }

    void TearDown() override
    {
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
        // A button press that was queued but never used fails the test, which proves that the
        // expected prompt did appear.
        EXPECT_EQ(prompts.pending(), 0);
        gDataDB.reset();
        resetGlobals();
    }

    // An account with the given Family fields; returns its family_no.
    qint32 addAccount(const QVariantMap &fields)
    {
        // The three lists are filled in one walk over the map, so each column, mark and value has
        // the same position. The account number goes in front of all of them.
        QStringList names;
        QStringList marks;
        QVariantList values;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            names << it.key();
            marks << QStringLiteral("?");
            values << it.value();
        }
        // With a last and a first name the text becomes "INSERT INTO Family (acct_no,
        // primary_firstname1, primary_lastname) VALUES (?, ?, ?)", as the map is sorted by key.
        // The leading comma is added only when there are fields, so an empty map still gives valid
        // SQL.
        club->execute(QStringLiteral("INSERT INTO Family (acct_no%1) VALUES (?%2)")
                          .arg(names.isEmpty() ? QString() : ", " + names.join(", "),
                               marks.isEmpty() ? QString() : ", " + marks.join(", ")),
                      QVariantList{++lastAcct} + values);
        // Has to be read before any other insert on this connection, which would replace it.
        return qint32(club->lastInsertRowId());
    }

    // Holds the return value and both output texts of one gAccountName call, so a test can check
    // any of them in a single expression.
    struct Named
    {
        bool ok = false;
        QString name;
        QString key;
    };

    // gAccountName works on the cursor's current row, so the seek must come first. A new cursor
    // for each call keeps the calls independent.
    Named nameOf(qint32 familyNo, bool lastNameFirst, bool namesOnly)
    {
        db::TableCursor family(*club, QStringLiteral("Family"), QStringLiteral("familyno"));
        EXPECT_TRUE(family.seek(db::SeekOp::Equal, {familyNo}));
        Named n;
        n.ok = gAccountName(family, n.name, n.key, lastNameFirst, namesOnly);
        return n;
    }

    // Builds the expected sort key: last name and first name, each padded or cut to 20 characters,
    // so the key has 40 whatever the lengths. Smith and John give "Smith", 15 spaces, "John" and
    // 16 spaces.
    static QString key(const char *last, const char *first)
    {
        return QString::fromLatin1(last).leftJustified(20, ' ', true)
            + QString::fromLatin1(first).leftJustified(20, ' ', true);
    }

    test::TempDir dir;
    db::Database *club = nullptr;
    int lastAcct = 0;
    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
};

TEST_F(ReportTextsTest, PrimaryContactNameFormsAsTyped)
{
    // Neither the proper-case nor the capitals preference: names as typed,
    // except the two-last-names forms, which are always proper-cased.
    struct Case
    {
        // A second last name that matches the first after trimming and ignoring case, such as "
        // SMITH ", counts as the same family name. Jones differs, so each first name is joined to
        // its own last name, and the stored SMITH and JOHN come out as Smith and John.
        const char *last, *first1, *first2, *last2;
        // The expected names with the last name first and with the first name first. Blank parts
        // keep their separators, as in "Smith, " or the double space in "John Smith &  Jones".
        // Both forms end at 40 characters: 20 for the long last name, 2 for the comma and space,
        // 11 for Alexandrina and 3 for " & " leave room for just "Maxi".
        const char *lastFirst, *firstFirst;
    };
    // clang-format off
    const Case cases[] = {
        {"Smith", "John", "Mary", "",       "Smith, John & Mary",       "John & Mary Smith"},
        {"Smith", "John", "Mary", " SMITH ", "Smith, John & Mary",      "John & Mary Smith"},
        {"SMITH", "JOHN", "Mary", "Jones",  "Smith, John & Mary Jones", "John Smith & Mary Jones"},
        {"Smith", "John", "",     "",       "Smith, John",              "John Smith"},
        {"Smith", "",     "",     "",       "Smith, ",                  " Smith"},
        {"Smith", "John", "",     "Jones",  "Smith, John Jones",        "John Smith &  Jones"},
        {"Vanderberg-Longnamez", "Alexandrina", "Maximiliane", "",
         "Vanderberg-Longnamez, Alexandrina & Maxi", "Alexandrina & Maximiliane Vanderberg-Lon"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lastFirst);
        const qint32 id = addAccount({{"primary_lastname", c.last},
                                      {"primary_firstname1", c.first1},
                                      {"primary_firstname2", c.first2},
                                      {"primary_lastname2", c.last2}});
        const Named a = nameOf(id, true, false);
        EXPECT_TRUE(a.ok);
        EXPECT_EQ(a.name, QString::fromLatin1(c.lastFirst));
        // The key is made from the stored last name and the first of the first names. In the SMITH
        // row it stays in capitals although the name is shown as Smith.
        EXPECT_EQ(a.key, key(c.last, c.first1));
        EXPECT_EQ(a.key.size(), 40);
        EXPECT_EQ(nameOf(id, false, false).name, QString::fromLatin1(c.firstFirst));
    }
}

TEST_F(ReportTextsTest, NameCasePreferenceAppliesExceptToTwoLastNames)
{
    gAthPunct1 = true; // capitals
    const qint32 same = addAccount({{"primary_lastname", "Smith"}, {"primary_firstname1", "John"}});
    // A single last name follows the capitals preference in both orders.
    EXPECT_EQ(nameOf(same, false, false).name, "JOHN SMITH");
    EXPECT_EQ(nameOf(same, true, false).name, "SMITH, JOHN");
    const qint32 two = addAccount({{"primary_lastname", "SMITH"},
                                   {"primary_firstname1", "JOHN"},
                                   {"primary_firstname2", "MARY"},
                                   {"primary_lastname2", "JONES"}});
    // The capitals preference is still on here, yet two different last names come out in proper
    // case.
    EXPECT_EQ(nameOf(two, false, false).name, "John Smith & Mary Jones");

    // Cleared before the other flag is set, so only one of the two preferences is on at a time.
    gAthPunct1 = false;
    gAthPunct0 = true; // proper case
    const qint32 caps = addAccount({{"primary_lastname", "MCDONALD"}, {"primary_firstname1", "ANN"}});
    // Proper case knows the Mc prefix: the result is McDonald and not Mcdonald.
    EXPECT_EQ(nameOf(caps, false, false).name, "Ann McDonald");
    EXPECT_EQ(nameOf(caps, false, false).key, key("MCDONALD", "ANN")); // the key stays as stored
}

TEST_F(ReportTextsTest, MailToNameAndSecondaryContact)
{
    const QString longMailTo = QStringLiteral(" Mr. and Mrs. Jonathan Smithson-Wellington"); // 43 characters
    // Makes sure that left(40) below really cuts the text, so the stored value fills all 40
    // characters.
    ASSERT_GT(longMailTo.size(), 40);
    // Primary Mail To: used whole and as stored whatever the order; names-only builds from names.
    const qint32 p = addAccount(
        {{"primary_mailto", longMailTo.left(40)}, {"primary_lastname", "Smith"}, {"primary_firstname1", "John"}});
    // The leading space is part of the expected value, so a Mail To name must not be trimmed.
    EXPECT_EQ(nameOf(p, true, false).name, longMailTo.left(40));
    EXPECT_EQ(nameOf(p, false, false).name, longMailTo.left(40));
    // The key still comes from the contact's last and first name, never from the Mail To text, so
    // accounts with a Mail To name sort among the others.
    EXPECT_EQ(nameOf(p, false, false).key, key("Smith", "John"));
    EXPECT_EQ(nameOf(p, false, true).name, "John Smith");

    // Secondary chosen: its Mail To, or its names.
    const qint32 s = addAccount({{"use_secondaryforbilling", true},
                                 {"primary_lastname", "Smith"},
                                 {"primary_firstname1", "John"},
                                 {"sec_mailto", "The Jones Family"},
                                 {"sec_lastname", "Jones"},
                                 {"sec_firstname1", "Mary"},
                                 {"sec_firstname2", "Bob"}});
    EXPECT_EQ(nameOf(s, false, false).name, "The Jones Family");
    // Names-only passes over the Mail To text and builds from the secondary contact's own names.
    EXPECT_EQ(nameOf(s, false, true).name, "Mary & Bob Jones");
    EXPECT_EQ(nameOf(s, true, true).name, "Jones, Mary & Bob");
    // The key follows the chosen contact: Jones and Mary, not the primary Smith and John.
    EXPECT_EQ(nameOf(s, true, true).key, key("Jones", "Mary"));

    // Secondary Mail To with a blank last name: names-only still takes the Mail To name.
    const qint32 m = addAccount({{"use_secondaryforbilling", true},
                                 {"primary_lastname", "Smith"},
                                 {"sec_mailto", "Grandma Ruth"},
                                 {"sec_firstname1", "Ruth"}});
    EXPECT_EQ(nameOf(m, false, true).name, "Grandma Ruth");
    // The blank last name still takes up its 20 spaces in the key, so Ruth starts at the 21st
    // character.
    EXPECT_EQ(nameOf(m, false, true).key, key("", "Ruth"));

    // Secondary flagged but empty: the primary contact gives name and key.
    const qint32 e = addAccount({{"use_secondaryforbilling", true},
                                 {"primary_lastname", "Smith"},
                                 {"primary_firstname1", "John"},
                                 {"sec_mailto", "  "},
                                 {"sec_firstname1", "Ruth"}});
    // A Mail To of spaces counts as empty, and a first name alone does not make the secondary
    // contact usable. Both its Mail To and its last name have to be blank for the primary one to
    // step in.
    EXPECT_EQ(nameOf(e, false, false).name, "John Smith");
    EXPECT_EQ(nameOf(e, false, false).key, key("Smith", "John"));
}

TEST_F(ReportTextsTest, NoCurrentRowIsReportedAndAbandonGivesFalse)
{
    db::TableCursor family(*club, QStringLiteral("Family"), QStringLiteral("familyno"));
    // No account was added, so the table is empty and the new cursor stands on no row, which is
    // the state under test.
    ASSERT_FALSE(family.hasRow());
    QString name = QStringLiteral("before");
    QString k;
    // Queued before the call, because the prompt opens and is answered inside gAccountName.
    prompts.press(ui::Button::Abort);
    EXPECT_FALSE(gAccountName(family, name, k, false, false));
    // After Abort the caller's name must be left as it was, neither cleared nor half built.
    EXPECT_EQ(name, "before");
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(prompts.shown().at(0).text.contains("basReport.gAccountName"));
}

// The text is trimmed first, then one trailing dash is dropped, so "555-1234--" keeps one of its
// two. A lone dash, or three digits and a dash, becomes a single space. "12-" has only two digits
// and gives "12", and an empty text stays empty.
TEST(CleanPhone, Table)
{
    // clang-format off
    const std::pair<const char *, const char *> cases[] = {
        {"", ""},
        {"-", " "},
        {"   -  ", " "},
        {"555-", " "},
        {" 555- ", " "},
        {"555-1234-", "555-1234"},
        {"555-1234--", "555-1234-"},
        {"--", "-"},
        {"  (555) 123-4567 ", "(555) 123-4567"},
        {"12-", "12"},
    };
    // clang-format on
    for (const auto &[in, out] : cases)
        EXPECT_EQ(gCleanPhone(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST_F(ReportTextsTest, BalanceSplitByPayee)
{
    // The statement example: 120.00, -30.00 (escrow), empty, 15.00, -5.00,
    // and on rows 6 and 7 balances that the split never reads.
    const qint32 id = addAccount({{"curbal_1", Money::fromUnits(120).raw()},
                                  {"curbal_2", Money::fromUnits(-30).raw()},
                                  {"curbal_4", Money::fromUnits(15).raw()},
                                  {"curbal_5", Money::fromUnits(-5).raw()},
                                  {"curbal_6", Money::fromUnits(999).raw()},
                                  {"curbal_7", Money::fromUnits(-77).raw()}});
    // A second account with a balance of its own. The last check below looks up a number beyond it
    // that no account has.
    const qint32 other = addAccount({{"curbal_1", Money::fromUnits(1).raw()}});
    db::TableCursor family(*club, QStringLiteral("Family"), QStringLiteral("familyno"));

    struct Case
    {
        // Each character is one category abbreviation, so "ET" gives categories E and T to the
        // second payee and leaves the rest to the first.
        const char *secondPayTo;
        bool escrow;
        // For "DS" the second payee gets 120 + 15 = 135 and the first keeps -5. With no letters
        // the first gets 120 + 15 - 5 = 130, because the escrow credit of -30 is left out. Once E
        // is no longer escrow, its -30 counts.
        qint64 first, second;
    };
    // clang-format off
    const Case cases[] = {
        {"",   true,  130, 0},
        {"ET", true,  130, 0},
        {"DS", true,  -5,  135},
        {"E",  false, 130, -30},   // not an escrow category: its credit counts
        {"x",  true,  130, 0},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.secondPayTo);
        gSecondPayToAbbr = QString::fromLatin1(c.secondPayTo);
        // Set in every case, since the array is shared and the value of the case before would
        // remain.
        gInvCodeArray[2].is_escrow = c.escrow;
        // The 9 is a marker: it would show in the sums if the split added to its arguments instead
        // of replacing them.
        Money first = Money::fromUnits(9), second = Money::fromUnits(9);
        gSplitBalanceByPayee(family, id, first, second);
        EXPECT_EQ(first, Money::fromUnits(c.first));
        EXPECT_EQ(second, Money::fromUnits(c.second));
        // The split moves the cursor to the account and must leave it there.
        EXPECT_EQ(family.int64(QStringLiteral("family_no")), id);
    }

    Money first = Money::fromUnits(9), second = Money::fromUnits(9);
    // For an account that does not exist both amounts become zero. They must neither keep the 9
    // nor take the balances of a neighbouring row.
    gSplitBalanceByPayee(family, other + 100, first, second);
    EXPECT_EQ(first, Money());
    EXPECT_EQ(second, Money());
}

} // namespace
