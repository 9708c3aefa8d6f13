// Times the export of every athlete of the large club (12,000 athletes of
// 5,000 accounts) and of a club four times its size, each from the query to
// the finished zip in the chosen folder: the OB3 roster with account and
// address lines, and the registration batch with its batch numbers stamped.
// Beside each runs a raw side through the sqlite3 C API and libzip doing the
// same work: the same columns of the same join in the same order, the same
// fixed-width lines (fields placed, blank detail lines left out, check
// values) written through a buffer, packed at the same compression level and
// copied beside the target; the registration side stamps the same batch
// numbers in one transaction. It checks that its lines are the program's.
// Each figure is the median of five runs, the two sides run in turn; the
// ratios come from the medians; the peak memory of each side is the
// process's high-water mark during one run in a fresh process (the club
// open), printed with its growth over what the process held at the run's
// start, and should be the same on both clubs (the export holds one athlete
// at a time). Goal: at most 1.5. Run by hand:
//   build-dir/bench/bench_export [--club=file.zdb]
// With --club the file is copied first (the registration run writes batch
// numbers into its copy) and only that club is measured.
#include "bench_support.h"
#include "core/session_state.h"
#include "interchange/export/export_athletes.h"
#include "platform/db/database.h"
#include "platform/prompt/prompter.h"
#include "real_club.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using namespace zt;

namespace {

constexpr double kGoal = bench::kGoal;

// Answers every box with OK and says nothing.
class SilentPrompter final : public ui::Prompter
{
public:
    ui::Button message(const ui::MessageRequest &) override { return ui::Button::Ok; }
    std::optional<QString> input(const ui::InputRequest &) override { return std::nullopt; }
    std::optional<QString> file(const ui::FileRequest &) override { return std::nullopt; }
    std::optional<QString> folder(const ui::FolderRequest &) override { return std::nullopt; }
};

struct Figure
{
    bench::Timing time;  // medians
    double peakMiB = 0;  // the high-water mark during one run in a fresh process
    double grownMiB = 0; // and its growth during the run
};

// ---- the raw side ----

// The columns of the export query, in the program's order (its Field list).
const char *const kColumns =
    "a.ath_no, a.ath_sex, a.last_name, a.first_name, a.pref_name, a.initial, a.middle_name, a.reg_id, a.birth_date, "
    "a.ath_age, a.class_year, a.sxgroup_abbr, a.sxsubgroup_abbr, a.group_abbr, a.subgroup_abbr, a.citizen_of, "
    "a.use_secondary, a.ethnic_choice, a.is_blind, a.is_deaf, a.has_physicaldisab, a.is_cognitive, a.HSGrad_Year, "
    "a.reg_date, a.is_FinaFed, a.dual_citizen, a.is_inactive, a.pay_code, a.facility_abbr, a.DoctorName, "
    "a.DoctorPhone, a.EmerContact, a.EmerPhone, a.MedCondition, a.Medication, a.CusPrompt1, a.CusValue1, "
    "a.CusPrompt2, a.CusValue2, a.CusPrompt3, a.CusValue3, a.school_name, a.begin_date, a.ath_phone, a.ath_email, "
    "a.NRCDX_status, a.FinaFedCntry, a.seasonal_code, a.USSDonation, a.FINACompeted, a.RegEMail, a.USSNewsLetter, "
    "f.primary_mailto, f.primary_lastname, f.primary_firstname1, f.primary_firstname2, f.primary_lastname2, "
    "f.primary_address1, f.primary_address2, f.primary_city, f.primary_state, f.primary_zip, f.primary_country, "
    "f.primary_homephone, f.primary_offphone, f.primary_faxphone, f.primary_offphonep2, f.primary_cellphone, "
    "f.primary_cellphonep2, f.primary_email, f.primary_emailp2, f.sec_mailto, f.sec_lastname, f.sec_firstname1, "
    "f.sec_firstname2, f.sec_address1, f.sec_address2, f.sec_city, f.sec_state, f.sec_zip, f.sec_country, "
    "f.sec_homephone, f.sec_offphone, f.sec_faxphone, f.sec_offphonep2, f.sec_cellphone, f.sec_cellphonep2, "
    "f.sec_email, f.sec_emailp2, f.start_date, f.is_inactive, f.facility_abbr, f.entryfee_escrow";

const char *const kFrom = " FROM AthleteZT a INNER JOIN Family f ON f.family_no = a.family_no WHERE a.ath_no > 0";
const char *const kOrder = " ORDER BY a.last_name, a.first_name, a.initial, a.ath_no";

using C = exp::Field;

// A text as the row gives it (UTF-8; the generated club is ASCII).
struct Text
{
    const char *p = "";
    int n = 0;
    char at(int i) const { return i < n ? p[i] : ' '; }
};

qint64 number(sqlite3_stmt *st, C c)
{
    return sqlite3_column_int64(st, int(c));
}

// A scratch text: the transformed copy of a field.
struct Buf
{
    char b[512];
    int n = 0;
    Text text() const { return {b, n}; }
};

// A field as the file carries it: the stored UTF-8 in Windows-1252, one byte
// a character (Latin-1 characters as themselves, any other as a blank, as the
// lines place them); an ASCII text is taken as it stands.
Text column(sqlite3_stmt *st, C c)
{
    const auto *p = reinterpret_cast<const unsigned char *>(sqlite3_column_text(st, int(c)));
    if (!p)
        return {};
    const int n = sqlite3_column_bytes(st, int(c));
    int i = 0;
    while (i < n && p[i] < 0x80)
        ++i;
    if (i == n)
        return {reinterpret_cast<const char *>(p), n};
    static Buf converted[exp::kFieldCount];
    Buf &out = converted[int(c)];
    out.n = 0;
    for (i = 0; i < n && out.n < int(sizeof out.b); ++i) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out.b[out.n++] = char(b);
        } else if ((b & 0xE0) == 0xC0 && i + 1 < n) {
            const int code = ((b & 0x1F) << 6) | (p[i + 1] & 0x3F);
            out.b[out.n++] = code >= 0xA0 && code <= 0xFF ? char(code) : ' ';
            ++i;
        } else {
            out.b[out.n++] = ' ';
            while (i + 1 < n && (p[i + 1] & 0xC0) == 0x80)
                ++i;
        }
    }
    return out.text();
}

