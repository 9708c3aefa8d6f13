#pragma once
// The program's letter-case rules, one for C++ and SQL alike.
//
// Upper case (codes typed in capitals, names and identifiers built in
// capitals, sort keys): each character on its own, and a letter whose
// capital is more than one character (ß, ŉ, the ligature ﬁ) stays as it
// is, so a text keeps its length: a code that fits its box still fits once
// upper-cased. SQL knows it as ucase(x).
//
// Texts that differ only in the case of their letters count as one wherever
// a list keeps each text once (descriptions, codes, favourite and message
// names, memorized names) and wherever names are matched. The engine's
// NOCASE folds only A-Z, so such tests fold by Unicode case folding instead:
// in C++ with these functions and in SQL with foldcase(x), which every
// connection of the layer knows and which folds by the same rule. Folding
// keeps letters apart that upper case would join: "Aylın" and "Aylin" are
// two names, as are "Weiß" and "Weiss".
#include <QString>

namespace zt::db {

// The text upper-cased character by character ("weiß" -> "WEIß", "aylın"
// -> "AYLIN"); it keeps its length.
QString upperCase(const QString &text);

// The text folded character by character ("ÜBER X" -> "über x"); a
// character keeps its place, so "ß" stays "ß".
QString foldCase(const QString &text);

// Whether the two texts are equal apart from the case of their letters.
bool sameApartFromCase(const QString &a, const QString &b);

} // namespace zt::db
