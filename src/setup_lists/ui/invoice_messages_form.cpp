/*
 * Shows a modal window that lists the invoice messages, or the invoice e-mail messages, edits one
 * of them in a panel of boxes and marks one as the current message. fillGrid reads the messages
 * into m_rows, whose order is that of the list's rows; LoadFields copies the current row into the
 * boxes, and cmdOk_Click writes the boxes back and reads the list again. The tool buttons go
 * through SSCTool_Click, which refuses them while a message is being added or edited; ShowButtons
 * opens that state and HideButtons ends it. The key of the current message lives in a global
 * reached through currentValue: it is changed there first, then stored by SaveFavorite, and put
 * back when the storing fails.
 */
#include "setup_lists/ui/invoice_messages_form.h"

#include "core/connections.h"
#include "core/edit_conflict.h"
#include "core/error_guard.h"
#include "core/workstation_options.h"
#include "languages/translation_db.h"
#include "platform/db/db_error.h"
#include "platform/db/row_image.h"
#include "platform/grid/list_focus.h"
#include "platform/grid/list_grid.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "platform/ui/typing_limit.h"
#include "reports/engine/report_runner.h"
#include "setup_lists/ui/form_support.h"
#include "shell/ui/connection.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/help_about.h"
#include "shell/ui/window_keys.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zt {

namespace {

const QString kAddEditRefusal = QStringLiteral("You are in add/edit mode. Click Ok or Cancel first.");

// The characters a message line holds at most, as its field does.
constexpr int kLineLength = 79;

// The width of `box` that shows a text `textWidth` pixels wide whole, as the
// box lays its text out: its frame, its text margins, two pixels either side
// and one for the cursor after the text.
int boxWidthFor(const QLineEdit &box, int textWidth)
{
    // The style works out the outer size from this description of the frame, so it has to match
    // the box as drawn; a box without a frame passes a line width of 0.
    QStyleOptionFrame frame;
    frame.initFrom(&box);
    frame.lineWidth = box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, &box) : 0;
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    const QMargins text = box.textMargins();
    const QMargins contents = box.contentsMargins();
    // For a text 500 pixels wide in a box without margins this asks for 500 + 1 + 4 = 505 pixels,
    // before the style adds its frame.
    const QSize need(textWidth + 1 + 2 * 2 + text.left() + text.right() + contents.left() + contents.right(),
                     box.fontMetrics().height());
    // Two spare pixels on top of the style's answer keep a line that fits exactly from scrolling
    // inside its box.
    return box.style()->sizeFromContents(QStyle::CT_LineEdit, &frame, need, &box).width() + 2;
}

// The widest that a message line can be drawn in `metrics`: a full line of
// the widest character that can be typed on a keyboard, or a stored line
// wider still.
int widestLine(const QFontMetrics &metrics, const QList<InvoiceMessage> &rows)
{
    // Which character is widest depends on the font, so each of the 94 from '!' to '~' is measured
    // as a full line of 79.
    int widest = 0;
    for (char16_t c = u'!'; c <= u'~'; ++c)
        widest = std::max(widest, metrics.horizontalAdvance(QString(kLineLength, QChar(c))));
    // A stored line can hold characters outside that range, or more than 79 of them, so the loaded
    // lines are measured as well.
    for (const InvoiceMessage &m : rows)
        for (const QString &line : m.lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The message panel's scroll area: as large as the panel (no cap), so that
// the window takes the panel's whole width where the screen has room, and
// never shorter than the panel, so that only the sideways scroll bar shows
// where the screen is narrower than the lines.
class MessageScrollArea final : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    // The height of the sideways scroll bar is always included, so the bar takes no room from the
    // boxes when it appears.
    QSize sizeHint() const override
    {
        const int frame = 2 * frameWidth();
        return widget() ? widget()->sizeHint() + QSize(frame, frame + horizontalScrollBar()->sizeHint().height())
                        : QScrollArea::sizeHint();
    }
    // The width may shrink to 12 font heights, far less than the panel needs, which lets the
    // window fit a narrow screen; the height may not fall below the panel's own minimum.
    QSize minimumSizeHint() const override
    {
        const int frame = 2 * frameWidth();
        const int tall = widget() ? widget()->minimumSizeHint().height() : 0;
        return {12 * fontMetrics().height(), tall + frame + horizontalScrollBar()->sizeHint().height()};
    }
};

} // namespace

