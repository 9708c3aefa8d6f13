// The DOS conversion of a club the size of make_club's (5,000 families,
// 12,000 swimmers, 250,000 transactions, split between open and closed-out
// periods) beside a raw side that reads the same DOS table files with a
// plain fixed-record reader and writes the same accounts, athletes and
// postings into a new club database through the sqlite3 C API in one
// transaction, opened as the program opens it. Prints the rows each side
// wrote and the ratio line of the medians of five runs of each, the two
// sides run in turn (wall and CPU time).
// Run by hand:
//   build-dir/bench/bench_dos_conversion [--families=N] [--swimmers=N]
//       [--transactions=N] [--keep=FOLDER]
// (smaller counts for a profile; --keep copies both new club databases to
// FOLDER, as program.zdb and raw.zdb, to compare them).
#include "dos_conversion/conversion_run.h"
#include "fixtures/dos/dos_fixture.h"
#include "platform/db/database.h"
#include "schema/new_database.h"

#include "bench_support.h"
#include "raw_sqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

using namespace zt;
namespace fx = zt::test::dos;

namespace {

// Fixture sizes, set from the command line in main before largeClub reads them. main keeps them at
// 1 or more, which matters because kFamilies is used as a divisor.
int kFamilies = 5000, kSwimmers = 12000, kTransactions = 250000;

// Builds the rows in memory from counters and constants, with nothing random, so the same counts
// give the same club on another run.
fx::DosData largeClub()
{
    fx::DosData d;
    auto &fam = d.rows["FAMILY"];
    for (int f = 1; f <= kFamilies; ++f)
        fam.append({{"code_no", QString::number(f)},
                    {"last_name", QStringLiteral("Family%1").arg(f)},
                    {"first_name", "John & Mary"},
                    {"Address", "1 Pool Lane"},
                    {"City", "Springfield"},
                    {"State", "IL"},
                    {"ZIP", "62701"},
                    {"harea", "217"},
                    {"hom_phon", "555-0101"},
                    {"cur_d", "125.50"},
                    {"act", "Y"}});
    auto &sw = d.rows["SWIMMER"];
    // Swimmers are dealt out to the families in rounds: swimmer 1 and swimmer 5001 both belong to
    // family 1. With the default counts families 1 to 2000 get three swimmers and the rest two.
    for (int s = 1; s <= kSwimmers; ++s)
        sw.append({{"code_no", QString::number((s - 1) % kFamilies + 1)},
                   {"swim_no", QString::number(s)},
                   {"last_name", "Swimmer"},
                   {"first_name", QStringLiteral("S%1").arg(s)},
                   {"Sex", "F"},
                   {"Birth", "20100615"},
                   {"group_no", "5"},
                   {"Regtype", "U"},
                   {"eth_city", "Q"}});
    for (int t = 0; t < kTransactions; ++t) {
        // One posting in five goes to the closed-out table, 50,000 of the default 250,000. As 5000
        // is a multiple of 5, t % 5 is the same for all postings of one family. Family 1 therefore
        // has its 50 postings all closed out, and family 2 has its 50 all open.
        auto &rows = d.rows[t % 5 == 0 ? "TRAN87ON" : "TRANS"];
        rows.append({{"code_no", QString::number(t % kFamilies + 1)},
                     {"a", "D"},
                     {"post_dat", "20240105"},
                     {"entrydate", "20240105"},
                     {"Descript", "Monthly dues"},
                     {"charges", "45.00"},
                     {"taxch", "3.60"}});
    }
    // GrNum must match the group_no given to the swimmers above, or the group lookup finds no code
    // for them.
    d.rows["GROUP"] = {{{"grname", "Seniors"}, {"GrNum", "5"}, {"one_std", "50"}}};
    return d;
}

// ---------------------------------------------------------------------------
// The raw side: the same DOS table files read with a plain fixed-record
// reader, their values made what the conversion makes of them, and the same
// accounts, athletes, postings and closed-out postings written through the
// sqlite3 C API in one transaction, each account followed by its athletes
// and postings as the conversion writes them. Of the few setup rows only
// the invoice categories are written (the closed-out postings carry their
// names); the one group and the other settings are not, and the group is
// read for the athletes' group codes.

// A dBASE table file held in memory: its field list and its records.
class DbfFile
{
public:
    // Loads the whole file and decodes the header once, so later reads are plain offset
    // arithmetic. A file that can't be opened leaves no bytes and ends in the same exception as
    // one too short for a header.
    explicit DbfFile(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        m_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (m_bytes.size() < 32)
            throw std::runtime_error("not a table: " + path);
        // The header numbers are little-endian: four bytes for the record count, two for the
        // header length and two for the record length. They are put together byte by byte, so the
        // result doesn't depend on the machine's byte order.
        m_count = byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24;
        m_header = byte(8) | byte(9) << 8;
        m_record = byte(10) | byte(11) << 8;
        size_t offset = 1; // after the deletion mark
        // Field descriptors are 32 bytes each and start after the 32-byte file header. A carriage
        // return marks the end of the list.
        for (size_t d = 32; d + 32 <= m_header && m_bytes[d] != '\r'; d += 32) {
            Field f;
            // The name takes up to 11 bytes padded with NULs, and strnlen stops at the limit when
            // no NUL is there. Names are then lowered so that field can compare them exactly.
            f.name.assign(&m_bytes[d], strnlen(&m_bytes[d], 11));
            for (char &c : f.name)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            // A descriptor's place in the record is the sum of the lengths before it: a first
            // field of 5 bytes sits at offset 1 and the next one at 6.
            f.offset = offset;
            f.length = byte(d + 16);
            offset += f.length;
            m_fields.push_back(f);
        }
        // Checked once here so that the record loops can run up to count() without testing the
        // file size again.
        if (size_t(m_header) + size_t(m_count) * m_record > m_bytes.size())
            throw std::runtime_error("short table: " + path);
    }
    // Includes records marked as deleted, since they still take up space in the file. Loops that
    // must skip them ask deleted.
    size_t count() const { return m_count; }
    // The first byte of a record is its deletion mark, an asterisk when deleted.
    bool deleted(size_t r) const { return m_bytes[m_header + r * m_record] == '*'; }
    // The position of a field (name in lower case); -1 when the table lacks it.
    int field(std::string_view name) const
    {
        // A linear search, so rawConversion looks up the family and swimmer fields once before its
        // loops. The -1 for a missing field can be passed on to raw as it is.
        for (size_t i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].name == name)
                return int(i);
        return -1;
    }
    // The bytes of field `f` of record `r` without the blanks that pad them.
    std::string_view raw(size_t r, int f) const
    {
        // A missing field reads as empty, so tables that lack an optional column need no special
        // handling by the callers.
        if (f < 0)
            return {};
        const Field &d = m_fields[size_t(f)];
        // The view points into m_bytes, so it may be used only while this DbfFile lives. Blanks
        // are removed at the end alone; right-aligned numbers keep their leading ones, which
        // number and day strip themselves.
        std::string_view v(m_bytes.data() + m_header + r * m_record + d.offset, d.length);
        while (!v.empty() && (v.back() == ' ' || v.back() == '\0'))
            v.remove_suffix(1);
        return v;
    }

private:
    struct Field
    {
        std::string name;
        // The offset counts from the start of the record, deletion mark included.
        size_t offset = 0, length = 0;
    };
    // The cast through unsigned char keeps bytes of 0x80 and above from turning negative and
    // spoiling the shifted sums in the constructor.
    unsigned byte(size_t i) const { return static_cast<unsigned char>(m_bytes[i]); }
    std::string m_bytes;
    std::vector<Field> m_fields;
    size_t m_count = 0, m_header = 0, m_record = 0;
};

