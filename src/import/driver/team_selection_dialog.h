#pragma once
// frmImpSelectTeam: the teams of a meet or roster file's C1 lines in a grid
// with a tick column; exactly one may be ticked, and OK hands back its code.
// Every import of File > Import shows it before it works on the file.
#include "import/entry_fees/fee_questions.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QTableWidget;

namespace zt {

// Asks "Discontinue the import process ?"; true on Yes.
bool AskDiscontinueImport();

class TeamSelectionDialog : public QDialog
{
    Q_OBJECT
public:
    // `fileType`: "OB3", "DX2" or "TDX" (the columns of the C1 lines).
    TeamSelectionDialog(const QStringList &lines, const QString &fileType, QWidget *parent = nullptr);

    bool Accept = false;
    QString TeamAbbr;

    // Ticks row `row` (from 0) as a click in its tick cell does.
    void toggleRow(int row);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ok();
    void exit();

    QList<ImportTeam> m_teams;
    QTableWidget *m_grid = nullptr;
    bool m_closing = false;
};

} // namespace zt
