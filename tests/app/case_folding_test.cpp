// Every list that keeps a text once (descriptions, codes, favourite and
// message names, memorized names, employees, languages) takes a text that
// differs from a stored one only in the case of its letters for that stored
// text, accented letters included, and keeps texts that differ otherwise
// apart. One table of lists, one table of text pairs.
#include "billing/fee_schedules.h"
#include "checkbook/memorized.h"
#include "checkbook/reports/payroll.h"
#include "core/connections.h"
#include "core/state_reset.h"
#include "languages/translations.h"
#include "platform/db/database.h"
#include "reports/ui/memorized_reports.h"
#include "schema/new_database.h"
#include "settings/facility_codes.h"
#include "setup_lists/category_store.h"
#include "setup_lists/favorites_store.h"
#include "setup_lists/group_code_store.h"
#include "setup_lists/invoice_messages_store.h"
#include "support/test_support.h"
#include "transactions/description_store.h"

#include <functional>
#include <gtest/gtest.h>

namespace zt::test {
namespace {

// A list: stores `stored` in a fresh club, then tells whether `typed` is
// taken for it (refused as a duplicate, or found as the same entry).
struct CaseList
{
    // Used twice: in the failure message as it stands, and as the test's name once blanks become
    // underscores. Keep it unique and to letters, digits and blanks.
    const char *name;
    // Gets a newly created club, stores the first text, then tries the second. True means the list
    // took the second for the first; false means it would stand as an entry of its own.
    std::function<bool(db::Database &, const QString &stored, const QString &typed)> sameEntry;
};

qint64 count(db::Database &club, const QString &sql)
{
    return club.scalar(sql).toLongLong();
}

// The table is built at the first call, so it is ready when the suite below asks for it, whatever
// the order of static initialization. A new list needs only an entry here to run against every
// text pair.
const QList<CaseList> &lists()
{
    static const QList<CaseList> all = {
        {"transaction descriptions",
         [](db::Database &club, const QString &stored, const QString &typed) {
             // The first save has to succeed, or a Duplicate from the second would prove nothing.
             // Both calls pass the same other arguments, so only the text can make the difference.
             EXPECT_EQ(SaveDescription(club, true, " ", stored), DescriptionSave::Saved);
             return SaveDescription(club, true, " ", typed) == DescriptionSave::Duplicate;
         }},
        {"group codes",
         [](db::Database &club, const QString &stored, const QString &typed) {
             SaveGroupCode(club, {}, {stored, QStringLiteral("Stored"), 2});
             // The descriptions differ on purpose: only the code can make the two entries collide.
             return CheckGroupCode(club, {}, {typed, QStringLiteral("Typed"), 2}) == GroupCodeCheck::Duplicate;
         }},
        {"invoice subcategories",
         [](db::Database &club, const QString &stored, const QString &typed) {
             // Both texts of the entry carry the same value, so stored and typed differ in the
             // same way in each.
             SaveCategory(club, QStringLiteral("I"), 0, {}, {stored, stored, false});
             return CheckCategory(club, QStringLiteral("I"), 0, {}, false, {typed, typed, false})
                 == CategoryCheck::Duplicate;
         }},
        {"checkbook categories",
         [](db::Database &club, const QString &stored, const QString &typed) {
             SaveCategory(club, QStringLiteral("C"), 0, {}, {stored, stored, true});
             return CheckCategory(club, QStringLiteral("C"), 0, {}, false, {typed, typed, true})
                 == CategoryCheck::Duplicate;
         }},
        {"favourite filters",
         [](db::Database &club, const QString &stored, const QString &typed) {
             StoreFavorite(club, nullptr, FavoriteRow{stored, {}, {}, {}, {}, {}}, false);
             return CheckFavorite(club, QString(), typed) == FavoriteCheck::Duplicate;
         }},
        {"invoice messages",
         [](db::Database &club, const QString &stored, const QString &typed) {
             StoreInvoiceMessage(club, false, 0, stored, {});
             return CheckInvoiceMessage(club, false, 0, typed) == MessageCheck::Duplicate;
         }},
        {"facility codes",
         [](db::Database &club, const QString &stored, const QString &typed) {
             const auto entry = [](const QString &code) {
                 settings::CodeEntry e;
                 e.boxes[0] = code;
                 // The second box is built from the code, so it differs just as the code does:
                 // "fee" gives "Pool fee" and "FEE" gives "Pool FEE".
                 e.boxes[1] = QStringLiteral("Pool ") + code;
                 return e;
             };
             EXPECT_EQ(settings::SaveFacility(club, false, {}, entry(stored), {}), settings::CodeSave::Saved);
             return settings::SaveFacility(club, false, {}, entry(typed), {}) == settings::CodeSave::Duplicate;
         }},
        {"memorized transactions",
         [](db::Database &club, const QString &stored, const QString &typed) {
             club.execute("INSERT INTO ChkMemorizedTran (acct_no, check_desc) VALUES (1, ?)", {stored});
             // The row is written directly and looked up by payee; 0 stands for no match.
             return checkbook::MemorizedOfPayee(club, 1, typed) != 0;
         }},
        {"memorized reports",
         [](db::Database &club, const QString &stored, const QString &typed) {
             EXPECT_EQ(reports::SaveMemorizedReport(club, 2, stored, {}, [] { return false; }),
                       reports::SaveResult::Saved);
             // The callback answers false to overwriting, so a name that is already taken ends as
             // NotOverwritten. A name that counts as new is simply Saved, which makes the result
             // false.
             return reports::SaveMemorizedReport(club, 2, typed, {}, [] { return false; })
                 == reports::SaveResult::NotOverwritten;
         }},
        {"payroll employees",
         [](db::Database &club, const QString &stored, const QString &typed) {
             // The employee is stored under one spelling, and the payroll check below is written
             // to the other.
             club.execute("INSERT INTO ChkEmployeeList (employee_name, social_sec, yes_include) VALUES (?, '1', 1)",
                          {stored});
             // The payroll category and subcategory the split names.
             club.execute("INSERT OR IGNORE INTO ChkCategories (cat_ptr, cat_desc, income_expense) VALUES "
                          "(5, 'Payroll', 'X')");
             // Keys 5 and 6 have to agree with the split row and with the lists given to
             // CreateEmployeeList. OR IGNORE lets the insert pass if a row with that key already
             // exists.
             club.execute("INSERT OR IGNORE INTO ChkSubCategories (sub_ptr, sub_desc) VALUES (6, 'Wages')");
             club.execute("INSERT INTO ChkTrans (acct_no, check_desc) VALUES (1, ?)", {typed});
             // The split takes the row id of the check just inserted, so no other insert may come
             // between the two.
             club.execute("INSERT INTO ChkSplitTran (acct_no, splittran_ptr, cat_ptr, sub_ptr) VALUES (1, ?, 5, 6)",
                          {club.lastInsertRowId()});
             const GridArray list = checkbook::CreateEmployeeList(club, 1, {5}, {6});
             // Both conditions are needed: the payee must not have become a second employee row,
             // and the list's first row must carry a true flag in column 0.
             return count(club, "SELECT COUNT(*) FROM ChkEmployeeList") == 1 && list.value(1, 0).toBool();
         }},
        {"special fee codes",
         [](db::Database &, const QString &stored, const QString &typed) {
             // Works on plain texts without the club: a refusal text means the code is taken, an
             // empty one that it is accepted.
             return !billing::SpecialCodeRefusal(typed, {stored}, 0).isEmpty();
         }},
        {"report languages",
         [](db::Database &, const QString &stored, const QString &typed) {
             return !lang::LanguageNameProblem(typed, {stored}).isEmpty();
         }},
    };
    return all;
}

struct TextPair
{
    const char *stored, *typed;
    // The answer expected from every list: true where only the case of letters differs.
    bool same;
};

// Three characters at most: the facility code's width.
const TextPair kPairs[] = {
    {"fee", "FEE", true},                     // A-Z, which the engine folds itself
    {"\u00FCbr", "\u00DCBR", true},           // über / ÜBER
    {"\u0153\u00E9a", "\u0152\u00C9A", true}, // œéa / ŒÉA
    {"\u00E9t\u00E9", "\u00C9t\u00E9", true}, // été / Été
    {"\u00FCbr", "ubr", false},               // an accent is more than case
    {"\u00DF", "ss", false},                  // ß is not two letters
};

// Each list becomes one test, which runs through all the pairs.
class CaseFolding : public ::testing::TestWithParam<CaseList>
{
protected:
    void SetUp() override { resetGlobals(); }
    void TearDown() override
    {
        // An ASSERT that fails inside the loop leaves the test at once, so the club may still be
        // open here. It is closed before the other globals are reset.
        gDataDB.reset();
        resetGlobals();
    }
};

TEST_P(CaseFolding, ATextDifferingOnlyInCaseIsTheStoredOne)
{
    for (const TextPair &p : kPairs) {
        // Each pair needs its own club. "über" is stored by two of the pairs, so in a shared club
        // its second save would itself be a duplicate and the check on that save would fail.
        TempDir dir;
        // Stops the test on failure, because the club is dereferenced below.
        ASSERT_TRUE(CreateNewDataDatabase(dir.file("Club.zdb"), gDataDB));
        const QString stored = QString::fromUtf8(p.stored), typed = QString::fromUtf8(p.typed);
        // EXPECT rather than ASSERT, so one wrong pair does not hide the result of the others; the
        // message names the list and both texts.
        EXPECT_EQ(GetParam().sameEntry(*gDataDB, stored, typed), p.same)
            << GetParam().name << ": " << p.stored << " / " << p.typed;
        // Closes the club while its folder still exists; dir goes out of scope at the end of this
        // turn.
        gDataDB.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, CaseFolding, ::testing::ValuesIn(lists()),
                         [](const ::testing::TestParamInfo<CaseList> &param) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so "group codes" becomes "group_codes".
                             QString name = QString::fromLatin1(param.param.name);
                             name.replace(QLatin1Char(' '), QLatin1Char('_'));
                             return name.toStdString();
                         });

} // namespace
} // namespace zt::test
