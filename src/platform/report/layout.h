#pragma once
// A report layout: one file per named report (resources/reports/<name>.ztr),
// a JSON document that says which tables the report reads and from which
// database, how the rows are sorted and grouped, and which bands of text,
// lines and boxes print where. readLayout parses a file into this model.
//
// Texts are templates: "{ref}" or "{ref:format}" is replaced by a value.
//   refs:    param.<field> (report-parameter row), word.<column>, phrase.<column>,
//            total.<name>, page.number, page.count (the whole report),
//            page.groupNumber, page.groupCount (the pages of the first-level
//            group the page belongs to: "Page 2 of 3" of one statement),
//            group.continued (true in a group heading repeated on a
//            continuation page), report.date, report.title,
//            <field> or <table>.<field> of the current row
//   formats: money (2 decimals with thousands separators, negative as "-"),
//            moneyCR (negative as amount + " CR"), moneyParens (negative in
//            parentheses), moneyBlank (like money, empty for zero), date
//            (the program's date text), int, number (whole number with
//            thousands separators), upper, trim, and the named formats the
//            program gives (ValueFormats::named: the report engine's ageRange)
//
// A text item fits its width in one of three ways, chosen per item: "cut"
// (the default: a proportional text first shrinks as "shrink" does, a
// monospaced one keeps its size; what still does not fit is cut and ends
// with a mark), "shrink" (the font shrinks until the line fits, but not
// below the smallest readable size, where the text is cut instead) or
// "wrap" (the text wraps onto further lines,
// at most maxLines, and its band grows; items below it move down; a
// proportional text with a word wider than the line first shrinks, not
// below the smallest readable size, so that no word is broken). A
// wrapping text may leave out its blank lines ("skipBlankLines"), so that an
// address block of line templates closes up where a line is empty. A text
// without blanks may name further characters after which its lines may
// break ("breakAfter": an e-mail address breaks after "@" or ".", and never
// after a hyphen, which would read as a word broken in two).
//
// Text columns that share a line ("share": the column's name) take the width
// they span together by what their texts need in the whole report, as a
// grid's columns share a window: the text items of one name, in any band,
// are one column (a heading and the values under it) and have one place
// and width in the layout; the columns keep their order and the gaps
// between them. Each column gets its need when all fit (the room left over
// in proportion to their widths in the layout), else the short ones their
// need and the long ones the rest evenly, where they wrap or cut as their
// items say; the columns whose texts cannot wrap (figures, numbers, codes)
// take their need before the ones that wrap. Every row of the report is
// measured once before it is laid out, with the totals added up as they
// print. A rule of a shared column spans the column, or runs from its left
// edge to the band's right edge when its end is -1.
#include <memory>
#include <optional>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace zt::report {

// A layout file that cannot be read or makes no sense.
class LayoutError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A test on a value: a reference compared by an operator, or a combination.
struct Condition
{
    enum Op {
        Always,
        Equals,
        NotEquals,
        StartsWith,
        Contains,
        IsTrue,
        IsFalse,
        NotEmpty,
        Empty,
        All,
        Any,
        Not
    };
    Op op = Always;
    QString ref;
    QString value;
    QList<Condition> parts; // All, Any, Not
};

struct LayoutItem
{
    enum Kind {
        Text,
        Line,
        Box
    };
    Kind kind = Text;
    qreal x = 0, y = 0, w = -1, h = -1; // w or h < 0: to the band's right edge / the band's height
    qreal x2 = 0, y2 = 0;               // Line end
    QString text;                       // template
    int alignment = 0;                  // Qt::AlignLeft / AlignHCenter / AlignRight
    bool bold = false;
    bool monospace = false;
    qreal pointSize = 0; // 0: the layout's size
    qreal lineWidth = 0.5;
    Condition visibleIf;
    Condition upperIf; // upper-case the text when true
    enum Fit {
        Cut,
        Shrink,
        Wrap
    };
    Fit fit = Cut;
    int maxLines = 0;            // Wrap: at most this many lines (0: as many as the page holds)
    bool skipBlankLines = false; // Wrap: lines of the text that are blank are left out (an address block)
    QString breakAfter;          // Wrap: characters after which a line may also break ("@." for an e-mail address)
    QString share;               // the shared column the text or rule belongs to (empty: none)
};

