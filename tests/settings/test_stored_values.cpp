// The settings windows load an OPTIONS row whose texts are as long as their
// columns hold (and numbers wider than the boxes' typing limits); OK writes
// the row back exactly as it was when the user changed nothing.
#include "core/connections.h"
#include "settings/ui/facility_setup_window.h"
#include "settings/ui/report_prefs_dialog.h"
#include "settings/ui/system_prefs_dialog.h"
#include "settings_test_support.h"
#include "support/stored_values.h"

#include <QPushButton>

namespace zt::test {
namespace {

class SettingsStoredValues : public SettingsFixture
{
protected:
    // The one OPTIONS row, full to the brim; codes chosen from lists hold real codes.
    QMap<QString, QVariant> fullOptionsRow()
    {
        gDataDB->execute("DELETE FROM OPTIONS");
        gDataDB->execute("INSERT INTO OPTIONS (Language) VALUES ('English')");
        FillTextColumnsToWidth(*gDataDB, "OPTIONS", "rowid", 1,
                               {"Language", "base_country", "default_state", "default_country", "default_RegType",
                                "default_LSC", "Favorite", "RegState", "Secnd_paytoabbr", "invoice_emailport",
                                "invoice_emailpassword"});
        // Values in the form the windows write them (empty text, not Null).
        gDataDB->execute(
            "UPDATE OPTIONS SET base_country = 'USA', default_RegType = 'OTH', default_LSC = '', "
            "default_state = '', default_country = '', Secnd_paytoabbr = '', invoice_emailpassword = '', "
            "invoice_emailport = '587', invoice_emailusebuiltinsmtp = 0, entryfee_trigger = 0, "
            "salestax_rate = 0, invoice_number = 1234567, EntryFeeEscrow_row = 2, invoice_addressindent = 3");
        return options();
    }
    QMap<QString, QVariant> options() { return RowValues(*gDataDB, "OPTIONS", "rowid", 1); }

    template <class Window> void openAndPress(const char *okButton)
    {
        Window window;
        showActive(&window);
        auto *ok = window.template findChild<QPushButton *>(QString::fromLatin1(okButton));
        ASSERT_NE(ok, nullptr) << okButton;
        ok->click();
    }
};

TEST_F(SettingsStoredValues, SystemPreferencesWriteBackWhatWasStored)
{
    const auto before = fullOptionsRow();
    openAndPress<frmSystem>("SSComSave_0");
    EXPECT_EQ(ChangedColumns(before, options()), QStringList()) << boxTexts().join('|').toStdString();
}

TEST_F(SettingsStoredValues, ReportPreferencesWriteBackWhatWasStored)
{
    const auto before = fullOptionsRow();
    QFile memory(programFile("ztprint.mem")); // remembered printers: none asked for
    ASSERT_TRUE(memory.open(QIODevice::WriteOnly));
    memory.write("Office\r\n\r\nCUPS\r\nLabels\r\n\r\nCUPS\r\n 1 \r\n");
    memory.close();
    openAndPress<frmReptPref>("cmdOk");
    EXPECT_EQ(ChangedColumns(before, options()), QStringList()) << boxTexts().join('|').toStdString();
}

TEST_F(SettingsStoredValues, InvoiceSetUpWritesBackWhatWasStored)
{
    const auto before = fullOptionsRow();
    {
        frmFacilitySetup window;
        showActive(&window);
        auto *save = window.findChild<QPushButton *>("cmdSave_0");
        ASSERT_NE(save, nullptr);
        save->click();
    }
    EXPECT_EQ(ChangedColumns(before, options()), QStringList()) << boxTexts().join('|').toStdString();
}

} // namespace
} // namespace zt::test
