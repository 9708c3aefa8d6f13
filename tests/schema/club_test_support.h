#pragma once
// Small helpers of the club-table tests: a fresh club database file, a
// scripted prompter that records every box, and readers of what landed in
// the file.
#include "platform/db/database.h"
#include "platform/db/table_schema.h"
#include "platform/prompt/scripted_prompter.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace zt::test {

class ClubDbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = std::make_unique<db::Database>(db::Database::create(dir.file("Club.zdb"), db::OpenMode::Exclusive));
    }

    // Texts of the message boxes shown so far.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const ui::ShownPrompt &p : prompter.shown())
            texts << p.text;
        return texts;
    }

    qlonglong count(const QString &table)
    {
        return db->scalar("SELECT COUNT(*) FROM " + db::quoteIdent(table)).toLongLong();
    }

    // Every table's stored definition, in name order: what a schema change shows in.
    static QStringList schemaOf(db::Database &database)
    {
        QStringList out;
        const db::ResultSet rs =
            database.select("SELECT type, name, sql FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%' ORDER BY name");
        for (const QVariantList &row : rs.rows)
            out << row.at(0).toString() + " " + row.at(1).toString() + ": " + row.at(2).toString();
        return out;
    }

    // Every row of every table, in a stable order.
    static QStringList contentsOf(db::Database &database)
    {
        QStringList out;
        for (const QString &table : database.tableNames()) {
            const db::ResultSet rs = database.select("SELECT * FROM " + db::quoteIdent(table) + " ORDER BY rowid");
            for (const QVariantList &row : rs.rows) {
                QStringList cells;
                for (const QVariant &v : row)
                    cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
                out << table + ": " + cells.join('|');
            }
        }
        return out;
    }

    TempDir dir;
    std::unique_ptr<db::Database> db;
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter scoped{prompter};
};

} // namespace zt::test
