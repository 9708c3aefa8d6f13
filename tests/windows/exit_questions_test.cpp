// The windows that ask before they close, as a user meets them with the
// keyboard: something is typed (or ticked) through the real view, then Esc
// is pressed (a first Esc in a cell being typed only leaves the cell).
// - Where Esc leaves as the window's Exit does, it asks the window's own
//   question; No keeps the window open with what was typed, and Esc asks
//   again. The close box or the Exit button asks the same question.
// - Where the window's rule has Esc close at once and drop what was typed
//   (kExitQuestions' `escDrops`), Esc asks nothing and stores nothing; the
//   window's close box asks its question.
// Every other window of the catalog asks nothing when Esc closes it, and
// each window's help page says what Esc does with its question: a sentence
// about Esc speaks of asking where Esc asks, and nowhere else.
//
// The windows with a question on their way out were found by their
// question texts and by the close and reject handlers of the program's
// windows; those of the imports are outside the catalog (they need a file
// being imported) and ask on Esc in their own tests.
#include "core/session_state.h"
#include "languages/translation_db.h"
#include "platform/ui/modal.h"
#include "platform/ui/multi_column_combo.h"
#include "reports/engine/report_work_db.h"
#include "support/help_sentences.h"
#include "windows/catalog_fixture.h"

#include <QAbstractItemView>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>
#include <QTableWidget>

