#pragma once
// What the file header dialog and the file report screen show of a file
// that passed its gate: purpose, producer, creation date and meet, composed
// from the first two lines of the line array.
#include <QDate>
#include <QString>
#include <QStringList>

namespace zt {

struct HeaderDisplay
{
    QString fileType; // ".DX2", ".SD3", ".OB3"
    QString fileName; // as chosen (the zip's name when a zip was chosen)
    QString purpose;
    QString maker;
    QDate createDate;
    QString meetName;
};

// For a DX2 or SDIF file (its A0 and B1 lines). `today` stands for a blank
// meet date.
HeaderDisplay DxHeaderDisplay(const QStringList &lines, const QString &fileType, const QString &chosenName,
                              const QDate &today = QDate::currentDate());

// For an OB3 file (its A1 and B1 lines): the four information lines of the
// file report screen, "File purpose : ...", "by Ombrel customer : ... from
// ...", "File created on ..." and "File meet name : ...".
QStringList Ob3HeaderLines(const QStringList &lines, const QString &chosenName);

// The date of an eight-character mmddyyyy field, invalid when it is none.
QDate MmddyyyyDate(QStringView field);

} // namespace zt
