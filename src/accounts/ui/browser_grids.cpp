#include "accounts/ui/browser_grids.h"

#include "core/date_text.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "core/name_text.h"
#include "core/widest_values.h"
#include "core/workstation_options.h"
#include "platform/db/money.h"
#include "platform/grid/cell_editor.h"
#include "platform/grid/column_fit.h"
#include "platform/grid/frozen_columns_view.h"
#include "platform/ui/banded_style.h"
#include "schema/club_tables.h"
#include "shell/ui/code_misses.h"
#include "shell/ui/form_helpers.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QLocale>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QTableView>

namespace zt {

// --- computed cells -------------------------------------------------------------------

QString AccountFirstNamesText(const GridRow &row)
{
    return JoinCoupleNames(ProperCaseName(row.text(QStringLiteral("primary_firstname1"))),
                           ProperCaseName(row.text(QStringLiteral("primary_firstname2"))),
                           ProperCaseName(row.text(QStringLiteral("primary_lastname"))),
                           ProperCaseName(row.text(QStringLiteral("primary_lastname2"))));
}

QString BillingEmailText(const GridRow &row)
{
    QString email = row.text(QStringLiteral("primary_email"));
    if (row.flag(QStringLiteral("useprimarymother_email")) || email.trimmed().isEmpty())
        email = row.text(QStringLiteral("primary_emailp2"));
    if (row.flag(QStringLiteral("use_secondaryforbilling"))
        && !row.text(QStringLiteral("sec_lastname")).trimmed().isEmpty()) {
        email = row.text(QStringLiteral("sec_email"));
        if (row.flag(QStringLiteral("usesecmother_email")) || email.trimmed().isEmpty())
            email = row.text(QStringLiteral("sec_emailp2"));
    }
    return email;
}

QString EscrowText(const QVariant &stored)
{
    QString text = PlainAmountText(Money::fromRaw(stored.toLongLong()));
    text += DecimalPadding(text);
    // With the thousands separators of every other amount on show; a stored
    // part of a cent keeps its decimals as they are.
    return text.indexOf(QLatin1Char('.')) == text.size() - 3 ? AddThousandsCommas(text) : text;
}

QString GridAmountText(const QVariant &stored)
{
    return AddThousandsCommas(FormatMoney(Money::fromRaw(stored.toLongLong())));
}

// --- layouts --------------------------------------------------------------------------

namespace {

GridColumn col(const char *caption, const char *field, int width, Qt::Alignment cell = Qt::AlignCenter,
               Qt::Alignment heading = Qt::AlignCenter)
{
    GridColumn c;
    c.caption = QString::fromLatin1(caption);
    c.field = QString::fromLatin1(field);
    c.widthTwips = width;
    c.cellAlign = cell;
    c.headingAlign = heading;
    return c;
}

QString properCased(const GridRow &row, const char *field)
{
    return ProperCaseName(row.text(QString::fromLatin1(field)));
}

} // namespace

QList<GridColumn> FamilyGridColumns()
{
    const Qt::Alignment L = Qt::AlignLeft, C = Qt::AlignCenter;
    QList<GridColumn> c = {
        col("Acct #", "acct_no", 700),
        col("Last Name", "primary_lastname", 1600, L, L),
        col("First Name", "", 1800, L, L),
        col("Inact", "is_inactive", 500),
        col("Facility", "facility_abbr", 600),
        col("Escrow", "entryfee_escrow", 700),
        col("Primary Address", "primary_address1", 2000, L, L),
        col("Address 2", "primary_address2", 1500, L, L),
        col("City", "primary_city", 1500, L, L),
        col("State", "primary_state", 700, L, C),
        col("Postal Code", "primary_zip", 1000, L, C),
        col("Country", "primary_country", 700, L, C),
        col("E-mail", "", 2200, L, C),
        col("Home Phone", "primary_homephone", 1300, L, C),
        col("Office Phone", "primary_offphone", 1500, L, C),
        col("Fax Phone", "primary_faxphone", 1300, L, C),
        col("", "", 45),
    };
    c[0].widest = WidestAccountNumberTexts();
    c[1].text = [](const GridRow &r) { return properCased(r, "primary_lastname"); };
    c[2].text = AccountFirstNamesText;
    c[3].checkBox = true;
    c[5].text = [](const GridRow &r) { return EscrowText(r.value(QStringLiteral("entryfee_escrow"))); };
    c[5].widest = {EscrowText(WidestShownAmount().raw())};
    c[12].text = BillingEmailText;
    return c;
}

QList<GridColumn> AthleteGridColumns(const QDate &today)
{
    const Qt::Alignment L = Qt::AlignLeft;
    QList<GridColumn> c = {
        col("Acct #", "", 700),
        col("Last Name", "last_name", 1544, L, L),
        col("First Name", "first_name", 1200, L, L),
        col("Mid", "Initial", 400),
        col("Gen", "ath_sex", 400),
        col("Inact", "is_inactive", 500),
        col("Facility", "facility_abbr", 600),
        col("PayCode", "pay_code", 800),
        col("Reg ID", "reg_id", 1600, L, L),
        col("Birth", "birth_date", 975),
        col("Age", "", 550),
        col("Yr", "class_year", 500),
        col("Preferred Name", "pref_name", 1200, L, L),
        col("Group", "group_abbr", 550),
        col("Subgrp", "subgroup_abbr", 650),
        col("SXgrp", "sxgroup_abbr", 600),
        col("SXsub", "sxsubgroup_abbr", 600),
        col("", "", 45),
    };
    // The account number comes with the row from a join on its account.
    c[0].text = [](const GridRow &r) { return r.text(QStringLiteral("zt_acct_no")); };
    c[0].widest = WidestAccountNumberTexts();
    c[1].text = [](const GridRow &r) { return properCased(r, "last_name"); };
    c[2].text = [](const GridRow &r) { return properCased(r, "first_name"); };
    c[5].checkBox = true;
    c[6].typed = true;
    c[7].typed = true;
    // What is typed is stored as typed: no more than the fields hold.
    c[6].typingLimit = ClubTextFieldSize(club::AthleteZT, c[6].field);
    c[7].typingLimit = ClubTextFieldSize(club::AthleteZT, c[7].field);
    c[8].visible = gBrowseShowRegID;
    c[9].visible = gBrowseShowBirthDate;
    c[9].text = [](const GridRow &r) { return FormatShortDate(DateFromValue(r.value(QStringLiteral("birth_date")))); };
    c[9].widest = WidestDateTexts();
    c[10].visible = gBrowseShowAges;
    c[10].text = [today](const GridRow &r) {
        const QVariant birth = r.value(QStringLiteral("birth_date"));
        return QString::number(DateFromValue(birth).isValid() ? AgeOnDate(birth, today) : 0);
    };
    c[11].visible = gBrowseShowClassYear;
    c[12].visible = gBrowseShowPrefName;
    return c;
}

QList<GridColumn> TranGridColumns(int viewType)
{
    const Qt::Alignment L = Qt::AlignLeft, R = Qt::AlignRight, C = Qt::AlignCenter;
    QList<GridColumn> c = {
        col("Code", "trans_abbr", 700),
        col("Posting Date", "posting_date", 1100),
        col("Description", "trans_description", 4000, L, L),
        col("Charge", "debit_amount", 800, R, C),
        col("Credit", "credit_amount", 800, R, C),
        col("Category", viewType == 2 ? "trans_abbrdesc" : "", 2600, L, L),
        col("", "", 45, L, L),
    };
    c[1].text = [](const GridRow &r) {
        return FormatShortDate(DateFromValue(r.value(QStringLiteral("posting_date"))));
    };
    c[3].text = [](const GridRow &r) { return GridAmountText(r.value(QStringLiteral("debit_amount"))); };
    c[4].text = [](const GridRow &r) { return GridAmountText(r.value(QStringLiteral("credit_amount"))); };
    c[1].widest = WidestDateTexts();
    c[3].widest = c[4].widest = {GridAmountText(WidestShownAmount().raw())};
    if (viewType != 2)
        c[5].text = [](const GridRow &r) {
            // Drawn: a code the lists miss is asked for just after.
            ListsOnlyLookups listsOnly;
            const QString name = GetInvoiceReportName(r.text(QStringLiteral("trans_abbr")));
            if (listsOnly.missed())
                AskKeptCodesAfterDrawing();
            return name;
        };
    return c;
}

namespace {

// The browser grids' light grey grid lines. A style sheet would give them
// too, but it puts every cell's painting through the style sheet's rules:
// one proxy of the program's style serves every grid.
class GridLineStyle final : public QProxyStyle
{
public:
    GridLineStyle() : QProxyStyle(ui::NewProgramStyle()) { }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_Table_GridLineColor)
            return int(QColor(Qt::lightGray).rgba());
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Pure blue behind the selected row with white text, whether the window is
// active or not, and light grey grid lines.
void ApplyBrowserGridColours(QTableView &view)
{
    QPalette colours = view.palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight, QColor(0, 0, 255));
        colours.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    view.setPalette(colours);
    static QPointer<GridLineStyle> style;
    if (!style) {
        style = new GridLineStyle;
        style->setParent(qApp);
    }
    if (view.style() != style)
        view.setStyle(style);
}

} // namespace

