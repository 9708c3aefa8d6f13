/*
 * Builds the common frame of a report form in two steps around the caller's own work.
 * BeginReportForm makes the Exit tool and the empty tabs; FinishReportForm adds the buttons and
 * places everything in one layout. The ReportFormFrame carries the widgets from the first call to
 * the second.
 */
#include "reports/ui/report_form.h"

#include "shell/ui/window_keys.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zt::reports {

QToolButton *MakeExitTool(QWidget *parent, std::function<void()> onExit)
{
    auto *exit = new QToolButton(parent);
    exit->setObjectName(QStringLiteral("SSCTool_6"));
    exit->setText(QStringLiteral("Exit"));
    exit->setToolTip(QStringLiteral("Exit this Form"));
    // The tool is also the connection's context object, so `onExit` is dropped when the tool is
    // destroyed.
    QObject::connect(exit, &QToolButton::clicked, exit, std::move(onExit));
    return exit;
}

ReportFormFrame BeginReportForm(QDialog &form, const QString &name, const QString &title)
{
    form.setObjectName(name);
    form.setWindowTitle(title);
    form.setWindowFlags((form.windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint
                        & ~Qt::WindowMinMaxButtonsHint);
    ReportFormFrame frame;
    // Capturing the form by reference holds because the tool is its child and goes with it.
    frame.exit = MakeExitTool(&form, [&form] { form.close(); });
    frame.tabs = new QTabWidget(&form);
    frame.tabs->setObjectName(QStringLiteral("vsIndexTab"));
    return frame;
}

void FinishReportForm(QDialog &form, ReportFormFrame &frame, const QList<ReportFormPanel> &panels)
{
    frame.create = new QPushButton(QStringLiteral("Create Report"), &form);
    frame.create->setObjectName(QStringLiteral("cmdPrint_0"));
    frame.close = new QPushButton(QStringLiteral("&Close"), &form);
    frame.close->setObjectName(QStringLiteral("cmdPrint_1"));
    QObject::connect(frame.close, &QPushButton::clicked, &form, &QDialog::close);

    auto *top = new QHBoxLayout;
    top->addWidget(frame.exit);
    top->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(frame.create);
    buttons->addWidget(frame.close);
    // This installs the form's layout, so the form must not have one already and this function
    // runs once per form.
    auto *layout = new QVBoxLayout(&form);
    layout->addLayout(top);
    layout->addWidget(frame.tabs);
    for (const ReportFormPanel &panel : panels)
        layout->addWidget(panel.widget, panel.stretch);
    layout->addLayout(buttons);
    InstallWindowKeys(&form, [&form] { form.close(); });
}

} // namespace zt::reports
