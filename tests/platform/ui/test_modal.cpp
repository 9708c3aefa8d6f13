// The modal seam: a driver installed by a test gets every dialog that
// runModal would show, may act on it, and its answer is the dialog's result;
// a dialog opened from inside another reaches the same driver.
#include "platform/ui/modal.h"
#include "support/modal_script.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zt::test {
namespace {

// A dialog with a name box and OK; OK opens a confirmation dialog and
// accepts only when that one was accepted.
class NameDialog : public QDialog
{
public:
    NameDialog()
    {
        setObjectName(QStringLiteral("dlgName"));
        auto *layout = new QVBoxLayout(this);
        name = new QLineEdit(this);
        name->setObjectName(QStringLiteral("txtName"));
        layout->addWidget(name);
        auto *ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("cmdOK"));
        layout->addWidget(ok);
        connect(ok, &QPushButton::clicked, this, [this] {
            QDialog confirm(this);
            confirm.setObjectName(QStringLiteral("dlgConfirm"));
            if (ui::runModal(confirm) == QDialog::Accepted)
                accept();
        });
    }
    QLineEdit *name;
};

TEST(Modal, AScriptedStepFillsTheDialogAndItsResultReachesTheCaller)
{
    ModalScript script;
    script
        .then([](QDialog &d) {
            EXPECT_TRUE(d.isVisible());
            d.findChild<QLineEdit *>(QStringLiteral("txtName"))->setText(QStringLiteral("Ann"));
            d.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        })
        .then([](QDialog &d) { d.accept(); });
    NameDialog dialog;
    EXPECT_EQ(ui::runModal(dialog), QDialog::Accepted);
    EXPECT_EQ(dialog.name->text(), QStringLiteral("Ann"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(script.opened(), (QStringList{"dlgName", "dlgConfirm"}));

    // A declined confirmation leaves the dialog open: a step that does not
    // close it gives Rejected.
    script.then([](QDialog &d) { d.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click(); }).then([](QDialog &d) {
        d.reject();
    });
    EXPECT_EQ(ui::runModal(dialog), QDialog::Rejected);
    EXPECT_EQ(script.pending(), 0);
}

TEST(Modal, ADriverInstalledForAScopeGivesWayToThePreviousOne)
{
    QStringList seen;
    ui::ScopedModalDriver outer([&](QDialog &d) {
        seen << QStringLiteral("outer:") + d.objectName();
        return int(QDialog::Accepted);
    });
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("dlg"));
    {
        ui::ScopedModalDriver inner([&](QDialog &d) {
            seen << QStringLiteral("inner:") + d.objectName();
            return 7;
        });
        EXPECT_EQ(ui::runModal(dialog), 7);
    }
    EXPECT_EQ(ui::runModal(dialog), QDialog::Accepted);
    EXPECT_EQ(seen, (QStringList{"inner:dlg", "outer:dlg"}));
}

} // namespace
} // namespace zt::test
