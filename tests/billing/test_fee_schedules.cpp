// The fee schedules: the typed-fee rule, the standard and special fee arrays
// and their stores, the special codes (reserved ones refused), and the
// printed lines of both lists.
#include "billing/fee_schedules.h"
#include "billing_fixture.h"

using namespace zt;
using namespace zt::billing;
using namespace zt::test;

// Runs the fee functions at two levels. The parsing and report tests use plain values and
// hand-built grid arrays, while the FeeSchedules tests write to the fixture's club database and
// read it back through both the load functions and direct SQL. Fees pass through as Money, are
// stored as integers of ten-thousandths (50 becomes 500000) and come back as text with two
// decimals. The loaded arrays number their rows from 1 and their columns from 0, and the report
// functions turn such an array into one text line per row after a heading and a rule.
TEST(FeeEntry, TypedFeesAreReadOrRefused)
{
    // Separators and a minus are dropped, and text without a digit counts as zero, so "abc" and
    // "." both give 0. Decimals are not rounded here: 12.345 stays 12.345. Only a second decimal
    // point or an amount above 9999.99 is refused.
    const struct
    {
        const char *typed;
        const char *fee; // nullptr: refused
    } cases[] = {
        {"12.5", "12.5"},       {"1,250", "1250"},    {"abc", "0"}, {"", "0"},
        {"9999.99", "9999.99"}, {"12.345", "12.345"}, {"-5", "5"},  {"1.2.3", nullptr},
        {"10000", nullptr},     {" 7 ", "7"},         {".", "0"},
    };
    for (const auto &c : cases) {
        const std::optional<Money> got = ParseFeeEntry(QString::fromLatin1(c.typed));
        if (!c.fee) {
            EXPECT_FALSE(got.has_value()) << c.typed;
            continue;
        }
        // Stops the test before the dereference below, since reading an empty optional is
        // undefined.
        ASSERT_TRUE(got.has_value()) << c.typed;
        EXPECT_EQ(*got, Amt(c.fee)) << c.typed;
    }
}

class FeeSchedules : public BillingFixture
{
protected:
    // Type 0 makes a group and type 1 a subgroup. DESC is an SQL keyword, so the column name has
    // to be quoted.
    void addGroupCode(const QString &abbr, const QString &desc, int type)
    {
        club->execute("INSERT INTO GroupCodes (ABBR, \"DESC\", TYPE) VALUES (?, ?, ?)", {abbr, desc, type});
    }
};

TEST_F(FeeSchedules, StandardFeesPairEveryGroupWithEverySubgroupAndStoreOneFeeAtATime)
{
    // The row counts below are exact, so no other codes may remain in the table.
    club->execute("DELETE FROM GroupCodes");
    addGroupCode("AG", "Age Group", 0);
    addGroupCode("SR", "Senior", 0);
    addGroupCode("X1", "Morning", 1);
    // Comes after the inserts so that the loaded lists hold the three new codes.
    LoadCodeLists(*club);
    groupFees("AG", " ", {"100", "0", "-3"});

    // Without subgroups there is one row per group, here AG and SR. Column 0 holds the group text
    // and fee n sits in column n + 1, so the third fee, stored as -3, is read from column 4.
    GridArray fees = LoadStdFees(*club, QString(), false);
    ASSERT_EQ(fees.rowUpper(), 2);
    EXPECT_EQ(fees.value(1, 0).toString(), QStringLiteral("AG Age Group"));
    EXPECT_EQ(fees.value(1, 2).toString(), QStringLiteral("100.00"));
    EXPECT_EQ(fees.value(1, 4).toString(), QStringLiteral("0.00")); // a negative stored fee shows 0.00
    // With subgroups, SR gets a row ahead of X1 as well as the X1 row, hence two rows. Column 10
    // carries the bare subgroup code beside the display text of column 1.
    fees = LoadStdFees(*club, QStringLiteral("SR"), true);
    ASSERT_EQ(fees.rowUpper(), 2);
    EXPECT_EQ(fees.value(2, 1).toString(), QStringLiteral("X1 Morning"));
    EXPECT_EQ(fees.value(2, 10).toString(), QStringLiteral("X1"));

    // No SR and X1 row exists yet, so the first store creates it and the second fills another fee
    // of the same row. Storing fee 2 before fee 1 shows that neither call disturbs the other's
    // column, and the untouched third fee stays null.
    StoreStdFee(*club, "SR", "X1", 2, Amt("45"));
    StoreStdFee(*club, "SR", "X1", 1, Amt("50"));
    EXPECT_EQ(rows("SELECT group_abbr, subgroup_abbr, std_1, std_2, std_3 FROM GroupPayCodes WHERE group_abbr = 'SR'"),
              QStringList{"SR|X1|500000|450000|<null>"});
    EXPECT_EQ(LoadStdFees(*club, QStringLiteral("SR"), true).value(2, 3).toString(), QStringLiteral("45.00"));
}