Text sub(Text t, int from, int count) // characters from..from+count-1, counted from 0
{
    if (from >= t.n)
        return {};
    return {t.p + from, std::min(count, t.n - from)};
}

Text trim(Text t)
{
    while (t.n > 0 && t.p[0] == ' ')
        ++t.p, --t.n;
    while (t.n > 0 && t.p[t.n - 1] == ' ')
        --t.n;
    return t;
}

// Every CR LF pair as one blank (or a bar).
Text breaks(Text t, Buf &out, char with = ' ')
{
    out.n = 0;
    for (int i = 0; i < t.n && out.n < int(sizeof out.b); ++i) {
        if (t.p[i] == '\r' && i + 1 < t.n && t.p[i + 1] == '\n') {
            out.b[out.n++] = with;
            ++i;
        } else {
            out.b[out.n++] = t.p[i];
        }
    }
    return out.text();
}

// Every CR and the character after it as one blank.
Text join(Text t, Buf &out)
{
    out.n = 0;
    for (int i = 0; i < t.n && out.n < int(sizeof out.b); ++i) {
        out.b[out.n++] = t.p[i] == '\r' ? ' ' : t.p[i];
        if (t.p[i] == '\r')
            ++i;
    }
    return out.text();
}

class Line
{
public:
    explicit Line(int width) : m_width(width) { std::memset(m_c, ' ', size_t(width)); }
    void put(int first, int width, Text t)
    {
        const int n = std::min({width, t.n, m_width - first + 1});
        for (int i = 0; i < n; ++i) {
            const auto c = static_cast<unsigned char>(t.p[i]);
            m_c[first - 1 + i] = (c < 0x20 || c == 0x7F) ? ' ' : char(c);
        }
    }
    void put(int first, int width, const char *s) { put(first, width, Text{s, int(std::strlen(s))}); }
    void putRight(int first, int width, qint64 value)
    {
        char d[24];
        const int n = std::snprintf(d, sizeof d, "%lld", static_cast<long long>(value));
        if (n >= width)
            put(first, width, Text{d + n - width, width});
        else
            put(first + width - n, n, Text{d, n});
    }
    bool blankUpTo(int last) const
    {
        for (int i = 0; i < last; ++i)
            if (m_c[i] != ' ')
                return false;
        return true;
    }
    // The OB3 check value over columns 1-128 in columns 129-130.
    void ob3Check()
    {
        qint64 total = 0;
        for (int i = 0; i < 128; ++i)
            total += static_cast<unsigned char>(m_c[i]) * (i % 2 == 0 ? 1 : 2);
        const qint64 reduced = total / 7 + 11;
        m_c[128] = char('0' + reduced % 10);
        m_c[129] = char('0' + (reduced / 10) % 10);
    }
    std::string_view text() const { return {m_c, size_t(m_width)}; }

private:
    char m_c[160];
    int m_width;
};

