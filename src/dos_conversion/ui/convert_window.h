#pragma once
// File > Convert DOS Zentally Database: the window "Convert DOS Zentally into
// Windows Zentally". It lists the DOS data folders found below the search
// folder, and converts the chosen one (or an unpacked DOS backup) into a new
// club database, or replaces the open club's checkbook with the DOS one.
// After a successful run it opens the converted club and shows the system
// preferences; after a failure it says what failed, and the club that was
// open stays open as it was.
#include "dos_conversion/conversion_run.h"

#include <QDialog>
#include <QString>

#include <memory>

class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace zt {
namespace ui {
class ProgressDisplay;
}

class WorkFolder;

// The folder searched at the window's load; kept for the program run.
QString &ConvSearchPath();

class frmZTConvert : public QDialog
{
    Q_OBJECT
public:
    explicit frmZTConvert(QWidget *parent = nullptr);
    ~frmZTConvert() override;

    // The folder new club databases go to (the default database folder).
    QString dataFolder() const { return m_dataFolder; }
    void setDataFolder(const QString &folder) { m_dataFolder = folder; }

    // Fills the list of DOS data folders from the search folder.
    void SearchDosFolders();
    // The Convert button (and a double-click on the list).
    void cmdOpenNew_Click();
    // The menu's "Convert DOS Zentally Backup".
    void mnuConvertDOS_Click();
    // The menu's "Search for DOS Zentally".
    void mnuSearch_Click();

    // How the last run ended (for the caller and the tests).
    const dos::ConversionResult &lastResult() const { return m_result; }

private:
    void LoadControls(const QString &folder, bool checkbookOnly);
    // "New Database:" and the file name of the club database that receives the run.
    void showNewDatabaseCaption(const QString &path);
    void ConvertDatabase(const QString &name, dos::ConversionRequest request);
    void ShowConversionProgress(const QString &status, bool wait, const QString &detail);
    void MarkTableInList(const QString &table, bool done);
    void finishSuccessfully(const QString &name, const dos::ConversionRequest &request);
    void reportFailure();

    QString m_dataFolder;
    QListWidget *m_dbs = nullptr;
    QListWidget *m_tables = nullptr;
    QLabel *m_tablesLabel = nullptr;
    QPushButton *m_convert = nullptr;
    QPushButton *m_cancel = nullptr;
    QCheckBox *m_checkbookOnly = nullptr;
    QLabel *m_totalLabel = nullptr;
    QProgressBar *m_total = nullptr;
    QLabel *m_panel1 = nullptr;
    QLabel *m_panel2 = nullptr;
    bool m_running = false;
    bool m_cancelAsked = false;
    ui::ProgressDisplay *m_display = nullptr; // while a conversion runs
    dos::ConversionResult m_result;
    std::unique_ptr<WorkFolder> m_unzipped;
};

} // namespace zt
