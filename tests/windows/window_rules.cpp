#include "windows/window_rules.h"

#include "core/date_text.h"
#include "core/money_text.h"
#include "core/widest_values.h"
#include "platform/grid/column_fit.h"
#include "platform/ui/money_edit.h"
#include "platform/ui/typing_limit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace zt::test {

namespace {

QString nameOf(const QWidget *w)
{
    QString name = w->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(w->metaObject()->className());
    return name;
}

QString quoted(QString text)
{
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n")).replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The text as drawn: "&&" is one ampersand, a single "&" underlines the next letter.
QString withoutMnemonic(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        out += text[i];
    }
    return out;
}

// The width of the widest line of `text`.
int textWidth(const QFontMetrics &fm, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

int lineCount(const QString &text)
{
    return int(text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))).size());
}

// Visible widgets of `window` of type T, not inside another window.
template <class T> QList<T *> shown(QWidget &window)
{
    QList<T *> out;
    for (T *w : window.findChildren<T *>()) {
        if (w->isVisible() && (w->window() == window.window()))
            out << w;
    }
    return out;
}

bool insideScrolledContent(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget())) {
            if (area->viewport() == p)
                return true;
        }
    }
    return false;
}

// The part of `w` that its ancestors up to `window` leave visible, in w's coordinates.
QRect unclippedPart(const QWidget *w, const QWidget *window)
{
    QRect r = w->rect();
    QPoint offset(0, 0);
    for (const QWidget *p = w; p && p != window; p = p->parentWidget()) {
        offset += p->pos();
        const QWidget *parent = p->parentWidget();
        if (!parent)
            break;
        r = r.intersected(parent->rect().translated(-offset));
    }
    return r;
}

bool isDateBox(const QLineEdit *box)
{
    // Date boxes follow the date format of the locale rather than a typing
    // limit, so their width is the date form's, checked elsewhere.
    return box->objectName().contains(QLatin1String("date"), Qt::CaseInsensitive) || box->inherits("zt::ui::DateBox")
        || qobject_cast<const QAbstractSpinBox *>(box->parentWidget());
}

// Whether `a` comes before `b` when a person reads the window: rows from
// top to bottom, in a row from left to right.
bool readsBefore(const QRect &a, const QRect &b)
{
    const int overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    const int smaller = std::min(a.height(), b.height());
    if (overlap > smaller / 2)
        return a.left() < b.left();
    return a.center().y() < b.center().y();
}

// The reading order of two controls of one window: compared by the two
// children of their nearest common container that hold them, so that a
// group box is read whole before the control beside it.
bool controlReadsBefore(QWidget *a, QWidget *b, QWidget *window)
{
    QList<QWidget *> aChain;
    for (QWidget *p = a; p && p != window; p = p->parentWidget())
        aChain << p;
    aChain << window;
    QWidget *bChild = b;
    for (QWidget *p = b; p; p = p->parentWidget()) {
        const qsizetype at = aChain.indexOf(p);
        if (at >= 0) {
            if (at == 0 || p == b)
                return false; // one holds the other
            QWidget *aChild = aChain[at - 1];
            return readsBefore(aChild->geometry(), bChild->geometry());
        }
        bChild = p;
    }
    return false;
}

// The control that stands for `w` in the Tab order: the combo box or spin
// box around an inner edit, the widget whose focus `w` takes.
QWidget *tabStop(QWidget *w, QWidget *window)
{
    QWidget *stop = w;
    for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p) || p->focusProxy() == stop)
            stop = p;
    }
    return stop;
}

} // namespace

