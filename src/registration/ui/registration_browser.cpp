/*
 * Lets the user pick a registration file, loads it under a progress display and shows it in a
 * read-only grid window. The list stays with the caller: the window keeps only a pointer, binds
 * its grid model to it whenever it is shown or activated, and drops it in done(). The list and the
 * title must therefore be set before the window is shown, and the list must live until it closes.
 * The registration function at the end connects the status update to its menu command and adds
 * both windows to the window catalog.
 */
#include "registration/ui/registration_browser.h"

#include "core/connections.h"
#include "platform/grid/column_fit.h"
#include "platform/grid/grid_array_model.h"
#include "platform/grid/list_focus.h"
#include "platform/prompt/prompter.h"
#include "platform/text/twips.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "platform/ui/progress_display.h"
#include "registration/ui/status_update_window.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/window_catalog.h"
#include "shell/ui/window_keys.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace zt {

using namespace registration;

namespace {

// clang-format off
struct GridColumn { const char *heading; int twips; bool centred; };
// The entry's index is the grid column and also the column of the list, so the order must match
// the loaded list. Widths are in twips and serve as minimum widths.
const GridColumn kColumns[7] = {
    {"Reg ID", 1900, false}, {"Last Name", 1900, false}, {"First Name", 1900, false},
    {"Initial", 500, true},  {"Gen", 450, true},         {"Birth Date", 1300, true},
    {"Team Abbr", 1000, false},
};
// clang-format on

// The widest registration ID a list holds: seventeen characters, the
// birth date's six digits and then capitals.
const QString kWidestRegId = QStringLiteral("999999") + QString(11, QLatin1Char('W'));

} // namespace

