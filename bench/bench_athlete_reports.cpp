// The athlete roster of the large club: GetAthletesForReports filling
// RATHINFO with every athlete, beside raw SQLite reading the same athlete
// rows and writing the same number of rows into RATHINFO in one
// transaction; then the roster layout rendered to PDF. Prints the median of
// three runs of each side, their ratio (goal: at most 2) and the pages per
// second of the rendering (goal: more than 50). Run by hand:
//   build-dir/bench/bench_athlete_reports [--club=PATH.zdb]
// Without --club a club of make_club's default size is written first.
#include "bench_support.h"
#include "real_club.h"

#include "core/globals.h"
#include "platform/db/statement.h"
#include "platform/db/table_schema.h"
#include "platform/db/transaction.h"
#include "platform/prompt/scripted_prompter.h"
#include "platform/report/layout.h"
#include "platform/report/report_output.h"
#include "reports/athletes/athlete_rows.h"
#include "reports/athletes/report_text.h"
#include "reports/engine/report_tables.h"

#include <algorithm>
#include <cstdio>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

using namespace zt;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Every active athlete in name order, as the roster reads them, and the
// same 26 columns written into RATHINFO: the name joined, the age worked out,
// every other column copied as stored.
qint64 rawRoster(db::Database &club, db::Database &work)
{
    work.execute(QStringLiteral("DELETE FROM RATHINFO"));
    db::Transaction tx(work);
    db::Statement read(club,
                       QStringLiteral("select * from athletezt where Ath_no <> 0 and not is_inactive "
                                      "Order by Last_name,First_name,Initial"));
    const QStringList copied = {"is_inactive", "group_abbr", "class_year", "citizen_of",    "ath_no",    "last_name",
                                "first_name",  "pref_name",  "initial",    "middle_name",   "ath_email", "ath_phone",
                                "ath_sex",     "birth_date", "reg_id",     "facility_abbr", "begin_date"};
    const QStringList target = {"INACTIVE", "GROUPCODES", "CLASS",   "CITIZEN",          "ATHLETE",      "LAST",
                                "FIRST",    "PREF",       "INITIAL", "middle_name",      "ath_email",    "ath_phone",
                                "SEX",      "BIRTH",      "ID_NO",   "athfacility_abbr", "athbegin_date"};
    QList<int> columns;
    for (const QString &c : copied)
        columns.append(read.columnIndex(c));
    const QString others = QStringLiteral("NAME, AGE, group_name, group_sort, TEAM1, TNAME, LSC, TEAM2, TEAM3");
    db::Statement write(work,
                        QStringLiteral("INSERT INTO RATHINFO (%1, %2) VALUES (%3)")
                            .arg(target.join(QStringLiteral(", ")), others,
                                 QStringList(target.size() + 9, QStringLiteral("?")).join(QStringLiteral(", "))));
    const int last = read.columnIndex(QStringLiteral("last_name")),
              first = read.columnIndex(QStringLiteral("first_name"));
    const int birth = read.columnIndex(QStringLiteral("birth_date"));
    const QDate today = QDate::currentDate();
    qint64 rows = 0;
    while (read.next()) {
        int position = 1;
        for (int c : columns)
            write.bind(position++, read.value(c));
        const QDate born = read.date(birth);
        write.bind(position++, read.text(last) + QStringLiteral(", ") + read.text(first));
        write.bind(position++, born.isValid() ? today.year() - born.year() : 0);
        for (const char *text : {" ", " ", "RSC", "Riverside Swim Club", "", "", ""})
            write.bind(position++, QString::fromLatin1(text));
        write.execute();
        ++rows;
    }
    tx.commit();
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QString clubPath;
    std::vector<char *> rest = bench::takeClubOption(argc, argv, clubPath);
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
        db::Database work = db::Database::create(dir.filePath(QStringLiteral("ZTReports.db")));
        db::createTable(work, reports::reportTableDef(QStringLiteral("RATHINFO")));
        gAsOfDate = QDate::currentDate();

        reports::ReportFilter filter;
        reports::AthleteReportRequest request;
        request.orderBy = reports::gAthleteSortOrder(filter);
        request.ageMode = 1;

        std::vector<double> built, raw, rendered;
        qint64 rows = 0;
        int pages = 0;
        const QString layoutPath =
            QDir(QStringLiteral(ZT_BENCH_SOURCE_DIR "/resources/reports")).filePath(QStringLiteral("ZTAthRoster.ztr"));
        const report::Layout layout = report::readLayout(layoutPath);
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer t;
            t.start();
            rows = rawRoster(club, work);
            raw.push_back(t.nsecsElapsed() / 1e6);

            t.restart();
            if (!reports::GetAthletesForReports(club, work, filter, request))
                throw std::runtime_error("the roster found no athlete");
            built.push_back(t.nsecsElapsed() / 1e6);

            // Rendering from the rows the builder wrote.
            report::ReportData data;
            const db::ResultSet set = work.select(QStringLiteral("SELECT * FROM RATHINFO ORDER BY rowid"));
            auto columns = std::make_shared<report::Record::Columns>();
            for (int i = 0; i < set.columns.size(); ++i)
                columns->insert(set.columns.at(i).toLower(), i);
            for (const QVariantList &r : set.rows)
                data.rows.append(report::Record(columns, r));
            t.restart();
            QString error;
            if (!report::writeReportPdf(layout, data, {}, dir.filePath(QStringLiteral("roster.pdf")), &error, &pages))
                throw std::runtime_error(error.toStdString());
            rendered.push_back(t.nsecsElapsed() / 1e6);
        }
        const double b = median(built), r = median(raw), p = median(rendered);
        std::printf("The machine may be busy with other work: re-run on a quiet machine for figures to quote.\n");
        std::printf("roster rows: %lld (raw side wrote %lld)\n",
                    static_cast<long long>(work.scalar(QStringLiteral("SELECT COUNT(*) FROM RATHINFO")).toLongLong()),
                    static_cast<long long>(rows));
        std::printf("build: %.1f ms, raw SQLite: %.1f ms, ratio %.2f (goal at most 2)\n", b, r, b / r);
        std::printf("render: %d pages in %.1f ms, %.0f pages per second (goal more than 50)\n", pages, p,
                    pages / (p / 1000.0));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_athlete_reports: %s\n", e.what());
        return 1;
    }
    return 0;
}
