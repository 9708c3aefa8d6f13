#pragma once
// One table of names for every road that upper-cases or matches names and
// codes: the program's upper case keeps each letter whose capital is more
// than one letter (ß) and so keeps a text's length; names match when they
// differ only in case by Unicode case folding (Weiß is not Weiss, Aylın is
// not Aylin, WEIẞ is Weiß). Codes are cut from the names: their last one,
// three or four characters.
#include <QDate>
#include <QString>

namespace zt::test {

struct CaseName
{
    const char *name;  // as stored, or as typed
    const char *other; // another registrant's or list's spelling
    bool sameName;     // whether the two are one name apart from letter case
    const char *upper; // `name` in capitals, as long as `name`
    const char *uss;   // the "USS" identifier of first name Amy, no initial, born kCaseNameBirth
};

inline const QDate kCaseNameBirth{2014, 7, 8};

// clang-format off
inline const CaseName kCaseNames[] = {
    {"Weiß",   "Weiss",   false, "WEIß",   "070814AMY*WEI*"},
    {"Straße", "Strasse", false, "STRAßE", "070814AMY*STRA"},
    {"Aylın",  "Aylin",   false, "AYLIN",  "070814AMY*AYLI"},
    {"O'Neil", "o'neil",  true,  "O'NEIL", "070814AMY*ONEI"},
    {"Öztürk", "ÖZTÜRK",  true,  "ÖZTÜRK", "070814AMY*ZTRK"},
    {"Weiß",   "WEIẞ",    true,  "WEIß",   "070814AMY*WEI*"},
};
// clang-format on

inline QString caseText(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The code a user types into a box of `width` characters (the name's last
// characters in small letters) and the code the box shows and stores.
inline QString typedCode(const CaseName &n, int width)
{
    return caseText(n.name).right(width).toLower();
}
inline QString storedCode(const CaseName &n, int width)
{
    return caseText(n.upper).right(width);
}

} // namespace zt::test
