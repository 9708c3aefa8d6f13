// Every box of every window of the catalog that takes typing is read by its
// window. Each window with an OK, Accept or Save button is opened once and
// that button pressed with nothing typed; where that stores (the button
// closes the window, or asks nothing), each box that takes typing is tried:
// the window opened again, a value typed into the box and the button pressed.
// The typing must show somewhere else in the window (a preview, a total, a
// button made usable), draw a message, change what the button stores in the
// club's or the workstation's database, or change whether the button closes
// the window. A box whose typing does none of these drops what the user
// types without a word: it must be read-only, drawn as read-only boxes are
// (the window check holds that drawing). Each trial runs inside a
// transaction that is rolled back, so that every trial starts from the same
// stored rows.
#include "core/session_state.h"
#include "platform/db/transaction.h"
#include "platform/text/date_form.h"
#include "platform/ui/date_box.h"
#include "platform/ui/modal.h"
#include "platform/ui/money_edit.h"
#include "support/user_typing.h"
#include "windows/catalog_fixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

#include <optional>

namespace zt::test {

namespace {

// Boxes that a button of their own reads, not the window's OK: the value
// typed must show in the window when that button is pressed.
const struct
{
    const char *window, *box, *button;
} kOwnButton[] = {
    {"frmChkBudgetEdit", "txtAmount", "cmdSetAmount_0"}, // sets every month of the chosen row
};

const char *ownButton(const QString &key, const QString &box)
{
    for (const auto &b : kOwnButton)
        if (key.section(QLatin1Char('.'), 0, 0) == QLatin1String(b.window) && box == QLatin1String(b.box))
            return b.button;
    return nullptr;
}

// The boxes of `w` that take typing: line edits that are not read-only
// (outside combos, number boxes and the cell editors of grids), in the order
// the window holds them, on every page of its tab controls.
QList<QLineEdit *> typedBoxes(QWidget &w)
{
    QList<QLineEdit *> boxes;
    for (QLineEdit *box : w.findChildren<QLineEdit *>()) {
        if (box->window() != w.window() || qobject_cast<QComboBox *>(box->parentWidget())
            || qobject_cast<QAbstractSpinBox *>(box->parentWidget()))
            continue;
        bool inGrid = false;
        for (QWidget *p = box->parentWidget(); p && p != &w; p = p->parentWidget())
            inGrid = inGrid || qobject_cast<QAbstractItemView *>(p);
        if (!inGrid)
            boxes << box;
    }
    return boxes;
}

bool takesTyping(const QLineEdit &box)
{
    return box.isVisible() && box.isEnabled() && !box.isReadOnly() && box.focusPolicy() != Qt::NoFocus;
}

// What the window shows, but `typed`: the texts of its labels, boxes and
// buttons, what is chosen and usable, and the rows of its lists.
QStringList shownState(QWidget &w, const QWidget *typed)
{
    QStringList shown;
    for (QWidget *c : w.findChildren<QWidget *>()) {
        if (c == typed || c->window() != w.window() || !c->isVisible())
            continue;
        const QString name = c->objectName() + (c->isEnabled() ? QStringLiteral("=") : QStringLiteral("(off)="));
        if (auto *label = qobject_cast<QLabel *>(c))
            shown << name + label->text();
        else if (auto *box = qobject_cast<QLineEdit *>(c))
            shown << name + box->text();
        else if (auto *combo = qobject_cast<QComboBox *>(c))
            shown << name + combo->currentText();
        else if (auto *button = qobject_cast<QAbstractButton *>(c))
            shown << name + button->text() + (button->isChecked() ? QStringLiteral(" [x]") : QString());
        else if (auto *view = qobject_cast<QAbstractItemView *>(c); view && view->model()) {
            const QAbstractItemModel &m = *view->model();
            for (int r = 0; r < std::min(m.rowCount(), 200); ++r)
                for (int col = 0; col < m.columnCount(); ++col) {
                    const QModelIndex i = m.index(r, col);
                    shown << name + i.data().toString() + QLatin1Char('|') + i.data(Qt::CheckStateRole).toString();
                }
        }
    }
    return shown;
}

// What pressing the button left behind: the rows of both databases, the
// messages it asked, whether the window closed.
struct Outcome
{
    QMap<QString, QStringList> club, workstation;
    QStringList asked;
    bool closed = false;

    bool operator==(const Outcome &) const = default;
};

// Types into `box` a value it keeps: a date for a date box, an amount for
// an amount box, else a text (or a digit, for a box that takes only
// digits). Returns false when the box keeps none of them.
bool typeAValue(QLineEdit &box)
{
    const QString before = box.text();
    QStringList values;
    if (qobject_cast<ui::DateBox *>(&box)) {
        for (const QDate &d : {QDate(2024, 10, 15), QDate(2024, 10, 16)})
            values << FormatShortDate(d);
    } else if (qobject_cast<ui::MoneyEdit *>(&box)) {
        values << QStringLiteral("43.21") << QStringLiteral("12.34");
    } else {
        values << QStringLiteral("Qz7") << QStringLiteral("7") << QStringLiteral("8");
    }
    for (const QString &value : values) {
        TypeAsUser(box, value);
        settle();
        if (box.text() != before)
            return true;
    }
    return false;
}

} // namespace

class CatalogTypedBoxes : public CatalogCancellingTest
{
protected:
    void SetUp() override
    {
        CatalogCancellingTest::SetUp();
        gDataDB->execute(QStringLiteral("UPDATE AthleteZT SET facility_abbr = 'NP'"));
    }