// The order of the steps matters. The boxes must exist before fillGrid, which sizes and fills
// them; the window is sized after fillGrid, because its width hint depends on the lines read; and
// ShowFavorite comes after both, since it looks the current message up in m_rows.
frmInvMessage::frmInvMessage(bool forEmail, QWidget *parent)
    : QDialog(parent), m_forEmail(forEmail), m_kind(messageKind(forEmail))
{
    setObjectName(QStringLiteral("frmInvMessage"));
    setWindowTitle(forEmail ? QStringLiteral("Invoice Email Messages") : QStringLiteral("Invoice Messages"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *outer = new QVBoxLayout(this);
    auto *menu = new QMenuBar(this);
    outer->setMenuBar(menu);
    const auto addMenu = [&](const QString &name, const QString &text, const std::function<void()> &slot) {
        addMenuCommand(*menu, name, text, slot);
    };
    addMenu(QStringLiteral("mnuAdd"), QStringLiteral("&Add"), [this] { SSCTool_Click(0); });
    addMenu(QStringLiteral("mnuEdit"), QStringLiteral("&Edit"), [this] { SSCTool_Click(1); });
    addMenu(QStringLiteral("mnuDelete"), QStringLiteral("&Delete"), [this] { SSCTool_Click(2); });
    // Set, Clear and Report act whatever the add/edit state.
    addMenu(QStringLiteral("mnuSet"), QStringLiteral("&Set"), [this] {
        if (m_rows.isEmpty())
            ui::msgBox(QStringLiteral("There are no messages"));
        else
            SetFavorite(true);
    });
    addMenu(QStringLiteral("mnuClear"), QStringLiteral("C&lear"), [this] {
        if (m_rows.isEmpty())
            ui::msgBox(QStringLiteral("There are no messages"));
        else
            SetFavorite(false);
    });
    addMenu(QStringLiteral("mnuReport"), QStringLiteral("&Report"), [this] {
        if (m_rows.isEmpty())
            ui::msgBox(QStringLiteral("Nothing to print"));
        else
            CreateMessageReport();
    });
    addMenu(QStringLiteral("mnuHelp"), QStringLiteral("&Help"), [this] { ShowHelpFile(this); });

    auto *tools = new QHBoxLayout;
    // A button's place in these lists is the index SSCTool_Click switches on: 0 for Add up to 5
    // for Print, and 6 for Exit, which falls to its default branch. The captions, the tips and the
    // switch must keep the same order.
    addToolButtons(*tools, this,
                   {QStringLiteral("Add"), QStringLiteral("Edit"), QStringLiteral("Delete"), QStringLiteral("Default"),
                    QStringLiteral("Clear"), QStringLiteral("Print"), QStringLiteral("Exit")},
                   {QStringLiteral("Add New Message"), QStringLiteral("Edit Current Message"),
                    QStringLiteral("Delete Current Message"), QStringLiteral("Set Current Favorite as Default"),
                    QStringLiteral("Clear Default"), QStringLiteral("Print"), QStringLiteral("Exit this Form")},
                   [this](int i) { SSCTool_Click(i); });
    outer->addLayout(tools);

    auto *current = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("Current Favorite Message:"), this);
    caption->setObjectName(QStringLiteral("lblCurrFavorite"));
    m_label = new QLabel(QStringLiteral("None"), this);
    m_label->setObjectName(QStringLiteral("lblFavorite"));
    for (QLabel *l : {caption, m_label})
        l->setStyleSheet(QStringLiteral("font-weight: bold;"));
    current->addWidget(caption);
    current->addWidget(m_label);
    current->addStretch();
    outer->addLayout(current);

    auto *body = new QHBoxLayout;
    m_grid = makeListGrid(this, QStringLiteral("TDBGridMsg"));
    body->addWidget(m_grid, 1);
    // A line of the widest characters is wider than a narrow screen leaves
    // the panel beside the list: the panel then scrolls sideways, also while
    // its boxes are closed to typing, so that every line can be read whole.
    m_scroll = new MessageScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrMessage"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *panel = new QGroupBox(QStringLiteral("Invoice Message"));
    panel->setObjectName(QStringLiteral("vsMessage"));
    auto *boxes = new QGridLayout(panel);
    // All 13 boxes are made for both kinds, and those above the kind's line count are only hidden.
    // The index therefore means the same everywhere: box 0 is the name or subject, and box i is
    // line i.
    for (int i = 0; i <= 12; ++i) {
        const QString tag = i == 0 ? (forEmail ? QStringLiteral("Subject :") : QStringLiteral("Name :"))
                                   : QStringLiteral("Line %1 :").arg(i);
        auto *label = new QLabel(tag, panel);
        auto *box = new QLineEdit(panel);
        box->setObjectName(QStringLiteral("txtMsg_%1").arg(i));
        ui::LimitTyping(box, i == 0 ? m_kind.nameLength : kLineLength);
        FitBoxToText(*box);
        box->setEnabled(false);
        // Typing past the panel's visible part scrolls the panel along.
        connect(box, &QLineEdit::cursorPositionChanged, this, [this, box](int, int at) {
            // LoadFields also moves the cursor, in boxes that are closed to typing; without this
            // test, walking through the list would scroll the panel.
            if (!box->isEnabled() || !box->hasFocus())
                return;
            // The text left of the cursor gives its place in the box: after 300 pixels of text it
            // is 304, counting 4 for the box's inner edge and never more than the box's width.
            // That point is mapped to the panel, and 24 pixels are kept in view on either side of
            // it.
            const int x = box->fontMetrics().horizontalAdvance(box->text().left(at));
            const QPoint cursor = box->mapTo(m_scroll->widget(), QPoint(std::min(x + 4, box->width()), 0));
            m_scroll->ensureVisible(cursor.x(), cursor.y() + box->height() / 2, 24, box->height() / 2);
        });
        boxes->addWidget(label, i, 0);
        boxes->addWidget(box, i, 1);
        const bool shown = i <= m_kind.lineCount;
        label->setVisible(shown);
        box->setVisible(shown);
        m_boxes.append(box);
    }
    // The scroll area takes ownership of the panel, which was made without a parent.
    m_scroll->setWidget(panel);
    body->addWidget(m_scroll, 4);
    outer->addLayout(body, 1);

    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("vsBottBott"));
    auto *ok = new QPushButton(QStringLiteral("OK"), strip);
    ok->setObjectName(QStringLiteral("cmdOk"));
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), strip);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_ok = ok;
    m_cancel = cancel;
    outer->addWidget(strip);
    connect(ok, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    LayoutOkCancel(*this);
    ok->hide();
    cancel->hide();

    // While a message is typed the boxes belong to the edit, and loading the current row into them
    // would overwrite what was typed.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] {
        if (!inAddEdit())
            LoadFields();
    });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (!refuseInAddEdit())
            SSCTool_Click(1);
    });
    InstallWindowKeys(this, [this] { reject(); });

    ConfigureFavoriteGrid();
    m_loaded = fillGrid(0);
    // As wide as the list and the panel with its widest lines, where the
    // screen has room (less a margin for the frame).
    const QScreen *screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().width() - 20 : 1004;
    // The window takes the larger of its hint and a fixed least width, but no more than the room.
    // With a hint of 1500 on a screen 1280 wide it becomes 1260, and the panel scrolls sideways.
    resize(std::min(std::max(sizeHint().width(), TwipsToPixels(forEmail ? 9800 : 9000)), room),
           TwipsToPixels(forEmail ? 5805 : 7000));
    PlaceForm(*this, 0.2f, 0.2f);
    if (currentValue() > 0)
        ShowFavorite(currentValue());
    ui::setEnterButton(*this);
    FocusList(*m_grid);
}

