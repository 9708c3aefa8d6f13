/*
 * Builds two modal windows over the user slots of a club database's password file: one where
 * passwords are changed, one that just reports who is logged on. Constructors lay out the widgets
 * once; showEvent then has Form_Activate read the file through readForWindow and fill the rows,
 * and a failed read closes the window. In the first window the checked radio button decides which
 * slot's boxes accept typing, and leaving that slot's confirmation box runs the comparison and
 * stores the result at once. No separate save step exists, so Done merely closes.
 * ShowNetworkAdministration picks the window from gUserLevel.
 */
#include "shell/ui/password_admin.h"

#include "core/session_state.h"
#include "platform/db/db_error.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "shell/ui/login_dialog.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zt {

namespace {

const QString kHint = QStringLiteral(
    "Password must contain 6 to 16 characters or be blank; Numbers and letters only; Not case sensitive.");
const QString kRed = QStringLiteral("color: red");

// The password file of the open database, read afresh; nullopt (after the
// message) when it is missing or cannot be read.
std::optional<std::pair<QString, PasswordArray>> readForWindow()
{
    const QString path = PasswordFilePath(gDBPath);
    if (gDBPath.trimmed().isEmpty() || !PasswordFileExists(path)) {
        ui::msgBox(QStringLiteral("User File not accessable !"));
        return std::nullopt;
    }
    // The file can still be locked or vanish after the existence test, so a failed read gives the
    // same message with the database error's text added.
    try {
        return std::make_pair(path, ReadPasswordFile(path));
    } catch (const DbError &e) {
        ui::msgBox(QStringLiteral("User File not accessable !\n") + e.description());
        return std::nullopt;
    }
}

QFrame *separatorLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

void addHeadings(QWidget *owner, QGridLayout *grid, const QList<std::pair<int, QString>> &headings)
{
    int index = 0;
    for (const auto &[col, text] : headings) {
        auto *h = new QLabel(text, owner);
        // The name carries the heading's position in the list, not its grid column: columns 0, 2,
        // 3 and 4 become lblheader_0 to lblheader_3. Column 1, the computer name, has no heading.
        h->setObjectName(QStringLiteral("lblheader_%1").arg(index++));
        grid->addWidget(h, 0, col);
    }
}

QPushButton *bottomButton(QWidget *owner, QVBoxLayout *outer, const QString &caption)
{
    auto *strip = new QHBoxLayout;
    auto *button = new QPushButton(caption, owner);
    button->setObjectName(QStringLiteral("cmdOk"));
    // Push buttons in a QDialog are auto-default, so Enter in another field could press this one;
    // that is off here, and the constructors call ui::setEnterButton after the button exists.
    button->setAutoDefault(false);
    strip->addStretch();
    strip->addWidget(button);
    strip->addStretch();
    outer->addLayout(strip);
    return button;
}

void setupWindow(QDialog *dialog, const QString &name, const QString &title)
{
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    // Qt::CustomizeWindowHint drops the default title bar hints, leaving just those listed: a
    // title and a close button.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint);
    dialog->setModal(true);
}

QLabel *rowLabel(QWidget *owner, const QString &name, int slot, const QString &text = {})
{
    auto *label = new QLabel(text, owner);
    label->setObjectName(QStringLiteral("%1_%2").arg(name).arg(slot));
    return label;
}

} // namespace

// --- frmLogInAdminPassWords ----------------------------------------------------------

