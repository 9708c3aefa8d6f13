// Damaged DOS files: mutated tables and memory-variable files are read to the
// end or refused with an error, never a crash or an endless read. A few dozen
// trials by default, thousands with ZT_LONG_TESTS=1.
#include "dos_conversion/dbase_table.h"
#include "dos_conversion/mem_file.h"
#include "dos_sample.h"
#include "platform/db/db_error.h"
#include "support/test_support.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace zt;
namespace fx = zt::test::dos;

namespace {

int trials()
{
    return qEnvironmentVariableIntValue("ZT_LONG_TESTS") ? 3000 : 40;
}

QByteArray mutate(QByteArray bytes, QRandomGenerator &rng)
{
    const int changes = 1 + int(rng.bounded(8));
    for (int i = 0; i < changes && !bytes.isEmpty(); ++i) {
        const int at = int(rng.bounded(quint32(bytes.size())));
        switch (rng.bounded(4)) {
        case 0: bytes[at] = char(rng.bounded(256)); break;
        case 1: bytes.truncate(at); break;
        case 2: bytes.insert(at, QByteArray(int(rng.bounded(40)), char(rng.bounded(256)))); break;
        default: // a header byte: counts, sizes, field lengths
            bytes[int(rng.bounded(quint32(qMin<qsizetype>(bytes.size(), 96))))] = char(rng.bounded(256));
        }
    }
    return bytes;
}

} // namespace

TEST(DosFuzz, MutatedTablesAndSettingsFiles)
{
    test::TempDir dir;
    const fx::DosData data = fx::sampleDosData();
    fx::DbfTableData table;
    table.columns = fx::dosColumns("SWIMMER");
    // A memo field with a memo file beside the table: its block numbers are
    // mutated with the rest.
    table.columns.append({"NOTES", 'M', 10});
    table.rows = data.rows.value("SWIMMER");
    for (int r = 0; r < table.rows.size(); ++r)
        table.rows[r].insert("NOTES", QString::number(1 + r % 3));
    const QByteArray dbf = fx::dbfBytes(table);
    QByteArray dbt(512, '\0');
    for (const char *memo : {"Asthma inhaler", "Left-handed relay starts", "Allergic to bees"})
        dbt += QByteArray(memo).leftJustified(510, ' ') + "\x1A\x1A";
    const QByteArray mem = fx::memBytes(data.swimteam);
    QRandomGenerator rng(20260613);
    for (int trial = 0; trial < trials(); ++trial) {
        const QString path = dir.file("T.DBF");
        ASSERT_TRUE(fx::writeFile(path, mutate(dbf, rng)));
        ASSERT_TRUE(fx::writeFile(dir.file("T.DBT"), trial % 4 == 0 ? mutate(dbt, rng) : dbt));
        try {
            dos::DbfTable t(path);
            QVariantList values;
            int rows = 0;
            while (t.next(values))
                ASSERT_LE(++rows, t.recordCount()) << "trial " << trial;
        } catch (const DbError &) {
            // refused: a fine answer for a damaged file
        }
        dos::MemFile m;
        const QByteArray damaged = mutate(mem, rng);
        m.parse(damaged);
        ASSERT_LE(m.entries().size(), damaged.size() / 32) << "trial " << trial;
        m.value("MEMTMNAME");
    }
}
