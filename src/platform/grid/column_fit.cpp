#include "platform/grid/column_fit.h"

#include "platform/grid/keyed_query_model.h"
#include "platform/text/twips.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTableView>

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <numeric>
#include <vector>

namespace zt {

int ColumnWidthFor(const QAbstractItemView &view, const QStringList &texts, const QFont &font)
{
    const QFontMetrics fm(font);
    int widest = 0;
    for (const QString &t : texts)
        widest = std::max(widest, fm.horizontalAdvance(t));
    // A cell keeps the focus frame's margin and one pixel on each side of
    // its text; a few pixels more keep the text off the grid line.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    return widest + 2 * margin + 4;
}

namespace {

QByteArray widestProperty(int column)
{
    return "ztWidestTexts" + QByteArray::number(column);
}

} // namespace

void SetColumnWidestTexts(QAbstractItemView &view, int column, const QStringList &texts)
{
    view.setProperty(widestProperty(column).constData(), texts);
}

QStringList ColumnWidestTexts(const QAbstractItemView &view, int column)
{
    return view.property(widestProperty(column).constData()).toStringList();
}

void WidenColumnFor(QTableView &view, int column, const QStringList &texts)
{
    SetColumnWidestTexts(view, column, texts);
    view.setColumnWidth(column, std::max(view.columnWidth(column), ColumnWidthFor(view, texts, view.font())));
}

namespace {

// The rows `view` shows: those on screen, or, before the view is shown (its
// viewport not laid out yet), as many from its top row as the screen could
// hold. Never more than a screenful, however many rows the model has.
std::pair<int, int> rowsOnScreen(const QTableView &view)
{
    const QAbstractItemModel *model = view.model();
    const int count = model ? model->rowCount(view.rootIndex()) : 0;
    if (count == 0)
        return {0, 0};
    const int first = std::max(0, view.rowAt(0));
    if (view.isVisible() && view.viewport()->height() > 0) {
        const int last = view.rowAt(view.viewport()->height() - 1);
        return {first, last < 0 ? count : last + 1};
    }
    const QScreen *screen = view.screen();
    const int screenHeight = screen ? screen->availableGeometry().height() : 1024;
    const int rowHeight = std::max(view.verticalHeader()->defaultSectionSize(), 1);
    return {first, std::min(count, first + screenHeight / rowHeight + 1)};
}

} // namespace

namespace {

// The width each of `columns` of `view` needs to show its heading and the
// texts of rows `first` to `end` (not included) whole.
QList<int> rowNeeds(const QTableView &view, const QList<int> &columns, int first, int end)
{
    const QAbstractItemModel *model = view.model();
    const QFontMetrics heading(view.horizontalHeader()->font());
    const QFontMetrics cells(view.font());
    QList<int> needs;
    for (int c : columns) {
        int widest = 0;
        QString widestText;
        for (int r = first; r < end; ++r) {
            const QString text = model->index(r, c, view.rootIndex()).data(Qt::DisplayRole).toString();
            if (text.size() * cells.maxWidth() <= widest)
                continue; // too short to be the widest: not measured
            const int w = cells.horizontalAdvance(text);
            if (w > widest) {
                widest = w;
                widestText = text;
            }
        }
        const QString caption = model ? model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
        needs << std::max(widestText.isEmpty() ? 0 : ColumnWidthFor(view, {widestText}, view.font()),
                          heading.horizontalAdvance(caption) + 16);
    }
    return needs;
}

} // namespace

QList<int> ColumnNeeds(const QTableView &view, const QList<int> &columns)
{
    // Only what the rows on screen show is measured: a grid of many
    // thousand rows costs no more than one of a screenful.
    const auto [first, end] = rowsOnScreen(view);
    return rowNeeds(view, columns, first, end);
}

QList<int> ShareByNeed(const QList<int> &asked, const QList<int> &least, int room)
{
    // A column needs at least its heading.
    QList<int> needs = asked;
    for (qsizetype i = 0; i < needs.size(); ++i)
        needs[i] = std::max(needs[i], least.value(i));
    const qsizetype n = needs.size();
    QList<int> widths(n, 0);
    qint64 total = 0;
    for (int need : needs)
        total += need;
    if (n == 0)
        return widths;
    if (total <= room) {
        // All fit: what is left over goes to each in proportion to its need.
        int given = 0;
        for (qsizetype i = 0; i < n; ++i) {
            widths[i] = needs[i] + (total > 0 ? int((room - total) * needs[i] / total) : int((room - total) / n));
            given += widths[i];
        }
        widths[n - 1] += room - given;
    } else {
        // A common level: the needs below it are met whole, the others get it.
        QList<int> order(n);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return needs[a] < needs[b]; });
        int left = std::max(room, 0);
        for (qsizetype k = 0; k < n; ++k) {
            const int i = order[k];
            const int level = int(left / (n - k));
            widths[i] = std::min(needs[i], level);
            left -= widths[i];
        }
    }
    for (qsizetype i = 0; i < n; ++i)
        widths[i] = std::max(widths[i], least.value(i));
    return widths;
}

