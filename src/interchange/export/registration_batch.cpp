/*
 * Builds a registration batch of 160-column lines: A0 and C1 at the head, D1 to D4 for each
 * athlete taken, Z0 at the end. RegistrationWriter works in a fixed order: its constructor writes
 * the head, add takes one row at a time, and finish writes the counts. Rows are sorted out in add,
 * which counts the refused ones and records the numbers of those exported; finish relies on that
 * record. No check value is placed on these lines.
 */
#include "interchange/export/export_athletes.h"

#include "core/name_text.h"
#include "interchange/export/export_support.h"
#include "interchange/read/field_kinds.h"

namespace zt::exp {

namespace {

using F = Field;

// The registration file's contact telephone: the body's reader wants one, and
// the program has no number of its own to give, so it names none that rings.
const QString kContactPhone = QStringLiteral("000-000-0000");

struct SdifLine
{
    FixedLine l{160};
    // Places the club's code: four characters in 14 to 17 and, when the code has exactly five, the
    // fifth where the line has room. "ABCDE" gives "ABCD", then "E" in 150 on the C1 line, whose
    // team name begins in 18, but in 18 on D1 and D2, whose names begin in 19.
    void teamFields(const ClubInfo &club, bool fifthIn150)
    {
        const QStringView team = club.teamAbbr;
        l.put(3, 1, u"1");
        l.put(12, 2, QStringView(club.lsc).left(2));
        l.put(14, 4, team.left(4));
        if (team.size() == 5)
            l.put(fifthIn150 ? 150 : 18, 1, team.mid(4, 1));
    }
};

} // namespace

// Asked only of a club with ussRegistration set; for others every row passes. A field of nothing
// but blanks counts as missing, and one missing field is enough to fail.
bool RegistrationAddressComplete(const ExportRow &r, const ClubInfo &club)
{
    if (!club.ussRegistration)
        return true;
    for (const Field c :
         {F::f_primary_address1, F::f_primary_city, F::f_primary_state, F::f_primary_zip, F::f_primary_homephone}) {
        if (TrimBlanks(r.text(c)).isEmpty())
            return false;
    }
    return true;
}

namespace {

// The fields of the contact a registration's mail goes to.
struct ContactFields
{
    // The two constants below are filled by position and every member is a Field, so the compiler
    // cannot notice swapped entries. Keep the order the same in all three places.
    Field mailto, firstname1, lastname, address1, city, state, country, zip;
};
constexpr ContactFields kPrimaryContact{F::f_primary_mailto,   F::f_primary_firstname1, F::f_primary_lastname,
                                        F::f_primary_address1, F::f_primary_city,       F::f_primary_state,
                                        F::f_primary_country,  F::f_primary_zip};
constexpr ContactFields kSecondaryContact{F::f_sec_mailto, F::f_sec_firstname1, F::f_sec_lastname, F::f_sec_address1,
                                          F::f_sec_city,   F::f_sec_state,      F::f_sec_country,  F::f_sec_zip};

} // namespace

RegistrationWriter::RegistrationWriter(const RegistrationOptions &o, LineSink &out) : m_o(o), m_out(out)
{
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
        m_out.add(l);
    }
    {
        SdifLine c1;
        c1.l.put(1, 2, u"C1");
        c1.teamFields(o.club, true);
        c1.l.put(18, 30, o.club.teamName);
        c1.l.put(158, 1, u"N");
        m_out.add(c1.l);
    }
}

