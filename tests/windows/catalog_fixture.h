#pragma once
// The program over a small sample club, from which each window of the
// program's catalog is opened as the program opens it and looked at: the
// window check and the date box check share it.
#include "app/treasurer_fixture.h"
#include "core/connections.h"
#include "core/session_state.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/ui/modal.h"
#include "shell/code_lists.h"
#include "shell/ui/window_catalog.h"
#include "support/other_workstation.h"
#include "support/user_typing.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTabWidget>
#include <QTest>

#include <optional>

namespace zt::test {

// Answers every box as a careful user would when only looking: No where
// offered, else Cancel, else OK; input boxes and pickers are cancelled.
// While `agree` is set it answers as one who means to go on: Yes where
// offered, else OK.
class LookingPrompter final : public ui::Prompter
{
public:
    ui::Button message(const ui::MessageRequest &request) override
    {
        asked << request.text;
        const std::initializer_list<ui::Button> looking{ui::Button::No, ui::Button::Cancel, ui::Button::Ok};
        const std::initializer_list<ui::Button> going{ui::Button::Yes, ui::Button::Ok};
        for (ui::Button b : agree ? going : looking)
            if (ui::offers(request.buttons, b))
                return b;
        return ui::buttonsOf(request.buttons).value(0);
    }
    std::optional<QString> input(const ui::InputRequest &request) override
    {
        asked << request.prompt;
        return std::nullopt;
    }
    std::optional<QString> file(const ui::FileRequest &) override { return std::nullopt; }
    std::optional<QString> folder(const ui::FolderRequest &) override { return std::nullopt; }

    QStringList asked;
    bool agree = false;
};

// The buttons of a window that fire while it is watched, in order: by name,
// and by address for comparing only (a button may be gone by then).
class FiredButtons
{
public:
    explicit FiredButtons(QWidget &window)
    {
        for (QAbstractButton *b : window.findChildren<QAbstractButton *>())
            m_watching << QObject::connect(b, &QAbstractButton::clicked, b, [this, b] {
                m_buttons << b;
                m_names << b->objectName();
            });
    }
    ~FiredButtons()
    {
        for (const QMetaObject::Connection &c : m_watching)
            QObject::disconnect(c);
    }
    FiredButtons(const FiredButtons &) = delete;
    FiredButtons &operator=(const FiredButtons &) = delete;

