// Types the same dates, key by key, into every date box of every window of
// the program's catalog, under the United States, British and C regional
// settings, and leaves each box by Tab: a date that reads in the settings is
// taken as typed and shown in the program's form, one that does not is
// refused with a word and keeps the focus (and so it is when Enter ends it:
// the window neither closes nor goes on), and the widest date of the
// settings shows whole in every box.
#include "accounts/ui/browser_prefs_dialog.h"
#include "core/session_state.h"
#include "platform/text/date_form.h"
#include "platform/ui/date_box.h"
#include "support/user_typing.h"
#include "windows/catalog_fixture.h"

#include <QScopeGuard>
#include <QSet>
#include <QTabWidget>

namespace zt::test {

namespace {

// The dates of the program's form (one in each month) that the box does not
// show whole: from the start of the text to its end the cursor moves less
// far than the text is wide, because part of it scrolls out of sight.
QStringList cutDates(ui::DateBox &box)
{
    QStringList cut;
    for (int month = 1; month <= 12; ++month) {
        const QString text = FormatShortDate(QDate(2000, month, 28));
        box.setText(text);
        box.end(false);
        box.repaint(); // the line edit scrolls its text as it paints
        const int end = box.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        box.home(false);
        box.repaint();
        const int start = box.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        if (end - start < box.fontMetrics().horizontalAdvance(text) - 1)
            cut << QStringLiteral("%1 (%2 px of %3)")
                       .arg(text)
                       .arg(end - start)
                       .arg(box.fontMetrics().horizontalAdvance(text));
    }
    return cut;
}

} // namespace

class CatalogDateBoxes : public CatalogTest
{ };

TEST_F(CatalogDateBoxes, EveryDateBoxTakesTheDateTypedOrRefusesIt)
{
    startWithNewClub();
    fillClub();
    modals.stop();
    ui::ScopedPrompter answering(looking);
    window->showMaximized();
    settle();
    const auto restoreLocale =
        qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });

    const QLocale us(QLocale::English, QLocale::UnitedStates), gb(QLocale::English, QLocale::UnitedKingdom);
    const QLocale c = QLocale::c();
    // What each text is read as under each setting; an invalid date is a refusal.
    const struct
    {
        const char *typed;
        QDate us, gb, c;
    } cases[] = {
        {"05/03/2012", {2012, 5, 3}, {2012, 3, 5}, {2012, 5, 3}}, // C reads numbers month first
        {"12/14/2026", {2026, 12, 14}, {}, {2026, 12, 14}},
        {"14/05/2010", {}, {2010, 5, 14}, {}},
        {"31/02/2012", {}, {}, {}},
        {"2/29/2013", {}, {}, {}},
        {"051410", {2010, 5, 14}, {}, {2010, 5, 14}},
        {"05142010", {2010, 5, 14}, {}, {2010, 5, 14}},
        {"5.3.12", {2012, 5, 3}, {2012, 3, 5}, {2012, 5, 3}},
        {"2012-03-05", {2012, 3, 5}, {2012, 3, 5}, {2012, 3, 5}},
        {"14 May 2010", {}, {}, {2010, 5, 14}},
        {"1/1/1899", {}, {}, {}}, // before every box's first day
    };
    const QString refusal = QStringLiteral("\" is not a valid date.");

    QSet<QString> withDates; // the windows that hold date boxes
    int typed = 0;
    for (const QLocale &locale : {us, gb, c}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        for (const WindowEntry &entry : windowCatalog()) {
            if (locale != us && !withDates.contains(entry.key))
                continue;
            SCOPED_TRACE(entry.key.toStdString());
            const QString openPath = gDBPath;
            const auto restorePath = qScopeGuard([&] { gDBPath = openPath; });
            openAndLook(entry, [&](QWidget &w) {
                for (ui::DateBox *box : w.findChildren<ui::DateBox *>()) {
                    withDates << entry.key;
                    SCOPED_TRACE(box->objectName().toStdString());
                    bringForward(*box);
                    if (!box->isVisible() || !box->isEnabled())
                        continue;
                    const QString shown = box->text();
                    EXPECT_EQ(cutDates(*box), QStringList()) << "in " << box->width() << " px";
                    for (const auto &k : cases) {
                        const QString text = QString::fromLatin1(k.typed);
                        SCOPED_TRACE(k.typed);
                        const QDate expected = locale == us ? k.us : locale == gb ? k.gb : k.c;
                        const qsizetype asked = looking.asked.size();
                        TypeAsUser(*box, text);
                        ++typed;
                        const QStringList said = looking.asked.mid(asked);
                        // A text longer than the box holds is refused as far as it went in.
                        const bool refused = !said.isEmpty() && said.first().startsWith(QLatin1Char('"'))
                            && said.first().contains(refusal);
                        if (expected.isValid()) {
                            EXPECT_FALSE(refused) << said.join('|').toStdString();
                            EXPECT_EQ(box->date(), expected) << box->text().toStdString();
                            EXPECT_EQ(box->text(), FormatShortDate(expected)) << "shown as the program shows dates";
                        } else {
                            EXPECT_TRUE(refused) << box->text().toStdString() << " " << said.join('|').toStdString();
                            EXPECT_EQ(QApplication::focusWidget(), box) << "the focus stays in the box";
                            EXPECT_FALSE(box->date().isValid());
                            // Typed again and ended with Enter in the box: the same
                            // refusal, and the window stays.
                            const qsizetype before = looking.asked.size();
                            box->setFocus(Qt::TabFocusReason);
                            box->selectAll();
                            QTest::keyClicks(box, text);
                            QTest::keyClick(box, Qt::Key_Return);
                            settle();
                            const QStringList onEnter = looking.asked.mid(before);
                            EXPECT_TRUE(onEnter.join(QLatin1Char('|')).contains(refusal))
                                << "Enter: " << onEnter.join('|').toStdString();
                            ASSERT_TRUE(w.isVisible()) << "Enter closed the window";
                            EXPECT_EQ(QApplication::focusWidget(), box) << "Enter: the focus stays in the box";
                        }
                    }
                    // Emptied, the box holds no date and says nothing of its own.
                    const qsizetype asked = looking.asked.size();
                    TypeAsUser(*box, QString());
                    EXPECT_TRUE(box->text().isEmpty());
                    EXPECT_FALSE(box->date().isValid());
                    for (const QString &s : looking.asked.mid(asked))
                        EXPECT_FALSE(s.contains(refusal)) << s.toStdString();
                    box->setText(shown);
                }
            });
        }
    }
    // Every window that takes a date was typed into.
    for (const char *key :
         {"frmFamAddEditTran", "frmFamSpeedAdd", "frmFamPrevBal", "frmFamGlobalTranDelete", "frmFamHistPref",
          "frmZudurArorera", "frmRptFinancial", "frmRptDailyReport", "frmRptAthletes", "frmChkReports",
          "frmChkRegisterAddEdit", "frmChkAccountAddEdit", "frmChkReconcile", "frmChkDailyDeposit",
          "frmOnlineRegistrationActive", "frmFamAddEditAth", "frmSysRegistration", "frmRegis"}) {
        bool found = false;
        for (const QString &k : withDates)
            found = found || k.section(QLatin1Char('.'), 0, 0) == QLatin1String(key);
        EXPECT_TRUE(found) << key << " shows no date box";
    }
    EXPECT_GT(typed, 0);
}

} // namespace zt::test
