/*
 * Checks, writes and loads one athlete row of AthleteZT. CheckAthleteRules tests the entries first
 * and then looks for another athlete with the same ID or name, returning the first refusal with
 * its message and the place for the focus. WriteAthlete does not call it, so the caller has to run
 * it before saving. The write builds parallel lists of columns and values, then in one transaction
 * compares the row with the image from ReadAthleteImage, checks the codes and updates or inserts.
 * ReadAthlete turns a stored row back into entries, with what the entries do not carry set beside
 * them.
 */
#include "accounts/athlete_save.h"

#include "accounts/named_codes.h"
#include "accounts/registration_id.h"
#include "platform/db/case_fold.h"
#include "platform/db/database.h"
#include "platform/db/row_image.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QStringList>
#include <QVariant>

namespace zt {

namespace {

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// Needs at least one row; both callers return nullopt on an empty result before calling it.
ExistingAthlete existingFrom(const db::ResultSet &rows)
{
    ExistingAthlete a;
    a.ath_no = qint32(rows.value(0, QStringLiteral("ath_no")).toLongLong());
    // Both separators are added even without an initial, so first name "Ann" and last name "Lee"
    // give "Ann  Lee" with two blanks.
    a.name = textOf(rows.value(0, QStringLiteral("first_name"))).trimmed() + QLatin1Char(' ')
        + textOf(rows.value(0, QStringLiteral("initial"))).trimmed() + QLatin1Char(' ')
        + textOf(rows.value(0, QStringLiteral("last_name"))).trimmed();
    a.ath_sex = textOf(rows.value(0, QStringLiteral("ath_sex")));
    return a;
}

// Whether the sex chosen in the window differs from another athlete's stored
// one; an empty or lower-case stored sex always differs.
bool sexesDiffer(AthleteSex chosen, const QString &otherSex)
{
    if (chosen == AthleteSex::Male)
        return otherSex != QLatin1String("M");
    if (chosen == AthleteSex::Female)
        return otherSex != QLatin1String("F");
    // Reached when no sex is chosen. CheckAthleteRules refuses that case before it compares, so
    // there the answer comes from one of the two tests above.
    return true;
}

// The middle initial as stored: the first character of the trimmed middle
// name upper-cased, or one blank.
QString storedInitial(const QString &middle)
{
    return db::upperCase(MiddleInitial(middle));
}

// Reads the leading digits only: "12 yrs" gives 12, while "abc", "-5" and an empty text give 0. A
// run of digits too long for an int also gives 0, as toInt returns 0 on overflow.
int ageOf(const QString &text)
{
    QString digits;
    for (QChar c : text.trimmed()) {
        if (!c.isDigit())
            break;
        digits += c;
    }
    return digits.isEmpty() ? 0 : digits.toInt();
}

} // namespace

// Finds the athlete with the lowest ath_no that holds the ID. On an add currentAthlete is ignored
// and 0 takes its place, so a number left over from an earlier selection cannot hide a match. The
// caller must skip an empty ID, or athletes stored with an empty one would match each other.
std::optional<ExistingAthlete> isDuplicateID(db::Database &dataDb, const QString &regId, bool forEdit,
                                             qint32 currentAthlete)
{
    const db::ResultSet rows =
        dataDb.select(QStringLiteral("SELECT ath_no, first_name, initial, last_name, ath_sex FROM \"AthleteZT\" "
                                     "WHERE reg_id = ? AND ath_no <> ? ORDER BY reg_id, ath_no LIMIT 1"),
                      {regId.trimmed(), forEdit ? currentAthlete : 0});
    if (rows.isEmpty())
        return std::nullopt;
    return existingFrom(rows);
}

// Compares last name, first name and middle initial, trimmed and case-folded on both sides. The
// full middle name does not count: "Ann Marie Lee" and "Ann Mary Lee" both come down to the
// initial M and match. A missing middle name becomes one blank, is trimmed to empty and so matches
// a stored Null, empty or blank initial. The SQL function foldcase and db::foldCase have to fold
// alike, or equal names would be missed.
std::optional<ExistingAthlete> IsDuplicateName(db::Database &dataDb, const QString &lastName, const QString &firstName,
                                               const QString &middleName, bool forEdit, qint32 currentAthlete)
{
    const db::ResultSet rows = dataDb.select(
        QStringLiteral(
            "SELECT ath_no, first_name, initial, last_name, ath_sex FROM \"AthleteZT\" "
            "WHERE foldcase(trim(COALESCE(last_name,''))) = ? AND foldcase(trim(COALESCE(first_name,''))) = ? "
            "AND foldcase(trim(COALESCE(initial,''))) = ? AND ath_no <> ? "
            "ORDER BY last_name, first_name, initial, ath_no LIMIT 1"),
        {db::foldCase(lastName.trimmed()), db::foldCase(firstName.trimmed()),
         db::foldCase(storedInitial(middleName).trimmed()), forEdit ? currentAthlete : 0});
    if (rows.isEmpty())
        return std::nullopt;
    return existingFrom(rows);
}

// The entry rules come first because they need no database, then the ID, then the name. A found
// duplicate is put into existingId if the pointer is given, and that can happen without a refusal:
// an edit whose name matches an athlete of the same sex returns nullopt with existingId set. Judge
// the outcome by the return value alone; when no duplicate is found, existingId is left untouched.
std::optional<AthleteRefusal> CheckAthleteRules(db::Database &dataDb, const AthleteEntries &e, bool forEdit,
                                                qint32 currentAthlete, qint32 *existingId)
{
    using Focus = AthleteRefusal::Focus;
    if (e.sex == AthleteSex::None)
        return AthleteRefusal{QStringLiteral("You must select the gender of the athlete."), Focus::Stay};
    if (e.last_name.trimmed().isEmpty() || e.first_name.trimmed().isEmpty())
        return AthleteRefusal{QStringLiteral("You must enter both a First and Last Name."), Focus::LastName};
    if (e.facility_abbr.trimmed().isEmpty())
        return AthleteRefusal{QStringLiteral("You must select a facility code."), Focus::Stay};

    // The ID is optional, so athletes without one are not compared with each other.
    if (!e.reg_id.trimmed().isEmpty()) {
        if (const auto other = isDuplicateID(dataDb, e.reg_id, forEdit, currentAthlete)) {
            if (existingId)
                *existingId = other->ath_no;
            // An ID held by somebody else is refused in every case. Adding or editing, and the two
            // sexes, change only the message and the focus.
            if (!forEdit)
                return AthleteRefusal{
                    QStringLiteral("Duplicate ID Numbers are not allowed in this file when adding athletes.\r"
                                   "That ID Number is already on file.  It belongs to an existing athlete named:  \r")
                        + other->name + QLatin1Char('\r'),
                    Focus::ID};
            const QString head = QStringLiteral("Warning: you already have an Athlete on file with that ID Number.\r"
                                                "The Athlete with that ID is: ")
                + other->name + QStringLiteral("\r\r");
            if (sexesDiffer(e.sex, other->ath_sex))
                return AthleteRefusal{
                    head + QStringLiteral("You can not have Duplicate ID Numbers with different sexes."), Focus::Stay};
            return AthleteRefusal{head + QStringLiteral("Duplicate ID Numbers are not allowed."), Focus::ID};
        }
    }

    if (const auto other = IsDuplicateName(dataDb, e.last_name, e.first_name, e.middle_name, forEdit, currentAthlete)) {
        if (existingId)
            *existingId = other->ath_no;
        const QString head = QStringLiteral("An Athlete with the same name is on file.  \r");
        // Unlike the ID, the name is strict only on an add. An edit gets past this line and is
        // refused just for differing sexes, so two athletes of the same sex may share a name once
        // both are on file.
        if (!forEdit)
            return AthleteRefusal{head + QStringLiteral("Cannot add dupicate Athlete names."), Focus::LastName};
        if (sexesDiffer(e.sex, other->ath_sex))
            return AthleteRefusal{head + QStringLiteral("Duplicate Names with different sexes are not allowed."),
                                  Focus::Stay};
    }
    return std::nullopt;
}

qint32 WriteAthlete(db::Database &dataDb, const AthleteEntries &e, bool forEdit, qint32 currentAthlete, qint32 familyNo,
                    const std::array<QString, 3> &customPrompts, const db::RowImage *loaded)
{
    // These 19 columns pair by position with the 14 values listed below plus the five groups, of
    // which class_year is the last. A column added here needs its value at the same place.
    QStringList columns{
        QStringLiteral("last_name"),     QStringLiteral("first_name"),    QStringLiteral("initial"),
        QStringLiteral("middle_name"),   QStringLiteral("ath_email"),     QStringLiteral("ath_phone"),
        QStringLiteral("pref_name"),     QStringLiteral("ath_Age"),       QStringLiteral("ath_sex"),
        QStringLiteral("is_inactive"),   QStringLiteral("use_secondary"), QStringLiteral("reg_id"),
        QStringLiteral("facility_abbr"), QStringLiteral("pay_code"),      QStringLiteral("group_abbr"),
        QStringLiteral("subgroup_abbr"), QStringLiteral("sxgroup_abbr"),  QStringLiteral("sxsubgroup_abbr"),
        QStringLiteral("class_year")};
    // A new athlete without a pay code pays the standard fees; an edited one
    // keeps the code it has, an empty one too, until the user picks another.
    const QString payCode = !forEdit && e.pay_code.trimmed().isEmpty() ? QStringLiteral("STD") : e.pay_code;
    // Names, e-mail and phone are trimmed, while the preferred name, ID and codes are stored as
    // given. Any sex other than Male is written as "F", so the caller must have ruled out None.
    QVariantList values{e.last_name.trimmed(),
                        e.first_name.trimmed(),
                        storedInitial(e.middle_name),
                        e.middle_name.trimmed(),
                        e.ath_email.trimmed(),
                        e.ath_phone.trimmed(),
                        e.pref_name,
                        ageOf(e.age),
                        e.sex == AthleteSex::Male ? QStringLiteral("M") : QStringLiteral("F"),
                        e.is_inactive,
                        e.use_secondary,
                        e.reg_id,
                        e.facility_abbr,
                        payCode};
    for (const QString &g : e.groups)
        values << g;
    // Without a valid date the column is left out altogether: an edit keeps the stored birth date
    // and an insert leaves the column at its default. An empty date therefore does not clear a
    // stored one; begin_date below works the same way.
    if (e.birth_date.isValid()) {
        columns << QStringLiteral("birth_date");
        values << e.birth_date;
    }
    columns << QStringLiteral("DoctorName") << QStringLiteral("DoctorPhone") << QStringLiteral("EmerContact")
            << QStringLiteral("EmerPhone") << QStringLiteral("MedCondition") << QStringLiteral("Medication")
            << QStringLiteral("comment_1");
    for (const QString &m : e.med)
        values << m;
    values << e.MedCondition << e.Medication << e.comment_1;
    // The prompt texts are stored in the athlete's row next to the values, so a value keeps the
    // label it was entered under even if the prompts change later.
    for (int n = 0; n < 3; ++n) {
        columns << QStringLiteral("CusPrompt%1").arg(n + 1) << QStringLiteral("CusValue%1").arg(n + 1);
        values << customPrompts[n] << e.custom[n];
    }
    columns << QStringLiteral("school_name");
    values << e.school_name;
    if (e.begin_date.isValid()) {
        columns << QStringLiteral("begin_date");
        values << e.begin_date;
    }

    // The lists are complete before the transaction opens, so it spans only the checks and the
    // write. The code check covers the facility and the first four groups; class_year is not
    // passed to it. An insert has no stored codes and passes nullopt.
    db::Transaction tx(dataDb);
    if (forEdit && loaded)
        loaded->check(dataDb);
    // The facility and groups chosen are still the club's.
    RequireAthleteCodes(dataDb, {e.facility_abbr, e.groups[0], e.groups[1], e.groups[2], e.groups[3]},
                        forEdit ? StoredAthleteCodes(dataDb, currentAthlete) : std::nullopt);
    qint32 athNo = 0;
    if (forEdit) {
        QStringList sets;
        for (const QString &c : columns)
            sets << db::quoteIdent(c) + QStringLiteral(" = ?");
        // Bound last because the WHERE placeholder follows the assignments: value 34 without
        // either date, value 36 with both.
        values << currentAthlete;
        const int changed = dataDb.execute(
            QStringLiteral("UPDATE \"AthleteZT\" SET %1 WHERE ath_no = ?").arg(sets.join(QStringLiteral(", "))),
            values);
        // The athlete was deleted since the editor loaded it. The throw keeps the save from
        // passing as done.
        if (changed == 0)
            throw db::DbError(db::dberr::NoCurrentRecord, QStringLiteral("No current record."));
        athNo = currentAthlete;
    } else {
        // The account is set only on an insert, so an edit cannot move an athlete to another
        // account. Both lists are prepended together to keep columns and values paired.
        columns.prepend(QStringLiteral("family_no"));
        values.prepend(familyNo);
        QStringList quoted, marks;
        for (const QString &c : columns) {
            quoted << db::quoteIdent(c);
            marks << QStringLiteral("?");
        }
        dataDb.execute(QStringLiteral("INSERT INTO \"AthleteZT\" (%1) VALUES (%2)")
                           .arg(quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                       values);
        // The database assigns ath_no, so it is read here, before another insert can replace the
        // last row id.
        athNo = qint32(dataDb.lastInsertRowId());
    }
    tx.commit();
    return athNo;
}

// The column list is kept by hand and must match WriteAthlete: a column added there and not here
// would let an edit overwrite another workstation's change unnoticed. It holds all 35 columns,
// both dates included, even though a particular save may leave the dates out. family_no is absent
// because an edit does not write it.
db::RowImage ReadAthleteImage(db::Database &dataDb, qint32 athNo)
{
    // Every column WriteAthlete may set on an edit.
    static const QStringList columns{
        QStringLiteral("last_name"),     QStringLiteral("first_name"),    QStringLiteral("initial"),
        QStringLiteral("middle_name"),   QStringLiteral("ath_email"),     QStringLiteral("ath_phone"),
        QStringLiteral("pref_name"),     QStringLiteral("ath_Age"),       QStringLiteral("ath_sex"),
        QStringLiteral("is_inactive"),   QStringLiteral("use_secondary"), QStringLiteral("reg_id"),
        QStringLiteral("facility_abbr"), QStringLiteral("pay_code"),      QStringLiteral("group_abbr"),
        QStringLiteral("subgroup_abbr"), QStringLiteral("sxgroup_abbr"),  QStringLiteral("sxsubgroup_abbr"),
        QStringLiteral("class_year"),    QStringLiteral("birth_date"),    QStringLiteral("DoctorName"),
        QStringLiteral("DoctorPhone"),   QStringLiteral("EmerContact"),   QStringLiteral("EmerPhone"),
        QStringLiteral("MedCondition"),  QStringLiteral("Medication"),    QStringLiteral("comment_1"),
        QStringLiteral("CusPrompt1"),    QStringLiteral("CusValue1"),     QStringLiteral("CusPrompt2"),
        QStringLiteral("CusValue2"),     QStringLiteral("CusPrompt3"),    QStringLiteral("CusValue3"),
        QStringLiteral("school_name"),   QStringLiteral("begin_date")};
    QStringList quoted;
    for (const QString &c : columns)
        quoted << db::quoteIdent(c);
    db::RowImage image;
    image.take(dataDb,
               QStringLiteral("SELECT %1 FROM \"AthleteZT\" WHERE ath_no = ?").arg(quoted.join(QStringLiteral(", "))),
               {athNo});
    return image;
}

// The entries come back ready for the editor except for the birth date and age, which are handed
// over beside them. The caller must fill those two entries before saving, as WriteAthlete takes
// them from the entries.
std::optional<LoadedAthlete> ReadAthlete(db::Database &dataDb, qint32 athNo)
{
    const db::ResultSet rows = dataDb.select(QStringLiteral("SELECT * FROM \"AthleteZT\" WHERE ath_no = ?"), {athNo});
    if (rows.isEmpty())
        return std::nullopt;
    const auto v = [&](const char *name) { return rows.value(0, QString::fromLatin1(name)); };
    const auto t = [&](const char *name) { return textOf(v(name)); };
    LoadedAthlete a;
    AthleteEntries &e = a.entries;
    e.last_name = t("last_name");
    e.first_name = t("first_name");
    // Rows that hold only an initial show it as the middle name. With a blank middle_name and
    // initial "J" the editor gets "J", and the next save writes "J" to both columns.
    e.middle_name = t("middle_name").trimmed().isEmpty() ? t("initial") : t("middle_name");
    e.pref_name = t("pref_name");
    e.ath_email = t("ath_email");
    e.ath_phone = t("ath_phone");
    // Only the exact capitals are recognised. A Null or a lower-case "m" loads as None, and
    // CheckAthleteRules then refuses the save until a sex is chosen.
    const QString sex = t("ath_sex");
    e.sex = sex == QLatin1String("M") ? AthleteSex::Male
        : sex == QLatin1String("F")   ? AthleteSex::Female
                                      : AthleteSex::None;
    e.reg_id = t("reg_id");
    e.facility_abbr = t("facility_abbr");
    e.pay_code = t("pay_code");
    // Same order as the group columns in WriteAthlete, which stores these by position and checks
    // the first four as codes.
    e.groups = {t("group_abbr"), t("subgroup_abbr"), t("sxgroup_abbr"), t("sxsubgroup_abbr"), t("class_year")};
    a.birth_date = v("birth_date");
    a.storedAge = qint16(v("ath_Age").toInt());
    e.is_inactive = v("is_inactive").toLongLong() != 0;
    e.use_secondary = v("use_secondary").toLongLong() != 0;
    e.med = {t("DoctorName"), t("DoctorPhone"), t("EmerContact"), t("EmerPhone")};
    e.MedCondition = t("MedCondition");
    e.Medication = t("Medication");
    e.comment_1 = t("comment_1");
    e.custom = {t("CusValue1"), t("CusValue2"), t("CusValue3")};
    // Returned apart from the entries because WriteAthlete takes the prompts as a parameter of its
    // own.
    a.prompts = {t("CusPrompt1"), t("CusPrompt2"), t("CusPrompt3")};
    e.school_name = t("school_name");
    e.begin_date = db::dateFromText(t("begin_date"));
    // False for a Null as well as for a text that does not read as a date.
    a.hasBeginDate = e.begin_date.isValid();
    a.family_no = qint32(v("family_no").toLongLong());
    return a;
}

} // namespace zt
