#pragma once
// The record loaders: each takes one line of an interchange file apart into
// the context's parsed record of its kind, field by field in the order of
// the line's layout. A loader does not look at the line's record code (its
// caller has dispatched on it). Every loader returns true when it reached
// its end (also after fields skipped at a conversion error) and false when
// the context's error policy abandoned it; fields not reached keep their
// old values.
//
// Used by the readers, the certification pass, the file reports and the
// entry-fee and account imports.
#include "interchange/read/interchange_context.h"

#include <QStringList>
#include <QStringView>

namespace zt {

// OB3 team lines: each fills only its own fields of ctx.team; ExtraCode1
// and ExtraCode2 only when ctx.importProducer is "SX".
bool LoadOb3C1Rec(InterchangeContext &ctx, QStringView line);
bool LoadOb3C2Rec(InterchangeContext &ctx, QStringView line);
bool LoadOb3C3Rec(InterchangeContext &ctx, QStringView line);

// One OB3 or TDX athlete line into ctx.athlete by the layout of `code`
// ("D1" clears the record first); a code other than D1-D9, DA-DF changes
// nothing and returns true.
bool LoadOB3AthleteRec(InterchangeContext &ctx, QStringView line, QStringView code);
bool LoadTDXAthleteRec(InterchangeContext &ctx, QStringView line, QStringView code);

// One whole athlete: the D1 line at `index` and every line after it up to
// the next C1 or D1 line or the end. A failed D1 load shows "Problem loading
// Athlete data"; always returns true.
bool LoadOb3Athlete(InterchangeContext &ctx, const QStringList &lines, qsizetype index);
bool LoadTdxAthlete(InterchangeContext &ctx, const QStringList &lines, qsizetype index);

// SDIF and DX2 lines.
bool LoadA0Rec(InterchangeContext &ctx, QStringView line);
bool LoadB1Rec(InterchangeContext &ctx, QStringView line);
bool LoadB2Rec(InterchangeContext &ctx, QStringView line);
bool LoadC1Rec(InterchangeContext &ctx, QStringView line); // into ctx.team
bool LoadC2Rec(InterchangeContext &ctx, QStringView line);
bool LoadD0Rec(InterchangeContext &ctx, QStringView line);
bool LoadD1Rec(InterchangeContext &ctx, QStringView line);
bool LoadD2Rec(InterchangeContext &ctx, QStringView line);
bool LoadD3Rec(InterchangeContext &ctx, QStringView line);
bool LoadE0Rec(InterchangeContext &ctx, QStringView line);
bool LoadF0Rec(InterchangeContext &ctx, QStringView line);
bool LoadG0Rec(InterchangeContext &ctx, QStringView line);
bool LoadJ0Rec(InterchangeContext &ctx, QStringView line);
bool LoadJ2Rec(InterchangeContext &ctx, QStringView line);
bool LoadZ0Rec(InterchangeContext &ctx, QStringView line);

} // namespace zt
