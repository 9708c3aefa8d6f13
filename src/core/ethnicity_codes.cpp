/*
 * Converts a stored ethnicity number to code letters and back, with a list of box numbers as the
 * step between. Reading a number splits it into ascending boxes, which are then spelled out as
 * letters. Reading text finds the boxes first and leaves the encoding to the same function that
 * serves ticked boxes. The functions share only constant tables, so they can be called in any
 * order.
 */
#include "core/ethnicity_codes.h"

#include <algorithm>

namespace zt::ethnicity {

namespace {

// Box n's letter is the n-th character: the boxes are 2 ("Q") to 8 ("W").
constexpr char16_t kLetters[] = u"WQRSTUVW";

// clang-format off
constexpr const char *kCaptions[] = {
    "Q. Black or African American",
    "R. Asian",
    "S. White",
    "T. Hispanic or Latino",
    "U. American Indian and Alaska Native",
    "V. Some Other Race",
    "W. Native Hawaiian and Other Pacific Islander",
};
// clang-format on

bool IsBox(int box)
{
    return box >= kFirstBox && box <= kLastBox;
}

} // namespace

QChar LetterOfBox(int box)
{
    // The range check comes before the index: box 2 reads index 1, and index 0 is never reached.
    return IsBox(box) ? QChar(kLetters[box - 1]) : QChar();
}

int BoxOfLetter(QChar letter)
{
    for (int box = kFirstBox; box <= kLastBox; ++box) {
        if (letter == QChar(kLetters[box - 1]))
            return box;
    }
    return 0;
}

QString CaptionOfBox(int box)
{
    return IsBox(box) ? QString::fromLatin1(kCaptions[box - kFirstBox]) : QString();
}

std::vector<int> BoxesOfChoice(int ethnicChoice)
{
    std::vector<int> boxes;
    if (ethnicChoice > 9) {
        const int tens = ethnicChoice / 10;
        const int ones = ethnicChoice % 10;
        if (IsBox(tens))
            boxes.push_back(tens);
        // Equal digits tick one box, so 33 gives only box 3.
        if (IsBox(ones) && ones != tens)
            boxes.push_back(ones);
        // A number stored with the larger digit first is put in order here: 83 gives 3, 8.
        std::sort(boxes.begin(), boxes.end());
    } else if (IsBox(ethnicChoice)) {
        boxes.push_back(ethnicChoice);
    }
    return boxes;
}

std::optional<int> ChoiceOfBoxes(std::span<const int> boxes)
{
    std::vector<int> ticked;
    for (int box : boxes) {
        if (!IsBox(box))
            return std::nullopt;
        // Repeats are dropped before the count is checked, so 3, 3, 6 passes as two boxes.
        if (std::find(ticked.begin(), ticked.end(), box) == ticked.end())
            ticked.push_back(box);
    }
    if (ticked.size() > static_cast<size_t>(kMostChosen))
        return std::nullopt;
    std::sort(ticked.begin(), ticked.end());
    int choice = 0;
    // No box is 0, so 0 marks the first pass: 3, then 3 * 10 + 6 = 36.
    for (int box : ticked)
        choice = choice == 0 ? box : choice * 10 + box;
    return choice;
}

QString TextOfChoice(int ethnicChoice)
{
    const std::vector<int> boxes = BoxesOfChoice(ethnicChoice);
    if (boxes.empty())
        return QString(kNoneLetter);
    QString text;
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
        text += LetterOfBox(*it);
    return text;
}

std::optional<int> ChoiceOfText(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    if (text.front() == kNoneLetter)
        return 0;
    const int first = BoxOfLetter(text.front());
    if (first == 0)
        return std::nullopt;
    std::vector<int> boxes{first};
    if (text.size() > 1) {
        const int second = BoxOfLetter(text[1]);
        if (second != 0)
            boxes.push_back(second);
    }
    // Sorting and dropping repeats happen in this call, so "RR" gives 3.
    return ChoiceOfBoxes(boxes);
}

} // namespace zt::ethnicity