QStringList placementProblems(QWidget &window, const QRect &available)
{
    QStringList problems;
    QRect outer;
    QRect room = available;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window.parentWidget())) {
        // A work window inside the main window's frame must fit its area.
        outer = sub->geometry();
        if (QMdiArea *area = sub->mdiArea())
            room = area->viewport()->rect();
    } else {
        // A window is moved by its frame's corner: the frame grows from there.
        outer = window.geometry();
        if (!(window.windowFlags() & Qt::FramelessWindowHint) && !window.isMaximized())
            outer.adjust(0, 0, 2 * kFrameBorder, kTitleBarHeight + kFrameBorder);
        // A window that the program does not place itself is placed by the
        // window manager, which keeps it on the screen when it fits.
        if (!window.testAttribute(Qt::WA_Moved) && outer.width() <= room.width() && outer.height() <= room.height())
            outer.moveTo(room.topLeft());
    }
    if (!room.contains(outer))
        problems << QStringLiteral("window %1x%2 at (%3,%4) with its frame does not fit the screen %5x%6")
                        .arg(outer.width())
                        .arg(outer.height())
                        .arg(outer.x())
                        .arg(outer.y())
                        .arg(room.width())
                        .arg(room.height());
    for (QAbstractButton *b : shown<QAbstractButton>(window)) {
        if (insideScrolledContent(b, &window) || qobject_cast<QTabBar *>(b->parentWidget()))
            continue;
        const QRect global(b->mapToGlobal(QPoint(0, 0)), b->size());
        if (window.isWindow() && !available.contains(global))
            problems << QStringLiteral("button %1 lies outside the screen").arg(nameOf(b));
        else if (unclippedPart(b, &window) != b->rect())
            problems << QStringLiteral("button %1 is cut off by its container").arg(nameOf(b));
    }
    return problems;
}

