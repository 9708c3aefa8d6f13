// Mutated registrations documents never crash or hang the parse, and the
// arrays always hold exactly the rows the run counts.
#include "registration_fixture.h"

#include <QElapsedTimer>

#include <random>

namespace zt::test {
namespace {

using namespace zt::online;

// Makes one to eight random edits: overwrite a byte, remove up to 15 bytes, insert a piece of
// markup, or copy a stretch of up to 40 bytes elsewhere. The document comes by value, so the
// caller's seed stays whole for the next trial.
QByteArray mutate(QByteArray doc, std::mt19937 &rng)
{
    static const QByteArray pieces[] = {"<",
                                        ">",
                                        "</",
                                        "/>",
                                        "&amp;",
                                        "&#0;",
                                        "<DAYP1>",
                                        "</DAYP1>",
                                        "<REMOVEDON>x</REMOVEDON>",
                                        "<![CDATA[",
                                        "]]>",
                                        "\xff\xfe",
                                        "<ETHNIC>XQWV</ETHNIC>",
                                        "<BIRTH>99/99/9999</BIRTH>",
                                        "\0"};
    const int edits = 1 + int(rng() % 8);
    // A removal can leave the document empty; the loop ends then, as the remainder by its size
    // would divide by zero.
    for (int e = 0; e < edits && !doc.isEmpty(); ++e) {
        const qsizetype at = qsizetype(rng() % std::uint32_t(doc.size()));
        switch (rng() % 4) {
        case 0: doc[at] = char(rng() % 256); break;
        case 1: doc.remove(at, qsizetype(rng() % 16)); break;
        case 2: doc.insert(at, pieces[rng() % std::size(pieces)]); break;
        default:
            doc.insert(at, doc.mid(qsizetype(rng() % std::uint32_t(doc.size())), 40)); // repeat a stretch
            break;
        }
    }
    return doc;
}

TEST_F(RegistrationTest, MutatedDownloadsNeverCrashOrHang)
{
    const int trials = qEnvironmentVariableIsSet("ZT_LONG_TESTS") ? 5000 : 40;
    athlete(account(1, "Adams", "Pat"), "Adams", "Amy", "F");
    const QByteArray seed = registrationsXml(
        {registrant("Adams", "Amy", {{"ETHNIC", "XQ"}, {"CITIZEN", "Canada"}, {"MIDDLE", "Ann"}}),
         registrant("O'Brien", "Sean", {{"REMOVEDON", "2024-01-01"}}), registrant("Cole", "Cy", {{"SEX", ""}})});
    // With a constant seed the trial number in a failure message is enough to arrive at the same
    // document again.
    std::mt19937 rng(20241213);
    QElapsedTimer clock;
    clock.start();
    for (int t = 0; t < trials; ++t) {
        const QByteArray doc = mutate(seed, rng);
        bool isEmpty = false;
        // The run lives on from trial to trial, so each document is read as a further file behind
        // the rows already there.
        const qint32 before = run.RegRowCount;
        const bool ok = ParseRegistrations(run, doc, lookups, club, isEmpty);
        ASSERT_GE(run.RegRowCount, before);
        ASSERT_EQ(run.RegistrantArray.rowCount(), run.RegRowCount) << "trial " << t;
        ASSERT_EQ(run.RegGridArray.rowCount(), run.RegRowCount) << "trial " << t;
        if (!ok) {
            ASSERT_EQ(run.RegRowCount, before) << "a refused document added rows in trial " << t;
        }
        // One sort of the whole run per added row, by birth date on odd rows and by last name on
        // even ones, descending on every third.
        for (int r = before; r < run.RegRowCount; ++r)
            SortRegistrants(run, r % 2 ? GridBirthDate : GridLastName, r % 3 == 0);
        // Rows pile up over the trials; starting again past 2000 bounds the cost of the sorts
        // above.
        if (run.RegRowCount > 2000)
            run = RegistrantRun{};
    }
    EXPECT_LT(clock.elapsed(), 60000) << "the parse takes too long on mutated documents";
}

} // namespace
} // namespace zt::test