namespace {

// The columns of `shared` that `view` shows.
QList<int> shownColumns(const QTableView &view, const QList<int> &shared)
{
    QList<int> columns;
    for (int c : shared)
        if (!view.isColumnHidden(c))
            columns << c;
    return columns;
}

// Gives the shown `columns` of `view` the width the other columns leave,
// shared by `needs` (one for each of `columns`).
void shareRoom(QTableView &view, const QList<int> &columns, const QList<int> &needs)
{
    const QAbstractItemModel *model = view.model();
    const QHeaderView *header = view.horizontalHeader();
    int last = -1;
    for (int c = 0; c < model->columnCount(view.rootIndex()); ++c)
        if (!view.isColumnHidden(c))
            last = c;
    int others = 0;
    for (int c = 0; c < model->columnCount(view.rootIndex()); ++c) {
        if (columns.contains(c) || view.isColumnHidden(c))
            continue;
        // A last column that stretches takes what the others leave: it
        // counts at what its heading needs.
        others += c == last && header->stretchLastSection() ? header->sectionSizeHint(c) : view.columnWidth(c);
    }
    const QFontMetrics heading(header->font());
    QList<int> least;
    for (int c : columns)
        least << heading.horizontalAdvance(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + 16;
    const QList<int> widths = ShareByNeed(needs, least, view.viewport()->width() - others);
    for (qsizetype i = 0; i < columns.size(); ++i)
        view.setColumnWidth(columns[i], widths[i]);
}

} // namespace

int RowsReadFirst(const QTableView &view)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int height = screen ? screen->geometry().height() : 768;
    return std::max(100, 2 * height / std::max(view.verticalHeader()->defaultSectionSize(), 1));
}

void ShareColumnsByNeed(QTableView &view, const QList<int> &shared)
{
    if (!view.model())
        return;
    const QList<int> columns = shownColumns(view, shared);
    shareRoom(view, columns, ColumnNeeds(view, columns));
}

namespace {

// Shares the columns again when the grid is resized or scrolled or its rows
// change. Each row's texts are measured once, as the row first comes on
// screen, and kept until the rows change; the columns are shared by what
// the rows on screen now need, so that a long text scrolled away gives its
// room back to the texts shown.
class ColumnSharer final : public QObject
{
public:
    // With `most`, the columns are not shared but each widened to its need,
    // up to `most` pixels, whatever the grid's width; then only what
    // the rows on screen (a grid that reads its rows as they come on screen)
    // are measured, again as it is scrolled.
    ColumnSharer(QTableView &view, QList<int> columns, int most = 0)
        : QObject(&view), m_view(view), m_viewport(view.viewport()), m_columns(std::move(columns)), m_most(most)
    {
        m_viewport->installEventFilter(this);
        // Rows that come on screen are measured as they come (once each).
        connect(view.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { shareSoon(); });
    }

