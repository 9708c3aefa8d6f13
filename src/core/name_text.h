#pragma once
// Name and text helpers: the shown forms of contact names (joined couples,
// proper case for names typed in capitals), splitting a full name back into
// its parts on import, and cleaning a text that becomes part of a file name.
// Trimming here removes space characters only (not tabs); "blank" means empty
// once trimmed. Comparisons are by character code unless stated.
#include <QString>

namespace zt {

// The text without leading and trailing space characters (tabs stay).
QString TrimBlanks(const QString &text);

// Two first names joined with " & ": "John" + "Mary" -> "John & Mary". The
// first is trimmed, the second is appended as passed; when either is blank
// the other alone comes back trimmed (empty when both are blank).
QString JoinFirstNames(const QString &first1, const QString &first2);

// As JoinFirstNames, followed by a blank and last2 when the two last names
// differ (trimmed, letter case ignored) and last2 is not blank:
// John, Mary, Smith, Jones -> "John & Mary Jones".
QString JoinCoupleNames(const QString &first1, const QString &first2, const QString &last1, const QString &last2);

// Every "&" replaced by "and", blanks untouched: "A&B" -> "AandB".
QString AmpersandToAnd(const QString &text);

// Splits "Mr. and Mrs. John Smith" or "John & Mary Smith" into the last name
// (after the last blank) and up to two first names (see SplitCoupleNames).
// A single word is the last name alone.
void SplitFullName(const QString &fullName, QString &lastName, QString &firstName1, QString &firstName2);

// Splits a text of first names: titles "Mr. and Mrs.", "Mr. & Mrs.", "Mr.",
// "Mrs." and "Ms." are removed (exact case), then the text is cut at the
// first "&" or " and ". "A & B & C" gives "A" and "B * C".
void SplitCoupleNames(const QString &names, QString &firstName1, QString &firstName2);

// A name typed in capitals in mixed case: "JOHN SMITH III" -> "John Smith III",
// "MCDONALD" -> "McDonald", "O'BRIEN" -> "O'Brien", "SMITH-JONES" ->
// "Smith-Jones". Names shorter than 3 characters, names whose second character
// is a small letter a-z, and names that would contain "Mac" come back as typed.
QString ProperCaseName(const QString &name);

// Writes word over built at the position of word's first occurrence in typed
// (case-sensitive), stopping at the end of built. built and typed have the
// same length, so positions correspond.
void RestoreCapitalWord(QString &built, const QString &typed, const QString &word);

// The text without any "*", ".", "\" and "/" (for texts that become part of
// a file name); everything else stays.
QString RemoveBadCharacters(const QString &text);

} // namespace zt
