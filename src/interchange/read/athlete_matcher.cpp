#include "interchange/read/athlete_matcher.h"

#include "core/code_list_state.h"
#include "core/lookups.h"
#include "interchange/read/field_kinds.h"
#include "platform/db/case_fold.h"
#include "platform/db/database.h"

#include <QList>

namespace zt {

namespace {

struct Row
{
    qint32 athNo = 0;
    qint32 familyNo = 0;
    QString initial, sex;
    bool nullInitial = false;
};

bool blank(const QString &text)
{
    return TrimBlanks(text).isEmpty();
}

// The rows of a look-up: ath_no, family_no, initial, ath_sex.
Row rowOf(const db::Statement &s)
{
    Row r;
    r.athNo = qint32(s.int64(0));
    r.familyNo = qint32(s.int64(1));
    r.nullInitial = s.isNull(2);
    r.initial = s.text(2);
    r.sex = s.text(3);
    return r;
}

} // namespace

QString AthleteMatchKey(QStringView text)
{
    return db::upperCase(TrimBlanks(text).toString());
}

int RefreshAthleteMatchKeys(db::Database &club)
{
    // Compared as they are stored (the key columns compare without regard to
    // ASCII case otherwise).
    return club.execute(QStringLiteral(
        "UPDATE athletezt SET last_name_key = ucase(trim(last_name)), first_name_key = ucase(trim(first_name)), "
        "reg_id_key = ucase(trim(reg_id)) "
        "WHERE last_name_key IS NOT ucase(trim(last_name)) COLLATE BINARY "
        "OR first_name_key IS NOT ucase(trim(first_name)) COLLATE BINARY "
        "OR reg_id_key IS NOT ucase(trim(reg_id)) COLLATE BINARY"));
}

// The columns the look-ups compare: the stored keys, or on a club opened
// for reading only, where the keys cannot be brought up to date, the names
// upper-cased as they stand (no index serves these; a look is not an import).
struct AthleteKeyColumns
{
    QString last, first, regId;
};

namespace {

AthleteKeyColumns keyColumnsFor(const db::Database &club)
{
    if (club.isReadOnly())
        return {QStringLiteral("ucase(trim(last_name))"), QStringLiteral("ucase(trim(first_name))"),
                QStringLiteral("ucase(trim(reg_id))")};
    return {QStringLiteral("last_name_key"), QStringLiteral("first_name_key"), QStringLiteral("reg_id_key")};
}

} // namespace

AthleteMatcher::AthleteMatcher(db::Database &club) : AthleteMatcher(club, keyColumnsFor(club))
{
    if (!club.isReadOnly())
        RefreshAthleteMatchKeys(club);
}

AthleteMatcher::AthleteMatcher(db::Database &club, const AthleteKeyColumns &keys)
    : m_byRegId(club,
                QStringLiteral("SELECT ath_no, family_no, %1, ath_sex FROM athletezt "
                               "WHERE %2 = ? ORDER BY ath_no LIMIT 1")
                    .arg(keys.last, keys.regId)),
      // The athletes of one name in the order of the name index (a null
      // initial before an empty one before letters).
      m_byName(club,
               QStringLiteral("SELECT ath_no, family_no, initial, ath_sex FROM athletezt "
                              "WHERE %1 = ? AND %2 = ? "
                              "ORDER BY initial IS NOT NULL, ucase(trim(initial)), ath_no")
                   .arg(keys.last, keys.first)),
      m_account(club, QStringLiteral("SELECT acct_no FROM family WHERE family_no = ?"))
{ }

AthleteMatch AthleteMatcher::find(const QString &regId, const QString &lastName, const QString &firstName,
                                  const QString &middle, const QString &sex)
{
    AthleteMatch m;
    auto matched = [&](const Row &r) {
        m.athNo = r.athNo;
        m.familyNo = r.familyNo;
    };
    const QString last = AthleteMatchKey(lastName);

    // 1. The registration identifier: only the first athlete with it counts.
    if (!blank(regId)) {
        m_byRegId.bind(1, AthleteMatchKey(regId));
        if (m_byRegId.next()) {
            const qint32 athNo = qint32(m_byRegId.int64(0)), familyNo = qint32(m_byRegId.int64(1));
            if (m_byRegId.text(2) == last && m_byRegId.text(3) == sex) {
                m.athNo = athNo;
                m.familyNo = familyNo;
                m.byRegistrationId = true;
            }
            m_byRegId.reset();
        }
    }

    if (m.athNo == 0) {
        QList<Row> rows;
        m_byName.bind(1, last);
        m_byName.bind(2, AthleteMatchKey(firstName));
        while (m_byName.next())
            rows << rowOf(m_byName);
        const QString mid = AthleteMatchKey(middle);
        // 2. The exact name: the initial as given, or none at all when the
        // file has none.
        qsizetype found = -1;
        for (qsizetype i = 0; i < rows.size() && found < 0; ++i)
            if (!rows[i].nullInitial && AthleteMatchKey(rows[i].initial) == mid)
                found = i;
        if (found < 0 && mid.isEmpty())
            for (qsizetype i = 0; i < rows.size() && found < 0; ++i)
                if (rows[i].nullInitial)
                    found = i;
        if (found >= 0) {
            if (rows[found].sex == sex) {
                matched(rows[found]);
            } else if (!mid.isEmpty()) {
                for (qsizetype i = found; i < rows.size() && AthleteMatchKey(rows[i].initial) == mid; ++i) {
                    if (rows[i].sex == sex) {
                        matched(rows[i]);
                        break;
                    }
                }
            }
        } else {
            // 3. A name that differs only in a missing initial on one side.
            for (const Row &r : rows) {
                const bool athleteHasInitial = !blank(r.initial);
                if (r.sex == sex && athleteHasInitial != !mid.isEmpty()) {
                    matched(r);
                    break;
                }
            }
        }
    }

    // 4. The account.
    if (m.athNo > 0 && m.familyNo > 0) {
        m_account.bind(1, m.familyNo);
        if (m_account.next()) {
            m.acctNo = qint32(m_account.int64(0));
            m.accountFound = true;
            m_account.reset();
        }
    }
    return m;
}

AthleteMatch FindAthleteMatch(db::Database &club, const QString &regId, const QString &lastName,
                              const QString &firstName, const QString &middle, const QString &sex)
{
    return AthleteMatcher(club).find(regId, lastName, firstName, middle, sex);
}

qint32 gFindAthMatch(db::Database &club, const QString &regId, const QString &lastName, const QString &firstName,
                     const QString &middle, const QString &sex, qint32 &familyNo, qint32 &acctNo)
{
    const AthleteMatch m = FindAthleteMatch(club, regId, lastName, firstName, middle, sex);
    if (m.athNo > 0) {
        familyNo = m.familyNo;
        if (m.accountFound)
            acctNo = m.acctNo;
    }
    return m.athNo;
}

void AddImportGroupCode(db::Database &club, int type, const QString &abbr, const QString &desc)
{
    for (const GroupCodeEntry &g : GroupCodeRows())
        if (g.Type == type && db::sameApartFromCase(TrimBlanks(g.Abbr).toString(), abbr))
            return;
    const QVariant present =
        club.scalar(QStringLiteral("SELECT COUNT(*) FROM GROUPCODES WHERE Abbr = ? AND Type = ?"), {abbr, type});
    if (present.toInt() > 0)
        return;
    club.execute(QStringLiteral("INSERT INTO GROUPCODES (Abbr, Type, \"Desc\") VALUES (?, ?, ?)"), {abbr, type, desc});
}

} // namespace zt