QStringList clippedTexts(QWidget &window)
{
    QStringList problems;
    const auto tooWide = [&](const QWidget *w, const QString &text, int need, int have) {
        if (need > have)
            problems << QStringLiteral("%1 %2 needs %3 px, has %4").arg(nameOf(w), quoted(text)).arg(need).arg(have);
    };

    for (QLabel *l : shown<QLabel>(window)) {
        const QString text = l->text();
        if (text.trimmed().isEmpty() || l->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
            continue;
        QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        if (l->indent() > 0)
            room.adjust(l->indent(), 0, 0, 0);
        const bool rich =
            l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (l->wordWrap()) {
            const int need = l->heightForWidth(l->width());
            if (need > l->height())
                problems << QStringLiteral("%1 %2 needs %3 px of height, has %4")
                                .arg(nameOf(l), quoted(text))
                                .arg(need)
                                .arg(l->height());
            continue;
        }
        if (rich) {
            QTextDocument doc;
            doc.setDefaultFont(l->font());
            doc.setDocumentMargin(0);
            doc.setHtml(text);
            tooWide(l, doc.toPlainText(), int(doc.idealWidth()), room.width());
            continue;
        }
        const QString drawn = l->buddy() ? withoutMnemonic(text) : text;
        const int width = textWidth(l->fontMetrics(), drawn);
        tooWide(l, drawn, width, room.width());
        const int need = lineCount(drawn) * l->fontMetrics().height();
        if (need > room.height() + 2)
            problems << QStringLiteral("%1 %2 needs %3 px of height, has %4")
                            .arg(nameOf(l), quoted(text))
                            .arg(need)
                            .arg(room.height());
        // A label wide enough may still run on past the edge of the window
        // (or of a container) that shows it: its text must lie in what shows.
        if (insideScrolledContent(l, l->window()))
            continue;
        const QRect drawnRect =
            QStyle::alignedRect(l->layoutDirection(), QStyle::visualAlignment(l->layoutDirection(), l->alignment()),
                                QSize(std::min(width, room.width()), std::min(need, room.height())), room);
        const QRect shows = unclippedPart(l, l->window());
        if (!shows.contains(drawnRect))
            problems << QStringLiteral("%1 %2 is cut off at the edge of the window: %3 of its %4 px show")
                            .arg(nameOf(l), quoted(drawn))
                            .arg(std::max(0, shows.intersected(drawnRect).width()))
                            .arg(drawnRect.width());
    }

    for (QAbstractButton *b : shown<QAbstractButton>(window)) {
        const QString text = withoutMnemonic(b->text());
        if (text.trimmed().isEmpty() || qobject_cast<QTabBar *>(b->parentWidget()))
            continue;
        if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b)) {
            tooWide(b, text, b->sizeHint().width(), b->width());
        } else if (auto *tool = qobject_cast<QToolButton *>(b)) {
            if (tool->toolButtonStyle() != Qt::ToolButtonIconOnly
                && (tool->icon().isNull() || tool->toolButtonStyle() != Qt::ToolButtonFollowStyle))
                tooWide(b, text, textWidth(b->fontMetrics(), text) + 6, b->width());
        } else {
            const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
            tooWide(b, text, textWidth(b->fontMetrics(), text) + icon + 8, b->width());
        }
    }

    for (QGroupBox *g : shown<QGroupBox>(window)) {
        const QString title = withoutMnemonic(g->title());
        if (!title.isEmpty())
            tooWide(g, title, g->fontMetrics().horizontalAdvance(title) + (g->isCheckable() ? 28 : 12), g->width());
    }

    for (QTabBar *bar : shown<QTabBar>(window)) {
        for (int i = 0; i < bar->count(); ++i) {
            const QString text = withoutMnemonic(bar->tabText(i));
            const QRect tab = bar->tabRect(i);
            if (tab.right() > bar->width() || tab.bottom() > bar->height())
                problems << QStringLiteral("tab %1 of %2 lies outside its bar").arg(quoted(text), nameOf(bar));
            else
                tooWide(bar, text, bar->fontMetrics().horizontalAdvance(text) + 12, tab.width());
        }
    }

    for (QHeaderView *header : shown<QHeaderView>(window)) {
        if (header->orientation() != Qt::Horizontal || !header->model())
            continue;
        const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i) || header->sectionSize(i) <= 0)
                continue;
            const QString text = header->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            if (text.trimmed().isEmpty())
                continue;
            QFont font = header->font();
            const QVariant ownFont = header->model()->headerData(i, Qt::Horizontal, Qt::FontRole);
            if (ownFont.canConvert<QFont>())
                font = ownFont.value<QFont>();
            // A header that highlights its sections draws the heading of the
            // column with the current cell in bold: it must fit so too.
            if (header->highlightSections())
                font.setBold(true);
            const QString where = QStringLiteral("%1 heading").arg(nameOf(header->parentWidget()));
            const int need = textWidth(QFontMetrics(font), text) + margin;
            if (need > header->sectionSize(i))
                problems << QStringLiteral("%1 %2 needs %3 px, has %4")
                                .arg(where, quoted(text))
                                .arg(need)
                                .arg(header->sectionSize(i));
            if (lineCount(text) * QFontMetrics(font).height() > header->height())
                problems << QStringLiteral("%1 %2 is taller than the heading row").arg(where, quoted(text));
        }
    }

    for (QLineEdit *box : shown<QLineEdit>(window)) {
        if (!box->isReadOnly() || box->text().isEmpty())
            continue;
        tooWide(box, box->text(), box->fontMetrics().horizontalAdvance(box->text()) + 8, box->width());
    }

    // The title in the window manager's title bar, beside the icon and the
    // frame's buttons.
    QWidget *titled = window.isWindow() ? &window : nullptr;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window.parentWidget()); sub && !sub->isMaximized())
        titled = sub;
    if (titled && !(titled->windowFlags() & Qt::FramelessWindowHint) && !titled->windowTitle().isEmpty()) {
        QFont font = QApplication::font();
        font.setBold(true);
        // A path in a title is data of any length, which the window manager
        // shortens; the words before it must show.
        const QString words = titled->windowTitle().section(QLatin1Char('/'), 0, 0);
        const int need = QFontMetrics(font).horizontalAdvance(words) + 110;
        if (need > titled->width() + 2 * kFrameBorder)
            problems << QStringLiteral("title %1 needs %2 px, the window is %3 px wide")
                            .arg(quoted(titled->windowTitle()))
                            .arg(need)
                            .arg(titled->width());
    }
    return problems;
}

QStringList narrowBoxes(QWidget &window)
{
    QStringList problems;
    for (QLineEdit *box : shown<QLineEdit>(window)) {
        if (box->isReadOnly() || isDateBox(box) || insideScrolledContent(box, &window)
            || qobject_cast<QComboBox *>(box->parentWidget()))
            continue;
        const QVariant stated = box->property(kVisibleCharsProperty);
        const int chars = stated.isValid() ? stated.toInt() : ui::TypingLimit(*box);
        if (chars <= 0)
            continue;
        const int need = chars * box->fontMetrics().averageCharWidth() + 6;
        if (need > box->width())
            problems << QStringLiteral("box %1 holds %2 characters (%3 px) in %4 px")
                            .arg(nameOf(box))
                            .arg(chars)
                            .arg(need)
                            .arg(box->width());
    }
    return problems;
}