TEST_F(FeeSchedules, SpecialCodesAreAddedRenamedIntoAthletesAndDeletedAndNoneIsReserved)
{
    specialFees("HALF", {"50"});
    const qint32 f = addAccount(1, "Lee");
    addAthlete(f, "Lee", "Ann", 10, "HALF");
    const QStringList loaded = {"HALF", "SKP"};

    // An answer is put in capitals, loses its leading blank and is cut to four characters,
    // counting inner blanks: "ab cd" becomes "AB C".
    EXPECT_EQ(SpecialCodeFromAnswer(QStringLiteral("swimteam")), QStringLiteral("SWIM"));
    EXPECT_EQ(SpecialCodeFromAnswer(QStringLiteral(" abc")), QStringLiteral("ABC"));
    EXPECT_EQ(SpecialCodeFromAnswer(QStringLiteral("ab cd")), QStringLiteral("AB C"));
    // The last argument is the 1-based position of the row being renamed, which is left out of the
    // duplicate check; 0 leaves out none. An empty result means the code is accepted.
    EXPECT_EQ(SpecialCodeRefusal(QStringLiteral("HALF"), loaded, 0),
              QStringLiteral("The HALF Special Fee Code is already being used."));
    EXPECT_TRUE(SpecialCodeRefusal(QStringLiteral("HALF"), loaded, 1).isEmpty()); // the renamed row itself
    for (const char *code : {"STD", "NON", "NONE"})
        EXPECT_EQ(SpecialCodeRefusal(QString::fromLatin1(code), loaded, 0), QString()) << code;
    EXPECT_EQ(SpecialCodeRefusal(QStringLiteral("SKP"), loaded, 0),
              QStringLiteral("The SKP Special Fee Code is already being used."));

    // AB comes first because the special fees load in code order, ahead of HALF.
    AddSpecialCode(*club, QStringLiteral("AB"));
    EXPECT_EQ(LoadSpecFees(*club).value(1, 0).toString(), QStringLiteral("AB"));
    // The apostrophe would break a statement that pasted the code into its SQL text. The rename
    // has to reach the athlete's pay code and keep the fees already stored.
    EXPECT_TRUE(RenameSpecialCode(*club, QStringLiteral("HALF"), QStringLiteral("H'F")));
    EXPECT_EQ(cell("SELECT pay_code FROM athletezt"), QStringLiteral("H'F"));
    EXPECT_EQ(cell("SELECT std_1 FROM SpecialPayCodes WHERE pay_code = ?", {QStringLiteral("H'F")}),
              QStringLiteral("500000"));
    EXPECT_TRUE(StoreSpecFee(*club, QStringLiteral("H'F"), 5, Amt("9.5")));
    // Unlike a standard fee, a special fee is stored only in an existing row; an unknown code
    // gives false.
    EXPECT_FALSE(StoreSpecFee(*club, QStringLiteral("GONE"), 1, Amt("1")));

    // The shipped SKP row is renamed like any other, into the athletes that carry it, and deleted.
    const qint32 skipper = addAthlete(f, "Lee", "Bo", 9, "SKP");
    EXPECT_TRUE(RenameSpecialCode(*club, QStringLiteral("SKP"), QStringLiteral("SKIP")));
    EXPECT_EQ(cell("SELECT pay_code FROM athletezt WHERE ath_no = ?", {skipper}), QStringLiteral("SKIP"));
    EXPECT_TRUE(DeleteSpecialCode(*club, QStringLiteral("SKIP")));
    // Counts the old and the new name, so a rename that left a copy behind would show here.
    EXPECT_EQ(cell("SELECT COUNT(*) FROM SpecialPayCodes WHERE pay_code IN ('SKP', 'SKIP')"), QStringLiteral("0"));
    AddSpecialCode(*club, QStringLiteral("STD"));
    EXPECT_EQ(cell("SELECT COUNT(*) FROM SpecialPayCodes WHERE pay_code = 'STD'"), QStringLiteral("1"));
    EXPECT_TRUE(DeleteSpecialCode(*club, QStringLiteral("H'F")));
    // The second athlete still carries SKIP, so it is left out to read the first one's code alone.
    EXPECT_EQ(cell("SELECT pay_code FROM athletezt WHERE ath_no <> ?", {skipper}),
              QStringLiteral("H'F")); // athletes keep a deleted code
}