// Returns a reference to the global itself, so an assignment through it changes the current
// message for the rest of the program at once, before anything is stored.
qint32 &frmInvMessage::currentValue() const
{
    return m_forEmail ? gInvEmailMsgPtr : gInvMsgPtr;
}

void frmInvMessage::ConfigureFavoriteGrid()
{
    m_grid->setColumnCount(1);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Name")});
    m_grid->setColumnWidth(0, TwipsToPixels(1500));
    // The one column takes the list's whole width, so that a long name shows whole.
    m_grid->horizontalHeader()->setStretchLastSection(true);
}

// Reads the messages again and makes the one with key `current` the current row. When the read
// fails it returns false before touching anything, so m_rows and the list stay as they were and
// still match each other. A success replaces m_rows, and pointers got from currentMessage before
// it must not be used after it.
bool frmInvMessage::fillGrid(qint32 current)
{
    if (!gDataDB)
        return false;
    ErrorGuard guard(QStringLiteral("frmInvMessage.Form_Load"));
    const auto rows = guard.value<QList<InvoiceMessage>>([this] { return LoadInvoiceMessages(*gDataDB, m_forEmail); });
    if (!rows)
        return false;
    m_rows = *rows;
    fitLinesToText();
    // Filling the list moves its current cell, which would load the boxes in the middle of the
    // rebuild; the signals are held back and LoadFields is called once at the end instead.
    const QSignalBlocker block(m_grid);
    FillListGrid(
        *m_grid, int(m_rows.size()),
        [this](int r) {
            auto *item = new QTableWidgetItem(m_rows[r].name);
            item->setData(Qt::UserRole, m_rows[r].ptr);
            return QList<QTableWidgetItem *>{item};
        },
        [&](int r) { return m_rows[r].ptr == current; });
    // The rows are new and carry no mark, so the bold row is marked again by its key; if that
    // message is gone, m_marked becomes 0.
    markRow(m_marked);
    fitListToNames();
    if (!inAddEdit())
        LoadFields();
    return true;
}

