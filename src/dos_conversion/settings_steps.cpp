// Facilities and club settings from the DOS memory-variable files.
#include "dos_conversion/conversion_steps.h"
#include "dos_conversion/mem_file.h"
#include "dos_conversion/value_rules.h"
#include "platform/db/statement.h"
#include "schema/club_tables.h"

namespace zt::dos {

using db::quoteIdent;

// Replaces the facility rows with the slots of POOLMEM.MEM and returns the two payee settings,
// which LoadBaseMemData needs for the options and invoice categories. Without a readable file both
// come back as PoolMemValues makes them.
PoolMemValues LoadPoolMemData(ConversionContext &c)
{
    PoolMemValues kept;
    MemFile mem;
    // Without the file the facilities of the new database stay as they are.
    if (!mem.read(c.sourceFolder, QStringLiteral("poolmem")))
        return kept;
    // The old rows go only after the file has been read, so a failed read leaves the table
    // untouched.
    c.club.execute(QStringLiteral("DELETE FROM %1").arg(quoteIdent(club::PoolCodes)));
    db::Statement add(c.club,
                      QStringLiteral("INSERT INTO %1 (pool_abbr, pool_name, pool_returnaddrname, pool_payck1, "
                                     "pool_payck2) VALUES (?, ?, ?, ?, ?)")
                          .arg(quoteIdent(club::PoolCodes)));
    db::Statement exists(c.club,
                         QStringLiteral("SELECT 1 FROM %1 WHERE pool_abbr = ?").arg(quoteIdent(club::PoolCodes)));
    // Cuts a value to n characters and turns an empty or missing one into a single blank, which is
    // why the slot test below trims.
    auto take = [&](const QString &name, int n) {
        const QString v = mem.value(name).left(n);
        return v.isEmpty() ? QStringLiteral(" ") : v;
    };
    for (int n = 1; n <= 4; ++n) {
        const QString d = QString::number(n);
        const QString code = take(QStringLiteral("POOLC") + d, 1);
        // A slot whose code is blank or "X" gives no row.
        if (code.trimmed().isEmpty() || code.trimmed() == QLatin1String("X"))
            continue;
        // Two slots with one code: the first keeps it.
        exists.bind(1, code);
        // The query sees rows added in earlier rounds, so with code "A" in slots 1 and 3, slot 3
        // is refused. The statement is reset before its next use because SQLite refuses new
        // bindings on one still running.
        const bool taken = exists.next();
        exists.reset();
        if (taken) {
            c.notes << QStringLiteral("The DOS facility slots share the code \"%1\"; slot %2 was not converted.")
                           .arg(code)
                           .arg(n);
            continue;
        }
        // The last name carries the digit twice: slot 2 reads POOLPAY2 and then POOLPY22.
        add.bindAll({code, take(QStringLiteral("POOLN") + d, 23), take(QStringLiteral("POOLR") + d, 30),
                     take(QStringLiteral("POOLPAY") + d, 30), take(QStringLiteral("POOLPY") + d + d, 30)})
            .execute();
    }
    // Kept as text: twoPayee is compared with "T" later, and the other holds up to four category
    // letters.
    kept.twoPayee = mem.value(QStringLiteral("POOLTWO")).left(1);
    kept.secondPayeeCategories = mem.value(QStringLiteral("POOLCK2")).left(4);
    return kept;
}

// Carries SWIMTEAM.MEM over in three parts: invoice message, club options and invoice categories.
// Returns the first character of MEMUSA, which is empty when that variable or the file is missing;
// without the file nothing is written. LoadPoolMemData must run first, since its result is used
// here.
QString LoadBaseMemData(ConversionContext &c, const PoolMemValues &pool)
{
    MemFile mem;
    if (!mem.read(c.sourceFolder, QStringLiteral("swimteam")))
        return {};
    auto take = [&](const char *name, int n) { return mem.value(QString::fromLatin1(name)).left(n); };
    // MemFile gives logical values as "T" or "F", so a missing variable, being empty, counts as
    // not set.
    auto isSet = [&](const char *name) { return take(name, 1) == QLatin1String("T"); };
    const QString usaFlag = take("MEMUSA", 1);

    // The invoice message, when the DOS one says anything.
    QStringList lines;
    for (int i = 1; i <= 6; ++i)
        lines << mem.value(QStringLiteral("MEMMES%1").arg(i)).left(79);
    // The six lines are judged together: if all are blank, the message already in the table stays;
    // one with text replaces it.
    if (!lines.join(QString()).trimmed().isEmpty()) {
        c.club.execute(QStringLiteral("DELETE FROM %1").arg(quoteIdent(club::InvoiceMsg)));
        QVariantList values{QStringLiteral("Message 1")};
        for (QString line : std::as_const(lines)) {
            // Only blanks at the end go, so indentation at the start of a line survives.
            while (line.endsWith(u' '))
                line.chop(1);
            values << (line.isEmpty() ? QStringLiteral(" ") : line);
        }
        // Seven places: the message name and the six lines, which the loop above always supplies,
        // blank or not.
        c.club.execute(QStringLiteral("INSERT INTO %1 (msg_name, msgline_1, msgline_2, msgline_3, msgline_4, "
                                      "msgline_5, msgline_6) VALUES (?, ?, ?, ?, ?, ?, ?)")
                           .arg(quoteIdent(club::InvoiceMsg)),
                       values);
    }

    // The club settings: a setting the file does not hold keeps the new database's value.
    QStringList sets{QStringLiteral("default_sport = 0"), QStringLiteral("invoice_number = 1")};
    QVariantList values;
    // Adds a column and its value together, so the question marks and the values stay in the same
    // order. Asking contains first tells a missing variable, which leaves the column alone, from
    // an empty one, which clears it.
    auto setText = [&](const char *column, const char *name, int n) {
        if (mem.contains(QString::fromLatin1(name))) {
            sets << QStringLiteral("%1 = ?").arg(QLatin1String(column));
            values << take(name, n);
        }
    };
    // These entries hold their value in the SQL itself and add nothing to values, so they do not
    // upset the pairing.
    if (usaFlag == QLatin1String("T")) {
        sets << QStringLiteral("base_country = 'USA'") << QStringLiteral("default_country = 'USA'");
    }
    if (isSet("MEMUSS"))
        sets << QStringLiteral("default_RegType = 'USS'");
    setText("team_abbr", "MEMEXABR", 5);
    setText("team_name", "MEMTMNAME", 30);
    setText("default_LSC", "MEMASSOC", 2);
    setText("default_state", "MEMSTATE", 2);
    setText("default_city", "MEMCITY", 16);
    setText("invoice_addr1", "MEMADDR1", 30);
    setText("invoice_addr3", "MEMADDR2", 30);
    setText("invoice_addr2", "MEMADDR3", 30);
    setText("invoice_phone", "MEMPHONE", 20);
    sets << QStringLiteral("show_invoicenumber = ?") << QStringLiteral("two_invoicepayto = ?");
    values << isSet("MEMSHOWNUM") << (pool.twoPayee == QLatin1String("T"));
    // There is no WHERE clause, so all rows of the options table are updated. The fixed entries
    // keep the SET list from ever being empty.
    c.club.execute(QStringLiteral("UPDATE %1 SET %2").arg(quoteIdent(club::Options), sets.join(u", ")), values);

    // The invoice categories D, E, T, S, N and two blank rows.
    c.club.execute(QStringLiteral("DELETE FROM %1").arg(quoteIdent(club::InvoiceCodes)));
    db::Statement add(c.club,
                      QStringLiteral("INSERT INTO %1 (row_no, order_no, invoice_abbr, invoice_desc, "
                                     "invoice_reportname1, invoice_reportname2, is_escrow, use_payck2) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                          .arg(quoteIdent(club::InvoiceCodes)));
    // Apart from the letter and the description of its place, the texts are names of memory
    // variables, looked up when the row is written.
    struct Category
    {
        const char *letter, *desc, *report1, *report2, *escrow;
    };
    // clang-format off
    const Category categories[] = {
        {"D", "MEMD1", "MEMD2", "MEMD3", "MEMDUON"},
        {"E", "MEME1", "MEME2", "MEME3", "MEMEFON"},
        {"T", "MEMT1", "MEMT2", "MEMT3", "MEMTFON"},
        {"S", "MEMTXNM1", "MEMTXNM2", "MEMTXNM3", "MEMSXON"},
        {"N", "MEMNTXN1", "MEMNTXN2", "MEMNTXN3", "MEMNXON"},
    };
    // clang-format on
    int row = 0;
    // The order of the array sets the row and order numbers: D gets 1 and N gets 5.
    for (const Category &k : categories) {
        ++row;
        const QString letter = QString::fromLatin1(k.letter);
        // Both settings must agree: with twoPayee "T" and the letters "DE", rows D and E use the
        // second payee and T, S and N do not.
        const bool secondPayee = pool.twoPayee == QLatin1String("T") && pool.secondPayeeCategories.contains(letter);
        add.bindAll({row, row, letter, take(k.desc, 22), take(k.report1, 8), take(k.report2, 8), isSet(k.escrow),
                     secondPayee})
            .execute();
    }
    // The numbers carry on from the five categories above; adding a category means moving this
    // range.
    for (int blank = 6; blank <= 7; ++blank) {
        const QString b = QStringLiteral(" ");
        add.bindAll({blank, blank, b, b, b, b, false, false}).execute();
    }

    return usaFlag;
}

} // namespace zt::dos
