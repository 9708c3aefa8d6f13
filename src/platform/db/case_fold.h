#pragma once
// Texts that differ only in the case of their letters count as one wherever
// a list keeps each text once (descriptions, codes, favourite and message
// names, memorized names). The engine's NOCASE folds only A-Z, so such tests
// fold by Unicode case folding instead: in C++ with these functions and in
// SQL with foldcase(x), which every connection of the layer knows and which
// folds by the same rule.
#include <QString>

namespace zt::db {

// The text folded character by character ("ÜBER X" -> "über x"); a
// character keeps its place, so "ß" stays "ß".
QString foldCase(const QString &text);

// Whether the two texts are equal apart from the case of their letters.
bool sameApartFromCase(const QString &a, const QString &b);

} // namespace zt::db