TEST(FeeReportLines, FixedColumnsAsPrintedWhileEverythingFits)
{
    // One row, numbered 1, with columns 0 to 10; only the two texts and five fees in columns 0 to
    // 6 are filled.
    GridArray std(1, 1, 0, 10);
    const QStringList row = {"AG Age Group and a long", "X1 Morning", "100.00", "999.99", "12.00", "0.00", "5.50"};
    for (int c = 0; c < row.size(); ++c)
        std.setValue(1, c, row[c]);
    // Each fee column is a blank plus six characters, right-aligned, so five of them take 35.
    const QString heads = "  Ath 1  Ath 2  Ath 3  Ath 4  Ath 5";
    const QString fees = " 100.00 999.99  12.00   0.00   5.50";
    const GridArray plain = StdFeeReportLines(std, false);
    ASSERT_EQ(plain.rowUpper(), 3);
    EXPECT_EQ(plain.value(1, 0).toString(), QString(7, ' ') + "Group" + QString(25, ' ') + heads);
    EXPECT_EQ(plain.value(2, 0).toString(), QString(7, ' ') + QString(30, '-') + " ------ ------ ------ ------ ------");
    EXPECT_EQ(plain.value(3, 0).toString(), QString(7, ' ') + "AG Age Group and a long       " + fees);
    // Column 1 of a report line is true for the heading and false for a fee row.
    EXPECT_TRUE(plain.value(1, 1).toBool());
    EXPECT_FALSE(plain.value(3, 1).toBool());
    // A margin of 7, a group column of 30 and 35 for the fees make 72.
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(plain.value(r, 0).toString().size(), 72);
    const GridArray withSub = StdFeeReportLines(std, true);
    EXPECT_EQ(withSub.value(1, 0).toString(), "Group" + QString(21, ' ') + "Subgroup" + QString(17, ' ') + heads);
    EXPECT_EQ(withSub.value(3, 0).toString(), "AG Age Group and a long   X1 Morning" + QString(15, ' ') + fees);
    // With subgroups the margin goes: 25 for the group, a blank, 25 for the subgroup and 35 for
    // the fees make 86.
    EXPECT_EQ(withSub.value(3, 0).toString().size(), 86);

    // Special fees have one text column, so their fees start at column 1 instead of 2. The printed
    // line is a margin of 8, a code of 4 and five columns of 8, which makes 52.
    GridArray specialFees(1, 1, 0, 7);
    const QStringList s = {"SKP", "0.00", "999.99", "10.00", "0.00", "1.50"};
    for (int c = 0; c < s.size(); ++c)
        specialFees.setValue(1, c, s[c]);
    const GridArray special = SpecFeeReportLines(specialFees);
    EXPECT_EQ(special.value(1, 0).toString(), QString(8, ' ') + "Code   Ath 1   Ath 2   Ath 3   Ath 4   Ath 5");
    EXPECT_EQ(special.value(2, 0).toString(), QString(8, ' ') + "---- ------- ------- ------- ------- -------");
    EXPECT_EQ(special.value(3, 0).toString(), QString(8, ' ') + " SKP    0.00  999.99   10.00    0.00    1.50");
    EXPECT_EQ(special.value(3, 0).toString().size(), 52);
    EXPECT_EQ(SpecFeeReportLines(GridArray(1, 0, 0, 7)).rowUpper(), 2); // no rows: heading and rule only
}

