#pragma once
// What the export files' writers share: the maker named in their headers,
// the program's version text, the lines of a file kept in a list and the
// athlete's registration letters.
#include "core/version_text.h"
#include "interchange/export/export_athletes.h"
#include "interchange/export/export_files.h"
#include "interchange/export/fixed_line.h"

namespace zt::exp {

inline const QString kMaker = QStringLiteral("Ombrel, Ltd");

inline QString versionText()
{
    return QString::fromLatin1(kVersionText);
}

inline QString digits(qint64 n)
{
    return QString::number(n);
}

// The lines of a file kept in a list.
class LineList : public LineSink
{
public:
    using LineSink::add;
    void add(const QString &line) override { lines << line; }
    QStringList lines;
};

// The 15 ethnicity and disability letters of the athlete.
inline QString registrationFlags(const ExportRow &r)
{
    return PackRegistrationFlags(int(r.number(Field::ethnic_choice)), r.flag(Field::is_blind), r.flag(Field::is_deaf),
                                 r.flag(Field::has_physicaldisab), r.flag(Field::is_cognitive));
}

} // namespace zt::exp