    // Opens `entry` inside transactions of both databases, runs `look` on
    // it and rolls everything back.
    void trial(const WindowEntry &entry, const std::function<void(QWidget &)> &look)
    {
        const QString openPath = gDBPath;
        const auto restorePath = qScopeGuard([&] { gDBPath = openPath; });
        db::Transaction club(*gDataDB);
        db::Transaction workstation(*gSysDB);
        openAndLook(entry, look);
        workstation.rollback();
        club.rollback();
    }

    // Presses the window's button and tells what it left behind.
    Outcome press(QWidget &w, QAbstractButton &button)
    {
        const QPointer<QWidget> alive(&w);
        const qsizetype asked = looking.asked.size();
        QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
        settle();
        Outcome o;
        o.club = clubRows();
        o.workstation = clubRows(gSysDB.get());
        o.asked = looking.asked.mid(asked);
        o.closed = !alive || !w.isVisible();
        return o;
    }
};

TEST_F(CatalogTypedBoxes, EveryBoxThatTakesTypingIsReadByItsWindow)
{
    ui::ScopedPrompter answering(looking);
    int tried = 0;
    for (const WindowEntry &entry : windowCatalog()) {
        if (okLeavesTheClub(entry.key))
            continue;
        SCOPED_TRACE(entry.key.toStdString());
        // The button pressed with nothing typed.
        std::optional<Outcome> plain;
        qsizetype boxes = 0;
        trial(entry, [&](QWidget &w) {
            QAbstractButton *button = storingButton(w);
            boxes = typedBoxes(w).size();
            if (button && boxes > 0)
                plain = press(w, *button);
        });
        // A button that refuses the window as it opens (an editor that adds,
        // with boxes it requires empty) tells nothing of what it reads.
        if (!plain || (!plain->closed && !plain->asked.isEmpty()))
            continue;
        for (qsizetype i = 0; i < boxes; ++i) {
            trial(entry, [&](QWidget &w) {
                // Whatever was typed, the trial ends without the window's
                // questions about unsaved changes.
                const QPointer<QWidget> alive(&w);
                const auto leave = qScopeGuard([&] {
                    if (auto *dialog = qobject_cast<QDialog *>(alive.data()); dialog && dialog->isVisible())
                        dialog->done(QDialog::Rejected);
                });
                const QList<QLineEdit *> all = typedBoxes(w);
                if (i >= all.size())
                    return;
                QLineEdit &box = *all[i];
                bringForward(box);
                if (!takesTyping(box))
                    return;
                SCOPED_TRACE(box.objectName().toStdString());
                // In and out of the box once, so that what leaving it does alone is not counted.
                box.setFocus(Qt::TabFocusReason);
                QTest::keyClick(&box, Qt::Key_Tab);
                settle();
                const char *ownName = ownButton(entry.key, box.objectName());
                auto *own = ownName ? w.findChild<QAbstractButton *>(QLatin1String(ownName)) : nullptr;
                if (ownName && !own) {
                    ADD_FAILURE() << "no button " << ownName;
                    return;
                }
                if (own)
                    QTest::mouseClick(own, Qt::LeftButton, {}, own->rect().center());
                settle();
                const QStringList before = shownState(w, &box);
                const qsizetype asked = looking.asked.size();
                if (!typeAValue(box)) {
                    ADD_FAILURE() << box.objectName().toStdString() << " keeps none of the values typed";
                    return;
                }
                ++tried;
                if (own)
                    QTest::mouseClick(own, Qt::LeftButton, {}, own->rect().center());
                settle();
                if (looking.asked.size() != asked || shownState(w, &box) != before)
                    return; // read as it is typed
                QAbstractButton *button = storingButton(w);
                if (!button || press(w, *button) != *plain)
                    return; // read by the button
                ADD_FAILURE() << "box " << box.objectName().toStdString()
                              << " takes typing that its window never reads: it should be read-only";
            });
        }
    }
    EXPECT_GT(tried, 50);
}

// A tab or a line break pasted into a one-line box of any window (a payee, a
// name, a note, the box of a combo) arrives as a space: nothing that the box
// stores can cut the line of a list or a report.
TEST_F(CatalogTypedBoxes, APastedTabOrLineBreakArrivesAsASpace)
{
    ui::ScopedPrompter answering(looking);
    int pasted = 0;
    for (const WindowEntry &entry : windowCatalog()) {
        if (okLeavesTheClub(entry.key))
            continue;
        SCOPED_TRACE(entry.key.toStdString());
        trial(entry, [&](QWidget &w) {
            const QPointer<QWidget> alive(&w);
            const auto leave = qScopeGuard([&] {
                if (auto *dialog = qobject_cast<QDialog *>(alive.data()); dialog && dialog->isVisible())
                    dialog->done(QDialog::Rejected);
            });
            for (QLineEdit *box : w.findChildren<QLineEdit *>()) {
                if (!alive || box->window() != w.window())
                    continue;
                bringForward(*box);
                if (!takesTyping(*box))
                    continue;
                SCOPED_TRACE(box->objectName().toStdString());
                const QString before = box->text();
                QApplication::clipboard()->setText(QStringLiteral("Ab\tc\r\nd"));
                box->setFocus(Qt::TabFocusReason);
                box->selectAll();
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
                settle();
                if (!alive)
                    return;
                const QString after = box->text();
                EXPECT_FALSE(after.contains(QLatin1Char('\t')) || after.contains(QLatin1Char('\n'))
                             || after.contains(QLatin1Char('\r')))
                    << "the box holds " << after.toStdString();
                if (after != before)
                    ++pasted;
            }
        });
    }
    EXPECT_GT(pasted, 50);
}

} // namespace zt::test
