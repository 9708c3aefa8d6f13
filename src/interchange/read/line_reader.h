#pragma once
// The readers of interchange files: a file becomes a line array (element 0
// the first line as read, every further element exactly the width of its
// kind), with a header gate on the first line and a length and check-value
// test on every line. A refusal is shown to the user through the current
// prompter (message boxes with OK only, the length message through the
// import error box) and the reader returns false; the caller then stops
// without a further message.
//
// Lines end at a CR, optionally followed by an LF; an LF alone does not end
// a line. Text is Windows-1252.
#include "interchange/read/interchange_context.h"
#include "platform/text/file_format_reader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zt {

enum class InterchangeKind {
    Dx2,
    Sd3,
    Ob3,
    Tdx,
    Other
};

// The kind named by a file name's last four characters (".DX2", ".sd3",
// ...), without regard to case.
InterchangeKind interchangeKindOf(const QString &fileName);

// The width of every line after the first: 160, 160, 130, 120, 0.
int lineWidthOf(InterchangeKind kind);

// No meet or roster file comes near these: a large championship's results
// hold some tens of thousands of lines of at most 160 characters and a CR LF.
// A file or zip member beyond either is refused before it fills memory.
inline constexpr qsizetype kMaxInterchangeLines = 400000;
inline constexpr qint64 kMaxInterchangeFileBytes = 64LL * 1024 * 1024;

// The refusal of the file `name` of `bytes` bytes, beyond
// kMaxInterchangeFileBytes (0 or less when its size is not known).
QString TooLargeForInterchange(const QString &name, qint64 bytes);

// Splits bytes into lines where a CR (or CR LF) ends a line. The text after
// the last CR is a line when it is not empty.
QStringList splitInterchangeLines(const QByteArray &bytes);

// Reads a .DX2, .SD3 or .OB3 file (or any other, which has no gate and a
// width of 0) into `lines`. `extension` is the upper-case last four
// characters of the file name. `forReports` is set when the file is read
// for a printed report (it lets more purposes through); `olderCheckValues`
// lets OB3 lines pass on the older check values instead of the current one.
bool ReadInterchangeFile(InterchangeContext &ctx, const QString &path, QStringList &lines, const QString &extension,
                         bool forReports, bool olderCheckValues = false);

// The same for TDX files; "Z0" does not end the reading, and the first
// line's check value is not tested.
bool ReadTdxFile(InterchangeContext &ctx, const QString &path, QStringList &lines, const QString &extension,
                 bool forReports);

// The same two readers over bytes already in memory (the fuzz test and
// members of archives). Both readers read line by line and stop at the first
// refusal, so memory holds the lines kept and little more; a file with more
// than kMaxInterchangeLines lines is refused.
bool ReadInterchangeBytes(InterchangeContext &ctx, const QByteArray &bytes, QStringList &lines,
                          const QString &extension, bool forReports, bool olderCheckValues = false);
bool ReadTdxBytes(InterchangeContext &ctx, const QByteArray &bytes, QStringList &lines, const QString &extension,
                  bool forReports);

// True when the line's length equals `width`; else shows the length message
// for `row` (the number of lines stored before it) and returns false.
bool CheckLineLength(const QString &line, int width, qsizetype row);

// The per-line tests (no message but the DX2 foreign-producer box).
bool CheckDx2Line(const QString &line);
bool CheckOb3Line(const QString &line);
bool CheckOb3LineAlt(const QString &line);
bool CheckTdxLine(const QString &line);

// The header gates: set ctx.importPurpose and ctx.entriesFile, and on
// acceptance ctx.importProducer; a refusal is shown.
bool CheckOb3Header(InterchangeContext &ctx, const QString &line, bool forReports);
bool CheckTdxHeader(InterchangeContext &ctx, const QString &line, bool forReports);

// The A0 gate over ctx.a0 (loaded first): kind 0 a DX2 file, 1 a plain SDIF
// file. On refusal ctx.message holds the reason; nothing is shown.
bool CheckA0Rec(InterchangeContext &ctx, int kind, bool forReports);

// Whether `code` is in the LSC list (ctx.isKnownLsc); else ctx.message is
// "LSC Code".
bool IsValidLscCode(InterchangeContext &ctx, const QString &code);

// One reader per kind behind the common file-reader interface: read() runs
// the kind's reader (showing its refusals) and keeps the line array.
class InterchangeFileReader : public FileFormatReader
{
public:
    InterchangeFileReader(InterchangeKind kind, InterchangeContext &ctx, bool forReports)
        : m_kind(kind), m_ctx(ctx), m_forReports(forReports)
    { }
    bool read(const QString &path) override;
    QString nameFilter() const override;
    const QStringList &lines() const { return m_lines; }

private:
    InterchangeKind m_kind;
    InterchangeContext &m_ctx;
    bool m_forReports;
    QStringList m_lines;
};

} // namespace zt