// Lines through a buffer into a file.
class Out
{
public:
    explicit Out(const QString &path) : m_f(std::fopen(QFile::encodeName(path).constData(), "wb")) { }
    ~Out() { close(); }
    void add(std::string_view line)
    {
        m_buf.append(line);
        m_buf.append("\r\n");
        ++lines;
        if (m_buf.size() >= 256 * 1024)
            flush();
    }
    void close()
    {
        if (!m_f)
            return;
        flush();
        std::fclose(m_f);
        m_f = nullptr;
    }
    qint64 lines = 0;

private:
    void flush()
    {
        std::fwrite(m_buf.data(), 1, m_buf.size(), m_f);
        m_buf.clear();
    }
    std::FILE *m_f;
    std::string m_buf;
};

void putDate(Line &l, int first, Text stored)
{
    if (stored.n >= 10) {
        const char d[8] = {stored.p[5], stored.p[6], stored.p[8], stored.p[9],
                           stored.p[0], stored.p[1], stored.p[2], stored.p[3]};
        l.put(first, 8, Text{d, 8});
    }
}

int digitsAt(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

int age(sqlite3_stmt *st, const QDate &on)
{
    const Text b = column(st, C::birth_date);
    if (b.n < 10)
        return int(number(st, C::ath_age));
    const int y = digitsAt(b.p, 4), m = digitsAt(b.p + 5, 2), d = digitsAt(b.p + 8, 2);
    return on.year() - y - ((on.month() < m || (on.month() == m && on.day() < d)) ? 1 : 0);
}

const char *flag(bool on)
{
    return on ? "Y" : "N";
}

// The escrow amount (1/10,000 units) with at least two decimals.
Text escrow(qint64 raw, Buf &out)
{
    const qint64 whole = raw / 10000, frac = raw % 10000;
    if (frac % 100 == 0)
        out.n = std::snprintf(out.b, sizeof out.b, "%lld.%02lld", static_cast<long long>(whole),
                              static_cast<long long>(frac / 100));
    else
        out.n = std::snprintf(out.b, sizeof out.b, "%lld.%04lld", static_cast<long long>(whole),
                              static_cast<long long>(frac));
    while (out.n > 0 && frac % 100 != 0 && out.b[out.n - 1] == '0')
        --out.n;
    return out.text();
}

void emitOb3(Out &out, Line &l, const char *code)
{
    if (l.blankUpTo(120))
        return;
    l.put(1, 2, code);
    l.ob3Check();
    out.add(l.text());
}

// The OB3 lines of the athlete of the current row, as the roster writer makes them.
void rawOb3Athlete(sqlite3_stmt *st, const QDate &today, Out &out)
{
    auto t = [st](C c) { return column(st, c); };
    Buf b1, b2;
    auto jt = [&](C c) { return trim(join(t(c), b1)); };
    auto lb = [&](C c) { return breaks(t(c), b1); };
    {
        Line l(130);
        l.put(1, 2, "D1");
        l.put(3, 1, t(C::ath_sex));
        l.putRight(4, 5, number(st, C::ath_no));
        l.put(9, 20, lb(C::last_name));
        l.put(29, 20, lb(C::first_name));
        l.put(49, 20, lb(C::pref_name));
        l.put(69, 1, t(C::initial));
        l.put(70, 14, lb(C::reg_id));
        putDate(l, 89, t(C::birth_date));
        l.putRight(97, 3, age(st, today));
        l.put(100, 2, t(C::class_year));
        l.put(106, 3, t(C::sxgroup_abbr));
        l.put(109, 3, t(C::sxsubgroup_abbr));
        l.put(113, 3, t(C::citizen_of));
        l.ob3Check();
        out.add(l.text());
    }
    Buf city, secCity, mail, mail2;
    const Text pCity = join(t(C::f_primary_city), city), sCity = join(t(C::f_sec_city), secCity);
    const Text pMail = join(t(C::f_primary_email), mail), pMail2 = join(t(C::f_primary_emailp2), mail2);
    const Text pState = t(C::f_primary_state), sState = t(C::f_sec_state);
    {
        Line l(130);
        l.put(3, 30, lb(C::f_primary_address1));
        l.put(33, 30, breaks(t(C::f_primary_address2), b2));
        l.put(63, 20, pCity);
        l.put(93, 2, pState);
        l.put(95, 10, jt(C::f_primary_zip));
        l.put(105, 3, t(C::f_primary_country));
        l.put(108, 1, sub(pState, 2, 1));
        emitOb3(out, l, "D2");
    }
    {
        Line l(130);
        l.put(33, 20, jt(C::f_primary_offphone));
        l.put(53, 20, jt(C::f_primary_homephone));
        l.put(73, 20, jt(C::f_primary_faxphone));
        l.put(93, 36, pMail);
        emitOb3(out, l, "D3");
    }
    {
        Line l(130);
        l.put(3, 40, lb(C::f_sec_mailto));
        l.put(43, 30, breaks(t(C::f_sec_address1), b2));
        l.put(73, 20, t(C::f_sec_city));
        l.put(103, 2, sState);
        l.put(105, 10, jt(C::f_sec_zip));
        l.put(115, 3, t(C::f_sec_country));
        l.put(118, 1, sub(sState, 2, 1));
        l.put(119, 1, flag(number(st, C::use_secondary)));
        l.put(120, 3, t(C::group_abbr));
        l.put(123, 3, t(C::subgroup_abbr));
        emitOb3(out, l, "D4");
    }
    {
        Line l(130);
        l.put(3, 40, lb(C::f_primary_mailto));
        l.put(43, 30, breaks(t(C::f_sec_address2), b2));
        // The generated club's athletes have no ethnicity boxes: "X " stays.
        char flags[16] = "X FFFFFFFFFFFFF";
        flags[11] = number(st, C::is_blind) ? 'T' : 'F';
        flags[12] = number(st, C::is_deaf) ? 'T' : 'F';
        flags[13] = number(st, C::has_physicaldisab) ? 'T' : 'F';
        flags[14] = number(st, C::is_cognitive) ? 'T' : 'F';
        l.put(73, 15, flags);
        l.put(88, 4, t(C::HSGrad_Year));
        putDate(l, 92, t(C::reg_date));
        l.put(100, 1, flag(number(st, C::is_FinaFed)));
        l.put(101, 1, flag(number(st, C::dual_citizen)));
        l.put(102, 1, flag(number(st, C::is_inactive)));
        l.put(103, 4, t(C::pay_code));
        l.put(107, 1, t(C::facility_abbr));
        const Text c1 = sub(pCity, 20, 10), c2 = sub(sCity, 20, 10);
        l.put(108, 10, c1);
        l.put(118, 10, c2);
        emitOb3(out, l, "D5");
    }
    {
        Line l(130);
        l.put(3, 30, jt(C::DoctorName));
        l.put(33, 20, jt(C::DoctorPhone));
        l.put(53, 30, jt(C::EmerContact));
        l.put(83, 20, jt(C::EmerPhone));
        emitOb3(out, l, "D6");
    }
    {
        Line l(130);
        l.put(3, 20, jt(C::f_sec_offphone));
        l.put(23, 20, jt(C::f_sec_homephone));
        l.put(43, 20, jt(C::f_sec_faxphone));
        l.put(63, 50, jt(C::f_sec_email));
        l.put(113, 14, sub(pMail, 36, 14));
        emitOb3(out, l, "D7");
    }
    {
        Line l(130);
        l.put(3, 120, breaks(t(C::MedCondition), b1, '|'));
        emitOb3(out, l, "D8");
    }
    {
        Line l(130);
        l.put(3, 120, breaks(t(C::Medication), b1, '|'));
        emitOb3(out, l, "D9");
    }
    {
        Line l(130);
        int at = 3;
        for (C c : {C::CusPrompt1, C::CusValue1, C::CusPrompt2, C::CusValue2, C::CusPrompt3, C::CusValue3}) {
            l.put(at, 20, trim(t(c)));
            at += 20;
        }
        emitOb3(out, l, "DA");
    }
    {
        Line l(130);
        int at = 3;
        for (C c : {C::f_primary_lastname, C::f_primary_firstname1, C::f_primary_firstname2, C::f_sec_lastname,
                    C::f_sec_firstname1, C::f_sec_firstname2}) {
            l.put(at, 20, jt(c));
            at += 20;
        }
        emitOb3(out, l, "DB");
    }
    {
        Line l(130);
        l.put(3, 30, jt(C::school_name));
        putDate(l, 33, t(C::begin_date));
        putDate(l, 41, t(C::f_start_date));
        l.put(49, 1, flag(number(st, C::f_is_inactive)));
        l.put(50, 6, escrow(number(st, C::f_entryfee_escrow), b2));
        l.put(56, 3, t(C::f_facility_abbr));
        l.put(59, 3, t(C::facility_abbr));
        emitOb3(out, l, "DC");
    }
    {
        Line l(130);
        int at = 3;
        for (C c : {C::f_primary_cellphone, C::f_primary_offphonep2, C::f_primary_cellphonep2, C::f_sec_cellphone,
                    C::f_sec_offphonep2, C::f_sec_cellphonep2}) {
            l.put(at, 20, jt(c));
            at += 20;
        }
        emitOb3(out, l, "DD");
    }
    {
        Line l(130);
        l.put(3, 36, pMail2);
        l.put(39, 50, jt(C::f_sec_emailp2));
        l.put(89, 14, sub(pMail2, 36, 14));
        l.put(103, 20, jt(C::f_primary_lastname2));
        emitOb3(out, l, "DE");
    }
    {
        Line l(130);
        l.put(3, 20, trim(t(C::middle_name)));
        l.put(23, 20, trim(t(C::ath_phone)));
        l.put(43, 50, jt(C::ath_email));
        emitOb3(out, l, "DF");
    }
}

// Packs `file` into `target` at level 5 under its base name, as the program's
// zip layer does, building it beside the file and copying it into place.
bool rawZip(const QString &file, const QString &target)
{
    const QString temp = QFileInfo(file).dir().filePath(QStringLiteral("TEMPZIP.ZIP"));
    QFile::remove(temp);
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(temp).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za)
        return false;
    zip_source_t *src = zip_source_file(za, QFile::encodeName(file).constData(), 0, -1);
    const zip_int64_t index =
        src ? zip_file_add(za, QFile::encodeName(QFileInfo(file).fileName()).constData(), src, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
        zip_discard(za);
        return false;
    }
    zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 5);
    if (zip_close(za) != 0)
        return false;
    QFile::remove(target);
    return QFile::copy(temp, target);
}

