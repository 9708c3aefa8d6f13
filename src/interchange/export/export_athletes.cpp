#include "interchange/export/export_athletes.h"

#include "core/date_text.h"
#include "core/globals.h"
#include "core/name_text.h"
#include "core/program_folder.h"
#include "interchange/export/export_files.h"
#include "interchange/export/fixed_line.h"
#include "interchange/read/line_checks.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/prompt/prompter.h"

#include <QDir>
#include <QFile>

namespace zt::exp {

namespace {

// The account fields the files carry, read as "f_" + name beside the athlete's own.
const char *const kFamilyColumns[] = {
    "family_no",
    "primary_mailto",
    "primary_lastname",
    "primary_firstname1",
    "primary_firstname2",
    "primary_lastname2",
    "primary_address1",
    "primary_address2",
    "primary_city",
    "primary_state",
    "primary_zip",
    "primary_country",
    "primary_homephone",
    "primary_offphone",
    "primary_faxphone",
    "primary_offphonep2",
    "primary_cellphone",
    "primary_cellphonep2",
    "primary_email",
    "primary_emailp2",
    "sec_mailto",
    "sec_lastname",
    "sec_firstname1",
    "sec_firstname2",
    "sec_address1",
    "sec_address2",
    "sec_city",
    "sec_state",
    "sec_zip",
    "sec_country",
    "sec_homephone",
    "sec_offphone",
    "sec_faxphone",
    "sec_offphonep2",
    "sec_cellphone",
    "sec_cellphonep2",
    "sec_email",
    "sec_emailp2",
    "start_date",
    "is_inactive",
    "facility_abbr",
    "entryfee_escrow",
};

const QString kMaker = QStringLiteral("Ombrel, Ltd");
// The registration file's contact telephone: the body's reader wants one, and
// the program has no number of its own to give, so it names none that rings.
const QString kContactPhone = QStringLiteral("000-000-0000");

QString versionText()
{
    return QString::fromLatin1(kVersionText);
}

QString withOb3Check(const FixedLine &line)
{
    QString text = line.text();
    text.replace(128, 2, GetOb3CheckSum(text));
    return text;
}

QString withTdxCheck(const FixedLine &line)
{
    QString text = line.text();
    text.replace(118, 2, GetTdxLineCheckSum(text));
    return text;
}

QString digits(qint64 n)
{
    return QString::number(n);
}

} // namespace

// ---- rows ----

void ExportColumns::add(const QString &name, int index)
{
    m_byName.insert(name, index);
    m_byName.insert(name.toLower(), index);
}

int ExportColumns::index(const QString &name) const
{
    auto it = m_byName.constFind(name);
    if (it == m_byName.constEnd())
        it = m_byName.constFind(name.toLower());
    return it == m_byName.constEnd() ? -1 : *it;
}

int ExportColumns::index(const char *literal) const
{
    const auto it = m_byLiteral.find(literal);
    if (it != m_byLiteral.end())
        return it->second;
    const int i = index(QString::fromLatin1(literal));
    m_byLiteral.emplace(literal, i);
    return i;
}

QVariant ExportRow::value(const QString &column) const
{
    return at(columns ? columns->index(column) : -1);
}

QVariant ExportRow::value(const char *column) const
{
    return at(columns ? columns->index(column) : -1);
}

namespace {

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString(QLatin1String("")) : v.toString();
}

} // namespace

QString ExportRow::text(const QString &column) const
{
    return textOf(value(column));
}

QString ExportRow::text(const char *column) const
{
    return textOf(value(column));
}

QDate ExportRow::date(const QString &column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QDate() : db::dateFromText(v.toString());
}

ClubInfo ClubInfo::fromSettings()
{
    ClubInfo c;
    c.teamAbbr = gTeamAbbr;
    c.teamName = gTeamName;
    c.lsc = gDefaultLSC;
    // The club's name stands for its organisation, as in the backup headers.
    c.organisation = gTeamName;
    c.ussRegistration = gRegBody == QLatin1String("USS");
    return c;
}