void frmInvMessage::fitListToNames()
{
    // The chosen message shows in bold: the list is as wide as the longest
    // name in bold (up to 40 average characters), so that none is cut.
    QFont bold = m_grid->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int widest = metrics.horizontalAdvance(QStringLiteral("Name"));
    for (const InvoiceMessage &m : m_rows)
        widest = std::max(widest, metrics.horizontalAdvance(m.name.trimmed()));
    // With an average character of 7 pixels the list asks for at most 280 for the names, before
    // margins, scroll bar and frame are added.
    widest = std::min(widest, 40 * metrics.averageCharWidth());
    const int margins = 2 * m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 8;
    m_grid->setMinimumWidth(widest + margins + m_grid->verticalScrollBar()->sizeHint().width()
                            + 2 * m_grid->frameWidth());
}

void frmInvMessage::fitLinesToText()
{
    // The boxes share the panel's column: the first line's box, shown in
    // both kinds, sets its width for them all.
    QLineEdit &line = *m_boxes[1];
    line.setMinimumWidth(boxWidthFor(line, widestLine(line.fontMetrics(), m_rows)));
}

// Marks the row with key `ptr` and takes the mark off all others. m_marked takes the key only when
// a row has it, so a key without a row, or 0, leaves it at 0.
void frmInvMessage::markRow(qint32 ptr)
{
    m_marked = 0;
    for (int r = 0; r < m_rows.size(); ++r) {
        const bool marked = ptr > 0 && m_rows[r].ptr == ptr;
        if (marked)
            m_marked = ptr;
        markListRow(*m_grid, r, 1, marked);
    }
}

// The result points into m_rows and lasts only until the next fillGrid, so a caller that needs the
// message longer copies it or its key first. It is null when the list has no current row.
const InvoiceMessage *frmInvMessage::currentMessage() const
{
    const int r = m_grid->currentRow();
    return r >= 0 && r < m_rows.size() ? &m_rows[r] : nullptr;
}

// Used on opening, to start on the stored current message. When no row has the key nothing
// changes, and the label keeps its "None".
void frmInvMessage::ShowFavorite(qint32 ptr)
{
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].ptr == ptr) {
            m_grid->setCurrentCell(r, 0);
            markRow(ptr);
            m_label->setText(m_rows[r].name);
            return;
        }
}

void frmInvMessage::ClearFields()
{
    for (int i = 0; i <= m_kind.lineCount; ++i)
        m_boxes[i]->clear();
}

// Line i comes from lines[i - 1], so box 3 shows lines[2]; a message stored with fewer lines gives
// empty boxes for the rest. Without a current row the boxes are left as they are.
void frmInvMessage::LoadFields()
{
    const InvoiceMessage *m = currentMessage();
    if (!m)
        return;
    m_boxes[0]->setText(m->name);
    for (int i = 1; i <= m_kind.lineCount; ++i)
        m_boxes[i]->setText(m->lines.value(i - 1));
    // A line longer than its box shows from its first word, not its last.
    for (int i = 0; i <= m_kind.lineCount; ++i)
        m_boxes[i]->setCursorPosition(0);
}

void frmInvMessage::ShowButtons()
{
    for (int i = 0; i <= m_kind.lineCount; ++i)
        m_boxes[i]->setEnabled(true);
    // The list is held while a message is typed, so the edit cannot land on
    // another row than the one it was opened on.
    m_grid->setEnabled(false);
    m_ok->show();
    m_cancel->show();
    LayoutOkCancel(*this);
    // The focus is set last because a box still closed to typing cannot take it.
    m_boxes[0]->setFocus();
}

