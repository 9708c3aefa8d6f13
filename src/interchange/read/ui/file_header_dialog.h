#pragma once
// frmDXDisplay: shows the header of an interchange file that has passed its
// gates (which file, its purpose, who produced it, when, which meet) and
// asks whether to go on. It only displays what its caller sets.
#include <QDate>
#include <QDialog>
#include <QString>

class QLabel;

namespace zt {

class FileHeaderDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FileHeaderDialog(QWidget *parent = nullptr);

    // Inputs, set before the dialog is shown.
    QString FileType;   // ".OB3", ".TDX", ".DX2" or ".SD3": chooses the title
    QString DXFileName; // path of the selected file
    QString DXPurpose;  // the file's purpose text
    QString Maker;      // the producer as the caller composes it
    QDate CreateDate;
    QString MeetName; // the meet's name with its dates, or any text

    // True only when the dialog was closed with OK in its last showing.
    bool DXFileok = false;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fill();

    QLabel *m_title;
    QLabel *m_lines[5];
};

} // namespace zt
