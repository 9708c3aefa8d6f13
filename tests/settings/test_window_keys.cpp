// Alt+C in every settings window: one press closes the window at once,
// wherever the focus is, and stores nothing.
#include "core/connections.h"
#include "settings/ui/directory_prefs_dialog.h"
#include "settings/ui/facility_editor_dialog.h"
#include "settings/ui/facility_setup_window.h"
#include "settings/ui/report_prefs_dialog.h"
#include "settings/ui/system_prefs_dialog.h"
#include "settings_test_support.h"

#include <QDialog>
#include <QLineEdit>

#include <memory>

namespace zt::test {
namespace {

// Compares the club and system databases, written out as text, before and after a key press, so
// one string comparison shows whether a window stored anything. The test builds each dialog from a
// table of factories, shows it, takes the snapshot, types into a box where the case names one,
// sends Alt+C to the focused widget, and then checks visibility, result and snapshot.
class SettingsWindowKeys : public SettingsFixture
{
protected:
    // Every row of every table of the club and system databases, as text.
    static QString snapshot()
    {
        QString all;
        for (db::Database *db : {gDataDB.get(), gSysDB.get()}) {
            const db::ResultSet tables =
                db->select("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
            for (const QVariantList &t : tables.rows) {
                all += t.first().toString() + QLatin1Char('\n');
                for (const QVariantList &row :
                     db->select(QStringLiteral("SELECT * FROM \"%1\"").arg(t.first().toString())).rows) {
                    // A null gets its own mark, so a value going from null to empty text still
                    // changes the snapshot.
                    for (const QVariant &v : row)
                        all += (v.isNull() ? QStringLiteral("<null>") : v.toString()) + QLatin1Char('|');
                    all += QLatin1Char('\n');
                }
            }
        }
        return all;
    }
};

TEST_F(SettingsWindowKeys, AltCClosesEverySettingsWindowAndStoresNothing)
{
    // Inserted before the first snapshot, so this row is not counted as a change.
    gDataDB->execute("INSERT INTO OPTIONS (Language, base_country, EntryFeeEscrow_row, invoice_emailport) "
                     "VALUES ('English', 'USA', 2, '25')");
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<QDialog>()> make;
        const char *typeInto; // a box given new text before the key, so that there is something not to store
    };
    const Case cases[] = {
        {"system preferences", [] { return std::make_unique<frmSystem>(); }, "txtTeamName"},
        {"report preferences", [] { return std::make_unique<frmReptPref>(); }, "txtHeader_0"},
        {"directory preferences", [] { return std::make_unique<frmDirectories>(); }, nullptr},
        {"facility set-up", [] { return std::make_unique<frmFacilitySetup>(); }, "txtReturn_0"},
        {"facility editor",
         [] {
             // This editor takes its EditType before Prepare, and both come before it is shown, so
             // the factory does more than construct it.
             auto d = std::make_unique<frmFacilityAddEdit>();
             d->EditType = "F";
             d->Prepare();
             return std::unique_ptr<QDialog>(std::move(d));
         },
         "txtDesc_0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> w = c.make();
        showActive(w.get());
        // Taken once the window is up, so anything written while opening is not blamed on the key.
        const QString before = snapshot();
        if (c.typeInto) {
            auto *box = w->findChild<QLineEdit *>(QString::fromLatin1(c.typeInto));
            ASSERT_NE(box, nullptr);
            box->setFocus();
            box->setText("Changed");
        }
        // With no focused widget the dialog itself gets the key. The check below stops the test if
        // the focus is in some other window.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : w.get();
        ASSERT_EQ(target->window(), w.get());
        QTest::keyClick(target, Qt::Key_C, Qt::AltModifier);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->result(), QDialog::Rejected);
        EXPECT_EQ(snapshot(), before);
    }
}

} // namespace
} // namespace zt::test
