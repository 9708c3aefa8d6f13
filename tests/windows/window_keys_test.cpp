// Option buttons and the Enter key in every window of the program's catalog,
// on the sample club, as a user meets them:
// - each option button shown (on every page of a tab control, and those that
//   show only after another choice) is clicked; afterwards exactly one
//   option of its set is chosen, and no option of another set has changed;
// - Enter and the keypad's Enter are pressed in each box (line edit, combo,
//   date and number box) as it stands; no button fires but the one the
//   window names for Enter, and where Enter presses no button the club's
//   database is as it was.
#include "core/session_state.h"
#include "platform/ui/modal.h"
#include "windows/catalog_fixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTabWidget>

#include <optional>

namespace zt::test {

namespace {

// The set of options `option` belongs to: its button group, else the
// options Qt makes exclusive with it, those of the same parent widget.
QList<QAbstractButton *> optionSet(QRadioButton *option)
{
    if (QButtonGroup *group = option->group())
        return group->buttons();
    QList<QAbstractButton *> set;
    for (QRadioButton *r : option->parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly))
        if (r->autoExclusive() && !r->group())
            set << r;
    return set;
}

QString names(const QList<QAbstractButton *> &buttons)
{
    QStringList n;
    for (QAbstractButton *b : buttons)
        n << b->objectName();
    return n.join(QLatin1Char(','));
}

// The boxes of `w` that take the focus and a key: line edits (but those of
// combos and number boxes, which count as their box), combos, date and
// number boxes, outside the cell editors of grids.
QList<QWidget *> keyBoxes(QWidget &w)
{
    QList<QWidget *> boxes;
    for (QWidget *c : w.findChildren<QWidget *>()) {
        const bool edit = qobject_cast<QLineEdit *>(c) && !qobject_cast<QComboBox *>(c->parentWidget())
            && !qobject_cast<QAbstractSpinBox *>(c->parentWidget());
        if (!edit && !qobject_cast<QComboBox *>(c) && !qobject_cast<QAbstractSpinBox *>(c))
            continue;
        bool inGrid = false;
        for (QWidget *p = c->parentWidget(); p && p != &w; p = p->parentWidget())
            inGrid = inGrid || qobject_cast<QAbstractItemView *>(p);
        if (!inGrid && c->focusPolicy() != Qt::NoFocus)
            boxes << c;
    }
    return boxes;
}

// Choices that a window's own rule carries into another set of options: at
// the log-in a user other than the administrator chooses Multi User; in the
// global change, activating chooses the inactive accounts or athletes and
// inactivating the active ones.
struct CarriedChoice
{
    const char *window, *clicked, *changes; // a window key and two name prefixes
};
const CarriedChoice kCarried[] = {
    {"frmLogIn", "OptUserName_", "optOpenDatabaseMethod_"},
    {"frmFamGlobal", "optList_", "optAcctActive_"},
};

bool carried(const QString &window, const QString &clicked, const QString &changed)
{
    for (const CarriedChoice &c : kCarried)
        if (window == QLatin1String(c.window) && clicked.startsWith(QLatin1String(c.clicked))
            && changed.startsWith(QLatin1String(c.changes)))
            return true;
    return false;
}

} // namespace

class CatalogKeys : public CatalogCancellingTest
{ };