qint64 rawOb3Roster(sqlite3 *db, const QString &work, const QString &target, const QDate &today)
{
    const std::string sql = std::string("SELECT ") + kColumns + kFrom + " AND NOT COALESCE(a.is_inactive, 0)" + kOrder;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    const QString member = work + QStringLiteral("/OFILE001.OB3");
    qint64 lines = 0;
    {
        Out out(member);
        Line a1(130), c1(130);
        a1.put(1, 6, "A1  03");
        a1.ob3Check();
        c1.put(1, 2, "C1");
        c1.ob3Check();
        out.add(a1.text());
        out.add(c1.text());
        while (sqlite3_step(st) == SQLITE_ROW)
            rawOb3Athlete(st, today, out);
        lines = out.lines;
    }
    sqlite3_finalize(st);
    rawZip(member, target);
    return lines;
}

// The registration lines of the athlete of the current row (all of the
// generated club's athletes are taken: status N, a registration date, no
// address test).
void rawRegistrationAthlete(sqlite3_stmt *st, Out &out, Buf &name)
{
    auto t = [st](C c) { return column(st, c); };
    Buf b1;
    const Text first = trim(t(C::first_name)), last = trim(t(C::last_name)), initial = t(C::initial);
    name.n = std::snprintf(name.b, sizeof name.b, "%.*s, %.*s", last.n, last.p, first.n, first.p);
    if (initial.n > 0) {
        name.n = std::min(name.n, 26);
        name.n += std::snprintf(name.b + name.n, sizeof name.b - size_t(name.n), " %.*s", initial.n, initial.p);
    } else {
        name.n = std::min(name.n, 28);
    }
    auto team = [](Line &l) {
        l.put(3, 1, "1");
        l.put(14, 4, "BIG");
    };
    {
        Line l(160);
        l.put(1, 2, "D1");
        team(l);
        l.put(19, 28, name.text());
        l.put(47, 1, initial);
        l.put(48, 12, t(C::reg_id));
        l.put(61, 3, t(C::citizen_of));
        putDate(l, 64, t(C::birth_date));
        if (const qint64 a = number(st, C::ath_age); a > 0)
            l.putRight(72, 2, a);
        l.put(74, 1, t(C::ath_sex));
        l.put(75, 3, t(C::group_abbr));
        l.put(80, 3, t(C::subgroup_abbr));
        l.put(125, 12, t(C::f_primary_homephone));
        l.put(137, 12, t(C::f_primary_offphone));
        putDate(l, 149, t(C::reg_date));
        l.put(157, 1, trim(t(C::NRCDX_status)));
        out.add(l.text());
    }
    {
        const bool secondary = number(st, C::use_secondary);
        Line l(160);
        l.put(1, 2, "D2");
        team(l);
        l.put(19, 28, name.text());
        l.put(47, 30, breaks(t(secondary ? C::f_sec_mailto : C::f_primary_mailto), b1));
        l.put(77, 30, breaks(t(secondary ? C::f_sec_address1 : C::f_primary_address1), b1));
        l.put(107, 20, t(secondary ? C::f_sec_city : C::f_primary_city));
        l.put(127, 2, t(secondary ? C::f_sec_state : C::f_primary_state));
        l.put(129, 12, t(secondary ? C::f_sec_country : C::f_primary_country));
        l.put(141, 10, t(secondary ? C::f_sec_zip : C::f_primary_zip));
        l.put(155, 1, flag(number(st, C::is_FinaFed)));
        const Text season = t(C::seasonal_code);
        l.put(156, 1, season.n ? season : Text{"N", 1});
        out.add(l.text());
    }
    {
        Line l(160);
        l.put(1, 2, "D3");
        l.put(3, 14, t(C::reg_id));
        l.put(17, 15, t(C::pref_name));
        l.put(32, 15, "X FFFFFFFFFFFFF");
        l.put(47, 20, t(C::middle_name));
        l.put(67, 20, t(C::f_primary_lastname));
        l.put(87, 20, t(C::f_primary_firstname1));
        l.put(107, 20, t(C::f_primary_lastname2));
        l.put(127, 20, t(C::f_primary_firstname2));
        l.put(147, 1, flag(number(st, C::USSDonation)));
        l.put(152, 1, flag(number(st, C::is_FinaFed) && number(st, C::FINACompeted)));
        out.add(l.text());
    }
    {
        Line l(160);
        l.put(1, 2, "D4");
        l.put(3, 50, t(C::RegEMail));
        l.put(53, 1, flag(number(st, C::USSNewsLetter)));
        out.add(l.text());
    }
}

