#pragma once
// File > Unzip File: unpacks every file of a zip archive that the user picks
// into the unzip folder "ZIPTemp", a private folder of this user, after
// emptying it; the files stay there until the next unzip.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace zt {

class ZipStatusBars;

// The unzip folder: "ZIPTemp" in the per-user cache folder, made with mode
// 0700 when missing. Empty text, and the reason in `why`, when it cannot be
// made or what stands under its name is not the program's (a link, a pipe,
// a socket, a file, another user's folder: left alone).
QString UnzipFolder(QString *why = nullptr);

class frmUnZip : public QDialog
{
    Q_OBJECT
public:
    explicit frmUnZip(QWidget *parent = nullptr);

    // The file dialog; false when no usable archive was chosen (the window
    // is then not shown).
    bool GetZipFile();
    // Takes `path` as the chosen archive (no file dialog).
    void SetZipFile(const QString &path);
    // Deletes the files of the unzip folder (subfolders stay); a file that
    // cannot be deleted is passed over. False after a box saying so when the
    // folder is no longer the program's (then nothing in it is touched).
    bool ClearZipDirectory();
    // Unzips the chosen archive into the unzip folder and reports the outcome.
    bool UnZIPFile();

    QString zipFile() const { return m_zipFile; }

private:
    void onOk();

    QString m_folder;
    QString m_folderProblem; // why there is no unzip folder
    QString m_zipFile;
    QLabel *m_fileName;
    ZipStatusBars *m_bars;
    QPushButton *m_cancel;
};

} // namespace zt
