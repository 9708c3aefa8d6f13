/*
 * Turns contact names into their shown forms and back, working on copies and keeping no state
 * between calls. Joining and splitting both trim first, so a part made only of spaces counts as
 * absent. Splitting takes the last name off the end and passes the rest on to be stripped of
 * titles and cut in two. Recasing lowers everything after a word's first letter, then repairs
 * special spellings by position, in an order that matters.
 */
#include "core/name_text.h"

namespace zt {

namespace {

bool isWordBreak(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Upper-cases the character at index i (0-based) when there is one.
void upperAt(QString &text, qsizetype i)
{
    // The range check lets callers pass the index just after a match: in "SMITH-" the hyphen is at
    // 5, and index 6 is simply ignored.
    if (i >= 0 && i < text.size())
        text[i] = text.at(i).toUpper();
}

} // namespace

QString TrimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    // For a text of spaces only, begin has already reached end, so this loop does nothing and the
    // result is empty.
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

QString JoinFirstNames(const QString &first1, const QString &first2)
{
    const QString a = TrimBlanks(first1);
    if (a.isEmpty())
        return TrimBlanks(first2);
    if (TrimBlanks(first2).isEmpty())
        return a;
    return a + QStringLiteral(" & ") + first2;
}

QString JoinCoupleNames(const QString &first1, const QString &first2, const QString &last1, const QString &last2)
{
    const QString firsts = JoinFirstNames(first1, first2);
    // Two blank last names also compare equal here, so the first names come back alone.
    if (TrimBlanks(last1).compare(TrimBlanks(last2), Qt::CaseInsensitive) == 0)
        return firsts;
    if (TrimBlanks(last2).isEmpty())
        return firsts;
    return firsts + QLatin1Char(' ') + last2;
}

QString AmpersandToAnd(const QString &text)
{
    QString result = text;
    return result.replace(QLatin1Char('&'), QLatin1String("and"));
}

void SplitFullName(const QString &fullName, QString &lastName, QString &firstName1, QString &firstName2)
{
    // The outputs are cleared before fullName is read, so none of them may be the same string as
    // the input.
    lastName.clear();
    firstName1.clear();
    firstName2.clear();
    const QString name = TrimBlanks(fullName);
    const qsizetype blank = name.lastIndexOf(QLatin1Char(' '));
    if (blank < 0) {
        lastName = name;
        return;
    }
    lastName = name.mid(blank + 1);
    SplitCoupleNames(TrimBlanks(name.left(blank)), firstName1, firstName2);
}

void SplitCoupleNames(const QString &names, QString &firstName1, QString &firstName2)
{
    firstName1.clear();
    firstName2.clear();
    QString text = TrimBlanks(names);
    // The long titles must go first. Removing "Mr." first from "Mr. and Mrs. John" would leave an
    // " and " to be cut at, giving an empty first name and "John" as the second.
    for (const char *title : {"Mr. and Mrs.", "Mr. & Mrs.", "Mr.", "Mrs.", "Ms."})
        text.remove(QLatin1String(title), Qt::CaseSensitive);
    text.replace(QLatin1Char('&'), QLatin1Char('*'));
    // The blanks around the word keep names such as "Sandy" whole.
    text.replace(QLatin1String(" and "), QLatin1String("*"), Qt::CaseSensitive);
    text = TrimBlanks(text);

    const qsizetype star = text.indexOf(QLatin1Char('*'));
    if (star < 0) {
        firstName1 = text;
        return;
    }
    firstName1 = TrimBlanks(text.left(star));
    firstName2 = TrimBlanks(text.mid(star + 1));
}

QString ProperCaseName(const QString &name)
{
    if (name.size() < 3)
        return name;
    const QChar second = name.at(1);
    if (second >= QLatin1Char('a') && second <= QLatin1Char('z'))
        return name;

    // Character by character, so that the result has the typed name's length
    // and positions in the two texts correspond.
    QString t = name;
    bool wordStart = true;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (isWordBreak(c)) {
            wordStart = true;
            continue;
        }
        t[i] = wordStart ? c.toUpper() : c.toLower();
        wordStart = false;
    }

    // This must precede the "Ii" step below: "Iii" would otherwise become "IIi".
    for (const char *word : {"III", "YMCA", "YWCA"})
        RestoreCapitalWord(t, name, QLatin1String(word));

    if (t.contains(QLatin1String("Mac"), Qt::CaseSensitive))
        return name;

    const qsizetype mc = t.indexOf(QLatin1String("Mc"), 0, Qt::CaseSensitive);
    if (mc >= 0)
        upperAt(t, mc + 2);
    const qsizetype ii = t.indexOf(QLatin1String("Ii"), 0, Qt::CaseSensitive);
    if (ii >= 0)
        upperAt(t, ii + 1);
    // An apostrophe is no word break, so "O'BRIEN" is "O'brien" until this step.
    const qsizetype apostrophe = t.indexOf(QLatin1Char('\''));
    if (apostrophe >= 0)
        upperAt(t, apostrophe + 1);
    const qsizetype hyphen = t.indexOf(QLatin1Char('-'));
    if (hyphen >= 0)
        upperAt(t, hyphen + 1);
    return t;
}

void RestoreCapitalWord(QString &built, const QString &typed, const QString &word)
{
    const qsizetype p = typed.indexOf(word, 0, Qt::CaseSensitive);
    if (p < 0)
        return;
    for (qsizetype i = 0; i < word.size() && p + i < built.size(); ++i)
        built[p + i] = word.at(i);
}

QString RemoveBadCharacters(const QString &text)
{
    QString result;
    // Characters are only dropped, so the input's length is always enough. Points go too:
    // "list.txt" becomes "listtxt", so an extension has to be added afterwards.
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c != QLatin1Char('*') && c != QLatin1Char('.') && c != QLatin1Char('\\') && c != QLatin1Char('/'))
            result += c;
    }
    return result;
}

} // namespace zt