// Ends the add/edit state. It has to run before fillGrid, which loads the boxes only outside that
// state; otherwise the typed text would stay beside a freshly read list.
void frmInvMessage::HideButtons()
{
    for (QLineEdit *box : m_boxes)
        box->setEnabled(false);
    m_grid->setEnabled(true);
    m_ok->hide();
    m_cancel->hide();
    m_adding = false;
    m_editing = false;
    m_editLoaded = {};
}

// True means that the refusal has already been shown and the caller must simply stop.
bool frmInvMessage::refuseInAddEdit()
{
    if (!inAddEdit())
        return false;
    ui::msgBox(kAddEditRefusal);
    return true;
}

// The refusal covers every button, Exit included, so typed text is not dropped by a stray click.
// Past that test no edit is open, and HideButtons brings the window to its resting state before
// the command runs.
void frmInvMessage::SSCTool_Click(int index)
{
    if (refuseInAddEdit())
        return;
    HideButtons();
    switch (index) {
    case 0:
        m_adding = true;
        ClearFields();
        ShowButtons();
        break;
    case 1:
        if (!currentMessage()) {
            ui::msgBox(QStringLiteral("Nothing to edit"));
            return;
        }
        m_editing = true;
        // A full copy of the row as it was when the edit began, not a pointer: StoreInvoiceMessage
        // is given it along with the new text, and cmdOk_Click takes the key from it.
        m_editLoaded = *currentMessage();
        ShowButtons();
        break;
    case 2:
        if (!currentMessage()) {
            ui::msgBox(QStringLiteral("Nothing to edit"));
            return;
        }
        DeleteOneFavorite();
        break;
    case 3:
    case 4:
        if (m_rows.isEmpty()) {
            ui::msgBox(QStringLiteral("There are no messages"));
            return;
        }
        // Default (3) sets the current row as the current message, and Clear (4) takes the setting
        // away.
        SetFavorite(index == 3);
        break;
    case 5:
        if (m_rows.isEmpty()) {
            ui::msgBox(QStringLiteral("Nothing to print"));
            return;
        }
        CreateMessageReport();
        break;
    default: reject(); break;
    }
}

// Checks the name, stores the message and returns to the list. When the check or the storing fails
// the add/edit state stays open with the typed text, so the user can correct it and press OK
// again.
void frmInvMessage::cmdOk_Click()
{
    if (!gDataDB || !inAddEdit())
        return;
    const QString name = m_boxes[0]->text();
    // A new message has no key yet and is checked with 0.
    const qint32 editPtr = m_editing ? m_editLoaded.ptr : 0;
    ErrorGuard guard(QStringLiteral("frmInvMessage.cmdOk_Click"));
    const auto check =
        guard.value<MessageCheck>([&] { return CheckInvoiceMessage(*gDataDB, m_forEmail, editPtr, name); });
    if (!check)
        return;
    if (*check != MessageCheck::Ok) {
        ui::msgBox(messageCheckMessage(*check));
        m_boxes[0]->setFocus();
        return;
    }
    QStringList lines;
    for (int i = 1; i <= m_kind.lineCount; ++i)
        lines << m_boxes[i]->text();
    bool gone = false;
    // The changed-row error is caught inside the guarded call, so that it gets its own message
    // below instead of the guard's general handling. That path returns 0, which still counts as a
    // value in `stored`, so `gone` has to be tested before `stored`.
    const auto stored = guard.value<qint32>([&]() -> qint32 {
        try {
            return StoreInvoiceMessage(*gDataDB, m_forEmail, m_editing ? &m_editLoaded : nullptr, name, lines);
        } catch (const db::RowChangedError &) {
            gone = true;
            return 0;
        }
    });
    if (gone) {
        // Deleted at another workstation since the edit began: nothing to store into.
        ui::msgBox(
            RowGoneMessage(m_forEmail ? QStringLiteral("invoice e-mail message") : QStringLiteral("invoice message")),
            ui::Buttons::Ok, ui::Icon::Exclamation);
        HideButtons();
        fillGrid(0);
        return;
    }
    if (!stored) {
        m_boxes[0]->setFocus();
        return;
    }
    // The edit is closed first, so that fillGrid loads the boxes from the row just stored; its key
    // also makes that row current, wherever it now stands in the list.
    HideButtons();
    fillGrid(*stored);
    // A renamed current message shows its new name.
    if (m_marked == *stored)
        m_label->setText(name);
}