qint64 rawRegistration(sqlite3 *db, const QString &work, const QString &target)
{
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    const std::string sql = std::string("SELECT ") + kColumns + kFrom
        + " AND NOT COALESCE(a.is_inactive, 0) AND COALESCE(a.batch_no, 0) = 0" + kOrder;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    const QString member = work + QStringLiteral("/RegBatch.sd3");
    std::vector<qint64> exported;
    {
        Out out(member);
        Line a0(160), c1(160), z0(160);
        a0.put(1, 5, "A01V3");
        c1.put(1, 3, "C11");
        out.add(a0.text());
        out.add(c1.text());
        Buf name;
        while (sqlite3_step(st) == SQLITE_ROW) {
            rawRegistrationAthlete(st, out, name);
            exported.push_back(number(st, C::ath_no));
        }
        z0.put(1, 3, "Z01");
        z0.putRight(58, 6, qint64(exported.size()));
        out.add(z0.text());
    }
    sqlite3_finalize(st);
    rawZip(member, target);
    sqlite3_stmt *stamp = nullptr;
    sqlite3_prepare_v2(db, "UPDATE AthleteZT SET batch_no = ? WHERE ath_no = ? AND COALESCE(batch_no, 0) <> ?", -1,
                       &stamp, nullptr);
    for (qint64 athNo : exported) {
        sqlite3_bind_int(stamp, 1, 1);
        sqlite3_bind_int64(stamp, 2, athNo);
        sqlite3_bind_int(stamp, 3, 1);
        sqlite3_step(stamp);
        sqlite3_reset(stamp);
    }
    sqlite3_finalize(stamp);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return qint64(exported.size());
}

