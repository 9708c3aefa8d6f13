#pragma once
// The log-in dialog frmLogIn: the user picks one of the nine user slots of
// the club database's password file, types its password and chooses how the
// database opens (single-user, multi-user, or not at all).
//
//   frmLogIn dlg(mainWindow);
//   dlg.CurrentDatabase = gDBPath;
//   dlg.PassWordArray = loaded.lines;
//   dlg.exec();
//   // read OPenDataBaseMethod, UserName, UserRow, BadUser
//
// Only methods 0 and 1 mean a checked password: after method 2, UserName
// and UserRow may still name a slot whose password was wrong, and the caller
// must not take them over.
#include "shell/password_file.h"

#include <QDialog>
#include <QLineEdit>

#include <array>
#include <functional>

class QButtonGroup;
class QLabel;
class QRadioButton;

namespace zt {

// A password entry box that never shows the password or its length: it
// holds the typed text itself (letters and digits, upper-cased) and shows a
// fixed row of asterisks while anything is typed. Other keys are swallowed;
// Enter is handed to `onEnter` when set. Keys are taken only while
// `accepts` says so.
class PasswordBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit PasswordBox(QWidget *parent = nullptr);

    // The typed password, in upper case.
    const QString &typed() const { return m_typed; }
    // Empties the typed password and the box.
    void wipe();

    std::function<bool()> accepts;
    std::function<void()> onEnter;
    // Called when the focus moves to another control of the same window
    // (not when another window, such as a message box, takes it).
    std::function<void()> onLeave;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    void showMask();
    QString m_typed;
};

class frmLogIn : public QDialog
{
    Q_OBJECT
public:
    explicit frmLogIn(QWidget *parent = nullptr);

    // Set before showing.
    PasswordArray PassWordArray;
    QString CurrentDatabase;

    // Read after closing.
    int OPenDataBaseMethod = 2; // 0 single-user, 1 multi-user, 2 do not open
    QString UserName;           // caption of the chosen slot
    int UserRow = 0;            // chosen slot 0..8
    int BadUser = -1;           // slot whose mark named this computer, or -1

    // Runs OK as the button does (tests and the Enter key).
    void cmdOk_Click();

protected:
    void showEvent(QShowEvent *event) override;

public slots:
    // Closing from the title bar or with Escape: "Do Not Open Database" plus OK.
    void reject() override;

private:
    void formLoad();
    void optUserNameClick(int slot);
    void setModeSwitchCaption(bool singleUser);

    std::array<QLabel *, kUserSlots> m_lblLoggedOn{};
    std::array<QLabel *, kUserSlots> m_lblComputerName{};
    std::array<QRadioButton *, kUserSlots> m_optUserName{};
    std::array<PasswordBox *, kUserSlots> m_txtPassword{};
    std::array<QRadioButton *, 3> m_optMethod{};
    QButtonGroup *m_slots = nullptr;
    int m_otherComputers = 0;
    bool m_loading = false;
    bool m_loaded = false;
};

} // namespace zt
