// The fee lists from the examples of their rules: OB3 scans with events
// and relays already charged and relay shares, DX2 scans with scratches,
// the four-leg counter and relay swimmers of their own, and track (TDX)
// scans that charge the typed fees for every entry and relay leg.
#include "import/entry_fees/fee_list.h"
#include "interchange/interchange_builder.h"

#include <gtest/gtest.h>

namespace zt {
namespace {

using K = InterchangeKind;
using test::InterchangeBuilder;

Money m(const char *text)
{
    return Money::fromDouble(QString::fromLatin1(text).toDouble());
}

// Accounts by last name; asked questions are kept.
struct Accounts
{
    QMap<QString, qint32> byLast;
    QStringList asked;
    FeeAccountLookup lookup()
    {
        return [this](const QString &regId, const QString &last, const QString &first, const QString &middle,
                      const QString &sex) -> std::optional<qint32> {
            asked << QStringList{regId, last.trimmed(), first.trimmed(), middle, sex}.join('|');
            const auto it = byLast.find(last.trimmed());
            return it == byLast.end() ? std::nullopt : std::optional<qint32>(*it);
        };
    }
};

const FeeRow *rowOf(const FeeList &list, const QString &name)
{
    for (const FeeRow &r : list.rows)
        if (r.athleteName == name)
            return &r;
    return nullptr;
}

InterchangeBuilder ob3()
{
    InterchangeBuilder b(K::Ob3);
    b.ob3A1(1)
        .line("B1", {{3, "Spring Invitational"}})
        .line("C1", {{3, "LAK"}})
        .line("D1", {{3, "F"}, {4, "00007"}, {9, "Other"}, {29, "Team"}})
        .line("C1", {{3, "RSC  "}})
        .line("D1", {{3, "M"}, {4, "00042"}, {9, "Smith"}, {29, "John"}, {69, "A"}, {70, "REG42"}})
        .line("E1", {{3, "M00042Smith"}, {33, "  6.00"}, {39, "   1"}})
        .line("E1", {{3, "M00042Smith"}, {33, "  6.00"}, {39, "   1"}}) // the same event again
        .line("E1", {{3, "M00042Smith"}, {33, "  0.00"}, {39, "   2"}}) // no file fee: the typed one
        .line("D1", {{3, "F"}, {4, "00043"}, {9, "Jones"}, {29, "Mary"}})
        .line("D1", {{3, "F"}, {4, "00044"}, {9, "Brown"}, {29, "Ann"}})
        .line("D1", {{3, "M"}, {4, "00045"}, {9, "Adams"}, {29, "Ben"}})
        .line("F1", {{3, "RSC A"}, {33, " 12.50"}, {39, "   9"}})
        .line("F3",
              {{3, "M00042Smith"},
               {15, "1"},
               {16, "F00043Jones"},
               {28, "2"},
               {29, "F00044Brown"},
               {41, "3"},
               {42, "M00045Adams"},
               {54, "4"},
               {55, "M00099Nobod"},
               {67, "1"},
               {68, "M00042Smith"},
               {80, "5"}})
        .line("F3", {{3, "M00042Smith"}, {15, "1"}}); // the same relay again
    return b;
}

TEST(SwimmingFeeList, Ob3EventsRelaysAndFees)
{
    EntryFeeOptions o;
    o.fileType = "OB3";
    o.teamAbbr = " rsc";
    o.surcharge = m("5.00");
    o.processFee = m("1.00");
    o.indivEventFee = m("4.00");
    o.relayEventFee = m("8.00");
    Accounts accounts;
    accounts.byLast["Smith"] = 1042;
    const FeeList list = BuildSwimmingFeeList(ob3().lines(), o, accounts.lookup());

    EXPECT_EQ(list.description.trimmed(), "Spring Invitational");
    ASSERT_EQ(list.rows.size(), 4);                    // the other team's athlete has no row
    EXPECT_EQ(list.rows[0].athleteName, "Adams, Ben"); // sorted by name
    const FeeRow *smith = rowOf(list, "Smith, John A");
    ASSERT_TRUE(smith);
    EXPECT_EQ(smith->accountText, "1042");
    EXPECT_EQ(smith->indivEvents, 2);
    EXPECT_EQ(smith->indivFees, m("10.00")); // 6.00 from the file, 4.00 typed
    EXPECT_EQ(smith->relayEvents, 1);        // leg 5 is an alternate
    EXPECT_EQ(rowOf(list, "Jones, Mary")->accountText, "?");
    EXPECT_TRUE(accounts.asked.contains(QString("REG42").leftJustified(14) + "|Smith|John|A|M"));

    // 12.50 over four legs: a quarter each, exactly; shown cut to 3.12.
    Money relays;
    for (const FeeRow &r : list.rows)
        relays += r.relayFees;
    EXPECT_EQ(relays, m("12.50"));
    EXPECT_EQ(rowOf(list, "Adams, Ben")->relayFees, m("3.125"));
    EXPECT_EQ(FeeMoneyText(rowOf(list, "Adams, Ben")->relayFees), "3.12");
    EXPECT_EQ(FeeMoneyText(rowOf(list, "Jones, Mary")->total()), "9.12");

    // Typed fees override the file's; a results file without event fees charges none.
    o.overrideFees = true;
    EXPECT_EQ(rowOf(BuildSwimmingFeeList(ob3().lines(), o, {}), "Smith, John A")->indivFees, m("8.00"));
    o.maker = "HD";
    const FeeList results = BuildSwimmingFeeList(ob3().lines(), o, {});
    EXPECT_EQ(rowOf(results, "Smith, John A")->indivFees, Money());
    EXPECT_EQ(rowOf(results, "Smith, John A")->indivEvents, 2);
    EXPECT_EQ(rowOf(results, "Smith, John A")->surcharge, m("5.00"));
}

TEST(SwimmingFeeList, Ob3AthleteWithoutEntries)
{
    InterchangeBuilder b(K::Ob3);
    b.ob3A1(1).line("C1", {{3, "RSC"}}).line("D1", {{3, "F"}, {4, "00043"}, {9, "Jones"}, {29, "Mary"}});
    EntryFeeOptions o;
    o.fileType = "OB3";
    o.teamAbbr = "RSC";
    o.surcharge = m("5.00");
    o.processFee = m("1.00");
    EXPECT_EQ(FeeMoneyText(BuildSwimmingFeeList(b.lines(), o, {}).rows[0].total()), "1.00");
    o.inclSurForNoEntries = true;
    EXPECT_EQ(FeeMoneyText(BuildSwimmingFeeList(b.lines(), o, {}).rows[0].total()), "6.00");
    o.teamAbbr = "XYZ";
    const FeeList none = BuildSwimmingFeeList(b.lines(), o, {});
    EXPECT_TRUE(none.placeholder);
    EXPECT_EQ(none.rows[0].athleteName, "Unknown Athlete");
    EXPECT_EQ(none.rows[0].accountText, "0");
}

// An athlete's relay shares add up exactly before the row is cut to cents:
// two relays of 7.50 with three legs charged each give each swimmer two
// quarters, 3.75 (shares cut one by one lose a cent: 3.74).
TEST(SwimmingFeeList, RelaySharesAddUpBeforeTheCut)
{
    InterchangeBuilder b(K::Ob3);
    b.ob3A1(2).line("C1", {{3, "RSC"}});
    const char *swimmers[] = {"M00042Smith", "F00043Jones", "F00044Brown"};
    for (const char *key : swimmers)
        b.line("D1", {{3, QString(key).left(1)}, {4, QString(key).mid(1, 5)}, {9, QString(key).mid(6)}, {29, "Pat"}});
    for (const char *event : {"   9", "  10"}) {
        b.line("F1", {{3, "RSC A"}, {33, "  7.50"}, {39, event}});
        b.line("F3", {{3, swimmers[0]}, {15, "1"}, {16, swimmers[1]}, {28, "2"}, {29, swimmers[2]}, {41, "3"}});
    }
    EntryFeeOptions o;
    o.fileType = "OB3";
    o.teamAbbr = "RSC";
    o.processFee = m("1.00");
    const FeeList list = BuildSwimmingFeeList(b.lines(), o, {});
    ASSERT_EQ(list.rows.size(), 3);
    for (const FeeRow &r : list.rows) {
        SCOPED_TRACE(r.athleteName.toStdString());
        EXPECT_EQ(r.relayEvents, 2);
        EXPECT_EQ(FeeMoneyText(r.relayFees), "3.75");
        EXPECT_EQ(FeeMoneyText(r.total()), "4.75");
    }
    EXPECT_EQ(PrintedFeeList(list).last().text.right(10), "     14.25");
}

// The four lines of a swimmer whose second swim follows a relay: the relay's
// swimmers without a swim of their own open rows after the swimmer's, and
// the second swim still goes to the swimmer's row, never to the last row.
TEST(SwimmingFeeList, Dx2SwimAfterARelayChargesItsSwimmer)
{
    InterchangeBuilder b(K::Dx2);
    b.a0("02", "41")
        .line("C1", {{14, "RSC"}})
        .line("D0", {{12, "Smith, John A"}, {66, "M"}})
        .line("E0")
        .line("F0", {{23, "Smith, John A"}, {76, "M"}})
        .line("F0", {{23, "Lee, Kim"}, {76, "F"}})
        .line("F0", {{23, "Wu, Tom"}, {76, "M"}})
        .line("F0", {{23, "Park, Sun"}, {76, "M"}})
        .line("D0", {{12, "Smith, John A"}, {66, "M"}});
    EntryFeeOptions o;
    o.teamAbbr = "RSC";
    o.indivEventFee = m("4.00");
    o.relayEventFee = m("10.00");
    const FeeList list = BuildSwimmingFeeList(b.lines(), o, {});
    ASSERT_EQ(list.rows.size(), 4);
    const FeeRow *smith = rowOf(list, "Smith, John A");
    EXPECT_EQ(smith->indivEvents, 2);
    EXPECT_EQ(smith->indivFees, m("8.00"));
    EXPECT_EQ(smith->relayEvents, 1);
    const FeeRow *park = rowOf(list, "Park, Sun");
    EXPECT_EQ(park->indivEvents, 0);
    EXPECT_EQ(park->indivFees, Money());
    EXPECT_EQ(FeeMoneyText(park->total()), "2.50");
}

TEST(SwimmingFeeList, Dx2ScratchesLegsAndRelaySwimmers)
{
    InterchangeBuilder b(K::Dx2);
    b.a0("02", "41")
        .line("B1", {{12, "Spring Open"}})
        .line("C1", {{14, "RSC"}})
        .line("D0", {{12, "Smith, John A"}, {66, "M"}, {147, "600"}})
        .line("D3", {{3, "REG42"}})
        .line("D0", {{12, "Smith, John A"}, {66, "M"}, {116, "SCR"}, {147, "600"}})
        .line("D0", {{12, "Jones, Mary"}, {66, "F"}, {98, "scr"}})
        .line("E0", {{146, "1200"}})
        .line("F0", {{23, "Smith, John A"}, {76, "M"}})
        .line("F0", {{23, "Jones, Mary"}, {76, "F"}})
        .line("F0", {{23, "Lee, Kim"}, {76, "F"}})
        .line("F0", {{23, "Wu, Tom"}, {76, "M"}})
        .line("F0", {{23, "Fifth, Leg"}, {76, "M"}}) // an alternate
        .line("E0", {{73, "SCR"}})
        .line("F0", {{23, "Park, Sun"}, {76, "M"}}) // a scratched relay charges nobody
        .line("Z0", {})
        .line("D0", {{12, "After, End"}, {66, "M"}});
    EntryFeeOptions o;
    o.teamAbbr = "RSC";
    o.surcharge = m("2.00");
    o.processFee = m("1.00");
    o.indivEventFee = m("4.00");
    o.relayEventFee = m("10.00");
    Accounts accounts;
    FeeList list = BuildSwimmingFeeList(b.lines(), o, accounts.lookup());
    ASSERT_EQ(list.rows.size(), 4);
    const FeeRow *smith = rowOf(list, "Smith, John A");
    EXPECT_EQ(smith->indivEvents, 1); // the scratch is not counted
    EXPECT_EQ(smith->indivFees, m("4.00"));
    EXPECT_EQ(smith->relayFees, m("2.50"));
    const FeeRow *jones = rowOf(list, "Jones, Mary");
    EXPECT_EQ(jones->indivEvents, 0); // opened by a scratch: surcharge and processing fee only
    EXPECT_EQ(jones->surcharge, m("2.00"));
    const FeeRow *lee = rowOf(list, "Lee, Kim");
    ASSERT_TRUE(lee); // a relay swimmer without a swim of her own
    EXPECT_EQ(lee->relayEvents, 1);
    EXPECT_EQ(lee->indivEvents, 0);
    EXPECT_FALSE(rowOf(list, "Fifth, Leg"));
    EXPECT_FALSE(rowOf(list, "Park, Sun"));
    EXPECT_FALSE(rowOf(list, "After, End"));
    EXPECT_EQ(accounts.asked.first(), "REG42         |Smith|John|A|M");
    EXPECT_TRUE(accounts.asked.contains(" |Lee|Kim| |F"));

    // A results file takes the file's fees in cents.
    o.maker = "HD";
    o.inclIndivEventFee = o.inclRelayEventFee = o.inclScratches = true;
    list = BuildSwimmingFeeList(b.lines(), o, {});
    smith = rowOf(list, "Smith, John A");
    EXPECT_EQ(smith->indivEvents, 2);
    EXPECT_EQ(smith->indivFees, m("12.00"));
    EXPECT_EQ(smith->relayFees, m("3.00"));
}

} // namespace
} // namespace zt

