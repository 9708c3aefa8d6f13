// Esc on an open drop-down in the windows that have them: the list (or a
// date box's calendar) opened by its key, Alt+Down, in the box, and Esc
// given to the open list as the window system gives it, closes the list and
// leaves the window open with what its boxes show; Esc once no list is open
// does what the window's rule says.
#include "platform/ui/date_box.h"
#include "windows/catalog_fixture.h"

#include <QComboBox>
#include <QScopeGuard>

namespace zt::test {

namespace {

// The windows with drop-downs that a user opens and leaves by Esc: the
// account browser (its facility and group boxes), the billing window,
// invoices, Speed Add, global delete (its date boxes) and the register's
// check editors.
const char *const kWindows[] = {
    "frmFamily",
    "frmZudurArorera",
    "frmRptInvoices",
    "frmFamSpeedAdd",
    "frmFamGlobalTranDelete",
    "frmChkRegisterAddEdit.add",
    "frmChkRegisterAddEdit.liability",
};

// The drop-downs of `w`: its combos with rows to list and its date boxes,
// outside the cell editors of grids.
QList<QWidget *> dropDowns(QWidget &w)
{
    QList<QWidget *> boxes;
    for (QWidget *c : w.findChildren<QWidget *>()) {
        const auto *combo = qobject_cast<QComboBox *>(c);
        if (!(combo && combo->count() > 0) && !qobject_cast<ui::DateBox *>(c))
            continue;
        bool inGrid = false;
        for (QWidget *p = c->parentWidget(); p && p != &w; p = p->parentWidget())
            inGrid = inGrid || qobject_cast<QAbstractItemView *>(p);
        if (!inGrid && c->window() == w.window())
            boxes << c;
    }
    return boxes;
}

// What the boxes show.
QString shownTexts(const QList<QWidget *> &boxes)
{
    QStringList texts;
    for (const QWidget *c : boxes) {
        const auto *combo = qobject_cast<const QComboBox *>(c);
        texts << c->objectName() + QLatin1Char('=')
                + (combo ? combo->currentText() : static_cast<const QLineEdit *>(c)->text());
    }
    return texts.join(QLatin1Char(','));
}

void activate(QWidget &w)
{
    w.window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.window()));
}

} // namespace

// The filled club on screen; dialogs run as the program runs them (a date
// box's calendar among them).
class CatalogOpenListEsc : public CatalogTest, public ::testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        startWithNewClub();
        fillClub();
        showMainWindow();
    }
};

TEST_P(CatalogOpenListEsc, EscClosesTheOpenListNotTheWindow)
{
    ui::ScopedPrompter answering(looking);
    const WindowEntry &entry = catalogEntry(QLatin1String(GetParam()));
    const QString openPath = gDBPath;
    const auto restore = qScopeGuard([&] { gDBPath = openPath; });
    int opened = 0;
    openAndLook(entry, [&](QWidget &w) {
        const QList<QWidget *> boxes = dropDowns(w);
        ASSERT_FALSE(boxes.isEmpty()) << "no drop-down";
        const QPointer<QWidget> shown(&w);
        for (QWidget *box : boxes) {
            bringForward(*box);
            if (!box->isVisible() || !box->isEnabled())
                continue;
            SCOPED_TRACE(box->objectName().toStdString());
            activate(w);
            box->setFocus(Qt::TabFocusReason);
            settle();
            const QString before = shownTexts(boxes);
            // The open list, looked at once it is up: a combo's list is up
            // as its key returns, a calendar runs until it is closed.
            QPointer<QWidget> list;
            bool closedByEsc = false;
            QTimer::singleShot(0, &w, [&] {
                settle();
                list = QApplication::activePopupWidget();
                if (!list || !list->windowHandle())
                    return;
                QTest::keyClick(list->windowHandle(), Qt::Key_Escape);
                settle();
                closedByEsc = !list || !list->isVisible();
                if (list && list->isVisible())
                    list->close();
            });
            QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
            settle();
            ASSERT_TRUE(list || closedByEsc) << "Alt+Down opened no list";
            ASSERT_TRUE(shown) << "Esc on the open list closed the window";
            EXPECT_TRUE(w.isVisible()) << "Esc on the open list closed the window";
            EXPECT_TRUE(closedByEsc) << "Esc left the list open";
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            EXPECT_EQ(shownTexts(boxes), before) << "Esc changed a box";
            ++opened;
        }
        // With no list open, Esc is the window's again: a work window that
        // closes on Esc is closed by it here (a dialog's Esc is checked as
        // it is left).
        if (!qobject_cast<QDialog *>(&w) && entry.escCloses) {
            activate(w);
            QTest::keyClick(w.window()->windowHandle(), Qt::Key_Escape);
            settle();
            EXPECT_TRUE(!shown || !w.isVisible()) << "Esc with no list open left the window open";
        }
    });
    EXPECT_GT(opened, 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, CatalogOpenListEsc, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<const char *> &param) {
                             std::string name = param.param;
                             for (char &c : name)
                                 if (c == '.')
                                     c = '_';
                             return name;
                         });

} // namespace zt::test