// Builds the widgets, then works out the size. The list isn't known yet at this point, so the size
// comes from the headings, the design widths and the widest possible ID, and not from the data.
frmRegBrowse::frmRegBrowse(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRegBrowse"));
    setWindowTitle(QStringLiteral("Browse Registartion File"));
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("vsTop"));
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    m_caption = new QLabel(top);
    m_caption->setObjectName(QStringLiteral("TDBGridRegCaption"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setStyleSheet(QStringLiteral("font-weight: bold; color: blue; padding: 2px;"));
    m_grid = new QTableView(top);
    m_grid->setObjectName(QStringLiteral("TDBGridReg"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->verticalHeader()->hide();
    m_model = new GridArrayModel(this);
    m_grid->setModel(m_model);
    topLayout->addWidget(m_caption);
    topLayout->addWidget(m_grid);
    layout->addWidget(top, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("vsBottBott"));
    bottom->setFixedHeight(TwipsToPixels(480));
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    auto *close = new QPushButton(QStringLiteral("&Close"), bottom);
    close->setObjectName(QStringLiteral("cmdCancel"));
    close->setMinimumSize(TwipsToPixels(1105), TwipsToPixels(350));
    // The button and the window keys both go through reject(), which ends in done(), where the
    // list is released.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bottomLayout->addStretch();
    bottomLayout->addWidget(close);
    bottomLayout->addStretch();
    layout->addWidget(bottom);

    InstallWindowKeys(this, [this] { reject(); }, {true, HelpKey::None});
    // The design width, or what the columns need at this font; the height
    // is the screen's, less a little. The size set here is the inside of the
    // window: its title bar and borders (taken as 40 pixels) come on top and
    // must fit as well.
    int columns = 0;
    // columnWidth measures with the fonts of the grid and its header, so the grid must exist by
    // now. The frame and scroll bar are added so that the columns fit without scrolling sideways.
    for (int c = 0; c < 7; ++c)
        columns += columnWidth(c);
    const int frame = 2 * m_grid->frameWidth() + m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QMargins margins = layout->contentsMargins();
    const int width = std::max(TwipsToPixels(9465), columns + frame + margins.left() + margins.right());
    // The parent's screen comes first, so that on a desk with several screens the height fits the
    // one in use. Without any screen a fixed height is taken.
    const QScreen *screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const int windowFrame = 40;
    const int height =
        screen ? screen->availableGeometry().height() - TwipsToPixels(75) - windowFrame : TwipsToPixels(6780);
    resize(width, height);
    ui::setEnterButton(*this);
    FocusList(*m_grid);
}

int frmRegBrowse::columnWidth(int column) const
{
    // Never narrower than the heading, so that "Initial" and "Team Abbr" show
    // whole, and the IDs never cut.
    const QString heading = QString::fromLatin1(kColumns[column].heading);
    const int headingWidth = m_grid->horizontalHeader()->fontMetrics().horizontalAdvance(heading) + 12;
    // Only the ID column is measured by a value. The other columns rely on their design width and
    // heading, so a long name may be cut there.
    const int valueWidth = column == kRegId ? ColumnWidthFor(*m_grid, {kWidestRegId}, m_grid->font()) : 0;
    return std::max({TwipsToPixels(kColumns[column].twips), headingWidth, valueWidth});
}

// Can run many times on the same window. It sets captions, alignments and widths by column index
// instead of adding columns, so a repeated run gives the same grid, though widths that the user
// dragged are set back.
void frmRegBrowse::ConfigureRegGrid()
{
    m_model->setArray(m_array);
    m_caption->setText(m_title);
    for (int c = 0; c < 7; ++c) {
        m_model->setColumnCaption(c, QString::fromLatin1(kColumns[c].heading));
        if (kColumns[c].centred)
            m_model->setColumnAlignment(c, Qt::AlignCenter);
    }
    // Without a list, before one is set or after done() has released it, there are no rows to load
    // and no columns to size.
    if (!m_array)
        return;
    m_model->reload();
    for (int c = 0; c < 7; ++c) {
        // Columns are shown again before they are sized, which undoes any hiding from an earlier
        // run.
        m_grid->setColumnHidden(c, false);
        m_grid->setColumnWidth(c, columnWidth(c));
    }
    SetColumnWidestTexts(*m_grid, kRegId, {kWidestRegId});
    // The grid shows seven columns. When the list has more, the one at index 7 is kept in the
    // model but hidden from the user.
    if (m_model->columnCount() > 7)
        m_grid->setColumnHidden(7, true);
}

bool frmRegBrowse::event(QEvent *event)
{
    // Binding happens before the base class handles the event, so the grid is already filled when
    // the window appears.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        ConfigureRegGrid();
    return QDialog::event(event);
}

// Every way of closing the dialog with a result passes through here. The model is cleared first,
// as it holds its own pointer to the list, and then the window's pointer. An activation that
// arrives later finds null and binds nothing.
void frmRegBrowse::done(int result)
{
    // Let go of the caller's list before the window closes.
    m_model->setArray(nullptr);
    m_array = nullptr;
    QDialog::done(result);
}

// Returns what the work returns. The label and bar are still visible afterwards, so hiding them is
// left to the caller, which may want to run further work in the same panel.
bool WithPanelProgress(QLabel *info, QProgressBar *bar, const std::function<bool(const Progress &)> &work)
{
    ui::ProgressPanel panel;
    panel.stage = info;
    panel.bar = bar;
    // The casts give both pointers a common type for the list. A null widget is passed over.
    for (QWidget *w : {static_cast<QWidget *>(info), static_cast<QWidget *>(bar)})
        if (w)
            w->show();
    // The display must outlive the call to work, which reports through the progress object taken
    // from it.
    ui::ProgressDisplay display(panel);
    return work(display.progress());
}

void BrowseRegistrationList(QWidget *owner, QLabel *info, QProgressBar *bar)
{
    QString fName;
    // Leaving here needs no clean-up, since the label and the bar haven't been shown yet.
    if (!GetRegistrationFile(fName)) {
        ui::msgBox(QString::fromLatin1(kNoRegistrationFile));
        return;
    }
    // Declared outside the block of the browser, so that the window is gone before the list it
    // points to. The window runs modally, which keeps both alive while it is open.
    GridArray lines;
    QString title;
    // When the load returns false no window opens, but the label and the bar are still hidden
    // below.
    if (WithPanelProgress(info, bar,
                          [&](const Progress &p) { return LoadRegistrationFile(fName, lines, title, false, p); })) {
        frmRegBrowse browser(owner);
        browser.setRegArray(&lines);
        browser.setRegTitle(title);
        PlaceForm(browser, 0.5f, 0.5f);
        ui::runModal(browser);
    }
    if (info)
        info->hide();
    if (bar)
        bar->hide();
}

void RegisterRegistrationCheckCommands()
{
    commandRegistry().setHandler(CommandId::RegistrationStatus, [](const CommandContext &c) {
        // Other windows are told to refresh only when the status window reports a change. A
        // cancelled update causes no reload.
        if (ShowRegStatusUpdate(c.owner()))
            commandRegistry().reportDataChanged({DataChange::Kind::AccountFields, 0});
    });
    registerWindow({QStringLiteral("frmRegStatusUpdate"),
                    [](frmMDI &frame) -> QWidget * {
                        // The status window works on the club database, so with none open there is
                        // nothing to show and the catalog gets null.
                        if (!gDataDB)
                            return nullptr;
                        return new frmRegStatusUpdate(&frame);
                    },
                    {},
                    true});
    // The browser over a small list, as the browse button shows it.
    registerWindow({.key = QStringLiteral("frmRegBrowse"),
                    .open = [](frmMDI &frame) -> QWidget * {
                        // The browser keeps a pointer to this list after the function has
                        // returned, so it must be static. Each opening writes the same sample
                        // values into it again.
                        static GridArray sample;
                        sample.redim(0, 3, 0, kRegColumns - 1);
                        // clang-format off
                        const char *rows[3][7] = {
                            {"081503ANNBROWN", "Brown", "Ann", "M", "F", "08/15/2003", "RSC"},
                            {"120404JOSMULLER", "Müller", "José", "", "M", "12/04/2004", "RSC"},
                            {"030106ZOESORENSEN", "Sørensen-Whitfield", "Zoë", "K", "F", "03/01/2006", "MAST"},
                        };
                        // clang-format on
                        for (int r = 0; r < 3; ++r)
                            for (int c = 0; c < 7; ++c)
                                sample.setValue(r, c, QString::fromUtf8(rows[r][c]));
                        auto *browser = new frmRegBrowse(&frame);
                        browser->setRegArray(&sample);
                        browser->setRegTitle(
                            QStringLiteral("USA Swimming Registration List, 03/15/2025 - SWIMS Version 2.1"));
                        return browser;
                    },
                    .list = QStringLiteral("TDBGridReg")});
}

} // namespace zt