std::string_view leftTrimmed(std::string_view v)
{
    while (!v.empty() && v.front() == ' ')
        v.remove_prefix(1);
    return v;
}

// std::from_chars doesn't skip leading blanks, hence the trim. When nothing can be parsed n keeps
// its 0, so a blank field counts as zero, and characters after the number are ignored.
double number(std::string_view v)
{
    v = leftTrimmed(v);
    double n = 0;
    std::from_chars(v.data(), v.data() + v.size(), n);
    return n;
}

// Amounts are kept as whole ten-thousandths: "125.50" becomes 1255000. Rounding is needed because
// a decimal such as 3.60 has no exact double and plain truncation could lose one unit.
std::int64_t money(std::string_view v)
{
    return std::llround(number(v) * 10000.0);
}

// A default Day has year 0 and is the invalid value that day returns and date writes as NULL.
struct Day
{
    int y = 0, m = 0, d = 0;
    bool valid() const { return y > 0; }
};

// A dBASE date "yyyyMMdd"; invalid when blank or unreadable.
Day day(std::string_view v)
{
    v = leftTrimmed(v);
    // The digits are checked first, so the fixed-position parsing below can't stop early on a
    // blank or a sign.
    if (v.size() != 8 || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    const auto n = [&](size_t at, size_t len) {
        int x = 0;
        std::from_chars(v.data() + at, v.data() + at + len, x);
        return x;
    };
    const Day d{n(0, 4), n(4, 2), n(6, 2)};
    // "20100615" gives 2010, 6, 15. A month or day out of range gives the empty Day, and a year of
    // 0000 also counts as invalid through valid().
    return d.m >= 1 && d.m <= 12 && d.d >= 1 && d.d <= 31 ? d : Day{};
}

// Gives the text form used for the date columns, with midnight as the time: 2010-06-15 becomes
// "2010-06-15 00:00:00". The buffer has room even for three ints of full width.
std::string stored(Day d)
{
    char t[48];
    std::snprintf(t, sizeof t, "%04d-%02d-%02d 00:00:00", d.y, d.m, d.d);
    return t;
}

Day today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The tm structure counts years from 1900 and months from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Takes one year off while the birthday is still to come in the year of `on`. Born 2010-06-15, the
// age is 13 on 2024-03-01 and 14 from 2024-06-15.
int ageOn(Day birth, Day on)
{
    return on.y - birth.y - ((on.m < birth.m || (on.m == birth.m && on.d < birth.d)) ? 1 : 0);
}

// Gives a single blank for an empty field, never an empty view. The one-letter columns are thus
// written as " ", and postings can test for that blank.
std::string_view firstChar(std::string_view v)
{
    return v.empty() ? std::string_view(" ") : v.substr(0, 1);
}

// Cuts by bytes, not characters. The result borrows from v, so a caller passing a temporary string
// must use it within the same statement.
std::string_view cut(std::string_view v, size_t n)
{
    return v.substr(0, std::min(n, v.size()));
}

// "John & Mary" (or "John and Mary", titles dropped) into its two first names.
void splitCouple(std::string_view names, std::string &first1, std::string &first2)
{
    std::string t(bench::trimmed(names));
    // The joint titles must come before the single ones. If "Mr." were dropped first, "Mr. and
    // Mrs. John" would become " and Mrs. John" and the "and" would then be taken for a split
    // between two names.
    for (const char *title : {"Mr. and Mrs.", "Mr. & Mrs.", "Mr.", "Mrs.", "Ms."})
        for (size_t at; (at = t.find(title)) != std::string::npos;)
            t.erase(at, std::strlen(title));
    // The blanks around the word keep names such as "Sandy" whole. "John and Mary" becomes
    // "John&Mary", so a single search for the ampersand serves both spellings.
    for (size_t at; (at = t.find(" and ")) != std::string::npos;)
        t.replace(at, 5, "&");
    const size_t amp = t.find('&');
    // Without an ampersand, amp is npos and substr takes the whole text: all of it becomes the
    // first name and the second stays empty.
    first1 = bench::trimmed(std::string_view(t).substr(0, amp));
    first2 =
        amp == std::string::npos ? std::string() : std::string(bench::trimmed(std::string_view(t).substr(amp + 1)));
}

// "217" and "555-0101" give "217-555-0101"; a blank area leaves out the dash too. An extension
// that starts with a digit gets an x, so "12" is added as " x12", while "home" is added as "
// home".
std::string phone(std::string_view area, std::string_view number, std::string_view ext)
{
    std::string p = bench::trimmed(area).empty() ? std::string(number) : std::string(area) + '-' + std::string(number);
    if (!bench::trimmed(ext).empty())
        p += (ext.front() >= '0' && ext.front() <= '9' ? " x" : " ") + std::string(bench::trimmed(ext));
    return p;
}

// Binds a text; an empty DOS field is written as empty text, not NULL.
void text(sqlite3_stmt *s, int i, std::string_view v)
{
    // A view from a missing field has a null data pointer, which SQLite would bind as NULL, hence
    // the literal "". SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed
    // because many callers pass temporary strings.
    sqlite3_bind_text(s, i, v.empty() ? "" : v.data(), int(v.size()), SQLITE_TRANSIENT);
}

// An invalid day becomes NULL. Columns that need a date in any case, such as start_date, don't go
// through here but fall back to today's text.
void date(sqlite3_stmt *s, int i, Day d)
{
    if (d.valid())
        text(s, i, stored(d));
    else
        sqlite3_bind_null(s, i);
}

// Ends the whole process on an error, so the callers need no error paths. Done and row are normal
// results of a step and pass as success.
void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The caller owns the statement and must finalize it before closing the database.
sqlite3_stmt *prepare(sqlite3 *db, const std::string &sql)
{
    sqlite3_stmt *s = nullptr;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), db);
    return s;
}

