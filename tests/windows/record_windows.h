#pragma once
// The windows that save records of a list, as a table: how each is opened
// on a prepared row, edited through its own boxes and buttons and saved,
// and what lands in the club. The record conflict check and the busy commit
// check walk it; the fixture opens the club as two workstations share it.
#include "core/edit_conflict.h"
#include "platform/db/background_work.h"
#include "platform/grid/keyed_query_model.h"
#include "windows/catalog_fixture.h"

#include <functional>
#include <vector>

namespace zt::test {

// What a query on workstation 1's connection gives after the save.
struct Stored
{
    const char *query;
    QVariant value;
};

struct RecordWindow
{
    const char *name; // the case's name in the test's output
    const char *key;  // the window of the catalog that the user opens
    const char *what; // the row's word in the window's messages
    // The row the test works on, put in place before the window opens.
    std::vector<const char *> prepare;
    // From the window as it opens to the editor of the row: the clicks that
    // choose the row and open its editor (a dialog of its own or a panel of
    // the window).
    std::function<void(QWidget &)> begin;
    // Workstation 1's change, made while the editor shows the row.
    std::vector<const char *> other;
    // One value typed or clicked in the editor, and the buttons that save it.
    std::function<void(QWidget &)> edit;
    std::vector<const char *> save;
    // The stored values after the edited save; after the save without an
    // edit, the same queries give what workstation 1 left.
    std::vector<Stored> afterEdit;
    std::vector<Stored> afterOther;
    // Workstation 1 deletes the row (nothing when the window has no row to
    // lose), and the query that counts the list's rows.
    const char *gone = nullptr;
    const char *count = nullptr;
    // The window refuses a save over another workstation's change instead of
    // keeping it.
    bool refuses = false;
    // The window whose button or cell writes (by object name), where it is
    // not the window opened: the editor that a button of the list opens.
    const char *editor = nullptr;
    // A question the window asks on every save, edited or not.
    const char *asks = nullptr;
};

inline std::ostream &operator<<(std::ostream &out, const RecordWindow &w)
{
    return out << w.name;
}

// A window's object name: its key in the catalog, without the mode.
inline QString baseName(const QString &key)
{
    return key.section(QLatin1Char('.'), 0, 0);
}

// The window whose button or cell writes the row.
inline QString editorOf(const RecordWindow &rw)
{
    return rw.editor ? QString::fromLatin1(rw.editor) : baseName(QString::fromLatin1(rw.key));
}

// Waits until the lists of the window have been read in the background.
inline void listsRead(QWidget &w)
{
    const QPointer<QWidget> alive(&w);
    EXPECT_TRUE(runEventsUntil([&] {
        if (db::BackgroundWork::uncollected() != 0)
            return false;
        if (alive)
            for (const KeyedQueryModel *m : w.findChildren<KeyedQueryModel *>())
                if (m->isReading())
                    return false;
        return true;
    })) << "the lists are still being read";
    settle();
}

// A click with the mouse on the cell of the named list's row showing `text`, in `column`.
void clickCell(QWidget &w, const char *list, const QString &text, int column);
// That cell opened, `typed` typed over what it holds and left by `leaving` (Tab, Return).
void typeInCell(QWidget &w, const char *list, const QString &text, int column, const QString &typed,
                Qt::Key leaving = Qt::Key_Tab);
// A click on the button of the window's toolbar that stands for the action of that name.
void clickTool(QWidget &w, const char *action);

// The table's rows, one for each window.
const std::vector<RecordWindow> &recordWindows();

class CatalogRecordConflicts : public CatalogTest, public ::testing::WithParamInterface<RecordWindow>
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        startWithNewClub();
        fillClub();
        other = openClubForTwoWorkstations();
        modals.stop();
        window->showMaximized();
        settle();
        prompter.agree = true; // the user goes on where asked
        answering.emplace(prompter);
    }
    void TearDown() override
    {
        answering.reset();
        other.reset();
        CatalogTest::TearDown();
    }

    void run(const std::vector<const char *> &statements)
    {
        for (const char *sql : statements)
            other->execute(QString::fromUtf8(sql));
    }

    // Opens the window on the prepared row and goes to its editor; there
    // workstation 1 runs `change` and the user does `act`.
    void openEditor(const RecordWindow &rw, const std::vector<const char *> &change,
                    const std::function<void(QWidget &)> &act)
    {
        run(rw.prepare);
        const WindowEntry &e = catalogEntry(QLatin1String(rw.key));
        if (e.key.isEmpty())
            return;
        bool acted = false;
        const auto inEditor = [&](QWidget &editor) {
            acted = true;
            listsRead(editor);
            EXPECT_EQ(editor.objectName(), editorOf(rw)) << "the row names another editor than the one that opened";
            run(change);
            act(editor);
        };
        openAndLook(e, [&](QWidget &w) {
            // An editor that opens as a dialog of its own is driven where the
            // window shows it.
            ui::ScopedModalDriver driver([&](QDialog &dialog) {
                if (acted)
                    return int(QDialog::Rejected); // a further dialog: not this check's
                dialog.setResult(QDialog::Rejected);
                dialog.show();
                settle();
                inEditor(dialog);
                dialog.hide();
                return dialog.result();
            });
            listsRead(w);
            rw.begin(w);
            if (!acted)
                inEditor(w);
        });
        EXPECT_TRUE(acted) << "the editor did not open";
    }

    void expectStored(const std::vector<Stored> &stored, const char *after)
    {
        for (const Stored &s : stored) {
            const QVariant value = other->scalar(QString::fromUtf8(s.query));
            EXPECT_EQ(value.toString(), s.value.toString()) << after << ": " << s.query;
        }
    }

    static void saveWith(QWidget &editor, const std::vector<const char *> &buttons)
    {
        for (const char *b : buttons)
            clickOn(editor, b);
    }

    std::unique_ptr<db::Database> other;
    LookingPrompter prompter;
    std::optional<ui::ScopedPrompter> answering;
};

} // namespace zt::test