namespace zt {
namespace {

TEST(PrintedFeeList, EightyNineCharacterLines)
{
    FeeList list;
    FeeRow row;
    row.accountText = "1234";
    row.athleteName = "Lee, Anna";
    row.surcharge = m("5.00");
    row.indivEvents = 2;
    row.indivFees = m("8.00");
    row.processFee = m("1.00");
    FeeRow unknown;
    unknown.athleteName = "Abcdefghijklmnopqrstuvwxyz0123456789";
    unknown.relayEvents = 1;
    unknown.relayFees = m("3.125");
    list.rows << row << unknown;
    const QList<FeeListLine> lines = PrintedFeeList(list);
    ASSERT_EQ(lines.size(), 6);
    // clang-format off
    const QStringList expected = {
        "     Acct# Athlete Name                Surcharg  Indiv Evts  Relay Evts ProcFee     Total",
        "    ------ --------------------------- -------- ----------- ----------- ------- ---------",
        "  1   1234 Lee, Anna                       5.00   2    8.00   0    0.00    1.00     14.00",
        "  2      ? Abcdefghijklmnopqrstuvwxyz01    0.00   0    0.00   1    3.12    0.00      3.12",
        "                                       -------- ----------- ----------- ------- ---------",
        "                              Totals:      5.00   2    8.00   1    3.12    1.00     17.12",
    };
    // clang-format on
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(lines[i].text, expected[i]) << i;
        EXPECT_EQ(lines[i].text.size(), 89) << i;
        EXPECT_EQ(lines[i].bold, i < 2 || i > 3) << i;
    }

