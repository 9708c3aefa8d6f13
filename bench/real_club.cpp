/*
 * Fills a newly created club database with made-up accounts, athletes, postings and splits, and
 * reads totals back from such a database to check it. One seeded generator feeds the draws, so
 * their order is part of the result. For each account the postings are drawn in memory first,
 * their sums become its balances, and then the account, its athletes and its postings are inserted
 * under the new account key. For the posting layout the lines wait in temporary tables and are
 * copied in date order, with new keys, once the accounts are done. The writing is a single
 * transaction.
 */
#include "real_club.h"

#include "platform/db/money.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "schema/new_database.h"

#include <QDate>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

namespace zt::bench {

namespace {

// The lists here are drawn from by position and length, so adding, removing or moving an entry
// changes the club that a given seed produces. The names with an apostrophe, a space or an accent
// put such text into the name columns and the stored keys as well.
const QStringList LastNames = {
    "Smith",    "Johnson", "Williams", "Brown",    "Jones",  "Garcia",   "Miller",     "Davis",      "Rodriguez",
    "Martinez", "Wilson",  "Anderson", "Thomas",   "Taylor", "Moore",    "Jackson",    "Martin",     "Lee",
    "Thompson", "White",   "Harris",   "Clark",    "Lewis",  "Robinson", "Walker",     "Young",      "Allen",
    "King",     "Wright",  "Scott",    "Green",    "Baker",  "Adams",    "Nelson",     "Hill",       "Campbell",
    "Mitchell", "Roberts", "Carter",   "Phillips", "Evans",  "Turner",   "Parker",     "Collins",    "Edwards",
    "Stewart",  "Morris",  "Murphy",   "Cook",     "Rogers", "O'Brien",  "van Dyke",   "McAllister", "Nguyen",
    "Kowalski", "Schmidt", "Rossi",    "Dubois",   "Okafor", "Larsen",   "Fitzgerald", "D'Angelo",   "Sullivan"};
const QStringList FirstNames = {"Emma",   "Liam",  "Olivia", "Noah",   "Ava",     "Elijah", "Sophia",   "James",
                                "Mia",    "Lucas", "Amelia", "Mason",  "Harper",  "Ethan",  "Ella",     "Logan",
                                "Zoë",    "José",  "Chloe",  "Jack",   "Grace",   "Henry",  "Lily",     "Owen",
                                "Nora",   "Caleb", "Hannah", "Isaac",  "Aaliyah", "Mateo",  "Sofia",    "Leo",
                                "Camila", "Ryan",  "Riley",  "Nathan", "Zoey",    "Aiden",  "Penelope", "Dylan"};
const QStringList Streets = {"Maple", "Oak",   "Pine",       "Cedar",   "Elm",       "Lakeview", "Hillcrest", "Sunset",
                             "Park",  "River", "Washington", "Lincoln", "Jefferson", "Meadow",   "Willow"};
const QStringList StreetKinds = {"Street", "Avenue", "Road", "Drive", "Court", "Lane", "Way"};
const QStringList Cities = {"Springfield", "Riverton", "Lakeside", "Fairview",   "Greenville", "Kingston",
                            "Franklin",    "Clinton",  "Madison",  "Georgetown", "Salem",      "Bristol"};
const QStringList States = {"CA", "TX", "NY", "FL", "WA", "OR", "IL", "OH", "CO", "MN"};
// Runs parallel to PoolNames, as Groups does to GroupNames: writeCodes walks the codes and takes
// the name at the same position, so the two lists of a pair must stay equally long and in the same
// order.
const QStringList Pools = {"MAI", "NOR", "SOU", "EST"};
const QStringList PoolNames = {"Main Aquatic Center", "North High Pool", "South Y Pool", "East Park Natatorium"};
const QStringList Groups = {"AG", "SR", "JR", "MST", "DEV", "PRE"};
const QStringList GroupNames = {"Age Group", "Senior", "Junior", "Masters", "Development", "Pre-Competitive"};
const QStringList Subgroups = {"A", "B", "C"};
const QStringList SubCategories = {"Team suits", "Caps",       "Goggles",     "T-shirts", "Parkas",
                                   "Banquet",    "Fundraiser", "Meet snacks", "Towels",   "Bags"};

// The default invoice-category rows 1 to 5 of a new club database.
constexpr std::array<const char *, 5> CategoryCodes = {"D", "E", "T", "S", "N"};
// Indexed by Posting::category, like CategoryCodes and ChargeTexts. The positions carry meaning
// further down: charges at 3 get a tax, and open charges at 3 and 4 get splits.
const QStringList CategoryNames = {"Dues", "Entry Fee", "Travel Fund", "Taxable Sales", "Non-Taxable Sales"};
const QStringList ChargeTexts[5] = {{"Monthly dues", "Quarterly dues", "Registration", "Late fee"},
                                    {"Meet entry fees", "Championship entries", "Relay entries"},
                                    {"Travel fund - bus", "Travel fund - hotel"},
                                    {"Team suit", "Swim cap", "Goggles", "Parka"},
                                    {"Banquet ticket", "Clinic", "Fundraiser"}};
const QStringList CreditTexts = {"Payment - thank you", "Payment by cheque", "Card payment", "Fundraiser credit",
                                 "Volunteer credit"};

// Builds an INSERT with one question mark per column, so values must be bound in the order of the
// column list. The table name is quoted too, which "Transaction" needs because it is an SQL
// keyword. Two columns a and b end in VALUES (?,?).
QString insertSql(const char *table, const QStringList &columns)
{
    QStringList quoted, marks;
    for (const QString &c : columns) {
        quoted << db::quoteIdent(c);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(db::quoteIdent(QString::fromLatin1(table)), quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

// The source of the random choices. The same seed gives the same sequence, and each call uses up
// part of it, so an added or dropped call shifts the draws that come after it.
class Maker
{
public:
    explicit Maker(quint32 seed) : m_rng(seed) { }
    // Gives 0 to n - 1. An n below 1 counts as 1 and gives 0, so an empty range does no harm here.
    int below(int n) { return int(m_rng.bounded(quint32(std::max(1, n)))); }
    // Both ends can come up: between(2, 3) is 2 + below(2), so 2 or 3.
    int between(int low, int high) { return low + below(high - low + 1); }
    // The list must not be empty, since below(0) gives 0 and at(0) needs an entry. The reference
    // returned points into the list.
    const QString &pick(const QStringList &list) { return list.at(below(int(list.size()))); }
    // The + 1 makes the last day possible; from and to on the same day give that day.
    QDate dateBetween(const QDate &from, const QDate &to) { return from.addDays(below(int(from.daysTo(to)) + 1)); }

private:
    QRandomGenerator m_rng;
};

// The invoice subcategories and the club's facilities and groups; returns
// the subcategories' keys.
QList<qint64> writeCodes(db::Database &club)
{
    // OR IGNORE skips a row that would break a uniqueness rule of the table, so a code that is
    // already there does not stop the run.
    db::Statement pool(club,
                       QStringLiteral("INSERT OR IGNORE INTO \"PoolCodes\" (pool_abbr, pool_name, "
                                      "pool_returnaddrname, pool_payck1) VALUES (?, ?, ?, ?)"));
    for (int i = 0; i < Pools.size(); ++i)
        pool.bindAll({Pools[i], PoolNames[i], QStringLiteral("Riverton Aquatic Club"),
                      QStringLiteral("Riverton Aquatic Club")})
            .execute();
    db::Statement group(club,
                        QStringLiteral("INSERT OR IGNORE INTO \"GroupCodes\" (\"ABBR\", \"DESC\", \"TYPE\") "
                                       "VALUES (?, ?, ?)"));
    // Groups and practice subgroups share one table and are told apart by TYPE, 0 for a group and
    // 1 for a subgroup.
    for (int i = 0; i < Groups.size(); ++i)
        group.bindAll({Groups[i], GroupNames[i], 0}).execute();
    for (const QString &s : Subgroups)
        group.bindAll({s, QStringLiteral("Practice ") + s, 1}).execute();

    // The keys are collected because the database assigns them, and the splits refer to them
    // later. A plain INSERT is used here: an ignored one would leave lastInsertRowId at the key of
    // an earlier row.
    QList<qint64> keys;
    db::Statement sub(club,
                      QStringLiteral("INSERT INTO \"InvoiceSubCategories\" (invsub_desc, invsubrept_desc) "
                                     "VALUES (?, ?)"));
    for (const QString &s : SubCategories) {
        sub.bindAll({s, s + QStringLiteral(" (club store)")}).execute();
        keys << club.lastInsertRowId();
    }
    return keys;
}

} // namespace

// Writes the whole club at path and returns how many rows of each kind it made. The layout has no
// part in the draws, so one size and seed give the same accounts, athletes and lines either way;
// only the place and the keys of the lines and splits differ. Throws when the database cannot be
// created. size.accounts must be at least 1.
RealClubCounts makeRealClub(const QString &path, const RealClubSize &size, quint32 seed)
{
    std::unique_ptr<db::Database> club;
    if (!CreateNewDataDatabase(path, club) || !club)
        throw std::runtime_error("the club database could not be created");

    Maker rng(seed);
    RealClubCounts counts;
    // One transaction spans the codes, the accounts, the staging and the copying, so the inserts
    // do not each pay for a commit of their own.
    db::Transaction tx(*club);
    const QList<qint64> subKeys = writeCodes(*club);

    QStringList familyColumns = {"start_date",
                                 "primary_mailto",
                                 "primary_lastname",
                                 "primary_firstname1",
                                 "primary_firstname2",
                                 "primary_address1",
                                 "primary_city",
                                 "primary_state",
                                 "primary_zip",
                                 "primary_country",
                                 "primary_email",
                                 "primary_homephone",
                                 "primary_cellphone",
                                 "facility_abbr",
                                 "is_inactive",
                                 "acct_no",
                                 "comment_1",
                                 "closeout_date",
                                 "zt2003"};
    // Adds prevbal_1, curbal_1, prevbal_2 and so on, in pairs. The loop that appends the balances
    // to the bound values must keep this order.
    for (int n = 1; n <= 5; ++n)
        familyColumns << QStringLiteral("prevbal_%1").arg(n) << QStringLiteral("curbal_%1").arg(n);
    db::Statement family(*club, insertSql("Family", familyColumns));
    db::Statement athlete(
        *club, insertSql("AthleteZT", {"family_no",  "facility_abbr", "last_name",     "first_name",  "initial",
                                       "pref_name",  "ath_sex",       "birth_date",    "ath_Age",     "class_year",
                                       "reg_id",     "group_abbr",    "subgroup_abbr", "citizen_of",  "is_inactive",
                                       "begin_date", "pay_code",      "MedCondition",  "EmerContact", "EmerPhone",
                                       "ath_email"}));
    // In posting order the rows are staged first, made exactly as for the
    // other layout, and copied over in that order once every account is
    // written.
    const bool staged = size.layout == ClubLayout::Posting;
    // WHERE 0 copies the columns and no rows. The tables must exist before the statements below
    // use them. stage_open has no key column of its own: its rowid stands in as the line's key
    // until the copying.
    if (staged)
        club->executeScript(QStringLiteral(
            "CREATE TEMP TABLE stage_open AS SELECT family_no, posting_date, trans_abbr, trans_description, "
            "tax_amount, debit_amount, credit_amount, entered_date, yes_include FROM \"Transaction\" WHERE 0;"
            "CREATE TEMP TABLE stage_history AS SELECT family_no, posting_date, trans_abbr, trans_abbrdesc, "
            "invtran_ptr, trans_description, tax_amount, debit_amount, credit_amount, entered_date FROM History "
            "WHERE 0;"
            "CREATE TEMP TABLE stage_split AS SELECT invtran_ptr, split_order, invsub_ptr, split_amount "
            "FROM InvoiceSplitTran WHERE 0;"));
    // The table name is all that depends on the layout for these three statements; columns and
    // bound values are the same, so the loop below need not know where its rows go.
    db::Statement open(*club,
                       insertSql(staged ? "stage_open" : "Transaction",
                                 {"family_no", "posting_date", "trans_abbr", "trans_description", "tax_amount",
                                  "debit_amount", "credit_amount", "entered_date", "yes_include"}));
    db::Statement closed(
        *club,
        insertSql(staged ? "stage_history" : "History",
                  {"family_no", "posting_date", "trans_abbr", "trans_abbrdesc", "invtran_ptr", "trans_description",
                   "tax_amount", "debit_amount", "credit_amount", "entered_date"}));
    db::Statement split(*club,
                        insertSql(staged ? "stage_split" : "InvoiceSplitTran",
                                  {"invtran_ptr", "split_order", "invsub_ptr", "split_amount"}));

    // Divides the two kinds of posting: closed-out ones are dated up to and including this day,
    // open ones from the day after, 1 September 2024.
    const QDate closeOut(2024, 8, 31);
    const QDate firstPosting(2022, 9, 1);
    const QDate lastPosting(2025, 6, 30);
    // A fixed day instead of the clock, so that ages and start dates come out the same whenever
    // the club is made.
    const QDate today(2025, 7, 1);
    // Closed-out postings kept the keys they had as open postings, the lowest
    // ones; the open postings' keys follow above them.
    qint64 historyKey = 0;
    // The old entry is removed first because sqlite_sequence has no unique key on the name, and a
    // second row for the table could stay beside it.
    club->execute(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 'Transaction'"));
    // Makes SQLite number the open lines from size.postings + 1. With 250000 postings the first
    // open line gets 250001, while closed-out lines, of which there are at most 250000, count up
    // from 1, so the two ranges cannot meet.
    club->execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('Transaction', ?)"),
                  {qint64(size.postings)});

    for (int a = 1; a <= size.accounts; ++a) {
        // This account's share of the athletes and postings, spread evenly
        // with the remainder going to the first accounts.
        const int athletes = size.athletes / size.accounts + (a <= size.athletes % size.accounts ? 1 : 0);
        // With 10 postings and 3 accounts the division gives 3 and the remainder 1, so account 1
        // gets 4 and the others 3 each, 10 in all.
        const int postings = size.postings / size.accounts + (a <= size.postings % size.accounts ? 1 : 0);
        const QString last = rng.pick(LastNames);
        const QString first1 = rng.pick(FirstNames);
        // Two accounts in three get a second first name. An empty one marks the others; it is
        // stored as NULL and leaves the "&" out of the mailing name.
        const QString first2 = rng.below(3) ? rng.pick(FirstNames) : QString();
        const QString pool = rng.pick(Pools);

        // The postings first, so that the balances go in with the account.
        struct Posting
        {
            QDate date;
            // An index from 0 to 4 into the category lists and the balance arrays; the column
            // names count from 1, so category 0 belongs to prevbal_1 and curbal_1.
            int category;
            QString text;
            // A posting sets either debit or credit. The tax is contained in the debit and is not
            // added to a balance.
            Money tax, debit, credit;
            bool closedOut;
        };
        QList<Posting> rows;
        rows.reserve(postings);
        // Sums of debits less credits by category: prev takes the closed-out postings, cur at
        // first just the open ones.
        std::array<Money, 5> prev{}, cur{};
        for (int p = 0; p < postings; ++p) {
            Posting r;
            // Decided for each posting by itself, so the percentage is met on average and not
            // exactly. At 40 the draws 0 to 39 close a posting out; 0 closes none and 100 closes
            // all.
            r.closedOut = rng.below(100) < size.historyPercent;
            r.date = r.closedOut ? rng.dateBetween(firstPosting, closeOut)
                                 : rng.dateBetween(closeOut.addDays(1), lastPosting);
            // Half the postings go straight to category 0 and the rest are spread over all five,
            // so about 60 percent are dues and 10 percent fall to each other category.
            r.category = rng.below(10) < 5 ? 0 : rng.below(5);
            // Whole amounts from 5 to 400, with 50 cents added to one in four.
            const Money amount = Money::fromCents(qint64(rng.between(5, 400)) * 100 + (rng.below(4) ? 0 : 50));
            if (rng.below(3) == 0) {
                r.credit = amount;
                r.text = rng.pick(CreditTexts);
            } else {
                r.debit = amount;
                r.text = rng.pick(ChargeTexts[r.category]);
                // The tax is taken out of the amount as 725 parts in 10725, in whole cents, and
                // adding 5362, half the divisor, rounds to the nearest cent. For 100.00 that is
                // (10000 * 725 + 5362) / 10725 = 676, so 6.76; without the 5362 it would be cut to
                // 675.
                if (r.category == 3) // taxable sales include 7.25% tax
                    r.tax = Money::fromCents((amount.raw() / 100 * 725 + 5362) / 10725);
            }
            (r.closedOut ? prev : cur)[size_t(r.category)] += r.debit - r.credit;
            rows << r;
        }
        // The current balance includes what was closed out. With 20.00 in closed-out lines and
        // 50.00 in open ones, prev is 20.00 and cur becomes 70.00; realClubSums relies on this
        // when it subtracts one from the other.
        for (size_t n = 0; n < 5; ++n)
            cur[n] += prev[n];

        // The values follow familyColumns position by position, and a braced list is evaluated
        // from left to right, so moving an entry also moves its draws. The e-mail address carries
        // the account's number to keep equal names apart, and loses spaces and apostrophes:
        // O'Brien in account 7 ends in obrien7 before the @. Account numbers start at 10001.
        QVariantList f = {
            rng.dateBetween(QDate(2012, 1, 1), QDate(2025, 1, 1)),
            (first2.isEmpty() ? first1 : first1 + QStringLiteral(" & ") + first2) + QLatin1Char(' ') + last,
            last,
            first1,
            first2.isEmpty() ? QVariant() : QVariant(first2),
            QStringLiteral("%1 %2 %3").arg(rng.between(10, 9999)).arg(rng.pick(Streets), rng.pick(StreetKinds)),
            rng.pick(Cities),
            rng.pick(States),
            QString::number(rng.between(10000, 99999)),
            QStringLiteral("USA"),
            QStringLiteral("%1.%2%3@example.org")
                .arg(first1, last)
                .arg(a)
                .toLower()
                .remove(QLatin1Char(' '))
                .remove(QLatin1Char('\''))
                .left(50),
            QStringLiteral("(%1) 555-%2").arg(rng.between(201, 989)).arg(rng.between(1000, 9999)),
            rng.below(2)
                ? QVariant(QStringLiteral("(%1) 555-%2").arg(rng.between(201, 989)).arg(rng.between(1000, 9999)))
                : QVariant(),
            pool,
            rng.below(12) == 0,
            10000 + a,
            rng.below(8) == 0 ? QVariant(QStringLiteral("Pays by cheque; call before the meet.")) : QVariant(),
            closeOut,
            true};
        for (size_t n = 0; n < 5; ++n)
            f << QVariant::fromValue(prev[n]) << QVariant::fromValue(cur[n]);
        family.bindAll(f).execute();
        // Read at once, before another insert replaces it; the athletes and postings below are
        // tied to the account by this key.
        const qint64 familyNo = club->lastInsertRowId();
        ++counts.accounts;

        for (int k = 0; k < athletes; ++k, ++counts.athletes) {
            const QDate birth = rng.dateBetween(QDate(2005, 1, 1), QDate(2019, 12, 31));
            const QString first = rng.pick(FirstNames);
            const int age = birth.daysTo(today) / 365;
            // The values follow the athlete column list. The class year is 2025 less the birth
            // year less 5, held between 1 and 12: a birth in 2010 gives 10, one in 2005 gives 15
            // and so 12. The registration id joins the birth date, three letters of the first
            // name, filled up with * if shorter, and four of the last: Mia Clark, born 4 March
            // 2010, gets 030410MIACLAR.
            athlete
                .bindAll({familyNo,
                          pool,
                          last,
                          first,
                          QString(QChar(QLatin1Char('A' + char(rng.below(26))))),
                          rng.below(5) == 0 ? QVariant(first.left(3)) : QVariant(),
                          rng.below(2) ? QStringLiteral("F") : QStringLiteral("M"),
                          birth,
                          age,
                          QString::number(std::clamp(today.year() - birth.year() - 5, 1, 12)),
                          (birth.toString(QStringLiteral("MMddyy")) + first.left(3).leftJustified(3, QLatin1Char('*'))
                           + last.left(4))
                              .toUpper()
                              .left(17),
                          rng.pick(Groups),
                          rng.pick(Subgroups),
                          QStringLiteral("USA"),
                          rng.below(15) == 0,
                          rng.dateBetween(QDate(2015, 1, 1), today),
                          rng.below(6) == 0 ? QVariant(QStringLiteral("FAM")) : QVariant(),
                          rng.below(20) == 0 ? QVariant(QStringLiteral("Asthma; carries an inhaler")) : QVariant(),
                          first1 + QLatin1Char(' ') + last,
                          QStringLiteral("(%1) 555-%2").arg(rng.between(201, 989)).arg(rng.between(1000, 9999)),
                          QVariant()})
                .execute();
        }

        // The lines go in as they were drawn, not sorted by date, so in the account layout an
        // account's lines sit together in no date order.
        for (const Posting &r : rows) {
            // Entered on the posting date or up to three days later, between 8:00 and 21:59.
            const QDateTime entered(r.date.addDays(rng.below(4)),
                                    QTime(rng.between(8, 21), rng.below(60), rng.below(60)));
            const QString code = QString::fromLatin1(CategoryCodes[size_t(r.category)]);
            if (r.closedOut) {
                // The key is raised before use, so the first closed-out line gets 1. In the
                // posting layout this number is replaced during the copying.
                closed
                    .bindAll({familyNo, r.date, code, CategoryNames[r.category], ++historyKey, r.text,
                              QVariant::fromValue(r.tax), QVariant::fromValue(r.debit), QVariant::fromValue(r.credit),
                              entered})
                    .execute();
                ++counts.history;
                continue;
            }
            open.bindAll({familyNo, r.date, code, r.text, QVariant::fromValue(r.tax), QVariant::fromValue(r.debit),
                          QVariant::fromValue(r.credit), entered, false})
                .execute();
            ++counts.transactions;
            // Sales charges are split over two or three store subcategories.
            if (r.debit.raw() > 0 && r.category >= 3) {
                const qint64 total = r.debit.raw() / 100; // cents
                const int parts = rng.between(2, 3);
                // Must be read before the first split is inserted, which would change it. In the
                // posting layout it is the line's rowid in stage_open, which stage_key later turns
                // into the final key.
                const qint64 invtran = club->lastInsertRowId();
                qint64 left = total;
                for (int s = 1; s <= parts; ++s, ++counts.splits) {
                    // The last part takes what is left, so the parts add up to the charge to the
                    // cent: 100.00 in three parts gives 33.33, 33.33 and 33.34.
                    const qint64 piece = s == parts ? left : total / parts;
                    left -= piece;
                    split
                        .bindAll({invtran, s, subKeys.at(rng.below(int(subKeys.size()))),
                                  QVariant::fromValue(Money::fromCents(piece))})
                        .execute();
                }
            }
        }
    }
    if (staged) {
        // Closed-out lines keep the lowest keys, the open lines the keys above
        // the postings' count, each in posting order; the splits follow
        // their lines' new keys.
        const QString order = QStringLiteral("posting_date, family_no, rowid");
        // Numbering and insertion use the same order, so keys rise with the rows' place in the
        // table. The rowid at the end of that order settles lines of one account on the same date.
        club->execute(QStringLiteral("INSERT INTO History (family_no, posting_date, trans_abbr, trans_abbrdesc, "
                                     "invtran_ptr, trans_description, tax_amount, debit_amount, credit_amount, "
                                     "entered_date) SELECT family_no, posting_date, trans_abbr, trans_abbrdesc, "
                                     "ROW_NUMBER() OVER (ORDER BY %1), trans_description, tax_amount, debit_amount, "
                                     "credit_amount, entered_date FROM stage_history ORDER BY %1")
                          .arg(order));
        club->executeScript(QStringLiteral("CREATE TEMP TABLE stage_key (old INTEGER PRIMARY KEY, new INTEGER)"));
        // Pairs each staged line with its final key. With 100 postings in all and three open lines
        // dated March, January and February of one year, rowids 1, 2 and 3 become 103, 101 and
        // 102.
        club->execute(QStringLiteral("INSERT INTO stage_key SELECT rowid, ? + ROW_NUMBER() OVER (ORDER BY %1) "
                                     "FROM stage_open")
                          .arg(order),
                      {qint64(size.postings)});
        // The key is written explicitly here instead of being assigned by SQLite, so that it
        // agrees with the one the splits receive from stage_key below.
        club->execute(QStringLiteral(
            "INSERT INTO \"Transaction\" (invtran_ptr, family_no, posting_date, trans_abbr, trans_description, "
            "tax_amount, debit_amount, credit_amount, entered_date, yes_include) SELECT k.new, o.family_no, "
            "o.posting_date, o.trans_abbr, o.trans_description, o.tax_amount, o.debit_amount, o.credit_amount, "
            "o.entered_date, o.yes_include FROM stage_open o JOIN stage_key k ON k.old = o.rowid ORDER BY k.new"));
        // The staged splits still hold stage_open rowids. Copied without the join they would carry
        // numbers from the range of the closed-out keys.
        club->execute(QStringLiteral(
            "INSERT INTO InvoiceSplitTran (invtran_ptr, split_order, invsub_ptr, split_amount) SELECT k.new, "
            "s.split_order, s.invsub_ptr, s.split_amount FROM stage_split s JOIN stage_key k ON k.old = "
            "s.invtran_ptr ORDER BY k.new, s.split_order"));
        club->executeScript(QStringLiteral("DROP TABLE stage_open; DROP TABLE stage_history; DROP TABLE stage_split; "
                                           "DROP TABLE stage_key"));
    }
    // The athlete matcher's stored keys, as the program keeps them.
    club->execute(QStringLiteral("UPDATE AthleteZT SET last_name_key = ucase(trim(last_name)), "
                                 "first_name_key = ucase(trim(first_name)), reg_id_key = ucase(trim(reg_id))"));
    // Comes after the copying and the update of the matcher's keys, so the club is committed with
    // both done.
    tx.commit();
    return counts;
}

// Reads the totals from the tables alone and changes nothing, so it can run on a club opened
// later. Two clubs can be compared by these figures whatever their layout, since none depends on a
// key or on the order of rows.
RealClubSums realClubSums(db::Database &club)
{
    // Runs a query that gives a single number. The sums below need COALESCE because SUM over no
    // rows is NULL.
    const auto one = [&club](const char *sql) { return club.scalar(QString::fromLatin1(sql)).toLongLong(); };
    RealClubSums s;
    s.accounts = one("SELECT COUNT(*) FROM Family WHERE family_no <> 0");
    s.athletes = one("SELECT COUNT(*) FROM AthleteZT");
    s.openLines = one("SELECT COUNT(*) FROM \"Transaction\"");
    s.historyLines = one("SELECT COUNT(*) FROM History");
    s.splits = one("SELECT COUNT(*) FROM InvoiceSplitTran");
    s.openNet = one("SELECT COALESCE(SUM(debit_amount - credit_amount), 0) FROM \"Transaction\"");
    s.historyNet = one("SELECT COALESCE(SUM(debit_amount - credit_amount), 0) FROM History");
    s.splitTotal = one("SELECT COALESCE(SUM(split_amount), 0) FROM InvoiceSplitTran");
    // Counts accounts whose five previous balances do not add up to their history, or whose
    // current less previous balances do not add up to their open lines. Each table is summed per
    // account before joining; joined directly, every open line would repeat for every history
    // line. The left joins keep accounts without lines, whose net is then 0, and IS NOT also
    // counts an account with a NULL balance, which <> would pass over.
    s.accountsOff =
        one("SELECT COUNT(*) FROM Family f "
            "LEFT JOIN (SELECT family_no, SUM(debit_amount - credit_amount) AS net FROM \"Transaction\" "
            "GROUP BY family_no) o ON o.family_no = f.family_no "
            "LEFT JOIN (SELECT family_no, SUM(debit_amount - credit_amount) AS net FROM History "
            "GROUP BY family_no) h ON h.family_no = f.family_no "
            "WHERE f.family_no <> 0 AND "
            "(prevbal_1 + prevbal_2 + prevbal_3 + prevbal_4 + prevbal_5 IS NOT COALESCE(h.net, 0) OR "
            "curbal_1 + curbal_2 + curbal_3 + curbal_4 + curbal_5 - prevbal_1 - prevbal_2 - prevbal_3 - prevbal_4 "
            "- prevbal_5 IS NOT COALESCE(o.net, 0))");
    return s;
}

} // namespace zt::bench
