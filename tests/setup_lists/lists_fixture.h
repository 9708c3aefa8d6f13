#pragma once
// A fresh club database (made by the new-database routine, with its default
// rows) as the program's open connection, a system database with its
// LocalOptions row, a report work database whose plain reports are caught
// instead of previewed, scripted boxes, and a hook that drives each modal
// editor instead of blocking on it.
#include "core/connections.h"
#include "core/session_state.h"
#include "core/state_reset.h"
#include "platform/db/database.h"
#include "platform/prompt/scripted_prompter.h"
#include "platform/report/page_model.h"
#include "platform/ui/modal.h"
#include "reports/engine/report_state.h"
#include "reports/engine/report_work_db.h"
#include "schema/new_database.h"
#include "schema/system_db.h"
#include "setup_lists/ui/form_support.h"
#include "shell/ui/connection.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <functional>

namespace zt::test {

class ListsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        reports::resetReportState();
        gUserLevel = 1;
        ASSERT_TRUE(CreateNewDataDatabase(dir.file("Club.zdb"), gDataDB));
        gDBPath = dir.file("Club.zdb");
        gDBOpen = true;
        club = gDataDB.get();
        gSysDB = std::make_unique<db::Database>(db::Database::create(dir.file("ZentallySys.db")));
        ASSERT_TRUE(CreateSysLocalOptionsTable(*gSysDB));
        gSysDB->execute("INSERT INTO LocalOptions (InvMsg_ptr) VALUES (0)");
        ui::setModalDriver([this](QDialog &d) {
            if (!driveDialog)
                ADD_FAILURE() << "a dialog opened that the test did not expect: " << d.objectName().toStdString();
            else
                driveDialog(d);
            return d.result();
        });
    }

    void TearDown() override
    {
        ui::setModalDriver({});
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
        EXPECT_EQ(prompts.pending(), 0) << "answers scripted but never asked for";
        reports::CloseReportDatabase();
        reports::resetReportState();
        gSysDB.reset();
        gDataDB.reset();
        resetGlobals();
    }

    // A report work database whose shown reports are kept in shownReports.
    void openReportDatabase()
    {
        QFile rules(dir.file("sximprul.txt"));
        ASSERT_TRUE(rules.open(QIODevice::WriteOnly));
        rules.write("A,Added\n");
        rules.close();
        ASSERT_TRUE(reports::CheckReportTables(dir.path(), dir.file("sximprul.txt")));
        reports::gReportPresenter = [this](const report::RenderedReport &r, const QString &) { shownReports << r; };
    }

    // The text lines of the last plain report, as RPLAIN holds them.
    QStringList plainLines()
    {
        QStringList lines;
        const db::ResultSet rs = reports::gRptDB->select("SELECT text_line, is_bold FROM RPLAIN ORDER BY rowid");
        for (const auto &row : rs.rows)
            lines << (row[1].toInt() ? "B|" : " |") + row[0].toString();
        return lines;
    }

    QString cell(const QString &sql, const QVariantList &params = {})
    {
        const QVariant v = club->scalar(sql, params);
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const ui::ShownPrompt &p : prompts.shown())
            texts << p.text;
        return texts;
    }

    template <class T = QWidget> static T *child(QWidget &w, const QString &name)
    {
        T *c = w.findChild<T *>(name);
        EXPECT_NE(c, nullptr) << "no control " << name.toStdString();
        return c;
    }
    static void click(QWidget &w, const QString &name)
    {
        if (auto *b = child<QAbstractButton>(w, name))
            b->click();
    }
    static void type(QWidget &w, const QString &name, const QString &text)
    {
        if (auto *e = child<QLineEdit>(w, name))
            e->setText(text);
    }
    // The club reopened as a workstation of a shared club opens it, which
    // waits only a moment for another workstation's lock before it asks.
    void shareClub()
    {
        const QString path = club->path();
        gDataDB.reset();
        gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
        club = gDataDB.get();
        club->setBusyTimeout(150);
    }
    // A click with the mouse on the heading of `column` of a shown grid.
    static void clickHeading(QTableWidget &g, int column)
    {
        QHeaderView *h = g.horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
    }
    // Column texts of a list grid, row by row, joined by "|".
    static QStringList gridRows(QTableWidget &g, int columns)
    {
        QStringList rows;
        for (int r = 0; r < g.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < columns; ++c)
                cells << (g.item(r, c) ? g.item(r, c)->text() : QString());
            rows << cells.join('|');
        }
        return rows;
    }

    TempDir dir;
    db::Database *club = nullptr;
    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
    std::function<void(QDialog &)> driveDialog;
    QList<report::RenderedReport> shownReports;
};

} // namespace zt::test

QT_BEGIN_NAMESPACE
// Readable QString values in test failures.
QT_END_NAMESPACE