void RegistrationWriter::add(const ExportRow &r)
{
    const RegistrationOptions &o = m_o;
    auto t = [&r](Field f) -> const QString & { return r.text(f); };
    // Counted before the status is looked at, so refused also takes in rows whose status was not
    // asked for. Rows dropped by the next test are not counted anywhere.
    if (!RegistrationAddressComplete(r, o.club)) {
        ++refused;
        return;
    }
    const QString status = TrimBlanks(t(F::NRCDX_status));
    if (status.isEmpty() || !r.date(F::reg_date).isValid() || !o.statuses.contains(status))
        return;
    // Made once for D1 and D2, so both lines carry the same name: "Ann", "Smith" and "B" give
    // "Smith, Ann B".
    const QString regName = FormatRegName(TrimBlanks(t(F::first_name)), TrimBlanks(t(F::last_name)), t(F::initial));
    {
        SdifLine d1;
        FixedLine &l = d1.l;
        l.put(1, 2, u"D1");
        d1.teamFields(o.club, false);
        l.put(19, 28, regName);
        l.put(47, 1, t(F::initial));
        l.put(48, 12, QStringView(t(F::reg_id)).left(12));
        const bool dual = t(F::citizen_of) == QLatin1String("USA") && r.flag(F::dual_citizen);
        l.put(61, 3, dual ? QStringLiteral("2AL") : t(F::citizen_of));
        l.put(64, 8, Mmddyyyy(r.date(F::birth_date)));
        // The age as stored, not worked out from the birth date as on the roster lines; zero or
        // less leaves the field blank.
        const qint64 age = r.number(F::ath_age);
        if (age > 0)
            l.putRight(72, 2, digits(age));
        l.put(74, 1, t(F::ath_sex));
        l.put(75, 3, t(F::group_abbr));
        l.put(80, 3, t(F::subgroup_abbr));
        l.put(125, 12, QStringView(t(F::f_primary_homephone)).left(12));
        l.put(137, 12, QStringView(t(F::f_primary_offphone)).left(12));
        l.put(149, 8, Mmddyyyy(r.date(F::reg_date)));
        l.put(157, 1, status);
        m_out.add(l);
    }
    {
        const ContactFields &c = r.flag(F::use_secondary) ? kSecondaryContact : kPrimaryContact;
        QString mailName = r.text(c.mailto);
        // Falls back to the contact's own name. The trim covers a missing half: with no first
        // name, "Smith" would otherwise start with a blank.
        if (TrimBlanks(mailName).isEmpty())
            mailName = TrimBlanks(r.text(c.firstname1) + QLatin1Char(' ') + r.text(c.lastname));
        SdifLine d2;
        FixedLine &l = d2.l;
        l.put(1, 2, u"D2");
        d2.teamFields(o.club, false);
        l.put(19, 28, regName);
        l.put(47, 30, LineBreaksToBlanks(mailName));
        l.put(77, 30, LineBreaksToBlanks(r.text(c.address1)));
        l.put(107, 20, r.text(c.city));
        l.put(127, 2, QStringView(r.text(c.state)).left(2));
        l.put(129, 12, r.text(c.country));
        l.put(141, 10, r.text(c.zip));
        const bool fina = r.flag(F::is_FinaFed);
        if (fina)
            l.put(151, 3, t(F::FinaFedCntry));
        l.put(155, 1, Flag(fina));
        const QString season = t(F::seasonal_code);
        l.put(156, 1, season.isEmpty() ? QStringLiteral("N") : season);
        m_out.add(l);
    }
    {
        // D3 and D4 carry their own values in the columns where teamFields would write, so they
        // start from a bare line.
        FixedLine l(160);
        l.put(1, 2, u"D3");
        l.put(3, 14, QStringView(t(F::reg_id)).left(14));
        l.put(17, 15, QStringView(t(F::pref_name)).left(15));
        l.put(32, 15, registrationFlags(r));
        l.put(47, 20, t(F::middle_name));
        l.put(67, 20, t(F::f_primary_lastname));
        l.put(87, 20, t(F::f_primary_firstname1));
        l.put(107, 20, t(F::f_primary_lastname2));
        l.put(127, 20, t(F::f_primary_firstname2));
        l.put(147, 1, Flag(r.flag(F::USSDonation)));
        const qint64 grad = r.number(F::HSGrad_Year);
        if (grad != 0)
            l.put(148, 4, digits(grad));
        l.put(152, 1, Flag(r.flag(F::is_FinaFed) && r.flag(F::FINACompeted)));
        m_out.add(l);
    }
    {
        FixedLine l(160);
        l.put(1, 2, u"D4");
        l.put(3, 50, t(F::RegEMail));
        l.put(53, 1, Flag(r.flag(F::USSNewsLetter)));
        m_out.add(l);
    }
    // Recorded once all four lines are out, so the counts in Z0 match the athletes in the file.
    exported << qint32(r.number(F::ath_no));
}

void RegistrationWriter::finish()
{
    const RegistrationOptions &o = m_o;
    {
        FixedLine l(160);
        l.put(1, 2, u"Z0");
        l.put(3, 1, u"1");
        l.put(12, 2, u"02");
        // The 20 characters of the wording and the 10 of the date fill the 30 columns exactly; a
        // longer wording would cut the date.
        l.put(14, 30, QStringLiteral("Successful Build on ") + o.today.toString(QStringLiteral("MM-dd-yyyy")));
        const qsizetype n = exported.size();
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
        m_out.add(l);
    }
}

// With no rows, or none taken, the batch still holds A0, C1 and Z0, the last with both its counts
// at zero.
RegistrationBatch BuildRegistrationBatch(const std::vector<ExportRow> &rows, const RegistrationOptions &o)
{
    LineList list;
    RegistrationWriter writer(o, list);
    for (const ExportRow &r : rows)
        writer.add(r);
    writer.finish();
    return {list.lines, writer.exported, writer.refused};
}

} // namespace zt::exp
