#pragma once
// frmImpDX as the file report screen: asks for an interchange file (OB3,
// DX2 or SDIF, also inside a zip), reads and tests it, shows its header and
// what its certification counted, and on OK prints what it holds through
// the OB3 or the SDIF file report. Cancel during a report asks whether to
// stop it.
#include "interchange/read/file_report_rows.h"
#include "interchange/read/file_reports.h"
#include "interchange/read/interchange_context.h"
#include "interchange/read/interchange_zip.h"
#include "interchange/read/ui/import_progress_screen.h"

#include <QStringList>

#include <memory>

namespace zt {

class FileReportScreen : public ImportProgressScreen
{
    Q_OBJECT
public:
    explicit FileReportScreen(QWidget *parent = nullptr);
    ~FileReportScreen() override;

    // True: the file report mode (set before the screen is shown).
    bool forReports = true;
    bool forEntryFees = false;

    // Chooses, reads and tests a file; true when it is accepted and waits for OK.
    bool OpenDXFile();
    // Unpacks the interchange files of a zip and lets the user pick one; its path or empty.
    QString GetDXFileFromZIP(const QString &zipPath);

    // What the screen does when it is first shown: OpenDXFile, and on a
    // refusal "No valid import file selected." (when no file was taken) and close.
    void activate();

    const QString &filePath() const { return m_path; }
    bool reportRunning() const { return m_running; }

protected:
    // The lines and the extension (".OB3", ".DX2") of the file taken.
    const QStringList &lines() const { return m_lines; }
    const QString &extension() const { return m_extension; }

    void showEvent(QShowEvent *event) override;
    void okPressed() override;
    void cancelPressed() override;

private:
    bool showDxFileHeader(const QString &chosenName);
    void showOb3FileInfo(const QString &chosenName);
    bool runReport();

    InterchangeContext m_ctx;
    QStringList m_lines;
    QString m_path, m_extension;
    std::unique_ptr<InterchangeZipFolder> m_zip;
    bool m_activated = false;
    bool m_running = false;
};

// The words of the current report language for the report rows, and the
// printer that prints the report layouts through the report engine.
ReportWords CurrentReportWords();
FileReportPrinter LayoutFileReportPrinter();

// Shows the file report screen (the program's Export/Import File Reports).
void ShowFileReportScreen(QWidget *parent);

} // namespace zt