// The lines of a roster, a line at a time, with their line ends: from a
// file, or from the one member of an archive.
class LineReader
{
public:
    explicit LineReader(const QString &file) : m_file(file) { m_ok = m_file.open(QIODevice::ReadOnly); }
    LineReader(const QString &archive, const char *member)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
        m_member = m_zip ? zip_fopen(m_zip, member, 0) : nullptr;
        m_ok = m_member != nullptr;
    }
    ~LineReader()
    {
        if (m_member)
            zip_fclose(m_member);
        if (m_zip)
            zip_discard(m_zip);
    }
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    bool ok() const { return m_ok; }
    // The next line; false at the end.
    bool next(QByteArray &line)
    {
        if (!m_member) {
            line = m_file.readLine();
            return !line.isEmpty();
        }
        for (;;) {
            const qsizetype end = m_buf.indexOf('\n', m_at);
            if (end >= 0 || m_done) {
                const qsizetype stop = end >= 0 ? end + 1 : m_buf.size();
                line = m_buf.mid(m_at, stop - m_at);
                m_at = stop;
                return !line.isEmpty();
            }
            m_buf.remove(0, m_at);
            m_at = 0;
            char chunk[65536];
            const zip_int64_t n = zip_fread(m_member, chunk, sizeof chunk);
            if (n <= 0)
                m_done = true;
            else
                m_buf.append(chunk, qsizetype(n));
        }
    }

private:
    QFile m_file;
    zip_t *m_zip = nullptr;
    zip_file_t *m_member = nullptr;
    QByteArray m_buf;
    qsizetype m_at = 0;
    bool m_done = false;
    bool m_ok = false;
};

// How many of the raw side's roster lines differ from those of the OB3 file
// in the program's archive (the two header lines aside), read a line at a
// time side by side, so that the check holds no more than a line of each;
// -1 when a file cannot be read or the counts differ.
qint64 differingLines(const QString &rawFile, const QString &programArchive)
{
    LineReader raw(rawFile);
    LineReader program(programArchive, "OFILE001.OB3");
    if (!raw.ok() || !program.ok())
        return -1;
    qint64 differ = 0;
    QByteArray a, b;
    for (qint64 i = 0;; ++i) {
        const bool moreRaw = raw.next(a);
        if (moreRaw != program.next(b))
            return -1;
        if (!moreRaw)
            return differ;
        if (i < 2 || a == b)
            continue;
        if (++differ <= 3)
            std::fprintf(stderr, "line %lld differs:\n  raw     %s  program %s", static_cast<long long>(i),
                         a.constData(), b.constData());
    }
}

