#pragma once
// Helpers of the system-database, reference-list and new-database tests: a
// prompter that answers every message box with its first button and keeps
// the texts shown, a system database made from the real table definitions,
// and small file helpers.
#include "platform/db/database.h"
#include "platform/db/table_schema.h"
#include "platform/prompt/prompter.h"
#include "schema/system_db.h"
#include "support/test_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace zt::test {

class AnsweringPrompter final : public ui::Prompter
{
public:
    ui::Button message(const ui::MessageRequest &request) override
    {
        texts << request.text;
        titles << request.title;
        return ui::buttonsOf(request.buttons).first();
    }
    std::optional<QString> input(const ui::InputRequest &) override { throw std::logic_error("input box"); }
    std::optional<QString> file(const ui::FileRequest &) override { throw std::logic_error("file picker"); }
    std::optional<QString> folder(const ui::FolderRequest &) override { throw std::logic_error("folder picker"); }

    // Boxes titled "Program Error" (the error reporter's).
    int errorBoxes() const { return int(titles.count(QStringLiteral("Program Error"))); }

    QStringList texts;
    QStringList titles;
};

inline void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(content);
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A program folder with an open system database holding the five tables.
class SystemDbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sysDb = std::make_unique<db::Database>(
            db::Database::create(dir.file(SystemDatabaseFileName), db::OpenMode::Shared));
        for (const db::TableDef &def : SystemTableDefs())
            db::createTable(*sysDb, def);
    }

    QString folder() const { return dir.path(); }

    qlonglong count(const QString &table)
    {
        return sysDb->scalar("SELECT COUNT(*) FROM " + db::quoteIdent(table)).toLongLong();
    }

    // The codes of a table in stored order.
    QStringList codes(const QString &table)
    {
        QStringList out;
        for (const QVariantList &row :
             sysDb->select("SELECT Code FROM " + db::quoteIdent(table) + " ORDER BY rowid").rows)
            out << row.at(0).toString();
        return out;
    }

    TempDir dir;
    std::unique_ptr<db::Database> sysDb;
    AnsweringPrompter prompter;
    ui::ScopedPrompter scoped{prompter};
};

} // namespace zt::test