namespace zt::test {

namespace {

// The cell of the named grid at that row and column.
QModelIndex cellOf(QWidget &w, const char *grid, int row, int column)
{
    auto *view = w.findChild<QAbstractItemView *>(QLatin1String(grid));
    if (!view || !view->model())
        return {};
    return view->model()->index(row, column);
}

QAbstractItemView *viewOf(QWidget &w, const char *grid)
{
    return w.findChild<QAbstractItemView *>(QLatin1String(grid));
}

// Clicks the cell with the mouse (F2 where a click opens no editor), types
// `text` key by key into its editor and ends it with Enter, as a user does.
void typeInCell(QWidget &w, const char *grid, int row, int column, const QString &text)
{
    auto *view = qobject_cast<QTableView *>(viewOf(w, grid));
    ASSERT_NE(view, nullptr) << grid;
    const QModelIndex index = view->model()->index(row, column);
    ASSERT_TRUE(index.isValid()) << grid << " has no cell " << row << "," << column;
    clickIndex(*view, index);
    if (!view->indexWidget(index)) {
        QTest::keyClick(view, Qt::Key_F2);
        settle();
    }
    QWidget *editor = view->indexWidget(index);
    ASSERT_NE(editor, nullptr) << "the cell opened no editor";
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
}

// The texts a grid shows, row by row (ticks as [x] and [ ]).
QStringList gridTexts(QWidget &w, const char *grid)
{
    QStringList rows;
    QAbstractItemView *view = viewOf(w, grid);
    if (!view || !view->model())
        return rows;
    const QAbstractItemModel &m = *view->model();
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m.columnCount(); ++c) {
            const QModelIndex i = m.index(r, c);
            const QVariant tick = m.data(i, Qt::CheckStateRole);
            cells << (tick.isValid() ? QString::fromLatin1(tick.toInt() == Qt::Checked ? "[x]" : "[ ]") : QString())
                    + m.data(i).toString();
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

QString boxText(QWidget &w, const char *name)
{
    auto *box = w.findChild<QLineEdit *>(QLatin1String(name));
    return box ? box->text() : QString();
}

// A window that asks before it closes.
struct ExitQuestion
{
    const char *window;   // the catalog's key
    const char *question; // as asked
    // Types or ticks something through the view; null where the window
    // asks whatever was done.
    std::function<void(QWidget &)> type;
    // What the window shows of it.
    std::function<QStringList(QWidget &)> shown;
    // The button that asks the same question, or null for the close box.
    const char *alsoAsks = nullptr;
    // Why Esc closes at once and drops what was typed; null where Esc asks.
    const char *escDrops = nullptr;
    // Whether No keeps the window open (else the question is whether to
    // save, and the window closes on either answer).
    bool noKeepsTheWindow = true;
};

std::vector<ExitQuestion> exitQuestions()
{
    return {
        {"frmFamSpeedAdd", "Data has been entered.\rExit anyway ?",
         [](QWidget &w) {
             // Every facility's accounts.
             w.findChild<ui::MultiColumnCombo *>(QStringLiteral("cboFacility_0"))->setListIndex(0);
             settle();
             typeInCell(w, "TDBGridFamily", 0, 2, QStringLiteral("25"));
         },
         [](QWidget &w) { return gridTexts(w, "TDBGridFamily"); }},
        {"frmQuickBillChargeList", "Exit without posting the amounts in the Posting List ?", nullptr,
         [](QWidget &w) { return gridTexts(w, "TDBGridList"); }},
        {"frmRptAthLabelsSelect", "Exit without creating labels ?",
         [](QWidget &w) {
             clickIndex(*qobject_cast<QTableView *>(viewOf(w, "TDBGridLabel")), cellOf(w, "TDBGridLabel", 0, 0));
         },
         [](QWidget &w) { return gridTexts(w, "TDBGridLabel"); },
         // Its close box leaves without asking.
         "SSCTool_6"},
        {"frmChkBudgetEdit", "Changes will not be saved !\nExit without saving changes ?",
         [](QWidget &w) { typeInCell(w, "TDBGridBudget", 0, 2, QStringLiteral("150")); },
         [](QWidget &w) { return gridTexts(w, "TDBGridBudget"); }},
        {"frmLanguage", "Changes will not be saved !\rExit without saving changes ?",
         [](QWidget &w) { typeInCell(w, "TDBGridLang", 0, 1, QStringLiteral("Abc")); },
         [](QWidget &w) { return gridTexts(w, "TDBGridLang"); }, nullptr,
         "Esc and Alt+C close the translations at once, dropping unsaved edits; Cancel and the close box ask"},
        {"frmFacilitySetup", "Invoice Return Address or Invoice Parameter data has changed.\rSave it now ?",
         [](QWidget &w) { typeInto(w, "txtReturn_0", QStringLiteral("12 Harbour Road")); },
         [](QWidget &w) { return QStringList{boxText(w, "txtReturn_0")}; }, nullptr,
         "Esc and Alt+C close the set-up at once, without its checks and its save prompt; Close and the close box "
         "ask",
         false},
    };
}

const ExitQuestion *exitQuestionOf(const QString &key)
{
    static const std::vector<ExitQuestion> all = exitQuestions();
    for (const ExitQuestion &q : all)
        if (key == QLatin1String(q.window))
            return &q;
    return nullptr;
}

// Whether `w` is the editor of a cell being typed.
bool inCellEditor(QWidget *w)
{
    for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *view = qobject_cast<QAbstractItemView *>(p))
            return w != view && view->isAncestorOf(w);
    return false;
}

// Sentences of a help page that name Esc, as the page's text reads.
QStringList escSentences(const QString &page)
{
    static const QRegularExpression end(QStringLiteral(";|[.!?](?=\\s|$)|\n"));
    static const QRegularExpression esc(QStringLiteral("\\bEsc\\b"));
    QStringList said;
    for (const QString &s : helpPlainText(helpPageSource(page)).split(end, Qt::SkipEmptyParts))
        if (esc.match(s).hasMatch())
            said << QString(s).remove(QLatin1Char('\x02')).simplified();
    return said;
}

bool speaksOfAsking(const QString &sentence)
{
    static const QRegularExpression ask(QStringLiteral("\\bask"), QRegularExpression::CaseInsensitiveOption);
    return ask.match(sentence).hasMatch();
}

} // namespace

class CatalogExitQuestions : public CatalogCancellingTest
{
protected:
    // Every stored row the windows may write: the club's, the report work
    // database's and the translations'.
    static QMap<QString, QStringList> stored()
    {
        QMap<QString, QStringList> rows = clubRows();
        const auto add = [&rows](const char *prefix, db::Database *db) {
            if (!db)
                return;
            const QMap<QString, QStringList> more = clubRows(db);
            for (auto it = more.cbegin(); it != more.cend(); ++it)
                rows.insert(QLatin1String(prefix) + it.key(), it.value());
        };
        add("work.", reports::gRptDB.get());
        add("lang.", lang::gLangDB.get());
        return rows;
    }

    // Esc as the user presses it, where the focus is; an Esc that only
    // left a cell being typed is followed by another.
    void pressEsc(QWidget &w)
    {
        for (int i = 0; i < 3; ++i) {
            QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : w.focusWidget();
            const bool inCell = inCellEditor(focus);
            QTest::keyClick(focus ? focus : &w, Qt::Key_Escape);
            settle();
            if (!inCell || !looking.asked.isEmpty() || !w.isVisible())
                return;
        }
    }

    // Opens the window of `q`, types into it and runs `then` on it; the
    // window is closed by the program afterwards, asking nothing.
    void openTyped(const ExitQuestion &q, const std::function<void(QDialog &)> &then)
    {
        openAndLook(catalogEntry(QString::fromLatin1(q.window)), [&](QWidget &w) {
            auto *dialog = qobject_cast<QDialog *>(&w);
            ASSERT_NE(dialog, nullptr) << "not a dialog";
            w.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&w, 1000));
            settle();
            if (q.type)
                q.type(w);
            settle();
            looking.asked.clear();
            const QPointer<QDialog> alive(dialog);
            then(*dialog);
            if (alive && alive->isVisible())
                alive->done(QDialog::Rejected);
        });
    }
};

