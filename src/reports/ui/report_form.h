#pragma once
// The frame the report forms share: the Exit tool at the top left, the
// report choices on tabs, the form's own panels below them and "Create
// Report" and "&Close" at the bottom right.
#include <functional>
#include <QList>
#include <QString>

class QDialog;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace zt::reports {

// The Exit tool of a form ("SSCTool_6", "Exit", tip "Exit this Form"),
// running `onExit` when clicked. `parent` may be null for a tool that a
// layout places later.
QToolButton *MakeExitTool(QWidget *parent, std::function<void()> onExit);

struct ReportFormFrame
{
    QToolButton *exit = nullptr;
    QTabWidget *tabs = nullptr;    // "vsIndexTab"
    QPushButton *create = nullptr; // "cmdPrint_0", the default button
    QPushButton *close = nullptr;  // "cmdPrint_1"
};

// Names and titles `form` (a fixed-size dialog without help, minimise or
// maximise buttons) and makes its Exit tool, which closes it, and its empty
// tabs. The caller adds the tabs and builds its panels, then calls
// FinishReportForm: the controls are made in the order Tab visits them.
ReportFormFrame BeginReportForm(QDialog &form, const QString &name, const QString &title);

// A panel of the form below the tabs and its share of the spare height.
struct ReportFormPanel
{
    QWidget *widget;
    int stretch = 0;
};

// Makes the "Create Report" and "&Close" buttons (Close closes the form;
// the caller connects Create Report), lays the form out from top to bottom
// (the Exit tool, the tabs, `panels`, the buttons) and gives it the window
// keys, which close it.
void FinishReportForm(QDialog &form, ReportFormFrame &frame, const QList<ReportFormPanel> &panels);

} // namespace zt::reports