    // The placeholder of a team without athletes: account 0, counts empty, totals zero.
    EntryFeeOptions o;
    o.teamAbbr = "NONE";
    const QList<FeeListLine> none = PrintedFeeList(BuildSwimmingFeeList({}, o, {}));
    EXPECT_EQ(none[2].text,
              "  1      0 Unknown Athlete                 0.00        0.00        0.00    0.00      0.00");
}

// A track meet's file: another team around ours, an entry before its
// athlete, a repeated athlete and event, a relay before any relay fee, a
// relay with an alternate, a blank slot and an athlete of no row, and our
// team's block opened a second time.
InterchangeBuilder tdx()
{
    InterchangeBuilder b(K::Tdx);
    b.tdxA1(2)
        .line("B1", {{3, "  Track Classic"}})
        .line("C1", {{3, "OTH"}})
        .line("D1", {{3, "F"}, {4, "00007"}, {9, "Other"}, {24, "Team"}})
        .line("C1", {{3, "rtc "}})
        .line("E1", {{3, "M00042Smith"}}) // before its athlete: nothing
        .line("D1", {{3, "M"}, {4, "00042"}, {9, "Smith"}, {24, "John"}, {36, "A"}, {37, "REG42"}})
        .line("D1", {{3, "M"}, {4, "00042"}, {9, "Smith"}, {24, "John"}, {36, "A"}}) // the same athlete
        .line("E1", {{3, "M00042Smith"}})
        .line("E1", {{3, "M00042Smith"}}) // the same event again counts again
        .line("D1", {{3, "F"}, {4, "00043"}, {9, "Jones"}, {24, "Mary"}})
        .line("D1", {{3, "F"}, {4, "00044"}, {9, "brown"}, {24, "Ann"}})
        .line("D1", {{3, "M"}, {4, "00045"}, {9, "Adams"}, {24, "Ben"}})
        .line("D1", {{3, "M"}, {4, "00046"}, {9, "Lone"}, {24, "Sam"}}) // no entries
        .line("F3", {{3, "M00045Adams"}, {15, "1"}})                    // before any F1: no share
        .line("F1")
        .line("F3",
              {{3, "M00042Smith"},
               {15, "1"},
               {16, "F00043Jones"},
               {28, "2"},
               {29, "F00044brown"},
               {41, "3"},
               {42, "M00045Adams"},
               {54, "4"},
               {55, "M00099Nobod"},
               {67, "1"},
               {68, "M00046Lone "},
               {80, "5"}}) // an alternate: nothing, not even the surcharge
        .line("C1", {{3, "OTH"}})
        .line("E1", {{3, "F00043Jones"}}) // outside our block
        .line("C1", {{3, "RTC"}})
        .line("E1", {{3, "F00043Jones"}});
    return b;
}

TEST(TrackFeeList, EntriesRelaysAndTypedFees)
{
    EntryFeeOptions o;
    o.fileType = "TDX";
    o.maker = "SX";
    o.teamAbbr = "RTC";
    o.surcharge = m("3.00");
    o.processFee = m("1.00");
    o.indivEventFee = m("5.00");
    o.relayEventFee = m("7.50");
    Accounts accounts;
    accounts.byLast["Smith"] = 1042;
    const FeeList list = BuildTrackFeeList(tdx().lines(), o, accounts.lookup());

    EXPECT_EQ(list.description, "Track Classic");
    QStringList names;
    for (const FeeRow &r : list.rows)
        names << r.athleteName;
    EXPECT_EQ(names, (QStringList{"Adams, Ben", "brown, Ann", "Jones, Mary", "Lone, Sam", "Smith, John A"}));
    EXPECT_TRUE(accounts.asked.contains(QString("REG42").leftJustified(12) + "|Smith|John|A|M"));

    struct Want
    {
        const char *name, *account;
        int indivEvents;
        const char *indivFees;
        int relayEvents;
        const char *relayFees, *surcharge, *total;
    };
    // 7.50 over the four legs: 1.875 each, shown cut to 1.87.
    // clang-format off
    const Want wants[] = {
        {"Smith, John A", "1042", 2, "10.00", 1, "1.87", "3.00", "15.87"},
        {"Jones, Mary",   "?",    1, "5.00",  1, "1.87", "3.00", "10.87"},
        {"brown, Ann",    "?",    0, "0.00",  1, "1.87", "3.00", "5.87"},
        {"Adams, Ben",    "?",    0, "0.00",  2, "1.87", "3.00", "5.87"},
        {"Lone, Sam",     "?",    0, "0.00",  0, "0.00", "0.00", "1.00"},
    };
    // clang-format on
    for (const Want &w : wants) {
        SCOPED_TRACE(w.name);
        const FeeRow *r = rowOf(list, QString::fromLatin1(w.name));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->accountText, w.account);
        EXPECT_EQ(r->indivEvents, w.indivEvents);
        EXPECT_EQ(FeeMoneyText(r->indivFees), w.indivFees);
        EXPECT_EQ(r->relayEvents, w.relayEvents);
        EXPECT_EQ(FeeMoneyText(r->relayFees), w.relayFees);
        EXPECT_EQ(FeeMoneyText(r->surcharge), w.surcharge);
        EXPECT_EQ(FeeMoneyText(r->processFee), "1.00");
        EXPECT_EQ(FeeMoneyText(r->total()), w.total);
    }