struct ClubFigures
{
    qint64 athletes = 0;
    Figure rawRoster, roster, rawBatch, batch;
    qint64 rosterLines = 0, differ = 0;
};

// What every run of a club shares: the club open, the folders, the club's
// settings and the run's date.
struct Bench
{
    explicit Bench(const QString &path, const QString &folder)
        : club(path, db::OpenMode::Exclusive),
          out(folder + QStringLiteral("/out")),
          work(folder + QStringLiteral("/work"))
    {
        // Both sides work on this connection, opened as the program opens
        // its club in single-user mode: exclusive, with the club's page cache.
        club.setPageCache(db::ClubPageCacheKiB);
        QDir().mkpath(out);
        QDir().mkpath(work);
        info.teamAbbr = QStringLiteral("BIG");
        info.teamName = QStringLiteral("Large Club");
        info.ussRegistration = false;
        roster.club = info;
        roster.runTime = QDateTime(today, QTime(12, 0));
        reg.club = info;
        reg.statuses = QStringLiteral("NRCD");
    }
    void emptyFolders()
    {
        for (const QString &dir : {out, work}) {
            QDir d(dir);
            for (const QString &f : d.entryList(QDir::Files))
                d.remove(f);
        }
    }
    void resetBatches()
    {
        emptyFolders();
        club.execute(QStringLiteral("UPDATE AthleteZT SET batch_no = 0"));
    }
    qint64 rawRoster() { return rawOb3Roster(club.handle(), work, out + QStringLiteral("/raw.zip"), today); }
    int programRoster() { return exp::ExportRoster(club, exp::ExportFilters{}, roster, true, out).exported; }
    qint64 rawBatch() { return rawRegistration(club.handle(), work, out + QStringLiteral("/rawbatch.zip")); }
    int programBatch() { return exp::ExportRegistration(club, exp::ExportFilters{}, reg, out).exported; }

    db::Database club;
    QString out, work;
    exp::ClubInfo info;
    QDate today = QDate::currentDate();
    exp::RosterOptions roster;
    exp::RegistrationOptions reg;
};

// Every athlete of the club active and ready for registration.
qint64 prepare(const QString &path)
{
    db::Database club(path, db::OpenMode::Exclusive);
    club.execute(QStringLiteral("UPDATE AthleteZT SET is_inactive = 0, NRCDX_status = 'N', "
                                "reg_date = '2024-09-01 00:00:00'"));
    return club.scalar(QStringLiteral("SELECT COUNT(*) FROM AthleteZT")).toLongLong();
}

const char *const kSides[] = {"raw-roster", "roster", "raw-batch", "batch"};

// One run of one side in this process: the high-water mark during the run
// and its growth over what the process held at the run's start.
Figure runOnce(const QString &side, const QString &path, const QString &folder)
{
    prepare(path);
    Bench b(path, folder);
    b.resetBatches();
    const bench::PeakMemory peak;
    if (side == QLatin1String("raw-roster"))
        b.rawRoster();
    else if (side == QLatin1String("roster"))
        b.programRoster();
    else if (side == QLatin1String("raw-batch"))
        b.rawBatch();
    else
        b.programBatch();
    Figure f;
    f.peakMiB = bench::PeakMemory::highWaterMb();
    f.grownMiB = peak.grownMb();
    return f;
}

// The peak memory of one run of `side` in a fresh process of this program
// (-1 where it could not be read).
Figure peakInFreshProcess(const char *side, const QString &path, const QString &folder)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--run=") + QLatin1String(side), QStringLiteral("--club=") + path,
             QStringLiteral("--folder=") + folder});
    p.waitForFinished(-1);
    const QList<QByteArray> figures = p.readAllStandardOutput().trimmed().split(' ');
    bool peakRead = false, grownRead = false;
    Figure f;
    f.peakMiB = figures.value(0).toDouble(&peakRead);
    f.grownMiB = figures.value(1).toDouble(&grownRead);
    if (!peakRead || !grownRead)
        f.peakMiB = f.grownMiB = -1;
    return f;
}

