/*
 * Lets the user type a password against one slot of PassWordArray and settles how the database
 * opens. Nothing is read from the public inputs until the first show, when formLoad turns the slot
 * marks into labels, disabled slots and a preselection. From then on a click on a slot directs
 * typing to that slot's PasswordBox, and OK checks slot, password and method in turn, staying open
 * with a message at the first check that fails. Escape, the title bar and OK all end in
 * cmdOk_Click, so the result fields, gDBPath and the wiping of the boxes are handled in one place.
 */
#include "shell/ui/login_dialog.h"

#include "core/session_state.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "shell/ui/main_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zt {

namespace {

// What a password box shows while anything is typed, whatever its length.
const QString kMask = QStringLiteral("********");

// Takes the text of a key event, which is empty for keys such as Shift or the arrows; the length
// test drops those before at(0) is read. Only ASCII passes: "a" and "7" do, while a space, "é" and
// the control character that Ctrl+V delivers do not.
bool isPasswordCharacter(const QString &text)
{
    if (text.size() != 1)
        return false;
    const QChar c = text.at(0);
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

QFrame *separatorLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// --- PasswordBox ------------------------------------------------------------------

PasswordBox::PasswordBox(QWidget *parent) : QLineEdit(parent)
{
    // The context menu, drag and drop and input methods could change the shown text without
    // passing through keyPressEvent, and the box would then no longer agree with m_typed.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // This limits the shown text only, which is the eight asterisks or nothing. The typed password
    // has its own limit of 16 in keyPressEvent.
    setMaxLength(kMask.size());
}

void PasswordBox::wipe()
{
    m_typed.clear();
    showMask();
}

// Must follow each change of m_typed, since the line edit's own text is never read back as the
// password.
void PasswordBox::showMask()
{
    setText(m_typed.isEmpty() ? QString() : kMask);
}

void PasswordBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc belongs to the dialog: it closes it as its close button does.
        event->ignore();
        return;
    }
    // The base class handler is not called, so editing keys such as the arrows or paste do nothing
    // here. Tab still works, because QWidget handles it before keyPressEvent.
    event->accept();
    // Enter is tested before `accepts`, so it also presses OK from the box of a slot that is not
    // selected.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (onEnter)
            onEnter();
        return;
    }
    if (accepts && !accepts())
        return;
    if (event->key() == Qt::Key_Backspace) {
        // Backspace removes from the end, and chop does nothing on an empty string. Going from
        // three characters to two leaves the mask unchanged; only removing the last one empties
        // the box.
        m_typed.chop(1);
    } else if (isPasswordCharacter(event->text()) && m_typed.size() < 16) {
        m_typed += event->text().toUpper();
    } else {
        return;
    }
    showMask();
}

void PasswordBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (onLeave && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        onLeave();
}

void PasswordBox::inputMethodEvent(QInputMethodEvent *event)
{
    event->ignore();
}

// --- frmLogIn -----------------------------------------------------------------------

