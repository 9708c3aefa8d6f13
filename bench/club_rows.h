#pragma once
// Rows of a generated club, made from a seed so that every run writes the
// same club. The values fit the generated tables' columns; the makers know
// nothing of how the tables were created.
#include "platform/db/database.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QVariantList>

namespace zt::bench {

struct ClubSize
{
    int accounts = 3000;
    int athletesPerAccount = 8;   // on average; from 1 to twice that less one
    int postingsPerAccount = 100; // on average
};

class ClubRows
{
public:
    explicit ClubRows(quint32 seed = 1);

    // Column names and values in the same order, for INSERT statements.
    static QStringList accountColumns();
    static QStringList athleteColumns();
    static QStringList postingColumns();
    QVariantList account(int familyNo);
    QVariantList athlete(int familyNo, const QString &lastName);
    QVariantList posting(int familyNo);
    QString lastNameOf(int familyNo) const;

private:
    QString pick(const QStringList &list);
    QRandomGenerator m_rng;
};

// Writes a club of the given size into db's generated tables, each table in
// one transaction through prepared statements. Gives the number of rows written.
qint64 fillClub(db::Database &db, const ClubSize &size, quint32 seed = 1);

} // namespace zt::bench