TEST_F(CatalogExitQuestions, EscAsksTheWindowsQuestionOrDropsAsItsRuleSays)
{
    ui::ScopedPrompter answering(looking);
    for (const ExitQuestion &q : exitQuestions()) {
        SCOPED_TRACE(q.window);
        const QString question = QString::fromLatin1(q.question);
        const QString openPath = gDBPath;
        const auto restore = qScopeGuard([&] { gDBPath = openPath; });

        // Esc.
        openTyped(q, [&](QDialog &w) {
            const QStringList shown = q.shown(w);
            const auto before = stored();
            pressEsc(w);
            if (q.escDrops) {
                EXPECT_EQ(looking.asked, QStringList()) << "Esc asked; " << q.escDrops;
                EXPECT_FALSE(w.isVisible()) << "Esc left the window open; " << q.escDrops;
                EXPECT_EQ(changedTables(before, stored()), QStringList()) << "Esc stored what was typed";
                return;
            }
            EXPECT_EQ(looking.asked, QStringList{question}) << "Esc after typing";
            ASSERT_TRUE(w.isVisible()) << "No to the question did not keep the window";
            EXPECT_EQ(q.shown(w), shown) << "No to the question lost what was typed";
            EXPECT_EQ(changedTables(before, stored()), QStringList()) << "the question and No changed what is stored";
            // Asked again at the next Esc, and Yes then closes.
            looking.asked.clear();
            pressEsc(w);
            EXPECT_EQ(looking.asked, QStringList{question}) << "the second Esc";
            EXPECT_TRUE(w.isVisible());
            looking.asked.clear();
            looking.agree = true;
            const auto answerNo = qScopeGuard([&] { looking.agree = false; });
            pressEsc(w);
            EXPECT_EQ(looking.asked, QStringList{question});
            EXPECT_FALSE(w.isVisible()) << "Yes did not close the window";
        });

        // The close box, or the window's button that asks the same.
        openTyped(q, [&](QDialog &w) {
            const QStringList shown = q.shown(w);
            if (q.alsoAsks)
                clickOn(w, q.alsoAsks);
            else {
                w.close();
                settle();
            }
            EXPECT_EQ(looking.asked, QStringList{question}) << (q.alsoAsks ? q.alsoAsks : "the close box");
            if (q.noKeepsTheWindow) {
                ASSERT_TRUE(w.isVisible()) << "No to the question did not keep the window";
                EXPECT_EQ(q.shown(w), shown) << "No to the question lost what was typed";
            } else {
                EXPECT_FALSE(w.isVisible()) << "the save prompt's No kept the window";
            }
        });
    }
}

// Every other window of the catalog closes on Esc asking nothing, and each
// window's help page says what Esc does as the window does it.
TEST_F(CatalogExitQuestions, OtherWindowsAskNothingOnEscAndTheHelpSaysWhatEscDoes)
{
    ui::ScopedPrompter answering(looking);
    for (const WindowEntry &entry : windowCatalog()) {
        SCOPED_TRACE(entry.key.toStdString());
        const ExitQuestion *q = exitQuestionOf(entry.key);
        const QString page = entry.key.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".html");
        const QStringList said = escSentences(page);
        const bool escAsks = q && !q->escDrops;
        if (escAsks) {
            EXPECT_TRUE(std::any_of(said.begin(), said.end(), speaksOfAsking))
                << page.toStdString() << " does not say that Esc asks: \""
                << said.join(QStringLiteral("\", \"")).toStdString() << "\"";
        } else {
            for (const QString &s : said)
                EXPECT_FALSE(speaksOfAsking(s))
                    << page.toStdString() << " says Esc asks, and it does not: \"" << s.toStdString() << "\"";
        }
        if (q) {
            const QString text = helpPlainText(helpPageSource(page)).simplified();
            EXPECT_TRUE(text.contains(QString::fromLatin1(q->question)
                                          .replace(QLatin1Char('\r'), QLatin1Char(' '))
                                          .replace(QLatin1Char('\n'), QLatin1Char(' '))
                                          .simplified()))
                << page.toStdString() << " does not tell of the question " << q->question;
            continue;
        }
        // The main window is the frame of the others; its question is
        // about leaving the program, asked by its own close box.
        if (entry.key == QLatin1String("frmMDI"))
            continue;
        const QString openPath = gDBPath;
        const auto restore = qScopeGuard([&] { gDBPath = openPath; });
        looking.asked.clear();
        openAndLook(entry, [](QWidget &) {}); // closed by Esc as it opened
        EXPECT_EQ(looking.asked, QStringList()) << "Esc asked, and the window is not among those with a question";
    }
}

} // namespace zt::test