    const QStringList &names() const { return m_names; }
    bool contains(const QAbstractButton *b) const { return m_buttons.contains(b); }
    bool isEmpty() const { return m_buttons.isEmpty(); }

private:
    QList<const QAbstractButton *> m_buttons;
    QStringList m_names;
    QList<QMetaObject::Connection> m_watching;
};

// Every row of every table of `db` (the club's database unless named), as text.
inline QMap<QString, QStringList> clubRows(db::Database *db = nullptr)
{
    QMap<QString, QStringList> rows;
    db::Database &club = db ? *db : *gDataDB;
    for (const QString &table : club.tableNames()) {
        const db::ResultSet rs = club.select(QStringLiteral("SELECT * FROM %1").arg(db::quoteIdent(table)));
        QStringList &lines = rows[table];
        for (const QVariantList &row : rs.rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << v.toString();
            lines << cells.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// The tables whose rows differ between two pictures taken by clubRows.
inline QStringList changedTables(const QMap<QString, QStringList> &before, const QMap<QString, QStringList> &after)
{
    QStringList changed;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (before.value(it.key()) != it.value())
            changed << it.key();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!after.contains(it.key()))
            changed << it.key();
    return changed;
}

// The catalog's entry of that key; a failure, and an entry that opens
// nothing, when the catalog has none.
inline const WindowEntry &catalogEntry(const QString &key)
{
    for (const WindowEntry &e : windowCatalog())
        if (e.key == key)
            return e;
    ADD_FAILURE() << key.toStdString() << " is not in the catalog";
    static const WindowEntry none{QString(), [](frmMDI &) -> QWidget * { return nullptr; }, {}};
    return none;
}

inline void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Puts each page of a tab control that holds `w` in front.
inline void bringForward(QWidget &w)
{
    for (QWidget *p = w.parentWidget(); p; p = p->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(p))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(&w) && tabs->currentIndex() != i)
                    tabs->setCurrentIndex(i);
    }
    settle();
}

inline QAbstractButton *buttonIn(QWidget &w, const char *name)
{
    auto *b = w.findChild<QAbstractButton *>(QLatin1String(name));
    EXPECT_NE(b, nullptr) << name << " in " << w.objectName().toStdString();
    return b;
}

// A click with the mouse in the middle of the named button, as the user clicks it.
inline void clickOn(QWidget &w, const char *name)
{
    if (QAbstractButton *b = buttonIn(w, name)) {
        bringForward(*b);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        settle();
    }
}

// Types `text` key by key into the named box over what it shows.
inline void typeInto(QWidget &w, const char *name, const QString &text)
{
    auto *box = w.findChild<QLineEdit *>(QLatin1String(name));
    ASSERT_NE(box, nullptr) << name << " in " << w.objectName().toStdString();
    bringForward(*box);
    TypeAsUser(*box, text);
}

// Windows whose OK closes or reopens the club database itself: the checks
// that press every window's OK leave them to their own tests.
inline constexpr struct
{
    const char *window;
    const char *why;
} kOkLeavesTheClub[] = {
    {"frmLogIn", "OK opens the club database again (the log-in is tried by its own tests)"},
    {"frmBackup", "OK closes the club database to copy it; the comment goes into the archive (backup tests)"},
    {"frmRestore", "OK closes the club database to replace it (restore tests)"},
};

// Whether the catalog's window `key` is one of kOkLeavesTheClub.
inline bool okLeavesTheClub(const QString &key)
{
    for (const auto &n : kOkLeavesTheClub)
        if (key.section(QLatin1Char('.'), 0, 0) == QLatin1String(n.window))
            return true;
    return false;
}

// The button that stores what the window shows: OK, Accept or Save (with
// `namedSave`, also a Save button that names what it saves).
inline QAbstractButton *storingButton(QWidget &w, bool namedSave = false)
{
    for (QAbstractButton *b : w.findChildren<QAbstractButton *>()) {
        if (b->window() != w.window() || !b->isVisible() || !b->isEnabled())
            continue;
        const QString caption = b->text().remove(QLatin1Char('&')).trimmed();
        if (caption.compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0 || caption == QLatin1String("Accept")
            || (namedSave ? caption.startsWith(QLatin1String("Save")) : caption == QLatin1String("Save")))
            return b;
    }
    return nullptr;
}

// A click with the mouse on the cell `index` of `view`, scrolled into sight.
inline void clickIndex(QTableView &view, const QModelIndex &index)
{
    view.scrollTo(index);
    settle();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(index).center());
    settle();
}

// A click with the mouse on the row of the named list whose cell in
// `column` shows `text` (blanks around it aside).
inline void clickRow(QWidget &w, const char *list, const QString &text, int column = 0)
{
    auto *view = w.findChild<QTableView *>(QLatin1String(list));
    ASSERT_NE(view, nullptr) << list << " in " << w.objectName().toStdString();
    const QAbstractItemModel *model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex index = model->index(r, column);
        if (model->data(index).toString().trimmed() != text)
            continue;
        clickIndex(*view, index);
        return;
    }
    ADD_FAILURE() << list << " shows no row " << text.toStdString();
}

class CatalogTest : public TreasurerTest
{
protected:
    // The open club reopened as several workstations share it (multi-user
    // mode), and a second connection to its file: another workstation.
    std::unique_ptr<db::Database> openClubForTwoWorkstations()
    {
        const QString club = gDataDB->path();
        gDataDB.reset();
        gSingleUser = false;
        gDataDB = std::make_unique<db::Database>(club, db::OpenMode::Shared);
        return std::make_unique<db::Database>(club, db::OpenMode::Shared);
    }

