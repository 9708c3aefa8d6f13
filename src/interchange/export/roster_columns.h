#pragma once
// The roster writers' side of the athlete line tables: each column a writer
// fills names the reader's column of the same field (so both stand in the
// same place and take the same width), the export field its value comes
// from and the form the value takes on the line. An athlete line is then
// cleared, filled column by column and checked.
#include "interchange/export/export_athletes.h"
#include "interchange/export/fixed_line.h"
#include "interchange/read/roster_layouts.h"

#include <span>

namespace zt::exp {

// The form a value takes on the line.
enum class Form : quint8 {
    Text,       // as stored
    Trim,       // blanks removed at both ends
    Blanks,     // every CR LF a blank, then cut to its columns
    BlanksEach, // cut to its columns first, then every CR LF a blank
    Joined,     // every CR and the character after it a blank (JoinLines)
    JoinTrim,   // the same, then trimmed
    Bars,       // every CR LF a "|"
    First,      // the first character only
    Date,       // mmddyyyy, nothing for none
    TdxDate,    // mm/dd/yy, nothing for none
    Flag,       // "Y" or "N"
    Mark,       // "X" when set, else nothing
    Number,     // the digits, right-aligned
    Age,        // the athlete's age on the run's day, right-aligned
    RegFlags,   // the 15 ethnicity and disability letters
    Escrow,     // the amount of the escrow
    TdxGroup,   // the group: its first two characters, and its third in the
                // second range only when the trimmed group has three
};

// One column a writer fills: where (from the reader's table), from which
// field and in which form. A column in two ranges takes `form` in the first
// and `form2` in the second.
struct PutCol
{
    int first = 0, width = 0;
    ColKind kind = ColKind::Text;
    int first2 = 0, width2 = 0;
    Field field = Field::ath_no;
    Form form = Form::Text, form2 = Form::Text;

    constexpr PutCol(const Col<ImportAthleteRecord> &c, Field f, Form fm, Form fm2)
        : first(c.first),
          width(c.width),
          kind(c.kind),
          first2(c.first2),
          width2(c.width2),
          field(f),
          form(fm),
          form2(fm2)
    { }
    constexpr PutCol(const Col<ImportAthleteRecord> &c, Field f, Form fm) : PutCol(c, f, fm, fm) { }
};

// Fills the columns of one line (cleared beforehand) from the athlete's row;
// `runDate` is the day ages are counted to.
void PutColumns(FixedLine &line, std::span<const PutCol> columns, const ExportRow &row, const QDate &runDate);

// The athlete's age on `on`: from the birth date, else as stored.
int AgeOf(const ExportRow &row, const QDate &on);

} // namespace zt::exp