QStringList readOnlyBoxesThatLookTyped(QWidget &window)
{
    QStringList problems;
    for (QLineEdit *box : shown<QLineEdit>(window)) {
        if (!box->isReadOnly() || !box->isEnabled() || qobject_cast<QComboBox *>(box->parentWidget()))
            continue;
        // The colour a box the user types in is drawn in, against this one's.
        const QColor typed = QLineEdit().palette().color(QPalette::Base);
        if (box->palette().color(QPalette::Base) == typed)
            problems << QStringLiteral("read-only box %1 is drawn like a box to type in").arg(nameOf(box));
    }
    return problems;
}

QStringList frameButtonProblems(QWidget &window)
{
    QWidget *top = window.window();
    const Qt::WindowFlags flags = top->windowFlags();
    const Qt::WindowFlags buttons =
        Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    if (top->isWindow() && (flags & Qt::CustomizeWindowHint) && !(flags & Qt::FramelessWindowHint)
        && !(flags & buttons))
        return {QStringLiteral("%1 names none of the frame's buttons: the window manager gives it minimise and "
                               "maximise")
                    .arg(nameOf(top))};
    return {};
}

QStringList columnsOutOfView(QWidget &window)
{
    QStringList problems;
    for (QTableView *grid : window.findChildren<QTableView *>()) {
        if (!grid->isVisible() || !grid->model())
            continue;
        QHeaderView *header = grid->horizontalHeader();
        const int room = grid->viewport()->width();
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c) || header->sectionSize(c) <= 0)
                continue;
            // Where the column stands with the grid scrolled to its left edge.
            const int right = header->sectionPosition(c) + header->sectionSize(c);
            if (right > room)
                problems << QStringLiteral("%1: column %2 %3 ends at %4 beyond the grid's width %5")
                                .arg(nameOf(grid))
                                .arg(c)
                                .arg(quoted(grid->model()->headerData(c, Qt::Horizontal).toString()))
                                .arg(right)
                                .arg(room);
        }
    }
    return problems;
}

QStringList narrowAmountBoxes(QWidget &window)
{
    QStringList problems;
    for (ui::MoneyEdit *box : shown<ui::MoneyEdit>(window)) {
        if (box->isReadOnly())
            continue;
        // The widest text put in the box as typing leaves it, the cursor
        // at its end: shown whole, the text's first character stands at the
        // left of the box's room (right-aligned, with space before it);
        // scrolled, a later one does. The box's own text comes back after.
        const QString widest = box->widestText();
        const QString own = box->text();
        const int cursor = box->cursorPosition();
        const QSignalBlocker quiet(box);
        box->setText(widest);
        box->setCursorPosition(int(widest.size()));
        box->grab();
        QStyleOptionFrame option;
        option.initFrom(box);
        option.rect = box->rect();
        option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
        const QRect room = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
        const bool whole = box->cursorPositionAt(QPoint(room.left() + 3, room.center().y())) == 0;
        box->setText(own);
        box->setCursorPosition(cursor);
        if (!whole)
            problems << QStringLiteral("amount box %1 shows %2 (%3 px) cut in %4 px")
                            .arg(nameOf(box), quoted(widest))
                            .arg(box->fontMetrics().horizontalAdvance(widest))
                            .arg(box->width());
    }
    return problems;
}

