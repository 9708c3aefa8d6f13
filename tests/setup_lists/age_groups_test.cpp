// Custom age groups: completion, order and checks at OK, the ready-made
// sets, and the rewrite of the table.
#include "lists_fixture.h"
#include "setup_lists/age_groups.h"

namespace zt::test {
namespace {

using Pairs = QList<QPair<QString, QString>>;

GridArray arrayOf(const Pairs &pairs)
{
    GridArray rows(1, kAgeGroupRows, 0, 4);
    for (int r = 1; r <= kAgeGroupRows; ++r) {
        const bool has = r <= pairs.size();
        rows.setValue(r, 0, QString::number(r));
        rows.setValue(r, 1, has ? pairs[r - 1].first : QString());
        rows.setValue(r, 2, has ? pairs[r - 1].second : QString());
        rows.setValue(r, 3, QStringLiteral("999999"));
        rows.setValue(r, 4, QStringLiteral(" "));
    }
    return rows;
}

QStringList filled(const GridArray &rows)
{
    QStringList out;
    for (int r = 1; r <= rows.rowUpper(); ++r)
        if (!rows.value(r, 1).toString().isEmpty() || !rows.value(r, 2).toString().isEmpty())
            out << rows.value(r, 1).toString() + "-" + rows.value(r, 2).toString();
    return out;
}

TEST(CheckAgeGroups, CompletesSortsAndRefuses)
{
    struct Case
    {
        Pairs input;
        QString message;
        int failingRow;
        QStringList after;
    };
    const Case cases[] = {
        {{{"5", ""}, {"", "10"}, {"0", "0"}}, "", 0, {"0-10", "5-109"}},
        {{{"11", "12"}, {"10", "12"}, {"19", "99"}}, "", 0, {"10-12", "11-12", "19-99"}},
        {{{"1", "2"}, {"", ""}, {"3", "4"}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"3", "4"}},
         "Age groups cannot be duplicated !", 3, {"1-2", "3-4", "3-4"}},
        {{{"12", "10"}}, "The low age cannot be greater than its corresponding high age !", 1, {"12-10"}},
        {{{"0", "110"}}, "Ages cannot be greater than 109 !", 1, {"0-110"}},
        {{{" 0 ", " 18 "}}, "", 0, {"0-18"}},
    };
    for (const Case &c : cases) {
        GridArray rows = arrayOf(c.input);
        int failing = -1;
        EXPECT_EQ(CheckAgeGroups(rows, failing), c.message);
        EXPECT_EQ(failing, c.failingRow);
        EXPECT_EQ(filled(rows), c.after);
        EXPECT_EQ(rows.value(24, 0).toString(), "24");
        EXPECT_EQ(rows.value(24, 3).toString(), "999999");
    }
}

TEST(AgePresets, FillTheirSetsAndEmptyTheRest)
{
    GridArray rows = arrayOf({{"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}, {"5", "5"}, {"6", "6"}, {"7", "7"},
                              {"8", "8"}, {"9", "9"}, {"10", "10"}});
    FillAgePreset(rows, "A");
    EXPECT_EQ(filled(rows), QStringList({"0-10", "11-12", "13-14", "15-16", "17-18", "19-99"}));
    FillAgePreset(rows, "B");
    EXPECT_EQ(filled(rows).size(), 8);
    FillAgePreset(rows, "US");
    EXPECT_EQ(filled(rows).size(), 17);
    EXPECT_EQ(filled(rows).last(), "95-99");
    FillAgePreset(rows, "FINA");
    EXPECT_EQ(filled(rows).first(), "0-24");
    EXPECT_EQ(filled(rows).size(), 16);
}

class AgeGroupsTable : public ListsFixture
{
protected:
    QStringList stored()
    {
        QStringList out;
        for (const auto &row : club->select("SELECT low_age, high_age FROM AGEGROUPS ORDER BY high_age, low_age").rows)
            out << row[0].toString() + "-" + row[1].toString();
        return out;
    }
};

TEST_F(AgeGroupsTable, LoadsInHighAgeOrderAndSavesWhatPassed)
{
    club->execute("DELETE FROM AGEGROUPS");
    club->execute("INSERT INTO AGEGROUPS (low_age, high_age) VALUES (19, 99), (0, 10), (11, 12), (0, 0)");
    GridArray rows = LoadAgeGroups(*club);
    EXPECT_EQ(filled(rows), QStringList({"0-10", "11-12", "19-99"}));

    club->execute("DELETE FROM AGEGROUPS");
    EXPECT_EQ(filled(LoadAgeGroups(*club)), QStringList({"0-18"}));

    SaveAgeGroups(*club, arrayOf({}));
    EXPECT_EQ(stored(), QStringList({"0-99"}));
    GridArray preset = arrayOf({});
    FillAgePreset(preset, "A");
    int failing = 0;
    ASSERT_EQ(CheckAgeGroups(preset, failing), "");
    SaveAgeGroups(*club, preset);
    EXPECT_EQ(stored(), QStringList({"0-10", "11-12", "13-14", "15-16", "17-18", "19-99"}));
}

TEST_F(AgeGroupsTable, AFailedRewriteLeavesTheTableAsItWas)
{
    const QStringList before = stored();
    // A duplicate pair breaks the table's unique key half-way through.
    EXPECT_THROW(SaveAgeGroups(*club, arrayOf({{"1", "2"}, {"1", "2"}})), db::DbError);
    EXPECT_EQ(stored(), before);
}

} // namespace
} // namespace zt::test