    void watch(QAbstractItemModel *model)
    {
        if (!model)
            return;
        const auto changed = [this] {
            m_rowNeeds.clear();
            shareSoon();
        };
        connect(model, &QAbstractItemModel::modelReset, this, changed);
        connect(model, &QAbstractItemModel::layoutChanged, this, changed);
        connect(model, &QAbstractItemModel::rowsInserted, this, changed);
        connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this, changed](const QModelIndex &from, const QModelIndex &to) {
                    for (int c : m_columns)
                        if (c >= from.column() && c <= to.column()) {
                            changed();
                            return;
                        }
                });
    }

    void share()
    {
        m_pending = false;
        if (!m_view.model())
            return;
        if (m_most <= 0) {
            const QList<int> columns = shownColumns(m_view, m_columns);
            const std::pair<int, int> onScreen = rowsOnScreen(m_view);
            m_sharedRows = onScreen;
            shareRoom(m_view, columns, needsOnScreen(columns, onScreen.first, onScreen.second));
            return;
        }
        const QList<int> needs = ColumnNeeds(m_view, m_columns);
        for (qsizetype i = 0; i < m_columns.size(); ++i)
            m_view.setColumnWidth(m_columns[i], std::max(m_view.columnWidth(m_columns[i]), std::min(needs[i], m_most)));
    }

    // Holds the widths (ColumnWidthsHeld) or lets them be shared again:
    // what changed while they were held is not shared, and the rows then on
    // screen count as those shared for.
    void hold(bool held)
    {
        if (held) {
            ++m_held;
            return;
        }
        if (m_held == 0 || --m_held > 0)
            return;
        m_pending = false;
        m_sharedRows = rowsOnScreen(m_view);
    }

    // Once, when the changes of this turn of the event loop are all in.
    void shareSoon()
    {
        if (m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            if (m_pending && m_held == 0)
                share();
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The viewport as it was given: the view itself is not asked, since
        // its viewport still sends events while the view is being destroyed.
        if (watched == m_viewport) {
            if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
                share();
            // Rows that come on screen other than those the columns were
            // shared for (a grid scrolled to its current row as it is laid
            // out, a scroll not shared yet) are measured before they are
            // drawn; the rows measured before cost nothing.
            if (event->type() == QEvent::Paint && m_most <= 0 && m_held == 0 && rowsOnScreen(m_view) != m_sharedRows)
                share();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // What each of `columns` needs for its heading and the texts of rows
    // `first` to `end` (not included); each row not measured since the
    // rows last changed is measured now, once.
    QList<int> needsOnScreen(const QList<int> &columns, int first, int end)
    {
        const QAbstractItemModel *model = m_view.model();
        const std::size_t n = std::size_t(columns.size());
        const std::size_t rows = std::size_t(std::max(model->rowCount(m_view.rootIndex()), 0));
        if (columns != m_rowNeedsColumns || m_rowNeeds.size() != rows * n) {
            m_rowNeeds.assign(rows * n, -1);
            m_rowNeedsColumns = columns;
        }
        const QFontMetrics heading(m_view.horizontalHeader()->font());
        const QFontMetrics cells(m_view.font());
        // A cell's margins, as ColumnWidthFor counts them.
        const int margins = ColumnWidthFor(m_view, {}, m_view.font());
        QList<int> needs;
        for (int c : columns)
            needs << heading.horizontalAdvance(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + 16;
        for (int r = std::max(first, 0); r < end && std::size_t(r) < rows; ++r)
            for (std::size_t i = 0; i < n; ++i) {
                int &need = m_rowNeeds[std::size_t(r) * n + i];
                if (need < 0) {
                    const QString text = model->index(r, columns[int(i)], m_view.rootIndex()).data().toString();
                    need = text.isEmpty() ? 0 : cells.horizontalAdvance(text) + margins;
                }
                needs[qsizetype(i)] = std::max(needs[qsizetype(i)], need);
            }
        return needs;
    }

    QTableView &m_view;
    QWidget *m_viewport;
    QList<int> m_columns;
    int m_most;
    bool m_pending = false;
    // What the texts of each row need in each shown column, row by row
    // (-1: not measured yet), since the rows or the shown columns last changed.
    std::vector<int> m_rowNeeds;
    QList<int> m_rowNeedsColumns;
    std::pair<int, int> m_sharedRows{-1, -1}; // the rows on screen the columns were last shared for
    int m_held = 0;                           // ColumnWidthsHeld living
};

const QString &sharerName()
{
    static const QString name = QStringLiteral("ztColumnSharer");
    return name;
}

} // namespace

namespace {

// Puts a sharer of `columns` (see ColumnSharer) on `view` in place of the
// one it had, and lets it size the columns now.
void keepColumnsSized(QTableView &view, const QList<int> &columns, int most)
{
    delete view.findChild<QObject *>(sharerName(), Qt::FindDirectChildrenOnly);
    auto *sharer = new ColumnSharer(view, columns, most);
    sharer->setObjectName(sharerName());
    sharer->watch(view.model());
    sharer->share();
}

} // namespace

ColumnWidthsHeld::ColumnWidthsHeld(QTableView &view) : m_view(view)
{
    if (auto *sharer = static_cast<ColumnSharer *>(view.findChild<QObject *>(sharerName(), Qt::FindDirectChildrenOnly)))
        sharer->hold(true);
}

ColumnWidthsHeld::~ColumnWidthsHeld()
{
    if (auto *sharer =
            static_cast<ColumnSharer *>(m_view.findChild<QObject *>(sharerName(), Qt::FindDirectChildrenOnly)))
        sharer->hold(false);
}

void KeepColumnsSharedByNeed(QTableView &view, const QList<int> &columns)
{
    keepColumnsSized(view, columns, 0);
}

void KeepColumnsWideEnough(QTableView &view, const QList<int> &columns, int most)
{
    keepColumnsSized(view, columns, most);
}

void SizeLayoutColumns(QTableView &view, const QList<GridColumn> &columns, int first, int end)
{
    end = std::min(end, int(columns.size()));
    for (int c = std::max(first, 0); c < end; ++c) {
        view.setColumnWidth(c, TwipsToPixels(columns[c].widthTwips));
        if (!columns[c].widest.isEmpty())
            WidenColumnFor(view, c, columns[c].widest);
    }
}

} // namespace zt
