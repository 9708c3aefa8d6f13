#pragma once
// "Convert a DOS Zentally Backup": the user picks a DOS backup archive
// (OBBACKUP*.zip), sees what its marker file says, and on OK names the new
// club database; the archive is then unpacked into a private folder, from
// which the conversion window converts it.
#include <QDialog>
#include <QString>

class QLabel;

namespace zt {

class ZipStatusBars;

class frmZTConvertRestore : public QDialog
{
    Q_OBJECT
public:
    // `unzipFolder`: the private folder the archive is unpacked into; it is
    // emptied before the marker file is read. `dataFolder`: where the new
    // club database is to be made.
    frmZTConvertRestore(const QString &unzipFolder, const QString &dataFolder, QWidget *parent = nullptr);

    // The file dialog and the marker check, before the dialog is shown;
    // false when there is nothing to show (its message has been shown).
    bool Prepare();
    // The same for an archive chosen already.
    bool PrepareFor(const QString &archivePath);

    // True once OK has named the new database and the archive was unpacked.
    bool FileRestored() const { return m_restored; }
    // The path of the club database the user named on OK.
    QString newDatabasePath() const { return m_newPath; }

private:
    QString GetBackupFileName();
    bool GetZipComments();
    bool RestoreZTDatabase();
    void onOk();

    QString m_unzipFolder;
    QString m_archive;
    QString m_dataFolder;
    QString m_newPath;
    bool m_restored = false;
    QLabel *m_name = nullptr;
    QLabel *m_created = nullptr;
    QLabel *m_comments = nullptr;
    ZipStatusBars *m_bars = nullptr;
};

} // namespace zt