QStringList narrowGridColumns(QWidget &window)
{
    QStringList problems;
    static const QRegularExpression amount(QStringLiteral("^-?\\(?[0-9][0-9,]*\\.[0-9]{2}\\)?( CR)?$"));
    static const QRegularExpression code(QStringLiteral("^[A-Z0-9]+$"));
    for (QAbstractItemView *view : shown<QAbstractItemView>(window)) {
        QHeaderView *header = nullptr;
        if (auto *table = qobject_cast<QTableView *>(view))
            header = table->horizontalHeader();
        else if (auto *tree = qobject_cast<QTreeView *>(view))
            header = tree->header();
        QAbstractItemModel *model = view->model();
        if (!header || !model)
            continue;
        const int rows = std::min(model->rowCount(view->rootIndex()), 200);
        for (int c = 0; c < model->columnCount(view->rootIndex()); ++c) {
            if (header->isSectionHidden(c) || header->sectionSize(c) <= 0)
                continue;
            bool dates = true, amounts = true, credits = false, any = false;
            QStringList codes; // one word of capitals and digits: an ID, an abbreviation
            QStringList shown; // the texts on show
            QFont font = view->font();
            for (int r = 0; r < rows; ++r) {
                const QModelIndex index = model->index(r, c, view->rootIndex());
                const QString text = index.data(Qt::DisplayRole).toString().trimmed();
                if (text.isEmpty())
                    continue;
                if (!any) {
                    const QVariant own = index.data(Qt::FontRole);
                    if (own.canConvert<QFont>())
                        font = own.value<QFont>();
                }
                any = true;
                shown << text;
                const QDate d = DateFromText(text);
                dates = dates && d.isValid() && FormatShortDate(d) == text;
                amounts = amounts && amount.match(text).hasMatch();
                credits = credits || text.endsWith(QLatin1String(" CR"));
                if (code.match(text).hasMatch())
                    codes << text;
            }
            if (!any)
                continue;
            // Names and descriptions are cut as the grid's user chooses (the
            // columns can be widened); dates and amounts must show whole at
            // their widest, codes as they are.
            if (!(dates || amounts)) {
                // Codes are never cut: a cut ID or abbreviation reads as another.
                const int need = codes.isEmpty() ? 0 : ColumnWidthFor(*view, codes, font) - 4;
                if (need > header->sectionSize(c))
                    problems << QStringLiteral("grid %1 column %2 %3 shows codes up to %4 px wide, has %5 px")
                                    .arg(nameOf(view))
                                    .arg(c)
                                    .arg(quoted(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()))
                                    .arg(need)
                                    .arg(header->sectionSize(c));
                continue;
            }
            // A column whose entry bounds its values (fees of at most
            // 9,999.99) names its widest values; any other column holds
            // the widest date of the locale or the widest amount. Either
            // shows the values on show whole too (a fee stored from elsewhere).
            QStringList widest = ColumnWidestTexts(*view, c);
            if (widest.isEmpty())
                widest = dates ? WidestDateTexts()
                               : QStringList{FormatBalance(WidestShownAmount(), false),
                                             credits ? FormatBalance(WidestShownAmount(), true) : QString()};
            widest << shown;
            // What a cell needs: its text and the margins the delegate keeps.
            const int need = ColumnWidthFor(*view, widest, font) - 4;
            if (need > header->sectionSize(c)) {
                const QString heading = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
                problems << QStringLiteral("grid %1 column %2 %3 shows %4 up to %5 px wide, has %6 px")
                                .arg(nameOf(view))
                                .arg(c)
                                .arg(quoted(heading), dates ? QStringLiteral("dates") : QStringLiteral("amounts"))
                                .arg(need)
                                .arg(header->sectionSize(c));
            }
        }
    }
    return problems;
}

namespace {

// The header of a grid, or null for a view without one.
QHeaderView *headerOf(QAbstractItemView *view)
{
    if (auto *table = qobject_cast<QTableView *>(view))
        return table->horizontalHeader();
    if (auto *tree = qobject_cast<QTreeView *>(view))
        return tree->header();
    return nullptr;
}

const QRegularExpression &amountPattern()
{
    static const QRegularExpression amount(QStringLiteral("^-?\\(?[0-9][0-9,]*\\.[0-9]{2}\\)?( CR)?$"));
    return amount;
}

} // namespace

