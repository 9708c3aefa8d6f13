// Alt+C in every set-up list window and editor: one press closes the window,
// wherever the focus is, and nothing is stored or changed by it (above all
// not the club's default favourite, whose menu command is "Clear Default").
#include "core/club_options.h"
#include "lists_fixture.h"
#include "setup_lists/ui/age_groups_form.h"
#include "setup_lists/ui/category_forms.h"
#include "setup_lists/ui/favorites_form.h"
#include "setup_lists/ui/group_code_forms.h"
#include "setup_lists/ui/groups_select.h"
#include "setup_lists/ui/invoice_messages_form.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace zt::test {
namespace {

// Opens a series of set-up windows on a club database, sends each one Alt+C and checks that it
// closes with nothing written. A text dump of the database is taken before a window is built and
// again after the key press, so a write made while opening, showing or closing it appears as a
// difference. The default favourite is also held in globals, so those are compared separately. It
// is set up once, ahead of the loop, and each pass relies on the one before having left it alone.
class WindowKeysTest : public ListsFixture
{
protected:
    // Every row of every table of the club database, as text.
    QString clubSnapshot()
    {
        QString all;
        const db::ResultSet tables = club->select("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
        for (const QVariantList &t : tables.rows) {
            const QString name = t.first().toString();
            all += name + QLatin1Char('\n');
            // The rows are read without an ORDER BY, so two dumps can be compared only because an
            // untouched table gives its rows in the same order both times.
            for (const QVariantList &row : club->select(QStringLiteral("SELECT * FROM \"%1\"").arg(name)).rows) {
                // The marker keeps Null apart from empty text, so a Null overwritten with "" still
                // counts as a change.
                for (const QVariant &v : row)
                    all += (v.isNull() ? QStringLiteral("<null>") : v.toString()) + QLatin1Char('|');
                all += QLatin1Char('\n');
            }
        }
        return all;
    }
    QString favoriteMemory() const
    {
        // The class comes last, after both pairs of groups, which is why the expected text below
        // ends in X1|X2|FR.
        return QStringList{gFavorite, gFavGroup, gFavSubGr, gFavSXGroup, gFavSXSubGr, gFavClass}.join('|');
    }
};

TEST_F(WindowKeysTest, AltCClosesEveryListAndEditorAtOnceAndChangesNothing)
{
    // A default favourite in force, as after opening the club database.
    club->execute("INSERT INTO FAVORITES (FavName, FavGroup, FavSubGr, FavClass, FavSXGroup, FavSXSubGr) "
                  "VALUES ('Seniors', 'SR', 'ELT', 'FR', 'X1', 'X2')");
    // Emptied first, so that the row naming Seniors is the only options row.
    club->execute("DELETE FROM OPTIONS");
    club->execute("INSERT INTO OPTIONS (Language, Favorite) VALUES ('English', 'Seniors')");
    gFavorite = "Seniors";
    gFavGroup = "SR";
    gFavSubGr = "ELT";
    gFavClass = "FR";
    gFavSXGroup = "X1";
    gFavSXSubGr = "X2";

    GridArray picks(1, 3, 0, 2);
    for (int r = 1; r <= 3; ++r) {
        picks.setValue(r, 0, r == 2);
        picks.setValue(r, 1, QStringLiteral("C%1").arg(r));
        picks.setValue(r, 2, QStringLiteral("Code %1").arg(r));
    }

    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<QWidget>()> make;
        const char *focus; // the control holding the focus, or nullptr for the window's own choice
    };
    // The makers run inside the loop, one window at a time. The picker's maker holds picks by
    // reference, so picks has to outlive the loop.
    const Case cases[] = {
        {"favourites", [] { return std::make_unique<frmFav>(); }, "TDBGFav"},
        {"favourites, name box",
         [] {
             auto w = std::make_unique<frmFav>();
             w->findChild<QAbstractButton *>("SSCTool_0")->click(); // the panel, adding
             return std::unique_ptr<QWidget>(std::move(w));
         },
         "txtFavorite"},
        {"picker",
         [&] {
             auto w = std::make_unique<frmZTGroupsSelect>();
             w->setGrpType(0);
             w->setGrpArray(picks);
             return std::unique_ptr<QWidget>(std::move(w));
         },
         "TDBGridGrp"},
        {"group codes", [] { return std::make_unique<frmCodes>(); }, nullptr},
        {"group code editor", [] { return std::make_unique<frmCodMt>(false, GroupCodeEdit{}, QString()); }, nullptr},
        {"categories", [] { return std::make_unique<frmInvSubCat>("I"); }, nullptr},
        {"category editor", [] { return std::make_unique<frmInvSubCatAddEdit>("I", 0, "", "", false); }, nullptr},
        {"invoice messages", [] { return std::make_unique<frmInvMessage>(false); }, nullptr},
        {"age groups", [] { return std::make_unique<frmAgeGroups>(); }, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = clubSnapshot();
        std::unique_ptr<QWidget> w = c.make();
        w->show();
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        if (c.focus)
            child(*w, c.focus)->setFocus();
        // The key goes to the focused control, as a typed key would, or to the window itself when
        // nothing has the focus. The check after it catches a focus left in another window.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : w.get();
        ASSERT_EQ(target->window(), w.get());
        QTest::keyClick(target, Qt::Key_C, Qt::AltModifier);
        EXPECT_FALSE(w->isVisible());
        // A plain widget has no result to look at. A dialog must end as rejected, so that its
        // caller cannot take Alt+C for an OK.
        if (auto *d = qobject_cast<QDialog *>(w.get())) {
            EXPECT_EQ(d->result(), QDialog::Rejected);
        }
        EXPECT_EQ(clubSnapshot(), before);
        EXPECT_EQ(favoriteMemory(), "Seniors|SR|ELT|X1|X2|FR");
    }
}

} // namespace
} // namespace zt::test
