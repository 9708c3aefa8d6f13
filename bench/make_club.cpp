// make_club: writes a large club database for timing heavy operations.
//   make_club [--accounts N] [--athletes N] [--postings N] [--seed S] OUTPUT.zdb
// --athletes and --postings are averages per account.
#include "club_rows.h"
#include "club_tables.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a large club database."));
    parser.addHelpOption();
    const QCommandLineOption accounts(QStringLiteral("accounts"), QStringLiteral("Number of accounts."),
                                      QStringLiteral("N"), QStringLiteral("5000"));
    const QCommandLineOption athletes(QStringLiteral("athletes"),
                                      QStringLiteral("Athletes per account (average)."), QStringLiteral("N"),
                                      QStringLiteral("8"));
    const QCommandLineOption postings(QStringLiteral("postings"),
                                      QStringLiteral("Postings per account (average)."), QStringLiteral("N"),
                                      QStringLiteral("100"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the generator."),
                                  QStringLiteral("S"), QStringLiteral("1"));
    parser.addOptions({accounts, athletes, postings, seed});
    parser.addPositionalArgument(QStringLiteral("output"),
                                 QStringLiteral("The database file to write (must not exist)."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    zt::bench::ClubSize size;
    bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
    size.accounts = parser.value(accounts).toInt(&ok1);
    size.athletesPerAccount = parser.value(athletes).toInt(&ok2);
    size.postingsPerAccount = parser.value(postings).toInt(&ok3);
    const quint32 s = parser.value(seed).toUInt(&ok4);
    if (!ok1 || !ok2 || !ok3 || !ok4 || size.accounts < 1 || size.athletesPerAccount < 0 ||
        size.postingsPerAccount < 0) {
        std::fprintf(stderr,
                     "make_club: the sizes and the seed must be whole numbers (accounts at least 1)\n");
        return 2;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        zt::db::Database db = zt::db::Database::create(parser.positionalArguments().first());
        zt::bench::createClubTables(db);
        const qint64 rows = zt::bench::fillClub(db, size, s);
        std::printf("%lld rows written to %s in %.1f s\n", static_cast<long long>(rows),
                    qPrintable(db.path()), double(timer.elapsed()) / 1000.0);
    } catch (const zt::DbError &e) {
        std::fprintf(stderr, "make_club: error %d: %s\n", e.number(), qPrintable(e.description()));
        return 1;
    }
    return 0;
}