frmLogInAdminPassWords::frmLogInAdminPassWords(QWidget *parent) : QDialog(parent)
{
    setupWindow(this, QStringLiteral("frmLogInAdminPassWords"), QStringLiteral("Password Administration"));
    auto *outer = new QVBoxLayout(this);
    // The window keeps to its layout's size hint, so the user cannot resize it, yet it grows when
    // a long computer name is filled in.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto *grid = new QGridLayout;
    outer->addLayout(grid);
    addHeadings(this, grid,
                {{0, QStringLiteral("Logged-In")},
                 {2, QStringLiteral("User Name")},
                 {3, QStringLiteral("Password")},
                 {4, QStringLiteral("Confirm Password")}});

    for (int i = 0; i < kUserSlots; ++i) {
        // Row 0 holds the headings and each slot takes two rows, a separator and then its
        // controls: slot 2 has its line in row 5 and its controls in row 6.
        const int row = 1 + 2 * i;
        grid->addWidget(separatorLine(this), row, 0, 1, 5);
        m_lblLoggedOn[i] = rowLabel(this, QStringLiteral("lblLoggedOn"), i);
        m_lblComputerName[i] = rowLabel(this, QStringLiteral("lblComputerName"), i);
        m_lblComputerName[i]->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('W')) * 10);
        // Radio buttons with the same parent exclude one another, so at most one slot is chosen.
        // None is checked at first, and accepts() is false for every slot until the user picks
        // one.
        m_optUserName[i] = new QRadioButton(SlotCaption(i), this);
        m_optUserName[i]->setObjectName(QStringLiteral("OptUserName_%1").arg(i));
        m_txtPassword[i] = new PasswordBox(this);
        m_txtPassword[i]->setObjectName(QStringLiteral("txtPassword_%1").arg(i));
        m_txtConfirm[i] = new PasswordBox(this);
        m_txtConfirm[i]->setObjectName(QStringLiteral("txtConfirm_%1").arg(i));
        grid->addWidget(m_lblLoggedOn[i], row + 1, 0);
        grid->addWidget(m_lblComputerName[i], row + 1, 1);
        grid->addWidget(m_optUserName[i], row + 1, 2);
        grid->addWidget(m_txtPassword[i], row + 1, 3);
        grid->addWidget(m_txtConfirm[i], row + 1, 4);

        for (PasswordBox *box : {m_txtPassword[i], m_txtConfirm[i]})
            box->accepts = [this, i] { return accepts(i); };
        // Just the confirmation box has a leave handler, since both texts are needed before they
        // can be compared. The slot number is captured by value because the handler outlives the
        // loop.
        m_txtConfirm[i]->onLeave = [this, i] { confirmLeft(i); };
        connect(m_optUserName[i], &QRadioButton::clicked, this, [this, i] { optUserNameClick(i); });
    }

    auto *done = bottomButton(this, outer, QStringLiteral("Done"));
    m_done = done;
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    ui::setEnterButton(*this);
}

void frmLogInAdminPassWords::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QApplication::restoreOverrideCursor();
    // The dialog is still being shown here, so the close is queued and runs once control is back
    // in the event loop.
    if (!Form_Activate())
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

bool frmLogInAdminPassWords::Form_Activate()
{
    const auto read = readForWindow();
    if (!read)
        return false;
    // Kept for confirmLeft, which writes to the file these rows were read from.
    m_path = read->first;
    m_lines = read->second;
    for (int i = 0; i < kUserSlots; ++i) {
        m_lblComputerName[i]->clear();
        m_lblLoggedOn[i]->clear();
        m_txtPassword[i]->setToolTip(kHint);
        m_txtConfirm[i]->setToolTip(kHint);
        // The same window can be shown again, so red left from an earlier fill is cleared before
        // the marks are judged anew.
        m_optUserName[i]->setStyleSheet(QString());
        m_lblLoggedOn[i]->setStyleSheet(QString());
        // A slot that is logged on is locked against changes, except slot 0: with marks on slots 0
        // and 3, slot 0 stays enabled and slot 3 is disabled.
        const bool open = !(IsLoggedOnMark(m_lines[markLine(i)]) && i != 0);
        m_optUserName[i]->setEnabled(open);
        m_txtPassword[i]->setEnabled(open);
        m_txtConfirm[i]->setEnabled(open);
        const QString &mark = m_lines[markLine(i)];
        if (!IsLoggedOnMark(mark))
            continue;
        m_lblLoggedOn[i]->setText(QStringLiteral("X"));
        m_lblComputerName[i]->setText(MarkComputerName(mark));
        if (i == gUserRow) {
            m_optUserName[i]->setStyleSheet(kRed);
            m_lblLoggedOn[i]->setStyleSheet(kRed);
        }
    }
    // Starts on the button, so no password box holds the focus before a slot is chosen.
    m_done->setFocus();
    return true;
}

bool frmLogInAdminPassWords::accepts(int slot) const
{
    return m_optUserName[slot]->isChecked();
}

void frmLogInAdminPassWords::wipeBoxes()
{
    // Every slot is wiped, not just the new choice, so text typed for the slot chosen before does
    // not linger in boxes that no longer accept input.
    for (int i = 0; i < kUserSlots; ++i) {
        m_txtPassword[i]->wipe();
        m_txtConfirm[i]->wipe();
    }
}

void frmLogInAdminPassWords::optUserNameClick(int slot)
{
    wipeBoxes();
    m_txtPassword[slot]->setFocus();
}

