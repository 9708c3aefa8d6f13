#pragma once
// Ethnicity of an athlete's registration. The registration form offers seven
// boxes numbered 2 to 8, each standing for one code letter; at most two may be
// ticked. The athlete row keeps them in `ethnic_choice` as one number: 0 for
// none, the box number for one, and the smaller number times ten plus the
// larger for two (boxes 3 and 6 are 36). Files and reports carry the letters
// instead: the larger box's letter first, then the smaller's ("UR" for 36),
// and "X" when none is chosen. Every reader and writer of either form goes
// through this one table, so what is written reads back as the same choice.
#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>
#include <span>
#include <vector>

namespace zt::ethnicity {

inline constexpr int kFirstBox = 2;
inline constexpr int kLastBox = 8;
inline constexpr int kMostChosen = 2;

// The text that stands for "no ethnicity chosen".
inline constexpr QChar kNoneLetter = u'X';

// The code letter of box 2 to 8 ('Q' to 'W'); a null QChar for any other box.
QChar LetterOfBox(int box);

// The box (2 to 8) of an upper-case code letter; 0 for any other character,
// lower case and 'X' included.
int BoxOfLetter(QChar letter);

// The caption of box 2 to 8 on the registration form, such as
// "R. Asian"; empty for any other box.
QString CaptionOfBox(int box);

// The boxes (ascending, at most two) that a stored `ethnic_choice` ticks.
// Above 9 the ones digit and the value divided by ten are each taken when
// they are 2 to 8; 2 to 8 is that one box; any other value ticks nothing
// (1, 9, 19 and 91 give none, 29 gives box 2, 123 gives box 3).
std::vector<int> BoxesOfChoice(int ethnicChoice);

// The `ethnic_choice` of ticked boxes, in any order: 0 for none, the box for
// one, smaller x 10 + larger for two. A repeated box counts once. Nothing
// (nullopt) when a box is outside 2 to 8 or more than two are ticked.
std::optional<int> ChoiceOfBoxes(std::span<const int> boxes);

// The letters of a stored `ethnic_choice`: "X" when it ticks no box, one
// letter for one box, and the larger box's letter followed by the smaller's
// for two (4 -> "S", 28 -> "WQ", 35 -> "TR").
QString TextOfChoice(int ethnicChoice);

// The `ethnic_choice` that one- or two-letter text stands for, reading its
// first two characters as code letters in either order ("TR" and "RT" both
// give 35, "W" or "W " gives 8). A text that starts with "X" gives 0. A text
// whose first character is neither "X" nor a code letter (blank, empty, lower
// case) gives nothing, so that a reader can leave the stored value alone; a
// second character that is no code letter is ignored.
std::optional<int> ChoiceOfText(QStringView text);

} // namespace zt::ethnicity
