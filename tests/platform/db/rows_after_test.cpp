// A list read in slices by its sort order: the slices, each read after the
// last row of the one before, join into the list read whole, with Null sort
// values (which sort first) and texts that differ only in letter case.
#include "platform/db/database.h"
#include "platform/db/rows_after.h"
#include "platform/db/statement.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::db;

TEST(RowsAfter, SlicesOfAnyLengthJoinIntoTheWholeList)
{
    zt::test::TempDir dir;
    Database db = Database::create(dir.file(QStringLiteral("club.zdb")));
    db.execute(QStringLiteral("CREATE TABLE t (k INTEGER PRIMARY KEY, a TEXT COLLATE NOCASE, b INTEGER)"));
    // Names with Nulls and case twins, amounts with Nulls, several rows of each.
    const QVariant names[] = {QVariant(), QStringLiteral("adams"), QStringLiteral("Adams"), QStringLiteral("Brown"),
                              QStringLiteral("")};
    const QVariant amounts[] = {QVariant(), qlonglong(-5), qlonglong(0), qlonglong(7)};
    for (int i = 0; i < 40; ++i)
        db.execute(QStringLiteral("INSERT INTO t (a, b) VALUES (?, ?)"), {names[i % 5], amounts[(i / 3) % 4]});
    const QStringList columns = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("k")};
    const auto keys = [&](const QString &where, const QVariantList &params, int limit, QVariantList *last) {
        Statement q(db,
                    QStringLiteral("SELECT a, b, k FROM t%1 ORDER BY a, b, k%2")
                        .arg(where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where,
                             limit > 0 ? QStringLiteral(" LIMIT %1").arg(limit) : QString()));
        q.bindAll(params);
        QList<qint64> read;
        while (q.next()) {
            read << q.int64(2);
            if (last)
                *last = {q.value(0), q.value(1), q.value(2)};
        }
        return read;
    };
    const QList<qint64> whole = keys({}, {}, 0, nullptr);
    ASSERT_EQ(whole.size(), 40);
    for (int slice : {1, 2, 3, 7, 40}) {
        QVariantList last;
        QList<qint64> joined = keys({}, {}, slice, &last);
        for (int guard = 0; guard < 100 && joined.size() < whole.size(); ++guard) {
            QVariantList params;
            const QString after = RowsAfter(columns, last, params);
            const QList<qint64> more = keys(after, params, slice, &last);
            if (more.isEmpty())
                break;
            joined << more;
        }
        EXPECT_EQ(joined, whole) << "slices of " << slice;
    }
    QVariantList params;
    EXPECT_EQ(RowsAfter(columns, {}, params), QString());
    EXPECT_TRUE(params.isEmpty());
}
