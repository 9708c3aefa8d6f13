#pragma once
// File > Restore: the window "Restore a Zentally database". The user picks a
// backup or archive backup, sees what its header says, chooses where the
// database goes and under which name, and presses OK: the database is
// extracted into a private folder, checked, the file it replaces is kept in
// an archive backup, and only then is the restored copy put in place. When
// "Open database after restore" is ticked, gDBPath names the restored file;
// the caller reopens gDBPath after the window has closed.
#include "backup/backup_files.h"

#include <QDialog>
#include <QString>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zt {

class WorkFolder;
class ZipStatusBars;

class frmRestore : public QDialog
{
    Q_OBJECT
public:
    explicit frmRestore(QWidget *parent = nullptr);
    ~frmRestore() override;

    int Backup = 4;

    // The file dialog and the reading of the archive's header, before the
    // window is shown. False when there is nothing to show: no file chosen,
    // or the archive refused (its message has been shown).
    bool Prepare();
    // The same for an archive chosen already (no file dialog).
    bool PrepareFor(const QString &archivePath);

    // The restore of OK; true when the database was put in place.
    bool RestoreZTDatabase();

    QString archivePath() const { return m_archive; }
    QString memberName() const { return m_member; }
    QString databaseName() const { return m_dbName; }

private:
    QString GetBackupFileName();
    bool GetZipComments();
    void optionClicked(int option);
    void chooseFolder();
    void nameEdited();
    void onOk();
    backup::RestoreOption option() const;

    QString m_archive;
    QString m_member;
    QString m_baseName;
    QString m_dbName;
    QString m_chosenFolder;
    std::unique_ptr<WorkFolder> m_work;

    QGroupBox *m_info;
    QLabel *m_label[13] = {};
    QRadioButton *m_option[3];
    QPushButton *m_newFolder;
    QCheckBox *m_makeCurrent;
    QCheckBox *m_rename;
    QLineEdit *m_name;
    QLabel *m_bottom;
    QLabel *m_extracting;
    ZipStatusBars *m_bars;
};

} // namespace zt
