/*
 * Picks files by name and reduces stored archive names to plain file names. ParseItemList cuts a
 * command's text into items, and ExpandItem turns one such item into file paths, putting each file
 * of the folder to MatchesPattern when the name part holds a wildcard. SafeBaseName judges the
 * text of a name alone and does not look at the disk.
 */
#include "platform/zip/zip_names.h"

#include <QDir>
#include <QFileInfo>

namespace zt::zip {

namespace {

// On a mismatch the latest star takes in one more character and matching resumes just behind it.
// For "a.b.c" against "*.c" the first point leads to "b" against "c", so the star grows until it
// covers "a.b" and the second point fits.
bool matchFrom(const QString &name, qsizetype n, const QString &pattern, qsizetype p)
{
    // Iterative match with one backtrack point per star: linear enough for
    // file names and free of the exponential case of naive recursion.
    qsizetype starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (p < pattern.size()
                   && (pattern[p] == QLatin1Char('?') || pattern[p].toCaseFolded() == name[n].toCaseFolded())) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Once the name is used up, leftover stars match the empty run; any other leftover character
    // fails the match.
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

bool hasWildcard(const QString &text)
{
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
}

} // namespace

bool MatchesPattern(const QString &name, const QString &pattern)
{
    if (pattern == QLatin1String("*.*"))
        return true;
    return matchFrom(name, 0, pattern, 0);
}

QStringList ParseItemList(const QString &itemList)
{
    QStringList items;
    QString current;
    bool quoted = false;
    for (QChar c : itemList) {
        if (c == QLatin1Char('"')) {
            // An opening quote does not end the current item, so ab"c d" gives the one item abc d;
            // a closing quote ends it at once, even with no blank behind it.
            quoted = !quoted;
            if (!quoted) {
                if (!current.isEmpty())
                    items << current;
                current.clear();
            }
        } else if (c == QLatin1Char(' ') && !quoted) {
            if (!current.isEmpty())
                items << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        items << current;
    return items;
}

std::optional<QString> SafeBaseName(const QString &storedName)
{
    if (storedName.isEmpty() || storedName.startsWith(QLatin1Char('/')) || storedName.endsWith(QLatin1Char('/'))
        || storedName.contains(QLatin1Char('\\')) || storedName.contains(QLatin1Char(':')))
        return std::nullopt;
    for (QChar c : storedName)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return std::nullopt;
    const QStringList parts = storedName.split(QLatin1Char('/'));
    // Whole components are compared, so "a/../b" is refused while "a..b" passes.
    for (const QString &part : parts)
        if (part == QLatin1String(".."))
            return std::nullopt;
    const QString base = parts.last();
    if (base.isEmpty() || base == QLatin1String("."))
        return std::nullopt;
    return base;
}

QStringList ExpandItem(const QString &item)
{
    if (item.isEmpty())
        return {};
    const QFileInfo info(item);
    const QDir folder = info.absoluteDir();
    const QString namePart = info.fileName();
    QStringList found;
    // The path as written is tried first, so where names differ only in case an exact match wins
    // over its neighbours.
    if (!hasWildcard(namePart)) {
        if (info.isFile())
            return {info.absoluteFilePath()};
        // Names written in another case ("ZTERROR.LOG" for ZTError.Log) still find their file.
        for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Hidden))
            if (entry.fileName().compare(namePart, Qt::CaseInsensitive) == 0)
                return {entry.absoluteFilePath()};
        return {};
    }
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase))
        if (MatchesPattern(entry.fileName(), namePart))
            found << entry.absoluteFilePath();
    return found;
}

} // namespace zt::zip
