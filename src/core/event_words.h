#pragma once
// Report captions for event distances, strokes and age groups, built from the
// current report language's word and phrase rows.
#include <functional>
#include <QString>

namespace zt {

// Reads one text of the current report language by its column name
// ("l_meter", "l_yearolds"): a lookup over the word row or the phrase row.
using WordLookup = std::function<QString(const QString &column)>;

// A distance as shown in reports: the number below 9000; the diving heights
// 9991 "1 " + l_meter, 9993 "3 " + l_meter, 9992 l_platform; otherwise empty.
QString DistanceWord(int distance, const WordLookup &words);

// A stroke's word: 1 l_free, 2 l_back, 3 l_breast, 4 l_fly, 5 l_medley for a
// relay (relayFlag exactly "R") else l_IM, 6 "6 " + l_Dives, 7 "11 " +
// l_Dives; any other number gives the empty text.
QString StrokeWord(int stroke, const QString &relayFlag, const WordLookup &words);

// An age group's caption (a high age of 99 or 109 means no upper limit):
// "10 Year Olds", "11-12", "10 & Under", "15 & Over", "Open" in English.
// l_open comes from the word row, l_yearolds, l_andunder and l_andover from
// the phrase row.
QString AgeGroupLabel(int lowAge, int highAge, const WordLookup &words, const WordLookup &phrases);

} // namespace zt
