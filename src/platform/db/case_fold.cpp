#include "platform/db/case_fold.h"

namespace zt::db {

QString foldCase(const QString &text)
{
    return text.toCaseFolded();
}

bool sameApartFromCase(const QString &a, const QString &b)
{
    return foldCase(a) == foldCase(b);
}

} // namespace zt::db