void step(sqlite3 *db, sqlite3_stmt *s)
{
    check(sqlite3_step(s), db);
    // The reset makes the statement ready for the next row but keeps its bindings. A parameter not
    // bound again would carry the previous row's value, which is why the loops bind NULL or a
    // default instead of skipping a column.
    sqlite3_reset(s);
}

// The records of a table by their whole-number key field, in file order.
std::unordered_map<std::int64_t, std::vector<size_t>> byKey(const DbfFile &t, const char *key)
{
    std::unordered_map<std::int64_t, std::vector<size_t>> out;
    const int k = t.field(key);
    // Records are visited in ascending order, so each list keeps file order. A blank or unreadable
    // key counts as 0 and lands in the list for 0.
    for (size_t r = 0; r < t.count(); ++r)
        if (!t.deleted(r))
            out[std::llround(number(t.raw(r, k)))].push_back(r);
    return out;
}

// The placeholders follow the order of the column list, so the first column is parameter 1: a
// table T with a and b gives INSERT INTO "T" ("a", "b") VALUES (?, ?). The quotes are needed
// because Transaction is an SQL keyword.
std::string insertSql(const char *table, std::initializer_list<const char *> columns)
{
    std::string names, marks;
    for (const char *c : columns) {
        names += std::string(names.empty() ? "" : ", ") + '"' + c + '"';
        marks += marks.empty() ? "?" : ", ?";
    }
    return std::string("INSERT INTO \"") + table + "\" (" + names + ") VALUES (" + marks + ")";
}