TEST_F(CatalogKeys, OptionsClickedLeaveOneChosenInTheirSetAndOtherSetsAlone)
{
    ui::ScopedPrompter answering(looking);
    int clicks = 0;
    for (const WindowEntry &entry : windowCatalog()) {
        SCOPED_TRACE(entry.key.toStdString());
        const QString openPath = gDBPath;
        const auto restore = qScopeGuard([&] { gDBPath = openPath; });
        openAndLook(entry, [&](QWidget &w) {
            QSet<QRadioButton *> clicked;
            for (;;) {
                // The next option not clicked yet that shows (bringing its
                // page forward); options that a choice shows come in turn.
                QRadioButton *option = nullptr;
                for (QRadioButton *r : w.findChildren<QRadioButton *>()) {
                    if (clicked.contains(r) || r->window() != w.window())
                        continue;
                    bringForward(*r);
                    if (r->isVisible() && r->isEnabled()) {
                        option = r;
                        break;
                    }
                }
                if (!option)
                    break;
                clicked << option;
                SCOPED_TRACE(option->objectName().toStdString());
                const QList<QAbstractButton *> set = optionSet(option);
                QMap<QRadioButton *, bool> others;
                for (QRadioButton *r : w.findChildren<QRadioButton *>())
                    if (!set.contains(r))
                        others.insert(r, r->isChecked());
                const QPointer<QRadioButton> guard(option);
                // On the round mark at the left, where a user clicks.
                const int mark = option->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, option);
                QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(mark / 2 + 1, option->height() / 2));
                settle();
                ++clicks;
                if (!guard || !w.isVisible())
                    break; // a choice that closes the window
                QList<QAbstractButton *> chosen;
                for (QAbstractButton *b : set)
                    if (b->isChecked())
                        chosen << b;
                EXPECT_EQ(chosen.size(), 1)
                    << "chosen in " << names(set).toStdString() << ": " << names(chosen).toStdString();
                QStringList changed;
                for (auto it = others.cbegin(); it != others.cend(); ++it) {
                    if (it.key()->isChecked() == it.value())
                        continue;
                    if (!carried(entry.key, option->objectName(), it.key()->objectName()))
                        changed << it.key()->objectName();
                    else if (it.key()->isChecked()) {
                        for (QAbstractButton *b : optionSet(it.key()))
                            EXPECT_TRUE(b == it.key() || !b->isChecked()) << b->objectName().toStdString();
                    }
                }
                EXPECT_TRUE(changed.isEmpty())
                    << "options of other sets changed: " << changed.join(QLatin1Char(',')).toStdString();
            }
        });
    }
    EXPECT_GT(clicks, 100);
}

TEST_F(CatalogKeys, EnterInABoxPressesOnlyTheWindowsEnterButton)
{
    ui::ScopedPrompter answering(looking);
    int presses = 0;
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Return, Qt::NoModifier},
                                                              {Qt::Key_Enter, Qt::KeypadModifier}};
    for (const WindowEntry &entry : windowCatalog()) {
        SCOPED_TRACE(entry.key.toStdString());
        const QString openPath = gDBPath;
        const auto restore = qScopeGuard([&] { gDBPath = openPath; });
        // Each box is pressed with each key in turn; a window that Enter
        // closes (through its Enter button) is opened again for the rest.
        qsizetype next = 0, total = 1;
        while (next < total) {
            const qsizetype before = next;
            openAndLook(entry, [&](QWidget &w) {
                const QList<QWidget *> boxes = keyBoxes(w);
                total = boxes.size() * 2;
                for (; next < total; ++next) {
                    QWidget *box = boxes[next / 2];
                    const auto [key, modifiers] = keys[next % 2];
                    bringForward(*box);
                    if (!box->isVisible() || !box->isEnabled())
                        continue;
                    SCOPED_TRACE(
                        (box->objectName() + (next % 2 ? QStringLiteral(" keypad Enter") : QString())).toStdString());
                    box->setFocus(Qt::TabFocusReason);
                    settle();
                    const FiredButtons fired(*w.window());
                    const auto rows = clubRows();
                    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : box;
                    QTest::keyClick(target, key, modifiers);
                    settle();
                    ++presses;
                    if (entry.enterPresses.isEmpty()) {
                        EXPECT_EQ(fired.names(), QStringList());
                        EXPECT_EQ(changedTables(rows, clubRows()), QStringList()) << "Enter changed the club";
                    } else {
                        EXPECT_EQ(fired.names(), QStringList{entry.enterPresses});
                    }
                    if (!w.isVisible()) {
                        ++next;
                        return;
                    }
                }
            });
            if (next == before)
                break; // the window did not open
        }
    }
    EXPECT_GT(presses, 100);
}

} // namespace zt::test
