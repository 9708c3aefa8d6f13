/*
 * Makes up account, athlete and posting rows and inserts them table by table. The row makers draw
 * from one shared generator, so a value depends on the draws made before it: adding, dropping or
 * reordering a draw changes the rest of the club. Each list of columns must keep the order of its
 * row maker's values, as these are bound by position. Accounts go in first, then the athletes and
 * postings that refer to them by number.
 */
#include "club_rows.h"

#include "platform/db/money.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDate>

namespace zt::bench {

namespace {

// Its length is part of the formula in lastNameOf, so adding or removing a name gives most
// accounts another one.
const QStringList LastNames = {"Smith",    "Johnson",   "Williams", "Brown",     "Jones",   "Garcia",   "Miller",
                               "Davis",    "Rodriguez", "Martinez", "Hernandez", "Lopez",   "Gonzalez", "Wilson",
                               "Anderson", "Thomas",    "Taylor",   "Moore",     "Jackson", "Martin",   "Lee",
                               "Perez",    "Thompson",  "White",    "Harris",    "Sanchez", "Clark",    "Ramirez",
                               "Lewis",    "Robinson",  "O'Brien",  "van Dyke"};
// Keep the source in UTF-8: QString decodes these literals as UTF-8, and the accents of Zoë and
// José depend on it.
const QStringList FirstNames = {"Emma",  "Liam",   "Olivia", "Noah",   "Ava",   "Elijah", "Sophia", "James", "Mia",
                                "Lucas", "Amelia", "Mason",  "Harper", "Ethan", "Ella",   "Logan",  "Zoë",   "José"};
const QStringList Cities = {"Springfield", "Riverton", "Lakeside", "Fairview", "Greenville", "Kingston"};
const QStringList States = {"CA", "TX", "NY", "FL", "WA", "OR"};
const QStringList Facilities = {"MAI", "NOR", "SOU"};
const QStringList Groups = {"AG", "SR", "JR", "MST", "DEV"};
const QStringList Descriptions = {"Monthly dues", "Meet entry fees", "Payment - thank you",
                                  "Team suit",    "Registration",    "Fundraiser credit"};

// Names are quoted because Transaction, one of the tables filled here, is an SQL keyword. There is
// one mark per column, so a row must bring exactly as many values as there are columns.
QString insertSql(const QString &table, const QStringList &columns)
{
    QStringList quoted, marks;
    for (const QString &c : columns) {
        quoted << db::quoteIdent(c);
        marks << QStringLiteral("?");
    }
    // The three texts go in with a single arg call, so a percent sign in a name would not be taken
    // for a placeholder.
    return QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
        .arg(db::quoteIdent(table), quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

} // namespace

ClubRows::ClubRows(quint32 seed) : m_rng(seed)
{ }

// Takes one draw from the shared generator; the list must not be empty.
QString ClubRows::pick(const QStringList &list)
{
    return list.at(int(m_rng.bounded(quint32(list.size()))));
}

// Uses no draw, so fillClub can ask again for an account's name while writing its athletes and get
// the one stored with the account. With 32 names, 7919 leaves a remainder of 15: family 1 gets
// index 15 (Thomas), family 2 index 30 (O'Brien). As 15 and 32 share no factor, 32 accounts in a
// row get 32 different names.
QString ClubRows::lastNameOf(int familyNo) const
{
    return LastNames.at(familyNo * 7919 % LastNames.size());
}

// family_no is left out because the table numbers it itself; the maker's familyNo is stored in
// acct_no.
QStringList ClubRows::accountColumns()
{
    return {"start_date",    "primary_mailto", "primary_lastname", "primary_firstname1", "primary_address1",
            "primary_city",  "primary_state",  "primary_zip",      "primary_email",      "primary_homephone",
            "facility_abbr", "is_inactive",    "acct_no",          "curbal_1",           "curbal_2",
            "prevbal_1",     "comment_1"};
}

QVariantList ClubRows::account(int familyNo)
{
    const QString last = lastNameOf(familyNo);
    const QString first = pick(FirstNames);
    // The values of a braced list are evaluated from left to right, which fixes the order of the
    // draws. The cuts at 40, 30 and 50 characters match the widths of the text fields they fill.
    return {QDate(2015, 1, 1).addDays(m_rng.bounded(3000)),
            QStringLiteral("%1 & Family %2").arg(first, last).left(40),
            last,
            first,
            QStringLiteral("%1 %2 Street").arg(m_rng.bounded(1, 9999)).arg(pick(LastNames)).left(30),
            pick(Cities),
            pick(States),
            QString::number(10000 + m_rng.bounded(89999)),
            QStringLiteral("%1.%2@example.org").arg(first, last).toLower().remove(QLatin1Char(' ')).left(50),
            QStringLiteral("555-%1").arg(m_rng.bounded(1000, 9999)),
            pick(Facilities),
            m_rng.bounded(10) == 0,
            familyNo,
            QVariant::fromValue(Money::fromCents(m_rng.bounded(-5000, 50000))),
            QVariant::fromValue(Money::fromCents(m_rng.bounded(0, 20000))),
            QVariant::fromValue(Money()),
            m_rng.bounded(4) == 0 ? QVariant(QStringLiteral("Pays by cheque; call before the meet.")) : QVariant()};
}

QStringList ClubRows::athleteColumns()
{
    return {"family_no", "facility_abbr", "last_name",     "first_name", "initial",     "ath_sex",  "birth_date",
            "ath_Age",   "group_abbr",    "subgroup_abbr", "reg_id",     "is_inactive", "pay_code", "MedCondition"};
}

QVariantList ClubRows::athlete(int familyNo, const QString &lastName)
{
    const QDate birth = QDate(2004, 1, 1).addDays(m_rng.bounded(6000));
    const QString first = pick(FirstNames);
    // The age is a plain difference of years, from 4 to 20 for these birth dates. The reg_id joins
    // birth date and name: Emma Smith, born 1 January 2004, gets 010104EMMSMIT. Nothing makes it
    // unique.
    return {familyNo,
            pick(Facilities),
            lastName,
            first,
            QString(QChar('A' + m_rng.bounded(26))),
            m_rng.bounded(2) ? QStringLiteral("F") : QStringLiteral("M"),
            birth,
            2024 - birth.year(),
            pick(Groups),
            QString(),
            QStringLiteral("%1%2").arg(birth.toString("MMddyy"), (first.left(3) + lastName.left(4)).toUpper()).left(17),
            false,
            m_rng.bounded(5) == 0 ? QVariant(QStringLiteral("FAM")) : QVariant(),
            m_rng.bounded(20) == 0 ? QVariant(QStringLiteral("Asthma; carries an inhaler")) : QVariant()};
}

QStringList ClubRows::postingColumns()
{
    return {"family_no",    "posting_date",  "trans_abbr",   "trans_description", "tax_amount",
            "debit_amount", "credit_amount", "entered_date", "yes_include"};
}

QVariantList ClubRows::posting(int familyNo)
{
    // About one posting in three is a payment. Its amount goes to the credit column and a charge's
    // to the debit column, with zero in the other, so a row never has both.
    const bool payment = m_rng.bounded(3) == 0;
    const QDate date = QDate(2020, 1, 1).addDays(m_rng.bounded(1800));
    const Money amount = Money::fromCents(m_rng.bounded(500, 25000));
    return {familyNo,
            date,
            payment ? QStringLiteral("P") : QStringLiteral("C"),
            pick(Descriptions),
            QVariant::fromValue(Money()),
            QVariant::fromValue(payment ? Money() : amount),
            QVariant::fromValue(payment ? amount : Money()),
            QDateTime(date, QTime(m_rng.bounded(8, 20), m_rng.bounded(60), m_rng.bounded(60))),
            true};
}

// Expects empty tables: athletes and postings refer to accounts as 1 to size.accounts, which holds
// only if the table's own numbering gives the Family rows those same numbers. Each table commits
// by itself, so a failure in a later one leaves the earlier ones written.
qint64 fillClub(db::Database &db, const ClubSize &size, quint32 seed)
{
    ClubRows rows(seed);
    qint64 written = 0;
    {
        db::Transaction tx(db);
        db::Statement ins(db, insertSql(QStringLiteral("Family"), ClubRows::accountColumns()));
        for (int a = 1; a <= size.accounts; ++a, ++written)
            ins.bindAll(rows.account(a)).execute();
        tx.commit();
    }
    {
        db::Transaction tx(db);
        db::Statement ins(db, insertSql(QStringLiteral("AthleteZT"), ClubRows::athleteColumns()));
        // A generator apart from the rows' own keeps the number of athletes per account the same
        // when a row maker changes its draws.
        QRandomGenerator rng(seed + 1);
        for (int a = 1; a <= size.accounts; ++a) {
            // With the default 8 this is 1 plus 0 to 14, so 1 to 15. The max keeps the bound
            // positive: a setting of 0 still gives one athlete.
            const int n = 1 + int(rng.bounded(quint32(std::max(1, 2 * size.athletesPerAccount - 1))));
            for (int k = 0; k < n; ++k, ++written)
                ins.bindAll(rows.athlete(a, rows.lastNameOf(a))).execute();
        }
        tx.commit();
    }
    {
        db::Transaction tx(db);
        db::Statement ins(db, insertSql(QStringLiteral("Transaction"), ClubRows::postingColumns()));
        QRandomGenerator rng(seed + 2);
        for (int a = 1; a <= size.accounts; ++a) {
            // With the default 100 this gives 0 to 200, so an account may have no postings; a
            // setting of 0 gives none at all.
            const int n = int(rng.bounded(quint32(std::max(1, 2 * size.postingsPerAccount + 1))));
            for (int k = 0; k < n; ++k, ++written)
                ins.bindAll(rows.posting(a)).execute();
        }
        tx.commit();
    }
    return written;
}

} // namespace zt::bench