// The conversion of the folder's tables into the new club database at `path`.
void rawConversion(const std::string &folder, const std::string &path)
{
    // These tables hold the bytes that all the views below point into, so they must outlive the
    // loops.
    const DbfFile family(folder + "/FAMILY.DBF"), swimmer(folder + "/SWIMMER.DBF"), trans(folder + "/TRANS.DBF"),
        history(folder + "/TRAN87ON.DBF"), group(folder + "/GROUP.DBF"), comments(folder + "/SCOMMENT.DBF");
    // The lists hold record numbers, not copies. They let the family loop find its swimmers and
    // postings without scanning the tables again.
    const auto swimmersOf = byKey(swimmer, "code_no"), transOf = byKey(trans, "code_no"),
               historyOf = byKey(history, "code_no"), commentOf = byKey(comments, "swim_no");
    std::unordered_map<std::int64_t, std::string> groupCodes;
    for (size_t r = 0; r < group.count(); ++r) {
        const std::int64_t n = std::llround(number(group.raw(r, group.field("grnum"))));
        char code[8];
        // Group 5 becomes "G05". The remainder keeps the code at two digits, and emplace keeps the
        // first code when a number occurs twice.
        std::snprintf(code, sizeof code, "G%02lld", static_cast<long long>(n % 100));
        groupCodes.emplace(n, code);
    }
    // Taken once, so ages and fallback dates agree over the whole run even if midnight passes.
    const Day now = today();

    sqlite3 *db = bench::openLikeProgram(path);
    // One transaction around all inserts means one commit instead of one per row. IMMEDIATE takes
    // the write lock now rather than at the first insert.
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    // The invoice categories as the conversion writes them from a settings
    // file that names none of them (as this benchmark's): empty names.
    check(sqlite3_exec(db,
                       "DELETE FROM InvoiceCodes; INSERT INTO InvoiceCodes (row_no, order_no, invoice_abbr, "
                       "invoice_desc, invoice_reportname1, invoice_reportname2, is_escrow, use_payck2) VALUES "
                       "(1, 1, 'D', '', '', '', 0, 0), (2, 2, 'E', '', '', '', 0, 0), (3, 3, 'T', '', '', '', 0, 0), "
                       "(4, 4, 'S', '', '', '', 0, 0), (5, 5, 'N', '', '', '', 0, 0), "
                       "(6, 6, ' ', ' ', ' ', ' ', 0, 0), (7, 7, ' ', ' ', ' ', ' ', 0, 0)",
                       nullptr, nullptr, nullptr),
          db);
    // Keyed by row_no, where rows 1 to 5 carry the letters D, E, T, S and N in the order postings
    // searches them. The rows are read back on the same connection, so it sees them before the
    // commit.
    std::unordered_map<int, std::string> categoryDesc;
    {
        sqlite3_stmt *s = prepare(db, "SELECT row_no, invoice_desc FROM InvoiceCodes");
        while (sqlite3_step(s) == SQLITE_ROW)
            if (const unsigned char *t = sqlite3_column_text(s, 1))
                categoryDesc[sqlite3_column_int(s, 0)] = bench::trimmed(reinterpret_cast<const char *>(t));
        sqlite3_finalize(s);
    }
    // The order of this list fixes the parameter numbers bound in the family loop: 1 to 22 are
    // single columns, then come five groups of three balances from 23 to 37. Inserting a column
    // shifts all the numbers after it.
    std::string familySql = insertSql("Family", {"acct_no",          "start_date",         "primary_lastname",
                                                 "primary_mailto",   "primary_firstname1", "primary_firstname2",
                                                 "primary_address1", "primary_address2",   "primary_city",
                                                 "primary_state",    "primary_zip",        "primary_homephone",
                                                 "primary_offphone", "primary_faxphone",   "primary_email",
                                                 "facility_abbr",    "is_inactive",        "entryfee_escrow",
                                                 "invoice_date",     "closeout_date",      "reference_no",
                                                 "datachanged_date", "prevbal_1",          "curbal_1",
                                                 "prevbaldayone_1",  "prevbal_2",          "curbal_2",
                                                 "prevbaldayone_2",  "prevbal_3",          "curbal_3",
                                                 "prevbaldayone_3",  "prevbal_4",          "curbal_4",
                                                 "prevbaldayone_4",  "prevbal_5",          "curbal_5",
                                                 "prevbaldayone_5"});
    sqlite3_stmt *fam = prepare(db, familySql);
    // The athlete loop binds these 29 columns by position, so a change here must be made there
    // too.
    sqlite3_stmt *ath = prepare(
        db,
        insertSql("AthleteZT", {"family_no",   "last_name",     "first_name",        "initial",      "pref_name",
                                "ath_sex",     "birth_date",    "ath_Age",           "group_abbr",   "subgroup_abbr",
                                "is_inactive", "facility_abbr", "pay_code",          "reg_id",       "seasonal_code",
                                "reg_type",    "citizen_of",    "dual_citizen",      "is_FinaFed",   "NRCDX_status",
                                "is_blind",    "is_deaf",       "has_physicaldisab", "is_cognitive", "ethnic_choice",
                                "reg_date",    "school_name",   "begin_date",        "comment_1"}));
    // The first eight columns match those of the History insert below, which lets postings fill
    // either statement with the same code.
    sqlite3_stmt *tr = prepare(db,
                               insertSql("Transaction",
                                         {"family_no", "posting_date", "entered_date", "trans_abbr",
                                          "trans_description", "tax_amount", "debit_amount", "credit_amount"}));
    sqlite3_stmt *hi =
        prepare(db,
                insertSql("History",
                          {"family_no", "posting_date", "entered_date", "trans_abbr", "trans_description", "tax_amount",
                           "debit_amount", "credit_amount", "trans_abbrdesc"}));

    const DbfFile &f = family;
    const int fCode = f.field("code_no"), fStart = f.field("start_date"), fLast = f.field("last_name"),
              fFirst = f.field("first_name"), fAddress = f.field("address"), fAddr1 = f.field("addr1"),
              fCounty = f.field("county"), fCity = f.field("city"), fState = f.field("state"), fZip = f.field("zip"),
              fHarea = f.field("harea"), fHome = f.field("hom_phon"), fBarea = f.field("barea"),
              fOffice = f.field("off_phon"), fExt = f.field("off_ext"), fArea2 = f.field("area_2"),
              fOffice2 = f.field("off_phon2"), fExt2 = f.field("off_ext2"), fMail = f.field("e_mail"),
              fPool = f.field("pool"), fAct = f.field("act"), fEscrow = f.field("ef_escrow"),
              fInvoice = f.field("inv_date"), fClose = f.field("close_date"), fRef = f.field("ref_no");
    int fBalances[10];
    // Even slots hold the previous balance and odd slots the current one. For b = 0 the letter is
    // d, so slot 0 is prev_d and slot 1 is cur_d.
    for (int b = 0; b < 5; ++b) {
        const std::string letter(1, "detsc"[b]);
        fBalances[2 * b] = f.field("prev_" + letter);
        fBalances[2 * b + 1] = f.field("cur_" + letter);
    }
    const DbfFile &s = swimmer;
    const int sLast = s.field("last_name"), sFirst = s.field("first_name"), sInitial = s.field("initial"),
              sPref = s.field("pref_name"), sSex = s.field("sex"), sBirth = s.field("birth"),
              sGroup = s.field("group_no"), sActive = s.field("active"), sPool = s.field("pool"),
              sPay = s.field("paycod1"), sReg = s.field("reg"), sRegType = s.field("regtype"),
              sCitizen = s.field("cit_zen"), sFina = s.field("fina_yes"), sRegStat = s.field("reg_stat"),
              sDis = s.field("dis_abil"), sEth = s.field("eth_city"), sRegDate = s.field("reg_date"),
              sSchool = s.field("schl_name"), sBegin = s.field("begin_date"), sSwimNo = s.field("swim_no");
    // Stands in for a missing start or birth date and is written as datachanged_date for all
    // families.
    const std::string todayText = stored(now);

    // Writes one family's postings from either table. `closed` must go with the History statement,
    // since parameter 9 exists only there.
    const auto postings = [&](const DbfFile &t, const std::vector<size_t> &rows, sqlite3_stmt *ins,
                              std::int64_t familyNo, bool closed) {
        const int a = t.field("a"), post = t.field("post_dat"), entry = t.field("entrydate"),
                  desc = t.field("descript"), tax = t.field("taxch"), charges = t.field("charges"),
                  credits = t.field("credits");
        for (const size_t r : rows) {
            const std::string_view letter = firstChar(t.raw(r, a));
            // The letter's place in this string, plus one, is the row number of its category.
            // Records with a blank or any other letter are left out.
            const size_t position = std::string_view("DETSN").find(letter);
            if (letter == " " || position == std::string_view::npos)
                continue;
            // Tax is stored on its own and also added to the debit: charges of 45.00 with tax of
            // 3.60 give a tax of 36000 and a debit of 486000. Credits are taken as they are.
            const std::int64_t taxAmount = money(t.raw(r, tax));
            sqlite3_bind_int64(ins, 1, familyNo);
            date(ins, 2, day(t.raw(r, post)));
            date(ins, 3, day(t.raw(r, entry)));
            text(ins, 4, letter);
            text(ins, 5, t.raw(r, desc));
            sqlite3_bind_int64(ins, 6, taxAmount);
            sqlite3_bind_int64(ins, 7, money(t.raw(r, charges)) + taxAmount);
            sqlite3_bind_int64(ins, 8, money(t.raw(r, credits)));
            if (closed) {
                // "D" is at position 0 and looks up row 1, "N" at position 4 looks up row 5.
                const auto d = categoryDesc.find(int(position) + 1);
                if (d == categoryDesc.end())
                    sqlite3_bind_null(ins, 9);
                else
                    text(ins, 9, d->second);
            }
            step(db, ins);
        }
    };

    std::unordered_set<std::int64_t> seen;
    std::string first1, first2;
    const std::vector<size_t> none;
    // Follows file order and writes a family together with its athletes and postings before going
    // on, so rows of one family lie next to each other in each table.
    for (size_t r = 0; r < f.count(); ++r) {
        if (f.deleted(r))
            continue;
        const std::int64_t acctNo = std::llround(number(f.raw(r, fCode)));
        const std::string_view last = f.raw(r, fLast), first = f.raw(r, fFirst);
        splitCouple(first, first1, first2);
        const Day start = day(f.raw(r, fStart));
        sqlite3_bind_int64(fam, 1, acctNo);
        text(fam, 2, start.valid() ? stored(start) : todayText);
        text(fam, 3, last);
        // The joined text lives until the end of this statement, and text has copied the bytes by
        // then, so cutting a view of it to 40 bytes is fine.
        text(fam, 4, cut(std::string(bench::trimmed(first)) + ' ' + std::string(bench::trimmed(last)), 40));
        text(fam, 5, first1);
        text(fam, 6, first2);
        text(fam, 7, f.raw(r, fAddress));
        // The joining blank is added even when both parts are empty, so the column then holds a
        // single blank.
        text(fam, 8,
             cut(std::string(bench::trimmed(f.raw(r, fAddr1))) + ' ' + std::string(bench::trimmed(f.raw(r, fCounty))),
                 30));
        text(fam, 9, f.raw(r, fCity));
        text(fam, 10, f.raw(r, fState));
        text(fam, 11, f.raw(r, fZip));
        text(fam, 12, phone(f.raw(r, fHarea), f.raw(r, fHome), {}));
        text(fam, 13, phone(f.raw(r, fBarea), f.raw(r, fOffice), f.raw(r, fExt)));
        text(fam, 14, phone(f.raw(r, fArea2), f.raw(r, fOffice2), f.raw(r, fExt2)));
        text(fam, 15, f.raw(r, fMail));
        text(fam, 16, firstChar(f.raw(r, fPool)));
        // An exact "N" marks the family inactive; a blank or missing field leaves it active.
        sqlite3_bind_int(fam, 17, f.raw(r, fAct) == "N" ? 1 : 0);
        sqlite3_bind_int64(fam, 18, money(f.raw(r, fEscrow)));
        date(fam, 19, day(f.raw(r, fInvoice)));
        date(fam, 20, day(f.raw(r, fClose)));
        text(fam, 21, f.raw(r, fRef));
        text(fam, 22, todayText);
        // Binds previous balance, current balance and a zero for each group. For b = 0 these are
        // parameters 23, 24 and 25, and a cur_d of "125.50" goes into 24 as 1255000.
        for (int b = 0; b < 5; ++b) {
            sqlite3_bind_int64(fam, 23 + 3 * b, money(f.raw(r, fBalances[2 * b])));
            sqlite3_bind_int64(fam, 24 + 3 * b, money(f.raw(r, fBalances[2 * b + 1])));
            sqlite3_bind_int64(fam, 25 + 3 * b, 0);
        }
        step(db, fam);
        // Athletes and postings refer to the new row's id, not to the account number. It must be
        // read here, because the next insert on this connection changes it.
        const std::int64_t familyNo = sqlite3_last_insert_rowid(db);
        if (!seen.insert(acctNo).second)
            continue; // a number used twice: the later family gets no swimmers or postings

        const auto swimmers = swimmersOf.find(acctNo);
        for (const size_t a : swimmers == swimmersOf.end() ? none : swimmers->second) {
            const Day birth = day(s.raw(a, sBirth));
            const std::string_view sex = s.raw(a, sSex), regType = s.raw(a, sRegType), citizen = s.raw(a, sCitizen),
                                   dis = s.raw(a, sDis), eth = s.raw(a, sEth);
            sqlite3_bind_int64(ath, 1, familyNo);
            text(ath, 2, s.raw(a, sLast));
            text(ath, 3, s.raw(a, sFirst));
            text(ath, 4, firstChar(s.raw(a, sInitial)));
            text(ath, 5, s.raw(a, sPref));
            text(ath, 6, sex.empty() ? std::string_view("M") : sex.substr(0, 1));
            // Without a birth date the athlete gets today's date and, on the next line, age 0, so
            // the two columns agree.
            text(ath, 7, birth.valid() ? stored(birth) : todayText);
            sqlite3_bind_int(ath, 8, birth.valid() ? ageOn(birth, now) : 0);
            const std::string_view groupNo = s.raw(a, sGroup);
            // A blank group number would parse as 0 and could match a group numbered 0, so it is
            // ruled out before the lookup.
            const auto code = groupNo.empty() ? groupCodes.end() : groupCodes.find(std::llround(number(groupNo)));
            text(ath, 9, code == groupCodes.end() ? std::string_view(" ") : std::string_view(code->second));
            text(ath, 10, " ");
            sqlite3_bind_int(ath, 11, s.raw(a, sActive) == "N" ? 1 : 0);
            text(ath, 12, firstChar(s.raw(a, sPool)));
            text(ath, 13, s.raw(a, sPay));
            text(ath, 14, s.raw(a, sReg));
            // The values for a type not listed below. S and T are both written as type U and told
            // apart by the seasonal code 1 or 2, while L and M keep the blank code.
            const char *seasonal = " ", *type = "N";
            if (regType == "U")
                seasonal = "N", type = "U";
            else if (regType == "S")
                seasonal = "1", type = "U";
            else if (regType == "T")
                seasonal = "2", type = "U";
            else if (regType == "L" || regType == "M")
                type = regType == "L" ? "L" : "M";
            text(ath, 15, seasonal);
            text(ath, 16, type);
            // Both Y and D count as citizens, and D also sets the dual flag below.
            if (citizen == "Y" || citizen == "D")
                text(ath, 17, "USA");
            else
                sqlite3_bind_null(ath, 17);
            sqlite3_bind_int(ath, 18, citizen == "D" ? 1 : 0);
            const std::string_view fina = leftTrimmed(s.raw(a, sFina));
            sqlite3_bind_int(ath, 19, !fina.empty() && (std::toupper(fina[0]) == 'Y' || std::toupper(fina[0]) == 'T'));
            text(ath, 20, s.raw(a, sRegStat));
            // The letters may stand anywhere in the field, and each sets its own flag: "AC" gives
            // 1, 0, 1, 0 for parameters 21 to 24.
            for (int d = 0; d < 4; ++d)
                sqlite3_bind_int(ath, 21 + d, dis.find("ABCD"[d]) != std::string_view::npos ? 1 : 0);
            const auto ethnic = [&](size_t i) {
                if (i >= eth.size() || eth[i] == ' ')
                    return 0;
                // The code is the letter's first place in this string, counted from 1: W gives 1
                // and Q gives 2. A missing, blank or unknown letter gives 0.
                const size_t at = std::string_view("WQRSTUVW").find(char(std::toupper(eth[i])));
                return at == std::string_view::npos ? 0 : int(at) + 1;
            };
            const int e1 = ethnic(0), e2 = ethnic(1);
            // Two codes are joined as tens and units, so "QR" gives 23. When one of them is 0 the
            // other stands alone: "Q" and " Q" both give 2. As no code exceeds 7, the digits can't
            // run together.
            sqlite3_bind_int(ath, 25, e2 == 0 ? e1 : e1 == 0 ? e2 : e1 * 10 + e2);
            date(ath, 26, day(s.raw(a, sRegDate)));
            text(ath, 27, s.raw(a, sSchool));
            date(ath, 28, day(s.raw(a, sBegin)));
            const auto note = commentOf.find(std::llround(number(s.raw(a, sSwimNo))));
            // A blank swimmer number would look up key 0 and could pick up a comment that has no
            // number either, hence the second test.
            if (note != commentOf.end() && !s.raw(a, sSwimNo).empty()) {
                // Further comment records of the same swimmer are not used. The list can't be
                // empty, because byKey creates an entry only when it adds a record.
                const size_t c = note->second.front();
                text(ath, 29,
                     std::string(bench::trimmed(comments.raw(c, comments.field("comment1")))) + ' '
                         + std::string(bench::trimmed(comments.raw(c, comments.field("comment2")))));
            } else {
                sqlite3_bind_null(ath, 29);
            }
            step(db, ath);
        }
        const auto open = transOf.find(acctNo);
        postings(trans, open == transOf.end() ? none : open->second, tr, familyNo, false);
        const auto closed = historyOf.find(acctNo);
        postings(history, closed == historyOf.end() ? none : closed->second, hi, familyNo, true);
    }
    // The statements must be finalized first, since sqlite3_close refuses to close a connection
    // that still has open ones.
    for (sqlite3_stmt *st : {fam, ath, tr, hi})
        sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

// The rows of the converted tables, to show both sides wrote the same.
std::string tableCounts(const std::string &path)
{
    sqlite3 *db = bench::openLikeProgram(path, false);
    std::string out;
    for (const char *t : {"Family", "AthleteZT", "Transaction", "History"}) {
        // With the default counts, the rows largeClub builds come to 5000 families, 12000
        // athletes, 200000 open and 50000 closed-out postings.
        sqlite3_stmt *s = prepare(db, std::string("SELECT COUNT(*) FROM \"") + t + "\"");
        sqlite3_step(s);
        out += std::string(out.empty() ? "" : ", ") + t + " " + std::to_string(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString keep;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a(argv[i]);
        // The text after the option goes through atoi, which gives 0 when there is no number, and
        // max raises that to 1. Arguments that match no option are ignored.
        const auto count = [&](std::string_view option, int &n) {
            if (a.substr(0, option.size()) == option)
                n = std::max(1, std::atoi(argv[i] + option.size()));
        };
        count("--families=", kFamilies);
        count("--swimmers=", kSwimmers);
        count("--transactions=", kTransactions);
        if (a.substr(0, 7) == "--keep=")
            keep = QString::fromLocal8Bit(argv[i] + 7);
    }
    // The folder and all databases in it are removed when main returns, so --keep has to copy them
    // before that.
    QTemporaryDir dir;
    const QString source = dir.filePath("DOS");
    std::printf("Writing the DOS tables...\n");
    if (!fx::writeDosFolder(source, largeClub()))
        return 1;

    const QString converted = dir.filePath("Converted.zdb");
    // The request is filled once and used again for each run; the target file is removed
    // beforehand by the callable passed with it.
    dos::ConversionRequest request;
    request.sourceFolder = source;
    request.tables = dos::DosTablesIn(source, false);
    request.newDatabasePath = converted;
    request.stagingFolder = dir.filePath("work");
    // The raw side starts from a copy of a new club database made once
    // beforehand (the copy is timed: the conversion makes its new database).
    const QString empty = dir.filePath("Empty.zdb"), raw = dir.filePath("Raw.zdb");
    {
        // The inner block destroys the Database object before the raw side starts to copy its
        // file.
        std::unique_ptr<db::Database> made;
        if (!CreateNewDataDatabase(empty, made))
            return 1;
    }
    const std::string rawPath = QFile::encodeName(raw).toStdString(),
                      emptyPath = QFile::encodeName(empty).toStdString();
    // The two sides in turn, each into its own new club database.
    const bench::PairedSamples runs = bench::timePairs(
        bench::kRuns, [&] { QFile::remove(converted); },
        [&] {
            const dos::ConversionResult r = dos::ConvertDatabase(request);
            // A failed conversion ends the program, so its time never enters the medians.
            if (!r.ok) {
                std::fprintf(stderr, "conversion failed at %s: %s\n", qPrintable(r.failedStep), qPrintable(r.message));
                std::exit(1);
            }
        },
        [&] { std::filesystem::remove(rawPath); },
        [&] {
            // copy_file throws when the target exists, so the callable above must have removed the
            // last run's file.
            std::filesystem::copy_file(emptyPath, rawPath);
            rawConversion(QFile::encodeName(source).toStdString(), rawPath);
        });
    // Counts the databases left by the last run of each side, after the timing is over.
    std::printf("rows written: program %s; raw %s\n", tableCounts(QFile::encodeName(converted).toStdString()).c_str(),
                tableCounts(rawPath).c_str());
    std::printf("DOS conversion of %d families, %d swimmers, %d transactions beside a raw read of the same "
                "tables writing the same rows through SQLite, medians of %d runs:\n",
                kFamilies, kSwimmers, kTransactions, bench::kRuns);
    bench::printRatio("DOS conversion", runs.program.median(), runs.raw.median(), bench::kGoal);
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        for (const auto &[from, to] : {std::pair{converted, "program.zdb"}, std::pair{raw, "raw.zdb"}}) {
            // QFile::copy doesn't overwrite, so a file kept from an earlier run has to go first.
            QFile::remove(QDir(keep).filePath(QLatin1String(to)));
            QFile::copy(from, QDir(keep).filePath(QLatin1String(to)));
        }
    }
    return 0;
}