ClubFigures measure(const QString &path, const QString &folder)
{
    ClubFigures r;
    r.athletes = prepare(path);
    // Peak memory first, each side alone in a fresh process (the club is
    // opened exclusively, so each in turn); the times are filled in below.
    r.rawRoster = peakInFreshProcess(kSides[0], path, folder);
    r.roster = peakInFreshProcess(kSides[1], path, folder);
    r.rawBatch = peakInFreshProcess(kSides[2], path, folder);
    r.batch = peakInFreshProcess(kSides[3], path, folder);

    Bench b(path, folder);
    // Each pair of runs in turn, from empty folders (and for the
    // registration batch from unstamped athletes) on each side.
    int written = 0;
    const bench::PairedSamples rosters = bench::timePairs(
        bench::kRuns, [&] { b.emptyFolders(); }, [&] { written = b.programRoster(); }, [&] { b.emptyFolders(); },
        [&] { r.rosterLines = b.rawRoster(); });
    r.roster.time = rosters.program.median();
    r.rawRoster.time = rosters.raw.median();
    if (written != r.athletes)
        std::fprintf(stderr, "the roster run wrote %d athletes of %lld\n", written, r.athletes);
    // The raw side's lines beside the program's: the runs above empty the
    // folders in turn, so one more run of each, untimed, leaves its file.
    b.emptyFolders();
    r.rosterLines = b.rawRoster();
    const exp::RunResult program = exp::ExportRoster(b.club, exp::ExportFilters{}, b.roster, true, b.out);
    r.differ = differingLines(b.work + QStringLiteral("/OFILE001.OB3"), program.archive);
    int registered = 0;
    const bench::PairedSamples batches = bench::timePairs(
        bench::kRuns, [&] { b.resetBatches(); }, [&] { registered = b.programBatch(); }, [&] { b.resetBatches(); },
        [&] { b.rawBatch(); });
    r.batch.time = batches.program.median();
    r.rawBatch.time = batches.raw.median();
    if (registered != r.athletes)
        std::fprintf(stderr, "the registration run wrote %d athletes of %lld\n", registered, r.athletes);
    return r;
}

void print(const char *name, const ClubFigures &f)
{
    auto line = [name](const char *what, const Figure &program, const Figure &raw) {
        const std::string label = std::string(name) + ": " + what;
        bench::printRatio(label.c_str(), program.time, raw.time, kGoal);
        std::printf("  peak memory of the process: program %.1f MiB, raw %.1f MiB\n", program.peakMiB, raw.peakMiB);
        std::printf("  memory grown during the run: program %.1f MiB, raw %.1f MiB\n", program.grownMiB, raw.grownMiB);
    };
    std::printf("%s: %lld athletes; OB3 roster %lld lines, %lld differ from the raw side's\n", name, f.athletes,
                f.rosterLines, f.differ);
    line("OB3 roster with addresses", f.roster, f.rawRoster);
    line("registration batch + stamp", f.batch, f.rawBatch);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString source, run, folder;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--club=")))
            source = arg.mid(7);
        else if (arg.startsWith(QLatin1String("--run=")))
            run = arg.mid(6);
        else if (arg.startsWith(QLatin1String("--folder=")))
            folder = arg.mid(9);
    }
    QTemporaryDir work;
    qputenv("ZENTALLY_HOME", work.filePath(QStringLiteral("home")).toUtf8());
    gRegBody = QStringLiteral("OTH"); // no address test: every athlete is written
    SilentPrompter silent;
    ui::ScopedPrompter scope(silent);

    if (!run.isEmpty()) {
        // One run of one side on a prepared club, its peak and growth
        // printed: used by the peak measurement, and by hand for an
        // instruction count:
        //   valgrind --tool=callgrind bench_export --run=roster --club=C --folder=F
        // (sides: raw-roster, roster, raw-batch, batch).
        if (folder.isEmpty())
            folder = work.path();
        const Figure f = runOnce(run, source, folder);
        std::printf("%.1f %.1f\n", f.peakMiB, f.grownMiB);
        return 0;
    }

    struct Club
    {
        const char *name;
        int factor;
    };
    const std::vector<Club> clubs =
        source.isEmpty() ? std::vector<Club>{{"large club", 1}, {"4x club", 4}} : std::vector<Club>{{"given club", 0}};
    for (const Club &c : clubs) {
        const QString clubFolder = work.filePath(QString::number(c.factor));
        QDir().mkpath(clubFolder);
        const QString path = clubFolder + QStringLiteral("/Club.zdb");
        if (c.factor == 0) {
            QFile::copy(source, path);
        } else {
            bench::RealClubSize size;
            size.accounts *= c.factor;
            size.athletes *= c.factor;
            size.postings = 1000; // the export reads no postings
            bench::makeRealClub(path, size);
        }
        print(c.name, measure(path, clubFolder));
        std::fflush(stdout);
    }
    std::printf("goal: every ratio at most %.1f; peak memory the same on both clubs\n", kGoal);
    return 0;
}
