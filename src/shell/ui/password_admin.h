#pragma once
// File > Network Administration: the administrator's password administration
// (frmLogInAdminPassWords), where each slot not in use elsewhere gets a new
// password typed twice, and the user summary (frmLogInPasswords) that every
// other user sees. Both read the open club database's password file each
// time they are shown.
#include "shell/password_file.h"

#include <QDialog>

#include <array>

class QLabel;
class QRadioButton;

namespace zt {

class PasswordBox;

class frmLogInAdminPassWords : public QDialog
{
    Q_OBJECT
public:
    explicit frmLogInAdminPassWords(QWidget *parent = nullptr);

    // Reads the password file of gDBPath and fills the rows. Shows "User File
    // not accessable !" and returns false when it cannot (the window then closes).
    bool Form_Activate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void optUserNameClick(int slot);
    void confirmLeft(int slot);
    void wipeBoxes();
    bool accepts(int slot) const;

    QString m_path;
    PasswordArray m_lines;
    std::array<QLabel *, kUserSlots> m_lblLoggedOn{};
    std::array<QLabel *, kUserSlots> m_lblComputerName{};
    std::array<QRadioButton *, kUserSlots> m_optUserName{};
    std::array<PasswordBox *, kUserSlots> m_txtPassword{};
    std::array<PasswordBox *, kUserSlots> m_txtConfirm{};
    QWidget *m_done = nullptr;
    bool m_storing = false;
};

class frmLogInPasswords : public QDialog
{
    Q_OBJECT
public:
    explicit frmLogInPasswords(QWidget *parent = nullptr);

    // As frmLogInAdminPassWords::Form_Activate, for the summary's rows.
    bool Form_Activate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::array<QLabel *, kUserSlots> m_lblLoggedOn{};
    std::array<QLabel *, kUserSlots> m_lblComputerName{};
    std::array<QLabel *, kUserSlots> m_lblUserName{};
    std::array<QLabel *, kUserSlots> m_lblRestrictions{};
};

// The Network Administration command: the password administration for the
// administrator (gUserLevel 1), the user summary for everyone else, modally.
void ShowNetworkAdministration(QWidget *parent = nullptr);

} // namespace zt
