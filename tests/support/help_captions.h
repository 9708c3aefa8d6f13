#pragma once
// The help pages read against their windows. A page names the captions a
// user looks for in bold or in quotes: a control, a tab, a grid column, a
// menu item, or a menu path such as "File > Backup", which it may also
// write out in its text. Each must be one the user can find in the window
// the page is about, or on the menus that lead to it.
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <utility>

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

    // Every caption of `w` and its controls that shows as `w` stands: a
    // control hidden (on purpose, or on a page of a tab control not in
    // front) counts only once a state of the window shows it, so the
    // caller adds the window again with each page of its tabs in front.
    void add(QWidget &w)
    {
        const auto shows = [&w](QWidget *c) { return c->isVisibleTo(&w); };
        captions << readCaption(w.windowTitle());
        for (QAbstractButton *b : w.findChildren<QAbstractButton *>())
            if (shows(b))
                captions << readCaption(b->text());
        for (QLabel *l : w.findChildren<QLabel *>())
            if (shows(l))
                captions << readCaption(l->text());
        for (QGroupBox *g : w.findChildren<QGroupBox *>())
            if (shows(g))
                captions << readCaption(g->title());
        for (QTabBar *tabs : w.findChildren<QTabBar *>()) {
            for (int i = 0; i < tabs->count(); ++i)
                if (shows(tabs) && tabs->isTabVisible(i))
                    captions << readCaption(tabs->tabText(i));
        }
        for (QAbstractItemView *view : w.findChildren<QAbstractItemView *>()) {
            QAbstractItemModel *model = view->model();
            if (!model || !shows(view))
                continue;
            const QHeaderView *header = nullptr;
            if (auto *table = qobject_cast<QTableView *>(view))
                header = table->horizontalHeader();
            else if (auto *tree = qobject_cast<QTreeView *>(view))
                header = tree->header();
            for (int c = 0; c < model->columnCount(); ++c)
                if (!header || !header->isSectionHidden(c))
                    captions << readCaption(model->headerData(c, Qt::Horizontal).toString());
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

// Whether a name a page puts in bold is a key ("F1", "Ctrl+O") rather than
// a caption. Keys that are also words ("Delete", "Enter") count as captions.
inline bool isKeyName(const QString &name)
{
    static const QRegularExpression key(
        QStringLiteral("^((Ctrl|Alt|Shift)\\+)*F[0-9]{1,2}$|^((Ctrl|Alt|Shift)\\+)+\\w+$"));
    return key.match(name).hasMatch();
}

// The captions a page names in bold, as written; keys are left out.
inline QStringList boldCaptions(const QString &html)
{
    static const QRegularExpression bold(QStringLiteral("<b>(.*?)</b>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QStringList names;
    for (auto m = bold.globalMatch(html); m.hasNext();) {
        const QString name = QTextDocumentFragment::fromHtml(m.next().captured(1)).toPlainText().simplified();
        if (!isKeyName(name))
            names << name;
    }
    return names;
}

// A page's text as the reader reads it, a line for each paragraph, list
// item or term, with each bold name replaced by a mark that ends any word
// or path around it.
inline QString plainTextOutsideBold(const QString &html)
{
    static const QRegularExpression bold(QStringLiteral("<b>.*?</b>"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression spaces(QStringLiteral("[^\\S\n]+"));
    QString text = html;
    text.replace(bold, QStringLiteral(" \x02 "));
    return QTextDocumentFragment::fromHtml(text).toPlainText().replace(spaces, QStringLiteral(" "));
}

// A text a page puts in quotes, and whether the words around it say it
// names a caption (a control, a tab, a column, a menu item) rather than a
// message or a value typed in.
struct QuotedName
{
    QString text;
    bool caption = true;
};

// Quoted texts the words around them cannot place, each with the page it
// is on; every one of them was read and is a value, not a caption.
inline const QList<std::pair<QString, QString>> &quotedValues()
{
    static const QList<std::pair<QString, QString>> values{
        // An example of a ready-made description, in parentheses after the word.
        {QStringLiteral("frmFamilySetupTranDesc.html"), QStringLiteral("September dues")},
    };
    return values;
}

// Captions that a page names of controls that show only in a state of
// their window that the window check does not open it in, each with its
// page; every one was read against its window's code.
inline const QList<std::pair<QString, QString>> &shownInOtherStates()
{
    static const QList<std::pair<QString, QString>> captions{
        // Editing a bank account's entry that is in the register already.
        {QStringLiteral("frmChkRegisterAddEdit.html"), QStringLiteral("Reconciled")},
        // An invoice category of a club that takes a second check.
        {QStringLiteral("frmFacilityAddEdit.html"), QStringLiteral("Include in 2nd Check Payable")},
        // A swimming club whose registration body builds registration IDs.
        {QStringLiteral("frmFamAddEditAth.html"), QStringLiteral("Build ID")},
        // Once "Unzip and copy to a selected folder" is chosen.
        {QStringLiteral("frmRestore.html"), QStringLiteral("Change Folder")},
        // The welcome panel of a new program folder.
        {QStringLiteral("frmSetup.html"), QStringLiteral("OK")},
        // While a conversion runs.
        {QStringLiteral("frmZTConvert.html"), QStringLiteral("Cancel Conversion")},
        // The account browser's transactions and history views.
        {QStringLiteral("accounts.html"), QStringLiteral("Show Balances")},
        // While an update downloads, and after a download failed.
        {QStringLiteral("frmZTFTPDownload.html"), QStringLiteral("Cancel")},
        {QStringLiteral("frmZTFTPDownload.html"), QStringLiteral("Try Download Again")},
        {QStringLiteral("frmZTFTPDownload.html"), QStringLiteral("Close")},
    };
    return captions;
}

// The texts `page` puts in quotes (straight double or single quotes, where
// a single one is no apostrophe, typographic or angle quotes),
// each placed by the words around it: a word naming a control right after
// the quote or among the words before it in its clause ("the "Notes" tab",
// "the two amounts read "Reduce""), makes it a caption; a word of saying,
// asking or typing ("asks", "you see", "type", "such as") makes it a message
// or a value. A quote that is a sentence of its own ("Saved.", "Continue ?")
// is a message; one joined by "and" or "or" to the quote before it is of its
// kind. Any other quote is taken for a caption.
inline QList<QuotedName> quotedNames(const QString &page, const QString &html)
{
    static const QSet<QString> controlWords{
        QStringLiteral("button"),   QStringLiteral("buttons"), QStringLiteral("tab"),       QStringLiteral("tabs"),
        QStringLiteral("box"),      QStringLiteral("boxes"),   QStringLiteral("field"),     QStringLiteral("fields"),
        QStringLiteral("column"),   QStringLiteral("columns"), QStringLiteral("list"),      QStringLiteral("lists"),
        QStringLiteral("menu"),     QStringLiteral("menus"),   QStringLiteral("option"),    QStringLiteral("options"),
        QStringLiteral("item"),     QStringLiteral("items"),   QStringLiteral("heading"),   QStringLiteral("headings"),
        QStringLiteral("label"),    QStringLiteral("labels"),  QStringLiteral("caption"),   QStringLiteral("captions"),
        QStringLiteral("command"),  QStringLiteral("page"),    QStringLiteral("read"),      QStringLiteral("reads"),
        QStringLiteral("labelled"), QStringLiteral("labeled"), QStringLiteral("captioned"), QStringLiteral("choice"),
        QStringLiteral("click"),    QStringLiteral("press"),   QStringLiteral("presses"),   QStringLiteral("choose"),
        QStringLiteral("pick")};
    static const QSet<QString> messageWords{
        QStringLiteral("ask"),      QStringLiteral("asks"),    QStringLiteral("asked"),   QStringLiteral("say"),
        QStringLiteral("says"),     QStringLiteral("said"),    QStringLiteral("tell"),    QStringLiteral("tells"),
        QStringLiteral("told"),     QStringLiteral("see"),     QStringLiteral("sees"),    QStringLiteral("message"),
        QStringLiteral("messages"), QStringLiteral("warns"),   QStringLiteral("warning"), QStringLiteral("answer"),
        QStringLiteral("answers"),  QStringLiteral("type"),    QStringLiteral("types"),   QStringLiteral("typed"),
        QStringLiteral("enter"),    QStringLiteral("entered"), QStringLiteral("example"), QStringLiteral("e.g."),
        QStringLiteral("like"),     QStringLiteral("prints"),  QStringLiteral("printed"), QStringLiteral("value"),
        QStringLiteral("values")};
    static const QRegularExpression quote(QStringLiteral(
        "\"([^\"]+)\"|\u201c([^\u201d]+)\u201d|\u2018([^\u2019]+)\u2019|\u00ab\\s*([^\u00bb]+?)\\s*\u00bb"
        "|(?<!\\w)'([^']+)'(?!\\w)"));
    static const QRegularExpression clauseEnd(QStringLiteral("[.;:!?(\x02]\\s|[(\x02\n]"));
    static const QRegularExpression wordBreak(QStringLiteral("[^\\w.'-]+"));
    static const QRegularExpression joined(QStringLiteral("^\\s*(,|,?\\s*(and|or))\\s*$"));
    static const QRegularExpression sentence(QStringLiteral("[^.][.?!]$"));

    const QString text = plainTextOutsideBold(html);
    QList<QuotedName> names;
    qsizetype lastEnd = -1;
    for (auto m = quote.globalMatch(text); m.hasNext();) {
        const QRegularExpressionMatch q = m.next();
        QuotedName name;
        for (int i = 1; i <= 5 && name.text.isEmpty(); ++i)
            name.text = q.captured(i).simplified();
        // The words before the quote, back to where its clause starts, and
        // the word right after it.
        QString before = text.left(q.capturedStart());
        const qsizetype from = before.lastIndexOf(clauseEnd);
        if (from >= 0)
            before = before.mid(from + 1);
        QStringList words = before.toLower().split(wordBreak, Qt::SkipEmptyParts);
        std::reverse(words.begin(), words.end());
        const QString after = text.mid(q.capturedEnd()).toLower().section(wordBreak, 0, 0, QString::SectionSkipEmpty);
        int kind = 0; // 1 caption, -1 message or value
        if (controlWords.contains(after))
            kind = 1;
        for (qsizetype i = 0; kind == 0 && i < words.size(); ++i) {
            if (controlWords.contains(words[i]))
                kind = 1;
            else if (messageWords.contains(words[i])
                     || (words[i] == QLatin1String("as") && i + 1 < words.size()
                         && words[i + 1] == QLatin1String("such")))
                kind = -1;
        }
        if (kind == 0 && sentence.match(name.text).hasMatch())
            kind = -1;
        if (kind == 0 && !names.isEmpty() && lastEnd >= 0
            && joined.match(text.mid(lastEnd, q.capturedStart() - lastEnd)).hasMatch())
            kind = names.last().caption ? 1 : -1;
        name.caption = kind >= 0 && !quotedValues().contains({page, name.text});
        lastEnd = q.capturedEnd();
        names << name;
    }
    return names;
}

// The menu paths a page writes out in its text without bold
// ("File > Export > Registration"): steps of capitalised words, joined by
// ">". Each comes with the shorter readings of its first step, since the
// words before the first menu may be capitalised too ("Then File > ...").
inline QList<QStringList> writtenMenuPaths(const QString &html)
{
    static const QString word = QStringLiteral("[A-Z](?:[\\w./'-]*[\\w/'-])?");
    static const QString joining = QStringLiteral("(?:in|of|and|to|on|for|from|by|the|a|an|or) ");
    static const QString step = QStringLiteral("%1(?: (?:%2)*%1)*").arg(word, joining);
    static const QRegularExpression path(QStringLiteral("(%1)((?: > %1)+)").arg(step));
    QList<QStringList> paths;
    for (auto m = path.globalMatch(plainTextOutsideBold(html)); m.hasNext();) {
        const QRegularExpressionMatch p = m.next();
        const QStringList first = p.captured(1).split(QLatin1Char(' '));
        QStringList readings;
        for (qsizetype i = 0; i < first.size(); ++i)
            readings << first.mid(i).join(QLatin1Char(' ')) + p.captured(2);
        paths << readings;
    }
    return paths;
}

// `html` without its "Open it from ..." (or "with") sentences: the road to
// a window through menus, tabs and buttons of other windows is checked by
// following it (WindowCheck.HelpDirectionsLeadToTheirWindows), not here.
inline QString withoutOpeningDirections(QString html)
{
    static const QRegularExpression directions(QStringLiteral("Open it (?:from|with)\\s.*?\\.(?=\\s|<|$)"),
                                               QRegularExpression::DotMatchesEverythingOption);
    return html.remove(directions);
}

// The captions the page `page` of text `html` names, in bold, in quotes or
// as a written-out menu path, that the user cannot find in `found`.
inline QStringList captionsNotFound(const QString &page, const QString &fullHtml, const WindowCaptions &found)
{
    const QString html = withoutOpeningDirections(fullHtml);
    const auto there = [&](const QString &name) {
        if (shownInOtherStates().contains({page, name}))
            return true;
        return name.contains(QLatin1Char('>')) ? found.menuPaths.contains(readMenuPath(name))
                                               : found.captions.contains(readCaption(name, false));
    };
    QStringList missing;
    for (const QString &name : boldCaptions(html)) {
        if (!there(name))
            missing << name;
    }
    for (const QuotedName &name : quotedNames(page, html)) {
        if (name.caption && !there(name.text))
            missing << name.text;
    }
    // A path written in a menu's own page may start below that menu
    // ("Options > Import Background Picture" on the Set-up menu's page).
    const auto endsAPath = [&](const QString &path) {
        const QString read = readMenuPath(path);
        return std::any_of(found.menuPaths.begin(), found.menuPaths.end(), [&](const QString &menu) {
            return menu == read || menu.endsWith(QStringLiteral(" > ") + read);
        });
    };
    for (const QStringList &readings : writtenMenuPaths(html)) {
        if (std::none_of(readings.begin(), readings.end(), endsAPath))
            missing << readings.first();
    }
    return missing;
}

// The captions the built-in help page `page` names that are not in `found`.
inline QStringList captionsNotFound(const QString &page, const WindowCaptions &found)
{
    return captionsNotFound(page, helpPageSource(page), found);
}

} // namespace zt::test
