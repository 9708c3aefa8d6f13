// make_club: writes a large club database for timing heavy operations,
// through the program's own new-database routine and table definitions.
//   make_club [--accounts N] [--athletes N] [--postings N] [--history P] [--seed S]
//             [--layout account|posting] OUTPUT.zdb
// --layout posting writes the same club with its open lines and history in
// posting order, as years of monthly billing leave them. The line "sums:"
// is the same for both layouts of one size and seed, and the club is
// refused when an account's balances disagree with its rows.
#include "real_club.h"

#include "platform/db/db_error.h"

#include <cstdio>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <stdexcept>

// Reads the options, has makeRealClub write the file, then opens it again and checks it with
// realClubSums. The exit code is 2 when the command line is refused, which happens before the
// output path is used, and 1 when the writing fails or an account's balances disagree with its
// rows.
int main(int argc, char **argv)
{
    // The new-database routine reports through the message boxes, which need a GUI application.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a large club database."));
    parser.addHelpOption();
    const QCommandLineOption accounts(QStringLiteral("accounts"), QStringLiteral("Number of accounts."),
                                      QStringLiteral("N"), QStringLiteral("5000"));
    const QCommandLineOption athletes(QStringLiteral("athletes"), QStringLiteral("Number of athletes."),
                                      QStringLiteral("N"), QStringLiteral("12000"));
    const QCommandLineOption postings(QStringLiteral("postings"),
                                      QStringLiteral("Number of postings, open and closed out."), QStringLiteral("N"),
                                      QStringLiteral("250000"));
    const QCommandLineOption history(QStringLiteral("history"),
                                     QStringLiteral("Percent of the postings already closed out."), QStringLiteral("P"),
                                     QStringLiteral("40"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the generator."), QStringLiteral("S"),
                                  QStringLiteral("1"));
    const QCommandLineOption layout(
        QStringLiteral("layout"),
        QStringLiteral("Where the postings sit: account (each account's together) or posting "
                       "(in posting order)."),
        QStringLiteral("L"), QStringLiteral("account"));
    parser.addOptions({accounts, athletes, postings, history, seed, layout});
    parser.addPositionalArgument(QStringLiteral("output"),
                                 QStringLiteral("The club database file to write (.zdb, must not exist)."));
    // process() prints a message and ends the program by itself on --help or an unknown option, so
    // the code below it sees only options declared above.
    parser.process(app);
    // showHelp ends the program with code 2, so the call of first() further down has exactly one
    // path to take.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    zt::bench::RealClubSize size;
    // One flag for each number, because toInt and toUInt give 0 for text they cannot read and 0 is
    // a valid history share, count of athletes or seed. With --history abc historyPercent becomes
    // 0, and ok[3] is what tells it from --history 0.
    bool ok[5] = {};
    size.accounts = parser.value(accounts).toInt(&ok[0]);
    size.athletes = parser.value(athletes).toInt(&ok[1]);
    size.postings = parser.value(postings).toInt(&ok[2]);
    size.historyPercent = parser.value(history).toInt(&ok[3]);
    const quint32 s = parser.value(seed).toUInt(&ok[4]);
    const QString layoutName = parser.value(layout);
    // "account" keeps the layout RealClubSize starts with. The comparison is exact, so "Posting"
    // with a capital is refused like any other word.
    if (layoutName == QStringLiteral("posting")) {
        size.layout = zt::bench::ClubLayout::Posting;
    } else if (layoutName != QStringLiteral("account")) {
        std::fprintf(stderr, "make_club: --layout is account or posting\n");
        return 2;
    }
    // At least one account is needed because makeRealClub divides the athletes and the postings by
    // the number of accounts. Athletes and postings may be 0.
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || !ok[4] || size.accounts < 1 || size.athletes < 0 || size.postings < 0
        || size.historyPercent < 0 || size.historyPercent > 100) {
        std::fprintf(stderr,
                     "make_club: the sizes and the seed must be whole numbers (accounts at least 1, "
                     "history 0 to 100)\n");
        return 2;
    }
    const QString path = parser.positionalArguments().first();
    try {
        QElapsedTimer timer;
        timer.start();
        // The connection that writes the club is local to makeRealClub and is gone when it
        // returns, so the time printed below takes in creating, filling, committing and closing
        // the file. The counts in n were tallied during the writing, not read back.
        const zt::bench::RealClubCounts n = zt::bench::makeRealClub(path, size, s);
        std::printf("%lld accounts, %lld athletes, %lld open postings, %lld closed-out postings, %lld splits "
                    "(%lld rows) written to %s in %.1f s\n",
                    static_cast<long long>(n.accounts), static_cast<long long>(n.athletes),
                    static_cast<long long>(n.transactions), static_cast<long long>(n.history),
                    static_cast<long long>(n.splits), static_cast<long long>(n.total()), qPrintable(path),
                    double(timer.elapsed()) / 1000.0);
        // A new connection, so that the sums come from what the file holds after the commit.
        zt::db::Database club(path, zt::db::OpenMode::Exclusive);
        const zt::bench::RealClubSums sums = zt::bench::realClubSums(club);
        std::printf("sums: %lld accounts, %lld athletes, %lld open lines net %lld, %lld history lines net %lld, "
                    "%lld splits total %lld\n",
                    static_cast<long long>(sums.accounts), static_cast<long long>(sums.athletes),
                    static_cast<long long>(sums.openLines), static_cast<long long>(sums.openNet),
                    static_cast<long long>(sums.historyLines), static_cast<long long>(sums.historyNet),
                    static_cast<long long>(sums.splits), static_cast<long long>(sums.splitTotal));
        // The sums are printed by now and the file stays on disk; a script has to go by exit code
        // 1.
        if (sums.accountsOff != 0) {
            std::fprintf(stderr, "make_club: %lld accounts' balances disagree with their rows\n",
                         static_cast<long long>(sums.accountsOff));
            return 1;
        }
    } catch (const zt::DbError &e) {
        // Database errors are caught apart so that their number gets into the message. The handler
        // below takes the others, such as the runtime_error makeRealClub throws when no database
        // was created.
        std::fprintf(stderr, "make_club: error %d: %s\n", e.number(), qPrintable(e.description()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_club: %s\n", e.what());
        return 1;
    }
    return 0;
}