struct Band
{
    qreal height = 0;
    Condition visibleIf;
    QList<LayoutItem> items;
    bool isEmpty() const { return items.isEmpty() && height <= 0; }
};

struct SortKey
{
    QString field;
    bool descending = false;
};

struct Group
{
    QString name;
    QString key;          // field whose change starts a new group
    bool newPage = false; // each group of this level starts a page
    bool keepTogether = false;
    bool repeatHeader = false; // the header prints again at the top of each continuation page
    // The rows are sorted by the key before the report's own order. A group
    // that is not ("sortByKey": false) keeps the rows in the order they come
    // (the report's sort, or the order they were written) and starts a new
    // group at each change of its key: one group per row of a table written
    // in the order to print.
    bool sortByKey = true;
    Band header;
    Band footer;
};

// A computed field. Sum adds `field` (less `minus`, when given) over the rows
// that pass `when`, starting from the value of `start` (a reference read at
// the first row of the scope, such as a previous balance); shown on a detail
// row it is the running total up to that row. Count counts those rows.
// Difference is the first reference of `of` less the others (totals, fields
// or parameters), worked out when it is printed.
struct Total
{
    enum Function {
        Sum,
        Count,
        Difference
    };
    QString name;
    QString field;
    QString minus;
    QString start;
    QStringList of;
    Function function = Sum;
    QString scope;  // a group's name, or empty for the whole report
    Condition when; // only rows passing the test count
};

struct LayoutTable
{
    enum Database {
        Work,
        Club
    };
    QString name;
    Database database = Work;
};

// A sheet of labels: `across` x `down` cells from the page's top-left
// margin corner, as the stock has them. The page heading and footing go in
// the margins above and below the grid when they fit there; otherwise the
// label rows they cover stay empty. A label's lines never leave their cell.
struct LabelSheet
{
    int across = 1;
    int down = 10;
    qreal width = 0; // cell size in points
    qreal height = 0;
    qreal hGap = 0;
    qreal vGap = 0;
};

// Plain text lines: one row a line, with its bold flag and its look-ahead
// (the number of lines, itself included, that go on its page with it). A
// negative look-ahead marks a line of a list's column heading (its size the
// lines kept with it): the heading prints again at the top of each page the
// list goes on to, until a blank line ends the list.
struct PlainText
{
    QString textField = "text_line";
    QString boldField = "is_bold";
    QString lookAheadField = "look_ahead";
    QString pageBreakText = "Page Break";
    qreal pointSize = 8;
    qreal lineHeight = 0; // 0: 1.25 x point size
    // Fit the longest line to the page: the font shrinks (not below
    // minSize) and, when even that is too wide, the page turns to landscape.
    bool fitWidth = false;
    qreal minSize = 6.5;
};

struct Layout
{
    QString name;
    // The title a report of this layout is shown under when its caller and
    // its parameter row give none ("title" in the file; may be empty).
    QString title;
    QPageLayout page;
    QString fontFamily = "DejaVu Sans";
    qreal pointSize = 9;
    QList<LayoutTable> tables;
    QString mainTable;
    QString joinTable; // optional detail table joined on joinField
    QString joinField;
    QList<SortKey> sort;
    QList<Group> groups;
    QList<Total> totals;
    Band pageHeader, pageFooter, reportHeader, reportFooter, detail;
    std::optional<LabelSheet> labels;
    std::optional<PlainText> plain;

    // Width of the printable area in points.
    qreal bodyWidth() const;
};

// The text items of `layout` that belong to a shared column, band by band.
QList<const LayoutItem *> sharedItems(const Layout &layout);

// Reads a layout file. Throws LayoutError when the file is missing,
// unreadable or not a valid layout.
Layout readLayout(const QString &path);
// Parses layout text (the file's contents); throws LayoutError.
Layout parseLayout(const QByteArray &json, const QString &nameForErrors = {});

} // namespace zt::report
