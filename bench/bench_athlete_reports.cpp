// The athlete roster of the large club: GetAthletesForReports filling
// RATHINFO with every athlete, beside raw SQLite (the sqlite3 C API) reading
// the same athlete columns and writing the same RATHINFO rows and columns in
// one transaction into a work database of its own; then the roster layout
// rendered to PDF. Prints the medians of five runs of each side, their ratio
// (goal: 1.5) and the pages per second of the rendering (goal: more than 50).
// Run by hand:
//   build-dir/bench/bench_athlete_reports [--club=PATH.zdb] [--no-render]
// Without --club a club of make_club's default size is written first.
#include "bench_support.h"
#include "raw_sqlite.h"
#include "real_club.h"

#include "core/club_options.h"
#include "core/database_settings.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/table_schema.h"
#include "platform/db/transaction.h"
#include "platform/prompt/scripted_prompter.h"
#include "platform/report/layout.h"
#include "platform/report/report_output.h"
#include "reports/athlete_rows/athlete_rows.h"
#include "reports/athlete_rows/report_text.h"
#include "reports/engine/report_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

using namespace zt;

namespace {

// Every active athlete in name order, the same 25 columns the roster reads,
// and the same 26 columns written into RATHINFO in one transaction after
// emptying it: group and subgroup joined, the name made and cut to its
// column, the age on the as-of day worked out, the club's team codes, the
// class, citizenship, e-mail, phone and ID number as text (Null as the empty
// text, as the program reads them), every other column copied as read. Kept
// out of line so that an instruction count can name it.
[[gnu::noinline]] qint64 rawRoster(bench::RawDb &club, bench::RawDb &work, const QDate &asOf)
{
    work.exec("DELETE FROM RATHINFO");
    work.exec("BEGIN");
    bench::RawStmt read(club,
                        "select ath_no, family_no, is_inactive, group_abbr, subgroup_abbr, sxgroup_abbr, "
                        "sxsubgroup_abbr, class_year, citizen_of, last_name, first_name, initial, pref_name, "
                        "middle_name, ath_email, ath_phone, ath_sex, birth_date, reg_id, facility_abbr, begin_date, "
                        "use_secondary, CusPrompt1, CusPrompt2, CusPrompt3 from athletezt where Ath_no <> 0 "
                        "and not is_inactive Order by Last_name,First_name,Initial");
    bench::RawStmt write(work,
                         "INSERT INTO RATHINFO (INACTIVE, GROUPCODES, group_name, group_sort, CLASS, CITIZEN, "
                         "ATHLETE, NAME, LAST, FIRST, PREF, INITIAL, middle_name, ath_email, ath_phone, AGE, SEX, "
                         "BIRTH, ID_NO, athfacility_abbr, athbegin_date, TEAM1, TNAME, LSC, TEAM2, TEAM3) "
                         "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const std::string team = gTeamAbbr.toStdString(), teamName = gTeamName.toStdString(),
                      lsc = gDefaultLSC.toStdString();
    const int asOfKey = asOf.year() * 10000 + asOf.month() * 100 + asOf.day();
    std::string groups, name;
    qint64 rows = 0;
    // A column as text, Null as the empty text (a null view would bind Null).
    const auto text = [&read](int c) {
        const std::string_view t = read.text(c);
        return t.data() ? t : std::string_view("");
    };
    while (read.next()) {
        const std::string_view group = bench::trimmed(read.text(3)), subgroup = bench::trimmed(read.text(4));
        groups.assign(group);
        if (!subgroup.empty())
            groups.append(groups.empty() ? "" : "/").append(subgroup);
        const std::string_view last = bench::trimmed(read.text(9)), first = bench::trimmed(read.text(10)),
                               initial = bench::trimmed(read.text(11)), pref = bench::trimmed(read.text(12));
        name.assign(last).append(", ").append(pref.empty() ? first : pref);
        if (gShowMI && !initial.empty())
            name.append(" ").append(initial);
        // The age in whole years on the as-of day, from "yyyy-MM-dd..." text.
        int age = 0;
        const std::string_view born = read.text(17);
        if (born.size() >= 10) {
            const auto digits = [&](size_t at, size_t n) {
                int v = 0;
                for (size_t i = at; i < at + n; ++i)
                    v = v * 10 + (born[i] - '0');
                return v;
            };
            const int y = digits(0, 4), md = digits(5, 2) * 100 + digits(8, 2);
            age = asOfKey / 10000 - y - (asOfKey % 10000 < md ? 1 : 0);
        }
        write.bindColumn(1, read.handle(), 2)
            .bind(2, std::string_view(groups))
            .bind(3, std::string_view(" "))
            .bind(4, std::string_view(" "))
            .bind(5, text(7))
            .bind(6, text(8))
            .bindColumn(7, read.handle(), 0)
            .bind(8, std::string_view(name).substr(0, 62));
        for (int c = 9, from = 9; from <= 13; ++c, ++from) // LAST .. middle_name
            write.bindColumn(c, read.handle(), from == 11 ? 12 : from == 12 ? 11 : from);
        write.bind(14, text(14))
            .bind(15, text(15))
            .bind(16, std::int64_t(age))
            .bindColumn(17, read.handle(), 16)
            .bindColumn(18, read.handle(), 17)
            .bind(19, text(18))
            .bindColumn(20, read.handle(), 19)
            .bindColumn(21, read.handle(), 20)
            .bind(22, std::string_view(team))
            .bind(23, std::string_view(teamName))
            .bind(24, std::string_view(lsc))
            .bind(25, std::string_view(""))
            .bind(26, std::string_view(""));
        write.run();
        ++rows;
    }
    work.exec("COMMIT");
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QString clubPath;
    std::vector<char *> rest = bench::takeClubOption(argc, argv, clubPath);
    // --no-render: the row building alone (for an instruction count under callgrind).
    const auto noRender =
        std::find_if(rest.begin(), rest.end(), [](const char *a) { return std::strcmp(a, "--no-render") == 0; });
    const bool render = noRender == rest.end();
    if (!render)
        rest.erase(noRender);
    int restCount = int(rest.size());
    QApplication app(restCount, rest.data());
    ui::ScriptedPrompter prompts;
    ui::setPrompter(&prompts);
    QTemporaryDir dir;
    try {
        if (clubPath.isEmpty()) {
            clubPath = dir.filePath(QStringLiteral("BigClub.zdb"));
            std::printf("writing a large club to %s ...\n", qPrintable(clubPath));
            bench::makeRealClub(clubPath, bench::RealClubSize{});
        }
        db::Database club(clubPath, db::OpenMode::Exclusive);
        club.setPageCache(db::ClubPageCacheKiB); // as the program's club connection
        db::Database work = db::Database::create(dir.filePath(QStringLiteral("ZTReports.db")));
        db::createTable(work, reports::reportTableDef(QStringLiteral("RATHINFO")));
        // The raw side writes a work database of its own: both keep their
        // connections open through the runs.
        const QString rawWorkPath = dir.filePath(QStringLiteral("RawReports.db"));
        {
            db::Database made = db::Database::create(rawWorkPath);
            db::createTable(made, reports::reportTableDef(QStringLiteral("RATHINFO")));
        }
        // The raw side opens the club as the program does (exclusive locking
        // mode, the club's page cache); both only read it, so both keep a
        // shared lock on it, each with a cache of its own.
        bench::RawDb rawClub(clubPath.toStdString());
        bench::RawDb rawWork(rawWorkPath.toStdString(), true, bench::kScratchPageCache);
        gAsOfDate = QDate::currentDate();

        reports::ReportFilter filter;
        reports::AthleteReportRequest request;
        request.orderBy = reports::gAthleteSortOrder(filter);
        request.ageMode = 1;

        bench::Samples built, raw;
        std::vector<double> rendered;
        qint64 rows = 0;
        int pages = 0;
        const QString layoutPath =
            QDir(QStringLiteral(ZT_BENCH_SOURCE_DIR "/resources/reports")).filePath(QStringLiteral("ZTAthRoster.ztr"));
        const report::Layout layout = report::readLayout(layoutPath);
        for (int run = 0; run < bench::kRuns; ++run) {
            // The two sides in turn, the raw side first in every other run.
            const auto rawRun = [&] {
                raw.add(bench::timeOnce([&] { rows = rawRoster(rawClub, rawWork, gAsOfDate); }));
            };
            if (run % 2 == 1)
                rawRun();
            built.add(bench::timeOnce([&] {
                if (!reports::GetAthletesForReports(club, work, filter, request))
                    throw std::runtime_error("the roster found no athlete");
            }));
            if (run % 2 == 0)
                rawRun();

            if (!render)
                continue;
            // Rendering from the rows the builder wrote.
            report::ReportData data;
            const db::ResultSet set = work.select(QStringLiteral("SELECT * FROM RATHINFO ORDER BY rowid"));
            auto columns = std::make_shared<report::Record::Columns>();
            for (int i = 0; i < set.columns.size(); ++i)
                columns->insert(set.columns.at(i).toLower(), i);
            for (const QVariantList &r : set.rows)
                data.rows.append(report::Record(columns, r));
            QString error;
            const bench::Timing t = bench::timeOnce([&] {
                if (!report::writeReportPdf(layout, data, {}, dir.filePath(QStringLiteral("roster.pdf")), &error,
                                            &pages))
                    throw std::runtime_error(error.toStdString());
            });
            rendered.push_back(t.wallMs);
        }
        const double p = bench::medianOf(rendered);
        std::printf("The machine may be busy with other work: re-run on a quiet machine for figures to quote.\n");
        std::printf("roster rows: %lld (raw side wrote %lld)\n",
                    static_cast<long long>(work.scalar(QStringLiteral("SELECT COUNT(*) FROM RATHINFO")).toLongLong()),
                    static_cast<long long>(rows));
        std::printf("rows that differ between the two sides: %lld\n",
                    static_cast<long long>(bench::differingRows(work.handle(), rawWork.handle(), "RATHINFO")));
        bench::printRatio("athlete roster rows", built.median(), raw.median(), bench::kGoal);
        if (render)
            std::printf("render: %d pages in %.1f ms, %.0f pages per second (goal more than 50)\n", pages, p,
                        pages / (p / 1000.0));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_athlete_reports: %s\n", e.what());
        return 1;
    }
    return 0;
}