std::vector<ExportRow> LoadExportAthletes(db::Database &db, const ExportFilters &filters)
{
    QString sql = QStringLiteral("SELECT a.*");
    for (const char *c : kFamilyColumns)
        sql += QStringLiteral(", f.\"%1\" AS \"f_%1\"").arg(QLatin1String(c));
    sql += QStringLiteral(" FROM \"AthleteZT\" a INNER JOIN \"Family\" f ON f.family_no = a.family_no"
                          " WHERE a.ath_no > 0");
    QVariantList params;
    switch (filters.status) {
    case StatusFilter::ActiveOnly: sql += QStringLiteral(" AND NOT COALESCE(a.is_inactive, 0)"); break;
    case StatusFilter::InactiveOnly: sql += QStringLiteral(" AND COALESCE(a.is_inactive, 0)"); break;
    case StatusFilter::Both: break;
    }
    if (!filters.sex.isEmpty()) {
        sql += QStringLiteral(" AND a.ath_sex = ?");
        params << filters.sex;
    }
    if (filters.registration) {
        if (filters.batch > 0) {
            sql += QStringLiteral(" AND a.batch_no = ?");
            params << filters.batch;
        } else {
            sql += QStringLiteral(" AND COALESCE(a.batch_no, 0) = 0");
        }
    }
    const std::pair<const char *, const QString *> codes[] = {
        {"group_abbr", &filters.group},     {"subgroup_abbr", &filters.subgroup},
        {"sxgroup_abbr", &filters.sxGroup}, {"sxsubgroup_abbr", &filters.sxSubgroup},
        {"class_year", &filters.classYear},
    };
    for (const auto &[column, code] : codes) {
        if (!code->trimmed().isEmpty()) {
            sql += QStringLiteral(" AND a.%1 = ?").arg(QLatin1String(column));
            params << *code;
        }
    }
    sql += QStringLiteral(" ORDER BY a.last_name, a.first_name, a.initial, a.ath_no");

    db::Statement st(db, sql);
    st.bindAll(params);
    // One column map for all rows of this query.
    const int count = st.columnCount();
    auto map = std::make_shared<ExportColumns>();
    for (int c = 0; c < count; ++c)
        map->add(st.columnName(c), c);
    std::vector<ExportRow> rows;
    while (st.next()) {
        ExportRow row;
        row.columns = map;
        row.values.reserve(count);
        for (int c = 0; c < count; ++c)
            row.values.append(st.value(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---- OB3 ----

QString Ob3A1Line(const RosterOptions &o)
{
    FixedLine l(130);
    l.put(1, 2, u"A1");
    l.put(3, 2, u"03");
    l.put(5, 25, u"Rosters Only");
    l.put(30, 15, kMaker);
    l.put(45, 14, QStringLiteral("Zentally ") + versionText());
    l.put(59, 8, Mmddyyyy(o.runTime.date()));
    l.put(67, 9, Ob3TimeText(o.runTime.time()));
    l.put(76, 45, o.club.organisation);
    return withOb3Check(l);
}

QString Ob3C1Line(const ClubInfo &club)
{
    FixedLine l(130);
    l.put(1, 2, u"C1");
    l.put(3, 5, club.teamAbbr);
    l.put(8, 30, LineBreaksToBlanks(club.teamName));
    l.put(54, 2, club.lsc);
    return withOb3Check(l);
}

namespace {

int ageOf(const ExportRow &r, const QDate &on)
{
    const QDate birth = r.date(QStringLiteral("birth_date"));
    if (birth.isValid())
        return AgeOnDate(birth, on);
    return int(r.number(QStringLiteral("ath_age")));
}

QString joinedTrimmed(const ExportRow &r, const QString &column)
{
    return TrimBlanks(JoinLines(r.text(column)));
}

QString registrationFlags(const ExportRow &r)
{
    return PackRegistrationFlags(int(r.number(QStringLiteral("ethnic_choice"))), r.flag(QStringLiteral("is_blind")),
                                 r.flag(QStringLiteral("is_deaf")), r.flag(QStringLiteral("has_physicaldisab")),
                                 r.flag(QStringLiteral("is_cognitive")));
}

} // namespace

QStringList Ob3AthleteLines(const ExportRow &r, const RosterOptions &o)
{
    QStringList out;
    auto t = [&r](const char *c) { return r.text(c); };
    auto jt = [&r](const char *c) { return joinedTrimmed(r, QLatin1String(c)); };
    {
        FixedLine l(130);
        l.put(1, 2, u"D1");
        l.put(3, 1, t("ath_sex"));
        l.putRight(4, 5, digits(r.number(QStringLiteral("ath_no"))));
        l.put(9, 20, LineBreaksToBlanks(t("last_name")));
        l.put(29, 20, LineBreaksToBlanks(t("first_name")));
        l.put(49, 20, LineBreaksToBlanks(t("pref_name")));
        l.put(69, 1, t("initial"));
        l.put(70, 14, LineBreaksToBlanks(t("reg_id")));
        l.put(89, 8, Mmddyyyy(r.date(QStringLiteral("birth_date"))));
        l.putRight(97, 3, digits(ageOf(r, o.runTime.date())));
        l.put(100, 2, t("class_year"));
        l.put(106, 3, t("sxgroup_abbr"));
        l.put(109, 3, t("sxsubgroup_abbr"));
        l.put(113, 3, t("citizen_of"));
        out << withOb3Check(l);
    }
    if (!o.includeAddresses)
        return out;

    auto emitLine = [&out](const char *code, FixedLine &l) {
        if (l.blankUpTo(120))
            return;
        l.put(1, 2, QString::fromLatin1(code));
        out << withOb3Check(l);
    };
    const QString pCity = JoinLines(t("f_primary_city"));
    const QString sCity = JoinLines(t("f_sec_city"));
    const QString pMail = JoinLines(t("f_primary_email"));
    const QString pMail2 = JoinLines(t("f_primary_emailp2"));
    const QString pState = t("f_primary_state");
    const QString sState = t("f_sec_state");
    {
        FixedLine l(130);
        l.put(3, 30, LineBreaksToBlanks(t("f_primary_address1")));
        l.put(33, 30, LineBreaksToBlanks(t("f_primary_address2")));
        l.put(63, 20, pCity.left(20));
        l.put(93, 2, pState.left(2));
        l.put(95, 10, jt("f_primary_zip"));
        l.put(105, 3, t("f_primary_country"));
        l.put(108, 1, pState.mid(2, 1));
        emitLine("D2", l);
    }
    {
        FixedLine l(130);
        l.put(33, 20, jt("f_primary_offphone"));
        l.put(53, 20, jt("f_primary_homephone"));
        l.put(73, 20, jt("f_primary_faxphone"));
        l.put(93, 36, pMail.left(36));
        emitLine("D3", l);
    }
    {
        FixedLine l(130);
        l.put(3, 40, LineBreaksToBlanks(t("f_sec_mailto")));
        l.put(43, 30, LineBreaksToBlanks(t("f_sec_address1")));
        l.put(73, 20, t("f_sec_city").left(20));
        l.put(103, 2, sState.left(2));
        l.put(105, 10, jt("f_sec_zip"));
        l.put(115, 3, t("f_sec_country"));
        l.put(118, 1, sState.mid(2, 1));
        l.put(119, 1, Flag(r.flag(QStringLiteral("use_secondary"))));
        l.put(120, 3, t("group_abbr"));
        l.put(123, 3, t("subgroup_abbr"));
        emitLine("D4", l);
    }
    {
        FixedLine l(130);
        l.put(3, 40, LineBreaksToBlanks(t("f_primary_mailto")));
        l.put(43, 30, LineBreaksToBlanks(t("f_sec_address2")));
        l.put(73, 15, registrationFlags(r));
        l.put(88, 4, t("HSGrad_Year"));
        l.put(92, 8, Mmddyyyy(r.date(QStringLiteral("reg_date"))));
        l.put(100, 1, Flag(r.flag(QStringLiteral("is_FinaFed"))));
        l.put(101, 1, Flag(r.flag(QStringLiteral("dual_citizen"))));
        l.put(102, 1, Flag(r.flag(QStringLiteral("is_inactive"))));
        l.put(103, 4, t("pay_code"));
        l.put(107, 1, t("facility_abbr").left(1));
        l.put(108, 10, Piece(pCity, 21, 30));
        l.put(118, 10, Piece(sCity, 21, 30));
        emitLine("D5", l);
    }
    {
        FixedLine l(130);
        l.put(3, 30, jt("DoctorName"));
        l.put(33, 20, jt("DoctorPhone"));
        l.put(53, 30, jt("EmerContact"));
        l.put(83, 20, jt("EmerPhone"));
        emitLine("D6", l);
    }
    {
        FixedLine l(130);
        l.put(3, 20, jt("f_sec_offphone"));
        l.put(23, 20, jt("f_sec_homephone"));
        l.put(43, 20, jt("f_sec_faxphone"));
        l.put(63, 50, jt("f_sec_email"));
        l.put(113, 14, Piece(pMail, 37, 50));
        emitLine("D7", l);
    }
    {
        FixedLine l(130);
        l.put(3, 120, LineBreaksToBars(t("MedCondition")));
        emitLine("D8", l);
    }
    {
        FixedLine l(130);
        l.put(3, 120, LineBreaksToBars(t("Medication")));
        emitLine("D9", l);
    }
    {
        FixedLine l(130);
        int at = 3;
        for (const char *c : {"CusPrompt1", "CusValue1", "CusPrompt2", "CusValue2", "CusPrompt3", "CusValue3"}) {
            l.put(at, 20, TrimBlanks(t(c)));
            at += 20;
        }
        emitLine("DA", l);
    }
    {
        FixedLine l(130);
        int at = 3;
        for (const char *c : {"f_primary_lastname", "f_primary_firstname1", "f_primary_firstname2", "f_sec_lastname",
                              "f_sec_firstname1", "f_sec_firstname2"}) {
            l.put(at, 20, jt(c));
            at += 20;
        }
        emitLine("DB", l);
    }
    {
        FixedLine l(130);
        l.put(3, 30, jt("school_name"));
        l.put(33, 8, Mmddyyyy(r.date(QStringLiteral("begin_date"))));
        l.put(41, 8, Mmddyyyy(r.date(QStringLiteral("f_start_date"))));
        l.put(49, 1, Flag(r.flag(QStringLiteral("f_is_inactive"))));
        l.put(50, 6, EscrowText(Money::fromRaw(r.number(QStringLiteral("f_entryfee_escrow")))));
        l.put(56, 3, t("f_facility_abbr"));
        l.put(59, 3, t("facility_abbr"));
        emitLine("DC", l);
    }
    {
        FixedLine l(130);
        int at = 3;
        for (const char *c : {"f_primary_cellphone", "f_primary_offphonep2", "f_primary_cellphonep2", "f_sec_cellphone",
                              "f_sec_offphonep2", "f_sec_cellphonep2"}) {
            l.put(at, 20, jt(c));
            at += 20;
        }
        emitLine("DD", l);
    }
    {
        FixedLine l(130);
        l.put(3, 36, pMail2.left(36));
        l.put(39, 50, jt("f_sec_emailp2"));
        l.put(89, 14, Piece(pMail2, 37, 50));
        l.put(103, 20, jt("f_primary_lastname2"));
        emitLine("DE", l);
    }
    {
        FixedLine l(130);
        l.put(3, 20, TrimBlanks(t("middle_name")));
        l.put(23, 20, TrimBlanks(t("ath_phone")));
        l.put(43, 50, jt("ath_email"));
        emitLine("DF", l);
    }
    return out;
}

QStringList Ob3RosterLines(const std::vector<ExportRow> &rows, const RosterOptions &o)
{
    QStringList lines;
    lines.reserve(qsizetype(rows.size()) * (o.includeAddresses ? 10 : 1) + 2);
    lines << Ob3A1Line(o) << Ob3C1Line(o.club);
    for (const ExportRow &r : rows)
        lines << Ob3AthleteLines(r, o);
    return lines;
}

// ---- TDX ----

QString TdxA1Line(const RosterOptions &o)
{
    FixedLine l(120);
    l.put(1, 2, u"A1");
    l.put(3, 2, u"03");
    l.put(5, 25, u"Rosters Only");
    l.put(30, 25, o.club.organisation);
    l.put(55, 8, QStringLiteral("ZT ") + versionText());
    l.put(63, 8, TdxDateText(o.runTime.date()));
    l.put(71, 8, TdxTimeText(o.runTime.time()));
    l.put(79, 2, u" 1");
    return withTdxCheck(l);
}

QString TdxC1Line(const ClubInfo &club)
{
    FixedLine l(120);
    const QString name = LineBreaksToBlanks(club.teamName);
    l.put(1, 2, u"C1");
    l.put(3, 4, club.teamAbbr.left(4));
    l.put(7, 25, name.left(25));
    l.put(102, 5, name.mid(25, 5));
    return withTdxCheck(l);
}

QStringList TdxAthleteLines(const ExportRow &r, const RosterOptions &o)
{
    QStringList out;
    auto t = [&r](const char *c) { return r.text(c); };
    auto tr = [&r](const char *c) { return TrimBlanks(r.text(c)); };
    {
        FixedLine l(120);
        const QString last = t("last_name");
        const QString first = t("first_name");
        const QString sxGroup = t("sxgroup_abbr");
        const QString state = t("f_primary_state");
        const QDate birth = r.date(QStringLiteral("birth_date"));
        l.put(1, 2, u"D1");
        l.put(3, 1, t("ath_sex"));
        l.putRight(4, 5, digits(r.number(QStringLiteral("ath_no"))));
        l.put(9, 15, last.left(15));
        l.put(24, 12, first.left(12));
        l.put(36, 1, t("initial"));
        l.put(37, 12, t("reg_id").left(12));
        if (birth.isValid())
            l.put(54, 8, TdxDateText(birth));
        l.putRight(62, 2, digits(ageOf(r, o.runTime.date())));
        l.put(64, 2, t("class_year").left(2));
        l.put(68, 2, sxGroup.left(2));
        l.put(70, 20, t("f_primary_city").left(20));
        l.put(90, 2, state.left(2));
        if (r.flag(QStringLiteral("is_inactive")))
            l.put(96, 1, u"X");
        l.put(98, 1, state.mid(2, 1));
        l.put(99, 5, last.mid(15, 5));
        l.put(104, 8, first.mid(12, 8));
        l.put(112, 3, t("sxsubgroup_abbr").left(3));
        if (TrimBlanks(sxGroup).size() == 3)
            l.put(115, 1, sxGroup.right(1));
        out << withTdxCheck(l);
    }
    if (!o.includeAddresses)
        return out;

    auto emitLine = [&out](const char *code, FixedLine &l) {
        if (l.blankUpTo(120))
            return;
        l.put(1, 2, QString::fromLatin1(code));
        out << withTdxCheck(l);
    };
    auto blanks = [](const QString &s) { return LineBreaksToBlanks(s); };
    const QString addr1 = t("f_primary_address1");
    const QString addr2 = t("f_primary_address2");
    const QString home = t("f_primary_homephone");
    const QString off = t("f_primary_offphone");
    const QString fax = t("f_primary_faxphone");
    const QString secOff = t("f_sec_offphone");
    const QString mailto = t("f_primary_mailto");
    const QString email = t("f_primary_email");
    const QString medical = LineBreaksToBars(t("MedCondition")).leftJustified(120, QLatin1Char(' '), true);
    const QString medication = LineBreaksToBars(t("Medication")).leftJustified(120, QLatin1Char(' '), true);
    {
        FixedLine l(120);
        l.put(3, 25, blanks(addr1.left(25)));
        l.put(28, 25, blanks(addr2.left(25)));
        l.put(53, 10, t("f_primary_zip"));
        l.put(63, 3, t("f_primary_country"));
        l.put(78, 12, home.left(12));
        l.put(90, 12, off.left(12));
        l.put(102, 12, fax.left(12));
        emitLine("D2", l);
    }
    {
        FixedLine l(120);
        l.put(3, 3, t("citizen_of"));
        emitLine("D3", l);
    }
    {
        FixedLine l(120);
        l.put(27, 12, secOff.left(12));
        emitLine("D4", l);
    }
    {
        FixedLine l(120);
        l.put(33, 30, t("f_sec_city"));
        l.put(63, 3, t("f_sec_state"));
        l.put(66, 10, t("f_sec_zip"));
        l.put(76, 3, t("f_sec_country"));
        l.put(79, 30, blanks(t("f_sec_address1")));
        l.put(109, 10, t("f_primary_city").mid(20, 10));
        emitLine("D6", l);
    }
    {
        FixedLine l(120);
        l.put(3, 20, tr("CusPrompt3"));
        l.put(23, 20, tr("CusValue3"));
        l.put(43, 30, blanks(mailto.left(30)));
        l.put(73, 5, blanks(addr1.mid(25, 5)));
        l.put(78, 5, blanks(addr2.mid(25, 5)));
        l.put(83, 8, home.mid(12, 8));
        l.put(91, 8, off.mid(12, 8));
        l.put(99, 8, fax.mid(12, 8));
        l.put(107, 10, blanks(mailto.mid(30, 10)));
        emitLine("D7", l);
    }
    {
        FixedLine l(120);
        l.put(3, 30, t("DoctorName"));
        l.put(33, 20, t("DoctorPhone"));
        l.put(53, 30, t("EmerContact"));
        l.put(83, 20, t("EmerPhone"));
        emitLine("D8", l);
    }
    {
        FixedLine l(120);
        l.put(3, 20, t("f_sec_homephone"));
        l.put(23, 20, t("f_sec_faxphone"));
        l.put(43, 36, blanks(email).left(36));
        l.put(79, 36, blanks(t("f_sec_email")).left(36));
        l.put(115, 4, blanks(email.mid(36, 4)));
        emitLine("D9", l);
    }
    {
        FixedLine l(120);
        l.put(3, 116, medical.left(116));
        emitLine("DA", l);
    }
    {
        FixedLine l(120);
        l.put(3, 116, medication.left(116));
        emitLine("DB", l);
    }
    {
        FixedLine l(120);
        l.put(3, 20, tr("CusPrompt1"));
        l.put(23, 20, tr("CusValue1"));
        l.put(43, 20, tr("CusPrompt2"));
        l.put(63, 20, tr("CusValue2"));
        l.put(83, 20, tr("f_sec_firstname2"));
        l.put(103, 4, medical.mid(116, 4));
        l.put(107, 4, medication.mid(116, 4));
        emitLine("DC", l);
    }
    {
        FixedLine l(120);
        int at = 3;
        for (const char *c : {"f_primary_lastname", "f_primary_firstname1", "f_primary_firstname2", "f_sec_lastname",
                              "f_sec_firstname1"}) {
            l.put(at, 20, tr(c));
            at += 20;
        }
        l.put(103, 3, tr("group_abbr"));
        l.put(106, 3, tr("subgroup_abbr"));
        emitLine("DD", l);
    }
    {
        FixedLine l(120);
        l.put(3, 40, tr("f_sec_mailto"));
        l.put(43, 30, tr("f_sec_address2"));
        l.put(73, 8, secOff.mid(12, 8));
        l.put(81, 20, tr("pref_name"));
        emitLine("DE", l);
    }
    {
        FixedLine l(120);
        l.put(3, 30, tr("school_name"));
        l.put(33, 8, Mmddyyyy(r.date(QStringLiteral("begin_date"))));
        l.put(41, 8, Mmddyyyy(r.date(QStringLiteral("f_start_date"))));
        l.put(49, 1, Flag(r.flag(QStringLiteral("f_is_inactive"))));
        l.put(50, 6, EscrowText(Money::fromRaw(r.number(QStringLiteral("f_entryfee_escrow")))));
        l.put(56, 1, t("f_facility_abbr").left(1));
        // The athlete's own flag, where the readers take it from, so that an
        // inactive athlete stays inactive through a roster's round trip.
        l.put(66, 1, Flag(r.flag(QStringLiteral("is_inactive"))));
        emitLine("DF", l);
    }
    return out;
}

QStringList TdxRosterLines(const std::vector<ExportRow> &rows, const RosterOptions &o)
{
    QStringList lines;
    lines << TdxA1Line(o) << TdxC1Line(o.club);
    for (const ExportRow &r : rows)
        lines << TdxAthleteLines(r, o);
    return lines;
}

// ---- registration batch ----

namespace {

struct SdifLine
{
    FixedLine l{160};
    void teamFields(const ClubInfo &club, bool fifthIn150)
    {
        const QString team = club.teamAbbr;
        l.put(3, 1, u"1");
        l.put(12, 2, club.lsc.left(2));
        l.put(14, 4, team.left(4));
        if (team.size() == 5)
            l.put(fifthIn150 ? 150 : 18, 1, team.mid(4, 1));
    }
};

} // namespace

bool RegistrationAddressComplete(const ExportRow &r, const ClubInfo &club)
{
    if (!club.ussRegistration)
        return true;
    for (const char *c :
         {"f_primary_address1", "f_primary_city", "f_primary_state", "f_primary_zip", "f_primary_homephone"}) {
        if (TrimBlanks(r.text(QLatin1String(c))).isEmpty())
            return false;
    }
    return true;
}

RegistrationBatch BuildRegistrationBatch(const std::vector<ExportRow> &rows, const RegistrationOptions &o)
{
    RegistrationBatch b;
    {
        SdifLine a0;
        FixedLine &l = a0.l;
        l.put(1, 2, u"A0");
        l.put(3, 1, u"1");
        l.put(4, 2, u"V3");
        l.put(12, 2, u"10");
        l.put(14, 30, u"USS Registration");
        l.put(44, 20, kMaker);
        l.putRight(64, 10, versionText());
        l.put(74, 20, kMaker);
        l.put(94, 12, kContactPhone);
        l.put(106, 8, Mmddyyyy(o.today));
        l.put(150, 4, u"ZT43");
        l.put(158, 1, u"N");
        b.lines << l.text();
    }
    {
        SdifLine c1;
        c1.l.put(1, 2, u"C1");
        c1.teamFields(o.club, true);
        c1.l.put(18, 30, o.club.teamName);
        c1.l.put(158, 1, u"N");
        b.lines << c1.l.text();
    }
    for (const ExportRow &r : rows) {
        auto t = [&r](const char *c) { return r.text(c); };
        if (!RegistrationAddressComplete(r, o.club)) {
            ++b.refused;
            continue;
        }
        const QString status = TrimBlanks(t("NRCDX_status"));
        if (status.isEmpty() || !r.date(QStringLiteral("reg_date")).isValid() || !o.statuses.contains(status))
            continue;
        const QString regName = FormatRegName(TrimBlanks(t("first_name")), TrimBlanks(t("last_name")), t("initial"));
        {
            SdifLine d1;
            FixedLine &l = d1.l;
            l.put(1, 2, u"D1");
            d1.teamFields(o.club, false);
            l.put(19, 28, regName);
            l.put(47, 1, t("initial"));
            l.put(48, 12, t("reg_id").left(12));
            const bool dual = t("citizen_of") == QLatin1String("USA") && r.flag(QStringLiteral("dual_citizen"));
            l.put(61, 3, dual ? QStringLiteral("2AL") : t("citizen_of"));
            l.put(64, 8, Mmddyyyy(r.date(QStringLiteral("birth_date"))));
            const qint64 age = r.number(QStringLiteral("ath_age"));
            if (age > 0)
                l.putRight(72, 2, digits(age));
            l.put(74, 1, t("ath_sex"));
            l.put(75, 3, t("group_abbr"));
            l.put(80, 3, t("subgroup_abbr"));
            l.put(125, 12, t("f_primary_homephone").left(12));
            l.put(137, 12, t("f_primary_offphone").left(12));
            l.put(149, 8, Mmddyyyy(r.date(QStringLiteral("reg_date"))));
            l.put(157, 1, status);
            b.lines << l.text();
        }
        {
            const QString p =
                r.flag(QStringLiteral("use_secondary")) ? QStringLiteral("f_sec_") : QStringLiteral("f_primary_");
            auto c = [&](const char *field) { return r.text(p + QLatin1String(field)); };
            QString mailName = c("mailto");
            if (TrimBlanks(mailName).isEmpty())
                mailName = TrimBlanks(c("firstname1") + QLatin1Char(' ') + c("lastname"));
            SdifLine d2;
            FixedLine &l = d2.l;
            l.put(1, 2, u"D2");
            d2.teamFields(o.club, false);
            l.put(19, 28, regName);
            l.put(47, 30, LineBreaksToBlanks(mailName));
            l.put(77, 30, LineBreaksToBlanks(c("address1")));
            l.put(107, 20, c("city"));
            l.put(127, 2, c("state").left(2));
            l.put(129, 12, c("country"));
            l.put(141, 10, c("zip"));
            const bool fina = r.flag(QStringLiteral("is_FinaFed"));
            if (fina)
                l.put(151, 3, t("FinaFedCntry"));
            l.put(155, 1, Flag(fina));
            const QString season = t("seasonal_code");
            l.put(156, 1, season.isEmpty() ? QStringLiteral("N") : season);
            b.lines << l.text();
        }
        {
            FixedLine l(160);
            l.put(1, 2, u"D3");
            l.put(3, 14, t("reg_id").left(14));
            l.put(17, 15, t("pref_name").left(15));
            l.put(32, 15, registrationFlags(r));
            l.put(47, 20, t("middle_name"));
            l.put(67, 20, t("f_primary_lastname"));
            l.put(87, 20, t("f_primary_firstname1"));
            l.put(107, 20, t("f_primary_lastname2"));
            l.put(127, 20, t("f_primary_firstname2"));
            l.put(147, 1, Flag(r.flag(QStringLiteral("USSDonation"))));
            const qint64 grad = r.number(QStringLiteral("HSGrad_Year"));
            if (grad != 0)
                l.put(148, 4, digits(grad));
            l.put(152, 1, Flag(r.flag(QStringLiteral("is_FinaFed")) && r.flag(QStringLiteral("FINACompeted"))));
            b.lines << l.text();
        }
        {
            FixedLine l(160);
            l.put(1, 2, u"D4");
            l.put(3, 50, t("RegEMail"));
            l.put(53, 1, Flag(r.flag(QStringLiteral("USSNewsLetter"))));
            b.lines << l.text();
        }
        b.exported << qint32(r.number(QStringLiteral("ath_no")));
    }
    {
        FixedLine l(160);
        l.put(1, 2, u"Z0");
        l.put(3, 1, u"1");
        l.put(12, 2, u"02");
        l.put(14, 30, QStringLiteral("Successful Build on ") + o.today.toString(QStringLiteral("MM-dd-yyyy")));
        const qsizetype n = b.exported.size();
        l.putRight(44, 3, u"0");
        l.putRight(47, 3, u"0");
        l.putRight(50, 4, u"1");
        l.putRight(54, 4, u"1");
        l.putRight(58, 6, digits(n));
        l.putRight(64, 6, digits(n));
        l.putRight(70, 5, u"0");
        l.putRight(75, 6, u"0");
        l.putRight(81, 6, u"0");
        l.put(158, 1, u"N");
        b.lines << l.text();
    }
    return b;
}

// ---- runs ----

QString SwimRosterStem(const ClubInfo &club)
{
    QString stem = club.teamAbbr.trimmed() + QLatin1Char('-');
    if (!club.lsc.trimmed().isEmpty())
        stem += club.lsc.trimmed() + QLatin1Char('-');
    return RemoveBadCharacters(stem + QStringLiteral("SwimRoster"));
}

QString TrackRosterStem(const ClubInfo &club)
{
    return RemoveBadCharacters(club.teamAbbr.trimmed() + QLatin1Char('-')) + QStringLiteral("TrackRoster");
}

QString RegBatchStem(const ClubInfo &club)
{
    QString stem;
    if (!club.lsc.trimmed().isEmpty())
        stem = club.lsc.trimmed() + QLatin1Char('-');
    return RemoveBadCharacters(stem + club.teamAbbr.trimmed() + QStringLiteral("-RegBatch"));
}

namespace {

void exportedMessage(qsizetype count, const QString &archive, const QString &more = {})
{
    ui::msgBox(QString::number(count) + QStringLiteral(" Athletes exported to ") + QDir::toNativeSeparators(archive)
               + more);
}

bool writeMember(const QString &path, const QStringList &lines)
{
    QString error;
    if (WriteExportLines(path, lines, &error))
        return true;
    ui::msgBox(QStringLiteral("The export file could not be written: ") + error);
    return false;
}

} // namespace

RunResult ExportRoster(db::Database &db, const ExportFilters &filters, const RosterOptions &o, bool swimming,
                       const QString &folder, const ProgressFn &progress)
{
    RunResult result;
    const std::vector<ExportRow> rows = LoadExportAthletes(db, filters);
    if (rows.empty()) {
        ui::msgBox(QStringLiteral("No athletes to export."));
        return result;
    }
    if (progress)
        progress(0);
    QStringList lines =
        swimming ? QStringList{Ob3A1Line(o), Ob3C1Line(o.club)} : QStringList{TdxA1Line(o), TdxC1Line(o.club)};
    for (size_t i = 0; i < rows.size(); ++i) {
        lines << (swimming ? Ob3AthleteLines(rows[i], o) : TdxAthleteLines(rows[i], o));
        if (progress && (i % 256 == 0 || i + 1 == rows.size()))
            progress(int((i + 1) * 100 / rows.size()));
    }
    result.exported = int(rows.size());
    const QString stem = swimming ? SwimRosterStem(o.club) : TrackRosterStem(o.club);
    result.archive = GetFileName(folder, stem, QStringLiteral(".ZIP"));
    if (result.archive.isEmpty())
        return result;
    const WorkFolder work(QStringLiteral("ZentallyExport"));
    const QString member = work.file(swimming ? QStringLiteral("OFILE001.OB3") : QStringLiteral("TFILE001.TDX"));
    if (!writeMember(member, lines))
        return result;
    result.written = ZipExportFiles(result.archive, {member}, work.path());
    if (result.written)
        exportedMessage(result.exported, result.archive);
    return result;
}

RunResult ExportRegistration(db::Database &db, const ExportFilters &filters, const RegistrationOptions &o,
                             const QString &folder, const ProgressFn &progress)
{
    RunResult result;
    if (o.statuses.isEmpty()) {
        ui::msgBox(QStringLiteral("No Registration Options selected."));
        return result;
    }
    db::Transaction tx(db);
    if (o.resetBatches)
        db.execute(QStringLiteral("UPDATE \"AthleteZT\" SET batch_no = 999 WHERE COALESCE(batch_no, 0) = 1"));
    ExportFilters f = filters;
    f.registration = true;
    const std::vector<ExportRow> rows = LoadExportAthletes(db, f);
    if (rows.empty()) {
        // Nothing is exported, so the numbering is left as it was.
        ui::msgBox(QStringLiteral("No athletes to export."));
        return result;
    }
    if (progress)
        progress(0);
    const RegistrationBatch batch = BuildRegistrationBatch(rows, o);
    if (progress)
        progress(100);
    result.archive = GetFileName(folder, RegBatchStem(o.club), QStringLiteral(".ZIP"));
    if (result.archive.isEmpty())
        return result;
    const WorkFolder work(QStringLiteral("ZentallyExport"));
    const QString member = work.file(QFileInfo(result.archive).completeBaseName() + QStringLiteral(".sd3"));
    if (!writeMember(member, batch.lines))
        return result;
    if (!ZipExportFiles(result.archive, {member}, work.path()))
        return result;

    // The archive is complete: now the athletes carry the batch.
    db::Statement stamp(db,
                        QStringLiteral("UPDATE \"AthleteZT\" SET batch_no = ? WHERE ath_no = ? AND "
                                       "COALESCE(batch_no, 0) <> ?"));
    for (qint32 athNo : batch.exported) {
        stamp.bindAll({o.nextBatch, athNo, o.nextBatch});
        stamp.execute();
    }
    if (o.resetBatches)
        db.execute(QStringLiteral("UPDATE \"AthleteZT\" SET batch_no = 999 WHERE COALESCE(batch_no, 0) > 1"));
    try {
        tx.commit();
    } catch (const std::exception &) {
        // The numbers stay as they were; the archive holds a batch nobody was stamped with.
        QFile::remove(result.archive);
        throw;
    }
    result.written = true;
    result.exported = int(batch.exported.size());
    QString more;
    if (batch.refused > 0) {
        more = QStringLiteral("\r") + QString::number(batch.refused)
            + QStringLiteral(" athletes were not exported due to imcomplete information.\r"
                             "The primary address, city, state, zip, and home phone are required.\r"
                             "Go to Reports / Athlete Registration and create a report using batch 0 to see the "
                             "list of athletes that were not exported.");
    }
    exportedMessage(result.exported, result.archive, more);
    return result;
}

} // namespace zt::exp