QStringList cutTextsWithRoom(QWidget &window)
{
    QStringList problems;
    for (QAbstractItemView *view : shown<QAbstractItemView>(window)) {
        QHeaderView *header = headerOf(view);
        QAbstractItemModel *model = view->model();
        if (!header || !model || qobject_cast<QHeaderView *>(view))
            continue;
        const int rows = std::min(model->rowCount(view->rootIndex()), 200);
        struct Column
        {
            int column = 0;
            int size = 0;
            int text = 0;        // what its widest text needs
            int need = 0;        // that, or what its heading needs when more
            bool values = false; // dates and amounts, sized for the widest of their kind
            QString widest;      // its widest text
        };
        QList<Column> columns;
        int used = 0;
        for (int c = 0; c < model->columnCount(view->rootIndex()); ++c) {
            if (header->isSectionHidden(c) || header->sectionSize(c) <= 0)
                continue;
            Column col;
            col.column = c;
            col.size = header->sectionSize(c);
            used += col.size;
            bool any = false, values = true;
            int widest = 0;
            for (int r = 0; r < rows; ++r) {
                const QModelIndex index = model->index(r, c, view->rootIndex());
                const QString text = index.data(Qt::DisplayRole).toString().trimmed();
                if (text.isEmpty())
                    continue;
                any = true;
                const QDate d = DateFromText(text);
                values =
                    values && ((d.isValid() && FormatShortDate(d) == text) || amountPattern().match(text).hasMatch());
                QFont font = view->font();
                const QVariant own = index.data(Qt::FontRole);
                if (own.canConvert<QFont>())
                    font = own.value<QFont>();
                const int w = ColumnWidthFor(*view, {text}, font) - 4;
                if (w > widest) {
                    widest = w;
                    col.widest = text;
                }
            }
            col.values = any && values;
            col.text = widest;
            col.need = std::max(widest, header->sectionSizeHint(c));
            columns << col;
        }
        // The width after the last column, and what the columns of values
        // (kept for the widest of their kind) and the others have to spare.
        int spare = std::max(0, view->viewport()->width() - used);
        for (const Column &col : columns)
            if (!col.values)
                spare += std::max(0, col.size - col.need);
        for (const Column &col : columns) {
            if (col.values || col.widest.isEmpty() || col.text <= col.size)
                continue;
            const int lacks = col.text - col.size;
            if (spare >= lacks)
                problems << QStringLiteral("grid %1 column %2 %3 cuts %4 (needs %5 px, has %6) while the grid has %7 "
                                           "px to spare")
                                .arg(nameOf(view))
                                .arg(col.column)
                                .arg(quoted(model->headerData(col.column, Qt::Horizontal, Qt::DisplayRole).toString()),
                                     quoted(col.widest))
                                .arg(col.text)
                                .arg(col.size)
                                .arg(spare);
        }
    }
    return problems;
}

QStringList amountsWithoutSeparators(QWidget &window)
{
    QStringList problems;
    static const QRegularExpression bare(QStringLiteral("^-?\\(?[0-9]{4,}\\.[0-9]{2}\\)?( CR)?$"));
    for (QAbstractItemView *view : shown<QAbstractItemView>(window)) {
        QAbstractItemModel *model = view->model();
        if (!model || qobject_cast<QHeaderView *>(view))
            continue;
        const int rows = std::min(model->rowCount(view->rootIndex()), 200);
        for (int c = 0; c < model->columnCount(view->rootIndex()); ++c) {
            for (int r = 0; r < rows; ++r) {
                const QString text = model->index(r, c, view->rootIndex()).data(Qt::DisplayRole).toString().trimmed();
                if (bare.match(text).hasMatch()) {
                    problems << QStringLiteral("grid %1 column %2 %3 shows %4 without thousands separators")
                                    .arg(nameOf(view))
                                    .arg(c)
                                    .arg(quoted(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()),
                                         quoted(text));
                    break;
                }
            }
        }
    }
    return problems;
}

QList<QWidget *> tabChain(QWidget &window)
{
    QList<QWidget *> chain;
    for (QWidget *w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled() || w->focusProxy())
            continue;
        if (w->window() != window.window() || !window.isAncestorOf(w))
            continue;
        QWidget *stop = tabStop(w, &window);
        if (!chain.contains(stop))
            chain << stop;
    }
    if (chain.isEmpty())
        return chain;
    // Start where reading starts.
    qsizetype first = 0;
    for (qsizetype i = 1; i < chain.size(); ++i) {
        if (controlReadsBefore(chain[i], chain[first], &window))
            first = i;
    }
    std::rotate(chain.begin(), chain.begin() + first, chain.end());
    return chain;
}

QStringList tabOrderProblems(QWidget &window, const QStringList &exceptions)
{
    QList<QWidget *> chain = tabChain(window);
    chain.removeIf([&](QWidget *w) { return exceptions.contains(w->objectName()); });
    QStringList problems;
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) {
        if (controlReadsBefore(chain[i + 1], chain[i], &window))
            problems << QStringLiteral("Tab goes from %1 to %2, which comes before it")
                            .arg(nameOf(chain[i]), nameOf(chain[i + 1]));
    }
    return problems;
}

} // namespace zt::test