    // A small club with what each window shows: three accounts with
    // athletes and postings, a second facility.
    void fillClub()
    {
        db::Database &club = *gDataDB;
        club.execute(QStringLiteral("INSERT INTO PoolCodes (pool_abbr, pool_name, pool_returnaddrname) "
                                    "VALUES ('NP', 'North Pool', 'Harbour Swim Club North')"));
        const struct
        {
            int acct;
            const char *last;
            const char *first;
            const char *mother;
        } accounts[] = {
            {101, "Fitzgerald-Hernandez", "Christopher", "Alexandra"},
            {102, "Okafor", "Chidi", "Ngozi"},
            {103, "Lindqvist", "Erik", "Annika"},
        };
        for (const auto &a : accounts) {
            club.execute(
                QStringLiteral(
                    "INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, "
                    "primary_firstname2, primary_city, facility_abbr) VALUES (?, ?, ?, ?, 'Portland', 'NP')"),
                {a.acct, QString::fromLatin1(a.last), QString::fromLatin1(a.first), QString::fromLatin1(a.mother)});
            const qint64 family = club.lastInsertRowId();
            club.execute(QStringLiteral("INSERT INTO AthleteZT (family_no, last_name, first_name, ath_sex, birth_date, "
                                        "ath_Age) VALUES (?, ?, 'Samantha', 'F', ?, 12)"),
                         {family, QString::fromLatin1(a.last), QDate(2012, 4, 3)});
            club.execute(
                QStringLiteral("INSERT INTO \"Transaction\" (family_no, trans_abbr, posting_date, debit_amount, "
                               "credit_amount, trans_description, entered_date) VALUES (?, 'D', ?, ?, ?, ?, ?)"),
                {family, QDate(2024, 9, 1), QVariant::fromValue(Money::fromCents(12500)), QVariant::fromValue(Money()),
                 QStringLiteral("September dues"), QDate(2024, 9, 1)});
        }
        // The program reads the facilities again once one is added; windows that filter by
        // facility would otherwise list no account.
        GetPools(club);
    }

    // Opens `entry`, runs `look` on the shown window, then closes it.
    void openAndLook(const WindowEntry &entry, const std::function<void(QWidget &)> &look)
    {
        QWidget *w = nullptr;
        try {
            w = entry.open(*window);
        } catch (const std::exception &e) {
            ADD_FAILURE() << entry.key.toStdString() << " failed to open: " << e.what();
            return;
        }
        if (!w) {
            ADD_FAILURE() << entry.key.toStdString() << " did not open on the sample club";
            return;
        }
        if (w == window.get()) {
            settle();
            look(*w);
            return;
        }
        QPointer<QWidget> guard(w);
        if (auto *dialog = qobject_cast<QDialog *>(w)) {
            QTimer::singleShot(0, dialog, [&, dialog] {
                settle();
                if (!dialog->isVisible()) {
                    ADD_FAILURE() << entry.key.toStdString() << " closed itself as it opened";
                    return;
                }
                look(*dialog);
                if (!guard || !dialog->isVisible())
                    return; // the look closed it (a key or a button it pressed)
                // Esc cancels: the dialog goes away (or stays, where Esc means nothing).
                // A window that asks before it lets what was typed go stays on
                // the looking user's No.
                QWidget *focus = dialog->focusWidget() ? dialog->focusWidget() : dialog;
                int askedOnEsc = 0;
                {
                    const PrompterWithHook counting(ui::prompter(), [&] { ++askedOnEsc; });
                    // A cell still being edited takes the first Esc, which ends its edit.
                    for (QWidget *up = focus; up && up != dialog; up = up->parentWidget()) {
                        auto *view = qobject_cast<QAbstractItemView *>(up);
                        if (view && focus != view && focus != view->viewport()) {
                            QTest::keyClick(focus, Qt::Key_Escape);
                            settle();
                            focus = dialog->focusWidget() ? dialog->focusWidget() : dialog;
                            break;
                        }
                    }
                    QTest::keyClick(focus, Qt::Key_Escape);
                    settle();
                }
                if (!(entry.escCloses && askedOnEsc > 0)) {
                    EXPECT_EQ(dialog->isVisible(), !entry.escCloses)
                        << entry.key.toStdString() << (entry.escCloses ? ": Esc does not close it" : ": Esc closes it");
                }
                if (dialog->isVisible())
                    dialog->done(QDialog::Rejected);
            });
            dialog->exec();
        } else {
            w->show();
            settle();
            look(*w);
            if (!guard) {
                // The look closed the window, which deleted itself.
            } else if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
                sub->close();
            else
                w->close();
            settle();
        }
        delete guard.data();
        window->SetPictureVisible(true);
    }

    // The program's main window shown maximised over the club as it stands
    // (the start's modal driver stopped), settled.
    void showMainWindow()
    {
        modals.stop();
        window->showMaximized();
        settle();
    }

    LookingPrompter looking;
};

// A catalog test over the filled club on screen in which every dialog that
// a click or a key opens is cancelled, as a looking user does.
class CatalogCancellingTest : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        startWithNewClub();
        fillClub();
        showMainWindow();
        cancelling.emplace([](QDialog &) { return int(QDialog::Rejected); });
    }
    void TearDown() override
    {
        cancelling.reset();
        CatalogTest::TearDown();
    }

    std::optional<ui::ScopedModalDriver> cancelling;
};

} // namespace zt::test