void ConfigureGrid(FrozenColumnsView &view, KeyedQueryModel &model, const QList<GridColumn> &columns, int frozen)
{
    model.setColumns(columns);
    model.setHighlightedColumn(-1);
    if (view.model() != &model)
        view.setModel(&model);
    view.setFrozenColumnCount(frozen);
    for (QTableView *t : {view.frozenView(), view.mainView()}) {
        t->setFont(QFont(QStringLiteral("Arial"), 8));
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        // A double click opens the editors; typed columns take keys.
        t->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
        if (!dynamic_cast<CellDelegate *>(t->itemDelegate()))
            t->setItemDelegate(new CellDelegate(t));
        ApplyBrowserGridColours(*t);
        t->horizontalHeader()->setSectionsMovable(false);
        t->horizontalHeader()->setSectionsClickable(true);
        t->horizontalHeader()->setHighlightSections(false);
        t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
        t->setWordWrap(false);
    }
    view.frozenView()->verticalHeader()->setVisible(frozen > 0);
    view.mainView()->verticalHeader()->setVisible(frozen == 0);
    // The widths are the layout's; a heading wider than its column widens
    // it, and dates and amounts show whole at their widest.
    SizeLayoutColumns(*view.frozenView(), columns, 0, frozen);
    SizeLayoutColumns(*view.mainView(), columns, frozen, int(columns.size()));
    for (int c = 0; c < columns.size(); ++c)
        view.setColumnHidden(c, !columns[c].visible);
    WidenColumnsToHeadings(*view.mainView());
    view.mainView()->horizontalHeader()->setStretchLastSection(true);
    // The names in the fixed columns show whole (a hyphenated name too), up
    // to a width that leaves the scrolling columns room.
    QList<int> names, texts;
    for (int c = 0; c < int(columns.size()); ++c) {
        const GridColumn &col = columns[c];
        if ((col.cellAlign & Qt::AlignLeft) && !col.checkBox && !col.caption.isEmpty())
            (c < frozen ? names : texts) << c;
    }
    KeepColumnsWideEnough(*view.frozenView(), names, 240);
    // The texts of a grid that scrolls sideways (addresses, e-mail, phones,
    // preferred names) widen to show whole, up to a width that keeps a few
    // columns in view; those of the transactions (description, category)
    // share the grid's width by what they need.
    if (frozen > 0)
        KeepColumnsWideEnough(*view.mainView(), texts, 320);
    else
        KeepColumnsSharedByNeed(*view.mainView(), texts);
}

} // namespace zt
