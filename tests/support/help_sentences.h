#pragma once
// The help pages' sentences about keys and about where reports go, read by
// a small set of patterns so that the window check can hold them against
// the windows and the program.
//
// Key sentences. A page's text is cut into clauses at ";", at the end of a
// sentence, at "(" and ")" and at a line break; a clause is cut again at
// ", " or " and " that a key name follows ("Alt+O presses OK, Alt+C
// cancels"). A clause whose subject is one or more keys joined by "or",
// "and" or "," says what they do, in one of these forms:
//
//   <keys> [<place>] closes ... | cancels ...          the window closes
//   <keys> [<place>] does not close ...                the window stays open
//   <keys> [<place>] presses no button | does nothing | means nothing
//                                                      no button fires and the window stays open
//   <keys> [<place>] presses <caption> [when it is there]
//                                                      that button fires (where it shows)
//   <keys> [<place>] moves to the next box ...         the focus moves on and no button fires
//   <key1> and <key2> go to the first and last ...     the list's first row, then its last, is current
//
// with the place "in a password box", "in a box", "in the list" (the
// window's one list of rows, where the key works as the window opens) or "in
// one of the lists" (any drop-down or list of rows), where the key is
// pressed; without a place, wherever the focus is as the window opens. Keys
// that go to the first and last row work in the window's list as it opens.
// A window that asks before it closes is answered as to close it.
//
// The keys read are Esc, Enter, Home, End and Alt+<letter>. A clause about
// Esc, Enter, Home or End in any other form is unread, which the check reports, so that a
// page says what they do in a form that can be checked; Alt+<letter> with
// any other effect says only that the letter is underlined in the window. F-keys, Ctrl and Shift keys are not read (the
// F1 check and the menus stand for them), nor a key written after "press"
// ("press Enter to go to that page"), an instruction rather than a claim.
//
// Output sentences. A sentence (between ".", ";" and line breaks) that
// sends something to "the screen" or to a printer ("to the printer", "or
// the label printer", "directly to the report printer"), that names the
// preview, or that says Report Preferences choose ("as Report Preferences
// say", "Report Preferences decide"), is read for those four things.
#include "support/help_captions.h"

namespace zt::test {

struct KeySentence
{
    enum class Effect {
        Closes,     // the window closes
        StaysOpen,  // the window stays open
        NoButton,   // no button fires and the window stays open
        Presses,    // the button `button` fires
        NextBox,    // the focus moves to another box and no button fires
        FirstLast,  // the first key makes the list's first row current, the second its last
        Underlined, // an Alt key with another effect: its letter is underlined
        Unread,     // a sentence about Esc or Enter in none of the forms
    };
    QStringList keys; // "Esc", "Enter", "Alt+C"
    Effect effect = Effect::Unread;
    QString button;          // for Presses: the caption, as read by readCaption
    bool whereShown = false; // for Presses: "when it is there"
    QString place;           // "", "password box", "box", "list" (the window's list) or "lists" (any of them)
    QString text;            // the clause as the page writes it

