#pragma once
// File > Backup: the window "Backup Current Zentally Database". The user
// picks a folder and types a comment; OK closes the club database and writes
// the next numbered backup archive of a snapshot of it into that folder.
// The caller reopens the database after the window has closed.
#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zt {

class ZipStatusBars;

// Whether a backup of `databaseBytes` fits in `folder`: the free kilobytes
// (through the shell's free-space source) minus the database's must exceed
// 1000. No 32-bit limit applies to the free space.
bool RoomForBackup(const QString &folder, qint64 databaseBytes);

class frmBackup : public QDialog
{
    Q_OBJECT
public:
    explicit frmBackup(QWidget *parent = nullptr);

    int Backup = 0;

    // The backup run of OK, without closing the window: the outcome is shown
    // in a box. True when an archive was written.
    bool BackupZTDatabase();

    QString folder() const;
    void setFolder(const QString &folder);

private:
    void chooseFolder();
    void onOk();

    QLineEdit *m_folder;
    QPushButton *m_browse;
    QPlainTextEdit *m_comment;
    ZipStatusBars *m_bars;
};

} // namespace zt
