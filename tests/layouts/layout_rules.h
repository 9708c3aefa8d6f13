#pragma once
// What a reader would not accept on a printed report, as rules a test can
// apply to a layout: a date, an amount, a code or a heading cut short, or any
// text printed below the smallest readable size. Each text item is filled
// with the widest value each of its fields can carry (the longest date text
// of the locale, the largest amount, names and codes as long as their
// columns) and fitted to its width as the renderer prints it, whatever rows
// a report happens to hold.
#include "platform/db/money.h"
#include "platform/report/layout.h"
#include "platform/report/renderer.h"
#include "platform/report/text_measure.h"
#include "support/report_text.h"

#include <QHash>
#include <QStringList>

namespace zt::test {

// What a reference prints, which decides whether it may be cut.
enum class ValueKind {
    Date,
    Amount,
    Code,     // numbers, account numbers, short codes, page numbers
    Caption,  // a word or phrase of the report language
    Category, // an invoice category's name or report name, which heads columns and subtotals
    Name,     // free text (names, addresses, notes, titles): may be cut
    Flag,
};

// The widest value of every reference a shipped layout can make: fields of
// the report work tables and the club tables by their types and widths,
// parameters, totals, page numbers, words and phrases.
class WidestValues
{
public:
    // Dates and amounts as `formats` print them.
    WidestValues(const report::Layout &layout, const report::ValueFormats &formats);

    ValueKind kind(const QString &ref) const;
    // The value; a date is the one whose text is widest in `font`.
    QVariant value(const QString &ref, const report::FontKey &font) const;

    // A row of the main (and joined) table of widest values, as the engine
    // hands rows over ("field" and "table.field"); with `variant` the Yes/No
    // fields are off and the second address lines empty.
    report::Record row(bool variant) const;
    // The report-parameter, words and phrases rows; with `switchesOn` the
    // parameter row's Yes/No switches are all on.
    report::Record params(bool switchesOn = false) const;
    report::Record words() const;
    report::Record phrases() const;

    // The largest amount a money field or total is checked with.
    static Money widestAmount();
    // The amount each money field of a rendered row holds: as wide as the
    // largest amount, and small enough that the sums of the few rows
    // rendered (and a starting balance) stay within it.
    static Money rowAmount();

private:
    struct Field
    {
        int type = 0; // db::JetType
        int size = 0;
        QString name;
    };
    std::optional<Field> field(const QString &ref) const;
    QVariant fieldValue(const Field &f, const report::FontKey &font) const;
    ValueKind fieldKind(const Field &f) const;
    // What a field holds where its type and width do not tell: a kind and
    // its widest text (null text: the kind's own widest value).
    std::optional<std::pair<ValueKind, QString>> held(const QString &ref) const;

    QVariant widest(const Field &f, const report::FontKey &font) const;

    const report::Layout &m_layout;
    report::ValueFormats m_formats;
    QHash<QString, QList<Field>> m_tables; // by table name in lower case
};

// One text item that a reader would not accept.
struct LayoutProblem
{
    QString band;
    QString text; // the item's template
    QString what; // "cut to ...", "prints at 5.4 pt"
};

// A layout filled so that every band and column prints: the rows of
// widest values, and a row more for each condition a band or an item
// tests on the row (a category line, a type flag, an added line) made to
// hold; once with the report's switches as the parameter row has them
// ("") and once with every switch on and every parameter test met
// ("-switches").
struct FilledReport
{
    QString suffix;
    report::ReportData data;
};
QList<FilledReport> filledReports(const report::Layout &layout, const report::ValueFormats &formats);

// Where a text wrapped into `fitted`'s lines breaks inside a word (not at
// a blank, a line end or after a hyphen): the two lines there, joined by
// "|"; empty where it breaks only between words.
QString brokenWord(const QString &text, const report::FittedText &fitted);

// The items of `layout` that cut a date, an amount, a code or a heading,
// break a wrapped text inside a word, or print below the smallest readable size. `onPurpose` names item templates
// (their "text") that the layout cuts or shrinks on purpose; they are left out.
QList<LayoutProblem> layoutProblems(const report::Layout &layout, const report::ValueFormats &formats,
                                    const QHash<QString, QString> &onPurpose = {});

// The folder of pictures for `locale` under the one ZT_LAYOUT_SHOTS names
// (made when missing); empty when no folder is named.
QString shotsFolder(const QString &locale);

// Writes the report as `name`.pdf into `folder` and its first `pages` pages
// as pictures `name`-1.png, ...; nothing when `folder` is empty.
void writeShots(const report::RenderedReport &rendered, const QString &folder, const QString &name, int pages = 4);

} // namespace zt::test