// Every fee prints whole with a blank before it, and every group and
// subgroup text whole, however wide the stored values are: the columns of
// the whole list widen for its widest value, and the headings and rules
// with them.
TEST(FeeReportLines, WidestFeesAndTextsPrintWholeAndApart)
{
    const QString group = "AGW " + QString(30, 'W'); // a code and a description as long as their fields
    const struct
    {
        const char *name;
        QStringList fees;    // the row's five fees, as the fee array holds them
        QStringList printed; // and as they print, with the separators of every other amount
        QString groupText;
    } cases[] = {
        {"a fee of four places",
         {"9999.99", "9999.99", "0.00", "0.00", "0.00"},
         {"9,999.99", "9,999.99", "0.00", "0.00", "0.00"},
         "AG Age Group"},
        {"fees stored from elsewhere",
         {"12345.67", "99999999.99", "9999.99", "0.00", "5.50"},
         {"12,345.67", "99,999,999.99", "9,999.99", "0.00", "5.50"},
         "AG Age Group"},
        {"the longest group text",
         {"0.00", "0.00", "0.00", "0.00", "0.00"},
         {"0.00", "0.00", "0.00", "0.00", "0.00"},
         group},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Row 1 carries the case's fees and row 2 plain 1.00 fees with the 34-character text as
        // its subgroup. A row of short values must still follow the widths set by the wide one.
        GridArray std(1, 2, 0, 10);
        GridArray special(1, 2, 0, 7);
        for (int r = 1; r <= 2; ++r) {
            std.setValue(r, 0, c.groupText);
            std.setValue(r, 1, r == 1 ? QString(" ") : group);
            special.setValue(r, 0, r == 1 ? "SKP" : "WWWW");
            for (int k = 0; k < 5; ++k) {
                std.setValue(r, 2 + k, r == 1 ? c.fees[k] : QStringLiteral("1.00"));
                special.setValue(r, 1 + k, r == 1 ? c.fees[k] : QStringLiteral("1.00"));
            }
        }
        // A failed ASSERT leaves only this lambda, so the other lists of the case are still
        // checked.
        const auto check = [&](const GridArray &lines, const QString &what) {
            SCOPED_TRACE(what.toStdString());
            ASSERT_EQ(lines.rowUpper(), 4);
            const QString heading = lines.value(1, 0).toString();
            const QString line = lines.value(3, 0).toString();
            EXPECT_LE(line.size(), 140); // what a plain report's line holds
            // The fees close the line, each after a blank, under its heading.
            const QStringList words = line.split(' ', Qt::SkipEmptyParts);
            // A printed amount contains no blank, so two fees run together would merge into one
            // word and fail here.
            EXPECT_EQ(words.mid(words.size() - 5), c.printed);
            EXPECT_EQ(heading.size(), line.size());
            EXPECT_EQ(lines.value(2, 0).toString().size(), line.size());
            EXPECT_EQ(lines.value(4, 0).toString().size(), line.size());
            // Each "Ath n" heading ends where its fee ends.
            for (int k = 1; k <= 5; ++k) {
                const QString &fee = c.printed[k - 1];
                // "Ath n" is five characters long, so this is the position just past it. For
                // 9,999.99 the nine characters before that point must be a blank and the whole
                // fee.
                const qsizetype headEnd = heading.indexOf(QStringLiteral("Ath %1").arg(k)) + 5;
                EXPECT_EQ(line.mid(headEnd - fee.size() - 1, fee.size() + 1), ' ' + fee) << k;
            }
        };
        check(StdFeeReportLines(std, false), "standard");
        check(StdFeeReportLines(std, true), "standard with subgroups");
        check(SpecFeeReportLines(special), "special");
        EXPECT_TRUE(StdFeeReportLines(std, false).value(3, 0).toString().contains(c.groupText));
        const QString withSub = StdFeeReportLines(std, true).value(4, 0).toString();
        EXPECT_TRUE(withSub.startsWith(c.groupText.leftJustified(std::max<int>(25, c.groupText.size())) + ' ' + group))
            << withSub.toStdString();
    }
}
