#include "interchange/read/athlete_matcher.h"

#include "core/globals.h"
#include "interchange/read/field_kinds.h"

#include <QList>

namespace zt {

namespace {

struct Row
{
    qint32 athNo = 0;
    qint32 familyNo = 0;
    QString last, first, initial, sex;
    bool nullInitial = false;
};

QString norm(const QString &text)
{
    return TrimBlanks(text).toString().toUpper();
}

bool blank(const QString &text)
{
    return TrimBlanks(text).isEmpty();
}

Row rowOf(const db::ResultSet &rs, int i)
{
    Row r;
    r.athNo = rs.rows[i][0].toInt();
    r.familyNo = rs.rows[i][1].toInt();
    r.last = rs.rows[i][2].toString();
    r.first = rs.rows[i][3].toString();
    r.nullInitial = rs.rows[i][4].isNull();
    r.initial = rs.rows[i][4].toString();
    r.sex = rs.rows[i][5].toString();
    return r;
}

const QString kColumns = QStringLiteral("ath_no, family_no, last_name, first_name, initial, ath_sex");

// The athletes of one name in the order of the name index (a null initial
// before an empty one before letters).
QList<Row> sameName(db::Database &club, const QString &last, const QString &first)
{
    const db::ResultSet rs = club.select(
        QStringLiteral("SELECT %1 FROM athletezt WHERE upper(rtrim(last_name)) = ? AND upper(rtrim(first_name)) = ? "
                       "ORDER BY initial IS NOT NULL, upper(rtrim(initial)), ath_no")
            .arg(kColumns),
        {norm(last), norm(first)});
    QList<Row> rows;
    for (int i = 0; i < rs.size(); ++i)
        rows << rowOf(rs, i);
    return rows;
}

} // namespace

AthleteMatch FindAthleteMatch(db::Database &club, const QString &regId, const QString &lastName,
                              const QString &firstName, const QString &middle, const QString &sex)
{
    AthleteMatch m;
    auto matched = [&](const Row &r) {
        m.athNo = r.athNo;
        m.familyNo = r.familyNo;
    };

    // 1. The registration identifier: only the first athlete with it counts.
    if (!blank(regId)) {
        const db::ResultSet rs = club.select(
            QStringLiteral("SELECT %1 FROM athletezt WHERE upper(rtrim(reg_id)) = ? ORDER BY ath_no LIMIT 1")
                .arg(kColumns),
            {norm(regId)});
        if (!rs.isEmpty()) {
            const Row r = rowOf(rs, 0);
            if (norm(r.last) == norm(lastName) && r.sex == sex) {
                matched(r);
                m.byRegistrationId = true;
            }
        }
    }

    if (m.athNo == 0) {
        const QList<Row> rows = sameName(club, lastName, firstName);
        const QString mid = norm(middle);
        // 2. The exact name: the initial as given, or none at all when the
        // file has none.
        qsizetype found = -1;
        for (qsizetype i = 0; i < rows.size() && found < 0; ++i)
            if (!rows[i].nullInitial && norm(rows[i].initial) == mid)
                found = i;
        if (found < 0 && mid.isEmpty())
            for (qsizetype i = 0; i < rows.size() && found < 0; ++i)
                if (rows[i].nullInitial)
                    found = i;
        if (found >= 0) {
            if (rows[found].sex == sex) {
                matched(rows[found]);
            } else if (!mid.isEmpty()) {
                for (qsizetype i = found; i < rows.size() && norm(rows[i].initial) == mid; ++i) {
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
        const QVariant acct =
            club.scalar(QStringLiteral("SELECT acct_no FROM family WHERE family_no = ?"), {m.familyNo});
        if (acct.isValid()) {
            m.acctNo = acct.toInt();
            m.accountFound = true;
        }
    }
    return m;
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
    const QString key = abbr.toUpper();
    for (qsizetype i = 0; i + 1 < gGroupArray.size(); ++i)
        if (gGroupArray[i].Type == type && TrimBlanks(gGroupArray[i].Abbr).toString().toUpper() == key)
            return;
    const QVariant present =
        club.scalar(QStringLiteral("SELECT COUNT(*) FROM GROUPCODES WHERE Abbr = ? AND Type = ?"), {abbr, type});
    if (present.toInt() > 0)
        return;
    club.execute(QStringLiteral("INSERT INTO GROUPCODES (Abbr, Type, \"Desc\") VALUES (?, ?, ?)"), {abbr, type, desc});
}

} // namespace zt