    // A surcharge for those without entries too.
    o.inclSurForNoEntries = true;
    EXPECT_EQ(FeeMoneyText(rowOf(BuildTrackFeeList(tdx().lines(), o, {}), "Lone, Sam")->total()), "4.00");
}

TEST(TrackFeeList, ResultsFilesChargeEventFeesOnlyWhenAsked)
{
    EntryFeeOptions o;
    o.fileType = "TDX";
    o.maker = "HD";
    o.teamAbbr = "RTC";
    o.surcharge = m("3.00");
    o.indivEventFee = m("5.00");
    o.relayEventFee = m("10.00");
    const FeeList without = BuildTrackFeeList(tdx().lines(), o, {});
    const FeeRow *smith = rowOf(without, "Smith, John A");
    EXPECT_EQ(smith->indivEvents, 2);
    EXPECT_EQ(smith->relayEvents, 1);
    EXPECT_EQ(FeeMoneyText(smith->total()), "3.00");

    o.inclIndivEventFee = o.inclRelayEventFee = true;
    const FeeList with = BuildTrackFeeList(tdx().lines(), o, {});
    EXPECT_EQ(FeeMoneyText(rowOf(with, "Smith, John A")->total()), "15.50"); // 3.00 + 2 x 5.00 + 2.50
}

TEST(TrackFeeList, NoAthletesOfTheTeamLeaveThePlaceholder)
{
    EntryFeeOptions o;
    o.fileType = "TDX";
    o.teamAbbr = "XYZ";
    const FeeList none = BuildTrackFeeList(tdx().lines(), o, {});
    ASSERT_EQ(none.rows.size(), 1);
    EXPECT_TRUE(none.placeholder);
    EXPECT_EQ(none.rows[0].athleteName, "Unknown Athlete");
    EXPECT_EQ(none.rows[0].accountText, "0");
    EXPECT_EQ(FeeMoneyText(none.rows[0].total()), "0.00");

    // Without a B1 line the description stays empty.
    InterchangeBuilder b(K::Tdx);
    b.tdxA1(2).line("C1", {{3, "RTC"}});
    o.teamAbbr = "RTC";
    EXPECT_TRUE(BuildTrackFeeList(b.lines(), o, {}).description.isEmpty());
}

} // namespace
} // namespace zt