    bool operator==(const KeySentence &o) const
    {
        return keys == o.keys && effect == o.effect && button == o.button && whereShown == o.whereShown
            && place == o.place;
    }
};

// A page's text as the reader reads it: a line for each paragraph, list
// item or term, spaces made single, and each name in bold (a caption, such
// as "Enter Comments for the Backup") after a mark, so that no key sentence
// starts inside it.
inline QString helpPlainText(const QString &html)
{
    static const QRegularExpression bold(QStringLiteral("<b>"));
    static const QRegularExpression spaces(QStringLiteral("[^\\S\n]+"));
    QString text = html;
    text.replace(bold, QStringLiteral("<b>\x02"));
    return QTextDocumentFragment::fromHtml(text).toPlainText().replace(spaces, QStringLiteral(" "));
}

// The key sentences of a page, in the order it writes them.
inline QList<KeySentence> keySentences(const QString &html)
{
    using Effect = KeySentence::Effect;
    static const QString key = QStringLiteral("(?:Esc|Enter|Home|End|(?:Alt|Ctrl|Shift)\\+\\w+|F[0-9]{1,2})\\b");
    static const QRegularExpression clauseEnd(QStringLiteral(";|[.!?](?=\\s|$)|[()\n]"));
    static const QRegularExpression nextKey(QStringLiteral("(?:,\\s*|,?\\s+and\\s+)(?=%1)").arg(key));
    static const QRegularExpression subject(
        QStringLiteral("^(%1(?:(?:,\\s*|\\s+or\\s+|\\s+and\\s+)%1)*)\\s+").arg(key));
    static const QRegularExpression keyName(key);
    static const QRegularExpression readKey(QStringLiteral("^(?:Esc|Enter|Home|End|Alt\\+[A-Za-z0-9])$"));
    static const QRegularExpression place(
        QStringLiteral("^in (?:a |an |the |one of the )(password box|box|boxes|list|lists)\\s+"));
    static const QRegularExpression closes(QStringLiteral("^(?:closes?|cancels?)\\b"));
    static const QRegularExpression staysOpen(QStringLiteral("^(?:does|do) not close\\b"));
    static const QRegularExpression noButton(
        QStringLiteral("^(?:press(?:es)? no button|(?:does|do) nothing|means? nothing)\\b"));
    static const QRegularExpression nextBox(QStringLiteral("^moves? to the next box\\b"));
    static const QRegularExpression firstLast(QStringLiteral("^go(?:es)? to the first and (?:the )?last\\b"));
    static const QRegularExpression presses(
        QStringLiteral("^press(?:es)? (?:the )?(.+?)(?: button)?( when it is there)?$"));

    QList<KeySentence> sentences;
    for (const QString &clause : helpPlainText(html).split(clauseEnd, Qt::SkipEmptyParts)) {
        // Each run of "<keys> <effect>" within the clause.
        QString rest = clause.trimmed();
        while (!rest.isEmpty()) {
            const QRegularExpressionMatch s = subject.match(rest);
            if (!s.hasMatch())
                break;
            QString effect = rest.mid(s.capturedEnd());
            const QRegularExpressionMatch next = nextKey.match(effect);
            rest = next.hasMatch() ? effect.mid(next.capturedEnd()) : QString();
            if (next.hasMatch())
                effect.truncate(next.capturedStart());
            effect = effect.trimmed();

            KeySentence sentence;
            for (auto k = keyName.globalMatch(s.captured(1)); k.hasNext();) {
                const QString name = k.next().captured();
                if (readKey.match(name).hasMatch())
                    sentence.keys << name;
            }
            if (sentence.keys.isEmpty())
                continue;
            sentence.text = QString(s.captured(1) + QLatin1Char(' ') + effect).remove(QLatin1Char('\x02'));
            if (const QRegularExpressionMatch p = place.match(effect); p.hasMatch()) {
                sentence.place = p.captured(1);
                if (sentence.place == QLatin1String("boxes"))
                    sentence.place.chop(2);
                effect = effect.mid(p.capturedEnd());
            }
            const bool altOnly = std::all_of(sentence.keys.begin(), sentence.keys.end(),
                                             [](const QString &k) { return k.startsWith(QLatin1String("Alt+")); });
            if (closes.match(effect).hasMatch())
                sentence.effect = Effect::Closes;
            else if (staysOpen.match(effect).hasMatch())
                sentence.effect = Effect::StaysOpen;
            else if (noButton.match(effect).hasMatch())
                sentence.effect = Effect::NoButton;
            else if (nextBox.match(effect).hasMatch())
                sentence.effect = Effect::NextBox;
            else if (firstLast.match(effect).hasMatch() && sentence.keys.size() == 2)
                sentence.effect = Effect::FirstLast;
            else if (const QRegularExpressionMatch b = presses.match(effect); b.hasMatch()) {
                sentence.effect = Effect::Presses;
                sentence.button = readCaption(b.captured(1).remove(QLatin1Char('\x02')), false);
                sentence.whereShown = b.capturedLength(2) > 0;
            } else
                sentence.effect = altOnly ? Effect::Underlined : Effect::Unread;
            sentences << sentence;
        }
    }
    return sentences;
}

// A page's sentence about where something goes.
struct OutputSentence
{
    bool screen = false;        // "the screen"
    bool printer = false;       // a printer as the place it goes to
    bool preview = false;       // the preview
    bool byPreferences = false; // Report Preferences choose
    QString text;

    bool operator==(const OutputSentence &o) const
    {
        return screen == o.screen && printer == o.printer && preview == o.preview && byPreferences == o.byPreferences;
    }
};

// The output sentences of a page, in the order it writes them.
inline QList<OutputSentence> outputSentences(const QString &html)
{
    static const QRegularExpression sentenceEnd(QStringLiteral(";|[.!?](?=\\s|$)|\n"));
    static const QRegularExpression screen(QStringLiteral("\\b(?:to|on|or|and) the screen\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression printer(QStringLiteral("\\b(?:to|or|and) the (?:report |label )?printers?\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression preview(QStringLiteral("\\bpreview"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression preferences(
        QStringLiteral("\\bReport Preferences (?:say|says|decide|decides|choose|chooses)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QList<OutputSentence> sentences;
    for (const QString &part : helpPlainText(html).split(sentenceEnd, Qt::SkipEmptyParts)) {
        OutputSentence s;
        s.screen = screen.match(part).hasMatch();
        s.printer = printer.match(part).hasMatch();
        s.preview = preview.match(part).hasMatch();
        s.byPreferences = preferences.match(part).hasMatch();
        s.text = QString(part).remove(QLatin1Char('\x02')).simplified();
        if (s.screen || s.printer || s.preview || s.byPreferences)
            sentences << s;
    }
    return sentences;
}

// The output sentences of a page that the program contradicts: every
// report and label opens in the preview, from which Print sends it to the
// printer; Report Preferences name the printers and choose nothing else.
inline QStringList wrongOutputSentences(const QString &html)
{
    QStringList wrong;
    for (const OutputSentence &s : outputSentences(html)) {
        if (((s.screen || s.printer) && !s.preview) || s.byPreferences)
            wrong << s.text;
    }
    return wrong;
}

} // namespace zt::test
