#pragma once
// The help pages read against their windows. A page names the captions a
// user looks for in bold: a control, a tab, a grid column, a menu item, or a
// menu path such as "File > Backup". Each must be one the user can find in
// the window the page is about, or on the menus that lead to it.
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QWidget>

namespace zt::test {

// A caption as the user reads it: without the mnemonic's "&" ("&&" shows
// one "&"), without the colon or dots that end it, whatever its case and
// spacing. A page's text has no mnemonics: `mnemonic` false keeps its "&".
inline QString readCaption(QString text, bool mnemonic = true)
{
    if (Qt::mightBeRichText(text))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    if (mnemonic) {
        text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
        text.remove(QLatin1Char('&'));
        text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    }
    text = text.simplified();
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text.toLower();
}

// A page's menu path "File > Open / New" as read, step by step.
inline QString readMenuPath(const QString &path)
{
    QStringList steps = path.split(QLatin1Char('>'));
    for (QString &step : steps)
        step = readCaption(step, false);
    return steps.join(QStringLiteral(" > "));
}

// What the user can find in a window and on the menus on the way to it.
struct WindowCaptions
{
    QSet<QString> captions;
    QSet<QString> menuPaths;

    // Every caption of `w` and its controls, shown or on a page not shown.
    void add(QWidget &w)
    {
        captions << readCaption(w.windowTitle());
        for (QAbstractButton *b : w.findChildren<QAbstractButton *>())
            captions << readCaption(b->text());
        for (QLabel *l : w.findChildren<QLabel *>())
            captions << readCaption(l->text());
        for (QGroupBox *g : w.findChildren<QGroupBox *>())
            captions << readCaption(g->title());
        for (QTabBar *tabs : w.findChildren<QTabBar *>()) {
            for (int i = 0; i < tabs->count(); ++i)
                captions << readCaption(tabs->tabText(i));
        }
        for (QAbstractItemView *view : w.findChildren<QAbstractItemView *>()) {
            if (QAbstractItemModel *model = view->model()) {
                for (int c = 0; c < model->columnCount(); ++c)
                    captions << readCaption(model->headerData(c, Qt::Horizontal).toString());
            }
        }
        for (QAction *a : w.findChildren<QAction *>())
            captions << readCaption(a->text());
        for (QMenuBar *bar : w.findChildren<QMenuBar *>())
            addMenus(bar->actions());
    }

    // The items of a menu bar or menu, by caption and by path.
    void addMenus(const QList<QAction *> &actions, const QString &above = {})
    {
        for (QAction *a : actions) {
            if (a->isSeparator() || a->text().isEmpty())
                continue;
            const QString step = readCaption(a->text());
            const QString path = above.isEmpty() ? step : above + QStringLiteral(" > ") + step;
            captions << step;
            menuPaths << path;
            if (a->menu())
                addMenus(a->menu()->actions(), path);
        }
    }

    void unite(const WindowCaptions &other)
    {
        captions.unite(other.captions);
        menuPaths.unite(other.menuPaths);
    }
};

// The text of a built-in help page ("frmSystem.html"); empty when there is none.
inline QString helpPageSource(const QString &page)
{
    QFile file(QStringLiteral(":/help/") + page);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The captions a page names in bold, as written.
inline QStringList boldCaptions(const QString &html)
{
    static const QRegularExpression bold(QStringLiteral("<b>(.*?)</b>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QStringList names;
    for (auto m = bold.globalMatch(html); m.hasNext();)
        names << QTextDocumentFragment::fromHtml(m.next().captured(1)).toPlainText().simplified();
    return names;
}

// The captions `page` names that the user cannot find in `found`.
inline QStringList captionsNotFound(const QString &page, const WindowCaptions &found)
{
    QStringList missing;
    for (const QString &name : boldCaptions(helpPageSource(page))) {
        const bool there = name.contains(QLatin1Char('>')) ? found.menuPaths.contains(readMenuPath(name))
                                                           : found.captions.contains(readCaption(name, false));
        if (!there)
            missing << name;
    }
    return missing;
}

} // namespace zt::test