// The typed text is dropped by loading the current row again from m_rows; the database is not
// read.
void frmInvMessage::cmdCancel_Click()
{
    HideButtons();
    LoadFields();
}

void frmInvMessage::DeleteOneFavorite()
{
    const InvoiceMessage *m = currentMessage();
    if (!m || !gDataDB)
        return;
    if (ui::msgBox(QStringLiteral("Warning: This action will remove the selected Message.")
                       + QStringLiteral("Do you still want to remove it?"),
                   ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Remove Favorite"))
        != ui::Button::Yes)
        return;
    // The key and the row number are taken before the deletion and the new read, because `m`
    // points into m_rows, which fillGrid replaces.
    const qint32 ptr = m->ptr;
    const int at = m_grid->currentRow();
    ErrorGuard guard(QStringLiteral("frmInvMessage.DeleteOneFavorite"));
    guard.step([&] { DeleteInvoiceMessage(*gDataDB, m_forEmail, ptr); });
    if (guard.closesWindow()) {
        reject();
        return;
    }
    // m_rows still holds the old list here, so the neighbour can be found in it: the next row,
    // else the one before, else 0. With keys 4, 7 and 9, deleting 7 goes to 9, deleting 9 goes to
    // 7, and deleting an only row gives 0.
    const qint32 next = at + 1 < m_rows.size() ? m_rows[at + 1].ptr : at > 0 ? m_rows[at - 1].ptr : 0;
    fillGrid(next);
}

// Makes the current row's message the current one, or with false clears the setting. The global is
// changed before the write because SaveFavorite stores whatever currentValue holds; the old key is
// kept in `stored` to go back to.
void frmInvMessage::SetFavorite(bool on)
{
    const InvoiceMessage *m = currentMessage();
    if (!m)
        return;
    qint32 &value = currentValue();
    const qint32 stored = value;
    if (on) {
        value = m->ptr;
        markRow(m->ptr);
        m_label->setText(m->name);
    } else {
        // Nothing is set, so there is nothing to clear and no write is made.
        if (value == 0)
            return;
        value = 0;
        markRow(0);
        m_label->setText(QStringLiteral("None"));
    }
    if (SaveFavorite())
        return;
    // Not stored: the window and the run go on with the message as stored.
    value = stored;
    // If setting 7 over 4 fails, the global is 4 again, row 4 is bold and the label shows its
    // name. The label is set to "None" first, for an old key of 0 or one that no row has.
    markRow(stored);
    m_label->setText(QStringLiteral("None"));
    for (const InvoiceMessage &row : m_rows)
        if (row.ptr == stored)
            m_label->setText(row.name);
}

// Returns true only when the key was written. When the guard asks for the window to close, reject
// ends the modal run but does not destroy the window, so SetFavorite can still put the old message
// back afterwards.
bool frmInvMessage::SaveFavorite()
{
    if (!gSysDB)
        return false;
    ErrorGuard guard(QStringLiteral("frmInvMessage.SaveFavorite"));
    const bool done =
        guard.step([this] { WriteCurrentMessage(*gSysDB, m_forEmail, currentValue()); }) == ErrorGuard::Outcome::Done;
    if (guard.closesWindow())
        reject();
    return done;
}

// The lines are read from the database for the report and not taken from m_rows, so the report can
// show changes made since the list was read.
void frmInvMessage::CreateMessageReport()
{
    if (!gDataDB)
        return;
    ErrorGuard guard(QStringLiteral("frmInvMessage.CreateMessageReport"));
    const auto lines = guard.value<GridArray>([this] { return MessageReportLines(*gDataDB, m_forEmail); });
    if (!lines) {
        if (guard.abandoned())
            reject();
        return;
    }
    const QString title = m_forEmail
        ? lang::ReportPhrase(QStringLiteral("l_InvoiceEmailMessages"), QStringLiteral("Invoice Email Messages"))
        : lang::ReportPhrase(QStringLiteral("l_InvoiceMessages"), QStringLiteral("Invoice Messages"));
    reports::RunReport({.kind = reports::ReportKind::PlainLines, .title = title, .lines = *lines});
}

// The constructor already reads the list, so whether to show the window is decided before anything
// appears. The window lives on the stack, and the call returns once it is closed.
void ShowInvoiceMessages(bool forEmail, QWidget *parent)
{
    frmInvMessage window(forEmail, parent);
    if (window.IsLoaded())
        ui::runModal(window);
}

} // namespace zt