void frmLogInAdminPassWords::confirmLeft(int slot)
{
    // Only the chosen slot's boxes hold typed text; passing through another
    // slot's box changes nothing.
    if (m_storing || !accepts(slot))
        return;
    // The message boxes and focus moves below can make the confirmation box lose focus again; the
    // flag turns such a nested call away at the test above.
    m_storing = true;
    const QString newPassword = m_txtPassword[slot]->typed();
    const QString confirmation = m_txtConfirm[slot]->typed();
    const QString user = QStringLiteral("User:  ") + SlotCaption(slot) + QStringLiteral("\n\n");
    // Each way out from here ends in this step. The flag is cleared last, after the focus has
    // moved, so that the move itself cannot start another round.
    auto finish = [&](QWidget *focus) {
        m_txtPassword[slot]->wipe();
        m_txtConfirm[slot]->wipe();
        focus->setFocus();
        m_storing = false;
    };

    // Two empty boxes count as equal and go on to the question about a blank password. A mismatch
    // stores nothing and returns to the slot's first box for a new try.
    if (newPassword != confirmation) {
        ui::msgBox(user + QStringLiteral("New password NOT confirmed. Please re-enter."));
        finish(m_txtPassword[slot]);
        return;
    }
    // A typed password needs no further consent, but a blank one does: tabbing through both boxes
    // untouched erases the old password only after a Yes.
    if (!newPassword.isEmpty()) {
        ui::msgBox(user + QStringLiteral("New password confirmed."));
    } else if (ui::msgBox(user
                              + QStringLiteral("No Password has been entered.\n"
                                               "Remove previous password and make new password blank ?"),
                          ui::Buttons::YesNo, ui::Icon::Question)
               != ui::Button::Yes) {
        finish(m_done);
        return;
    }
    const QString line = ScramblePassword(newPassword, slot);
    // The copy in memory is kept in step, but just this one line is handed on for storing, not
    // m_lines, whose logged-on marks may by now be older than the file's.
    m_lines[passwordLine(slot)] = line;
    StorePasswordLine(m_path, slot, line);
    finish(m_done);
}

// --- frmLogInPasswords ------------------------------------------------------------------

frmLogInPasswords::frmLogInPasswords(QWidget *parent) : QDialog(parent)
{
    setupWindow(this, QStringLiteral("frmLogInPasswords"), QStringLiteral("User Summary"));
    auto *outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto *grid = new QGridLayout;
    outer->addLayout(grid);
    addHeadings(
        this, grid,
        {{0, QStringLiteral("Logged-In")}, {2, QStringLiteral("User Name")}, {3, QStringLiteral("Restrictions")}});
    for (int i = 0; i < kUserSlots; ++i) {
        const int row = 1 + 2 * i;
        grid->addWidget(separatorLine(this), row, 0, 1, 4);
        m_lblLoggedOn[i] = rowLabel(this, QStringLiteral("lblLoggedOn"), i);
        m_lblComputerName[i] = rowLabel(this, QStringLiteral("lblComputerName"), i);
        m_lblComputerName[i]->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('W')) * 10);
        // User name and restriction depend on the slot number alone, so they are set once here;
        // Form_Activate changes only their colour.
        m_lblUserName[i] = rowLabel(this, QStringLiteral("lblUserName"), i, SlotSummaryCaption(i));
        m_lblRestrictions[i] = rowLabel(this, QStringLiteral("lblRestrictions"), i, SlotRestriction(i));
        grid->addWidget(m_lblLoggedOn[i], row + 1, 0);
        grid->addWidget(m_lblComputerName[i], row + 1, 1);
        grid->addWidget(m_lblUserName[i], row + 1, 2);
        grid->addWidget(m_lblRestrictions[i], row + 1, 3);
    }
    auto *ok = bottomButton(this, outer, QStringLiteral("OK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    ui::setEnterButton(*this);
}

void frmLogInPasswords::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QApplication::restoreOverrideCursor();
    // Queued for the same reason as in the administration window.
    if (!Form_Activate())
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

bool frmLogInPasswords::Form_Activate()
{
    const auto read = readForWindow();
    if (!read)
        return false;
    // Refers into the local result, which lives until the function returns. Nothing is kept in
    // members, as this window writes nothing back.
    const PasswordArray &lines = read->second;
    for (int i = 0; i < kUserSlots; ++i) {
        m_lblComputerName[i]->clear();
        m_lblLoggedOn[i]->clear();
        for (QLabel *l : {m_lblUserName[i], m_lblRestrictions[i], m_lblLoggedOn[i]})
            l->setStyleSheet(QString());
        const QString &mark = lines[markLine(i)];
        if (!IsLoggedOnMark(mark))
            continue;
        m_lblLoggedOn[i]->setText(QStringLiteral("X"));
        m_lblComputerName[i]->setText(MarkComputerName(mark));
        // The user's own row turns red, except for the computer name, which is why the reset above
        // leaves that label out.
        if (i == gUserRow)
            for (QLabel *l : {m_lblUserName[i], m_lblRestrictions[i], m_lblLoggedOn[i]})
                l->setStyleSheet(kRed);
    }
    return true;
}

void ShowNetworkAdministration(QWidget *parent)
{
    // Only level 1 reaches the window that can change passwords. Either dialog is a local object,
    // built anew for each call and destroyed when its modal run ends.
    if (gUserLevel == 1) {
        frmLogInAdminPassWords dlg(parent);
        ui::runModal(dlg);
    } else {
        frmLogInPasswords dlg(parent);
        ui::runModal(dlg);
    }
}

} // namespace zt
