#pragma once
// Names inside zip archives: the wildcard patterns that pick members and
// files, the quoted item lists of the zip commands, and the reduction of a
// stored member name to the flat base name it is extracted under.
#include <optional>
#include <QString>
#include <QStringList>

namespace zt::zip {

// Whether `name` matches the wildcard `pattern` ("*" any run of characters,
// "?" one character), letters compared without regard to case. "*.*" and "*"
// match every name, with or without a point, as the old file patterns did.
bool MatchesPattern(const QString &name, const QString &pattern);

// Splits an item list of the form "a" "b c" (each item in double quotes,
// separated by blanks) into its items; unquoted words count as items too.
// Empty items are dropped.
QStringList ParseItemList(const QString &itemList);

// The name a stored member is extracted under: its last path component
// (members are extracted flat). Refused (nullopt) when the stored name holds a
// backslash, a ".." component, a leading "/", a drive letter ("C:"), a control
// character, or leaves no usable base name ("", ".", ".."). A folder entry
// (ending in "/") is refused as well; callers skip those before asking.
std::optional<QString> SafeBaseName(const QString &storedName);

// Expands one item of an item list into existing regular files: a path whose
// file-name part holds "*" or "?" lists the matching files of its folder
// (case-insensitive, sorted by name); a plain path gives that file, or, when
// it does not exist, the one file of its folder whose name matches it without
// regard to case. A missing item gives an empty list.
QStringList ExpandItem(const QString &item);

} // namespace zt::zip