frmLogIn::frmLogIn(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogIn"));
    setWindowTitle(QStringLiteral("Log-In"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    auto *outer = new QVBoxLayout(this);
    // The dialog follows its layout's size hint, so it grows by itself when formLoad fills in the
    // computer names.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    auto *grid = new QGridLayout;
    outer->addLayout(grid);
    const QStringList headings = {QStringLiteral("Logged-In"), QString(), QStringLiteral("User Name"),
                                  QStringLiteral("Password"), QStringLiteral("Restrictions")};
    // The untitled column gets no label and no number, so "User Name" in column 2 is lblheader_1.
    int headerIndex = 0;
    for (int col = 0; col < headings.size(); ++col) {
        if (headings[col].isEmpty())
            continue;
        auto *h = new QLabel(headings[col], this);
        h->setObjectName(QStringLiteral("lblheader_%1").arg(headerIndex++));
        grid->addWidget(h, 0, col);
    }

    m_slots = new QButtonGroup(this);
    m_slots->setExclusive(true);
    for (int i = 0; i < kUserSlots; ++i) {
        // Each slot takes two grid rows below the headings, a line and then its controls: slot 0
        // uses rows 1 and 2, slot 8 rows 17 and 18.
        const int row = 1 + 2 * i;
        grid->addWidget(separatorLine(this), row, 0, 1, 5);

        m_lblLoggedOn[i] = new QLabel(this);
        m_lblLoggedOn[i]->setObjectName(QStringLiteral("lblLoggedOn_%1").arg(i));
        m_lblComputerName[i] = new QLabel(this);
        m_lblComputerName[i]->setObjectName(QStringLiteral("lblComputerName_%1").arg(i));
        m_lblComputerName[i]->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('W')) * 10);
        m_optUserName[i] = new QRadioButton(SlotCaption(i), this);
        m_optUserName[i]->setObjectName(QStringLiteral("OptUserName_%1").arg(i));
        // The button id is the slot number, so checkedId() gives the slot directly, or -1 when
        // none is chosen.
        m_slots->addButton(m_optUserName[i], i);
        m_txtPassword[i] = new PasswordBox(this);
        m_txtPassword[i]->setObjectName(QStringLiteral("txtPassword_%1").arg(i));
        auto *restriction = new QLabel(SlotRestriction(i), this);
        restriction->setObjectName(QStringLiteral("lblRestrictions_%1").arg(i));

        grid->addWidget(m_lblLoggedOn[i], row + 1, 0);
        grid->addWidget(m_lblComputerName[i], row + 1, 1);
        grid->addWidget(m_optUserName[i], row + 1, 2);
        grid->addWidget(m_txtPassword[i], row + 1, 3);
        grid->addWidget(restriction, row + 1, 4);

        QRadioButton *option = m_optUserName[i];
        m_txtPassword[i]->accepts = [option] { return option->isChecked(); };
        // The signal is clicked rather than toggled: setChecked does not emit it, so the
        // preselection in formLoad does not count as the user's choice.
        connect(option, &QRadioButton::clicked, this, [this, i] { optUserNameClick(i); });
    }

    auto *frame = new QGroupBox(QStringLiteral("Open Database Method"), this);
    frame->setObjectName(QStringLiteral("fraOpenDatabase"));
    auto *frameLayout = new QVBoxLayout(frame);
    const QStringList methods = {QStringLiteral("Single User"), QStringLiteral("Multi User"),
                                 QStringLiteral("Do Not Open Database")};
    // These buttons have the frame as parent, which makes them exclusive among themselves and
    // independent of the slot buttons. The index is the method number: 0 single-user, 1
    // multi-user, 2 do not open.
    for (int m = 0; m < 3; ++m) {
        m_optMethod[m] = new QRadioButton(methods[m], frame);
        m_optMethod[m]->setObjectName(QStringLiteral("optOpenDatabaseMethod_%1").arg(m));
        frameLayout->addWidget(m_optMethod[m]);
    }
    outer->addWidget(frame);

    auto *strip = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOk"));
    ok->setAutoDefault(false);
    strip->addStretch();
    strip->addWidget(ok);
    strip->addStretch();
    outer->addLayout(strip);
    connect(ok, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    // Enter in a password box presses OK; elsewhere it presses nothing.
    for (PasswordBox *box : m_txtPassword)
        box->onEnter = [ok] { ok->click(); };
    ui::setEnterButton(*this);
}

void frmLogIn::showEvent(QShowEvent *event)
{
    // Loading waits for the first show because the caller fills PassWordArray and CurrentDatabase
    // after construction. Showing the same dialog again does not load them anew.
    if (!m_loaded)
        formLoad();
    QDialog::showEvent(event);
}

void frmLogIn::formLoad()
{
    m_loaded = true;
    QApplication::restoreOverrideCursor();
    setWindowTitle(QStringLiteral("Log-In to:  ") + CurrentDatabase);
    m_otherComputers = 0;
    BadUser = -1;
    const QString thisComputer = gComputerName.trimmed();

    for (int i = 0; i < kUserSlots; ++i) {
        m_txtPassword[i]->wipe();
        m_lblComputerName[i]->clear();
        m_lblLoggedOn[i]->clear();
        // A reference, so clearing the mark below changes PassWordArray itself, where the caller
        // can see it.
        QString &mark = PassWordArray[markLine(i)];
        if (!IsLoggedOnMark(mark))
            continue;
        const QString computer = MarkComputerName(mark);
        if (computer.trimmed() != thisComputer) {
            m_lblLoggedOn[i]->setText(QStringLiteral("X"));
            m_lblComputerName[i]->setText(computer);
            m_optUserName[i]->setEnabled(false);
            ++m_otherComputers;
        } else {
            // An old mark of this very computer: the slot is free again.
            mark.clear();
            BadUser = i;
        }
    }

    m_loading = true;
    // With another computer logged on, multi-user is preselected and no slot is, so OK asks for
    // one. Otherwise no slot has been disabled, and slot 0 with single-user is ready for typing.
    if (m_otherComputers > 0) {
        m_optMethod[1]->setChecked(true);
    } else {
        m_optMethod[0]->setChecked(true);
        m_optUserName[0]->setChecked(true);
        m_txtPassword[0]->setFocus();
    }
    m_loading = false;
}

void frmLogIn::optUserNameClick(int slot)
{
    if (m_loading)
        return;
    // Slots above 0 may not open in single-user mode, which cmdOk_Click enforces. Slot 0 leaves
    // the chosen method as it is.
    if (slot > 0)
        m_optMethod[1]->setChecked(true);
    for (PasswordBox *box : m_txtPassword)
        box->wipe();
    m_txtPassword[slot]->setFocus();
}

void frmLogIn::cmdOk_Click()
{
    if (!m_optMethod[2]->isChecked()) {
        const int slot = m_slots->checkedId();
        if (slot < 0) {
            ui::msgBox(
                QStringLiteral("Please select a User Name by clicking a radio button next to an available User Name."));
            return;
        }
        UserName = SlotCaption(slot);
        UserRow = slot;

        PasswordBox *box = m_txtPassword[slot];
        if (!PasswordMatches(box->typed(), slot, PassWordArray[passwordLine(slot)])) {
            ui::msgBox(QStringLiteral("Invalid password, please re-enter."));
            box->wipe();
            box->setFocus();
            return;
        }
        // Needed although a click on the slot already chose multi-user: the user can pick
        // single-user again afterwards.
        if (slot != 0 && m_optMethod[0]->isChecked()) {
            ui::msgBox(QStringLiteral("Only Admin can open in Single-User mode."));
            m_optMethod[1]->setChecked(true);
            return;
        }
        if (m_optMethod[0]->isChecked() && m_otherComputers > 0) {
            ui::msgBox(QStringLiteral("There is already another user logged on to ") + CurrentDatabase
                       + QStringLiteral(".\nSingle-User mode is not possible at this time."));
            m_optMethod[1]->setChecked(true);
            return;
        }
        OPenDataBaseMethod = m_optMethod[1]->isChecked() ? 1 : 0;
        setModeSwitchCaption(OPenDataBaseMethod == 0);
    }
    if (m_optMethod[2]->isChecked()) {
        OPenDataBaseMethod = 2;
        gDBPath.clear();
    }
    // The user has taken the freed slot again, so from here BadUser is either -1 or a slot other
    // than UserRow.
    if (BadUser == UserRow)
        BadUser = -1;
    // Nothing typed outlives the dialog.
    for (PasswordBox *box : m_txtPassword)
        box->wipe();
    done(OPenDataBaseMethod == 2 ? QDialog::Rejected : QDialog::Accepted);
}

void frmLogIn::reject()
{
    // Method 2 skips the slot and password checks, so this path reaches done() without a message
    // that could keep the dialog open.
    m_optMethod[2]->setChecked(true);
    cmdOk_Click();
}

void frmLogIn::setModeSwitchCaption(bool singleUser)
{
    // Looks first among the dialog's parents, then among all top-level windows for a dialog opened
    // without the main window as its ancestor. Without a main window nothing happens.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *mdi = qobject_cast<frmMDI *>(w)) {
            mdi->SetModeSwitchCaption(singleUser);
            return;
        }
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *mdi = qobject_cast<frmMDI *>(w)) {
            mdi->SetModeSwitchCaption(singleUser);
            return;
        }
}

} // namespace zt
