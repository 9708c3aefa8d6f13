#include "interchange/read/line_reader.h"

#include "core/error_reporter.h"
#include "interchange/read/line_checks.h"
#include "interchange/read/record_loaders.h"
#include "platform/db/outside_file.h"
#include "platform/prompt/prompter.h"
#include "platform/text/cp1252.h"
#include "platform/text/val.h"

#include <QFileInfo>
#include <QLocale>

#include <cstring>
#include <optional>

namespace zt {

namespace {

const QString kOmbrel = QStringLiteral("Ombrel, Ltd");
const QString kDx2Integrity =
    QStringLiteral("This file failed the SDIF integrity test - please request another copy of the file.");
const QString kOb3Integrity =
    QStringLiteral("This file's Integrity has been compromised - please request another copy of the file.");
const QString kNotCandidate = QStringLiteral(" and is not a candidate for import.");

// A line's contents are shown in the length message up to this many
// characters, so that a file of one endless line cannot flood the box.
constexpr qsizetype kShownLineChars = 1000;

void show(const QString &text)
{
    ui::msgBox(text);
}

QString contains(const QString &what)
{
    return QStringLiteral("This file contains ") + what;
}

bool failReading(const QString &description)
{
    show(QStringLiteral("Error reading file; ") + description);
    return false;
}

// The lines of a file or of bytes in memory, read a block at a time, so that
// only the lines kept take memory. A line ends at a CR, and an LF right after
// the CR belongs to that end; the text after the last CR is a line when it is
// not empty. Of each line the caller receives its first `keep` bytes and its
// whole length: a line far longer than any interchange line is counted, not
// stored.
class LineSource
{
public:
    explicit LineSource(db::OutsideFile &file) : m_device(&file), m_file(&file) { }
    explicit LineSource(QByteArrayView bytes) : m_block(bytes), m_atEnd(true) { }

    // The next line: `head` (valid until the next call) holds its first
    // `keep` bytes and `length` its length. False at the end of the input or
    // after a read error (failed()).
    bool next(QByteArrayView &head, qint64 &length, qint64 keep)
    {
        m_line.clear();
        length = 0;
        if (m_afterCr) {
            if (m_pos == m_block.size() && !refill())
                return false;
            if (m_block[m_pos] == '\n')
                ++m_pos;
            m_afterCr = false;
        }
        if (m_pos == m_block.size() && !refill())
            return false;
        const qsizetype start = m_pos;
        bool spans = false; // the line goes on past the block it starts in
        for (;;) {
            const char *from = m_block.data() + m_pos;
            const qsizetype rest = m_block.size() - m_pos;
            const void *cr = std::memchr(from, '\r', size_t(rest));
            const qsizetype n = cr ? static_cast<const char *>(cr) - from : rest;
            length += n;
            if (spans)
                appendHead(QByteArrayView(from, n), keep);
            m_pos += n;
            if (cr) {
                head = spans ? QByteArrayView(m_line) : m_block.sliced(start, qMin<qint64>(m_pos - start, keep));
                ++m_pos;
                m_afterCr = true;
                return true;
            }
            if (!spans) {
                appendHead(m_block.sliced(start, m_pos - start), keep);
                spans = true;
            }
            if (!refill())
                break;
        }
        // The last line, without a CR; it holds at least one byte.
        head = QByteArrayView(m_line);
        return !m_failed;
    }

    bool failed() const { return m_failed; }
    // The file held more than the reader's limit.
    bool tooLarge() const { return m_failed && m_file && m_file->refusal() == db::OutsideFile::Refusal::TooLarge; }

private:
    void appendHead(QByteArrayView bytes, qint64 keep)
    {
        const qint64 room = keep - m_line.size();
        if (room > 0)
            m_line.append(bytes.first(qMin<qint64>(room, bytes.size())));
    }

    bool refill()
    {
        m_pos = 0;
        m_block = {};
        if (m_atEnd || !m_device)
            return false;
        m_buffer.resize(kBlockBytes);
        const qint64 n = m_device->read(m_buffer.data(), kBlockBytes);
        if (n < 0)
            m_failed = true;
        if (n <= 0) {
            m_atEnd = true;
            return false;
        }
        m_block = QByteArrayView(m_buffer.constData(), n);
        return true;
    }

    static constexpr qint64 kBlockBytes = 64 * 1024;
    QIODevice *m_device = nullptr;
    db::OutsideFile *m_file = nullptr;
    QByteArray m_buffer;
    QByteArrayView m_block;
    qsizetype m_pos = 0;
    bool m_atEnd = false;
    bool m_afterCr = false;
    bool m_failed = false;
    QByteArray m_line; // a head that spans blocks
};

QString megabytes(qint64 bytes)
{
    return QString::number((bytes + (1 << 20) - 1) >> 20);
}

} // namespace

QString TooLargeForInterchange(const QString &name, qint64 bytes)
{
    const QString limit = megabytes(kMaxInterchangeFileBytes);
    if (bytes <= kMaxInterchangeFileBytes)
        return QStringLiteral("%1 holds more than %2 MB, more than any meet or roster file can. "
                              "Please request another copy of the file.")
            .arg(name, limit);
    return QStringLiteral("%1 holds %2 MB, more than any meet or roster file can (at most %3 MB). "
                          "Please request another copy of the file.")
        .arg(name, megabytes(bytes), limit);
}

InterchangeKind interchangeKindOf(const QString &fileName)
{
    const QString ext = fileName.right(4).toUpper();
    if (ext == QLatin1String(".DX2"))
        return InterchangeKind::Dx2;
    if (ext == QLatin1String(".SD3"))
        return InterchangeKind::Sd3;
    if (ext == QLatin1String(".OB3"))
        return InterchangeKind::Ob3;
    if (ext == QLatin1String(".TDX"))
        return InterchangeKind::Tdx;
    return InterchangeKind::Other;
}

int lineWidthOf(InterchangeKind kind)
{
    switch (kind) {
    case InterchangeKind::Dx2:
    case InterchangeKind::Sd3: return 160;
    case InterchangeKind::Ob3: return 130;
    case InterchangeKind::Tdx: return 120;
    default: return 0;
    }
}

QStringList splitInterchangeLines(const QByteArray &bytes)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    while (start < n) {
        qsizetype cr = bytes.indexOf('\r', start);
        if (cr < 0) {
            lines.append(decodeCp1252(QByteArrayView(bytes.constData() + start, n - start)));
            break;
        }
        lines.append(decodeCp1252(QByteArrayView(bytes.constData() + start, cr - start)));
        start = cr + 1;
        if (start < n && bytes[start] == '\n')
            ++start;
    }
    return lines;
}

namespace {

// The length message for a line of `length` characters whose first ones are
// `head` (at least the first kShownLineChars + 1 of a longer line).
void showLengthError(QStringView head, qint64 length, int width, qsizetype row)
{
    QString text =
        row > 0 ? QStringLiteral("Line length error in row %1.").arg(row) : QStringLiteral("Line length error.");
    text += QStringLiteral("\nLine length should be %1 and it is only %2.\nContents is: \n").arg(width).arg(length);
    text += head.left(qMin<qint64>(length, kShownLineChars));
    if (length > kShownLineChars)
        text += QStringLiteral("...");
    text += QStringLiteral("\nLine Length");
    ShowImportError(text);
}

} // namespace

bool CheckLineLength(const QString &line, int width, qsizetype row)
{
    if (line.size() == width)
        return true;
    showLengthError(line, line.size(), width, row);
    return false;
}

bool CheckDx2Line(const QString &line)
{
    const QStringView v(line);
    if (v.startsWith(QLatin1String("D0")) && columns(v, 89, 3) == foreignSeedPattern()) {
        show(QStringLiteral("This .dx2 file was not created by OMBREL software !\n\n"
                            "Contact the source and ask them to generate an SDIF .sd3 file if their software is not "
                            "OMBREL.\nOnly OMBREL software is authorized to generate a .dx2 file."));
        return false;
    }
    return HasDx2CheckSum(v);
}

bool CheckOb3Line(const QString &line)
{
    return HasOb3CheckSum(line);
}

bool CheckOb3LineAlt(const QString &line)
{
    for (int which = 1; which <= 3; ++which)
        if (HasOb3CheckSumAlt(which, line))
            return true;
    return false;
}

bool CheckTdxLine(const QString &line)
{
    return HasTdxCheckSum(line);
}

bool CheckOb3Header(InterchangeContext &ctx, const QString &line, bool forReports)
{
    if (TrimBlanks(columns(line, 30, 15)) != kOmbrel) {
        show(QStringLiteral("Not a OMBREL created .OB3 file !"));
        return false;
    }
    const int purpose = int(Val(TrimBlanks(columns(line, 3, 2))));
    ctx.importPurpose = columns(line, 3, 2).toString();
    ctx.entriesFile = false;
    const bool madeByMeetProgram = columns(line, 45, 14).contains(QLatin1String("HD"));
    auto accept = [&](const char *producer, bool entries) {
        ctx.importProducer = QLatin1String(producer);
        ctx.entriesFile = entries;
        return true;
    };
    switch (purpose) {
    case 1:
    case 8:
        if (!forReports) {
            show(contains(QStringLiteral("Meet Entries")) + kNotCandidate);
            return false;
        }
        return accept("SX", true);
    case 2: return accept("SX", true);
    case 3: return accept(madeByMeetProgram ? "HD" : "SX", false);
    case 4:
    case 5:
    case 6: show(contains(QStringLiteral("HEATDESK specific Merge Results ")) + kNotCandidate); return false;
    case 7: return accept("HD", false);
    case 9: return accept("SX", false);
    case 11:
        if (forReports)
            show(contains(QStringLiteral("SQUADRIX Proof of Time for HEATDESK and is not a candidate for Reporting."))
                 + QStringLiteral("\nUse HEATDESK for Windows to review this data."));
        else
            show(contains(QStringLiteral("SQUADRIX Proof of Time for HEATDESK ")) + kNotCandidate);
        return false;
    case 12: return accept("OT", false);
    default: show(contains(QStringLiteral("UNKNOWN contents ")) + kNotCandidate); return false;
    }
}

bool CheckTdxHeader(InterchangeContext &ctx, const QString &line, bool forReports)
{
    const int purpose = int(Val(TrimBlanks(columns(line, 3, 2))));
    ctx.importPurpose = columns(line, 3, 2).toString();
    ctx.entriesFile = false;
    const char *byProgram = columns(line, 45, 14).contains(QLatin1String("HD")) ? "HD" : "SX";
    auto accept = [&](const char *producer, bool entries) {
        ctx.importProducer = QLatin1String(producer);
        ctx.entriesFile = entries;
        return true;
    };
    switch (purpose) {
    case 1:
    case 5: return accept("HD", true);
    case 2: return accept("SX", true);
    case 3:
    case 7:
    case 11: return accept(byProgram, false);
    case 8:
        ctx.importProducer = QLatin1String(byProgram);
        if (forReports)
            return true;
        show(contains(QStringLiteral("Records.  Import it from the Records Menu.")));
        return false;
    case 4:
    case 6:
    case 9:
    case 10: show(contains(QStringLiteral("HEATDESK specific Merge Results ")) + kNotCandidate); return false;
    default: show(contains(QStringLiteral("UNKNOWN contents ")) + kNotCandidate); return false;
    }
}

bool IsValidLscCode(InterchangeContext &ctx, const QString &code)
{
    if (ctx.isKnownLsc && ctx.isKnownLsc(code))
        return true;
    ctx.message = QStringLiteral("LSC Code");
    return false;
}

bool CheckA0Rec(InterchangeContext &ctx, int kind, bool forReports)
{
    const SdifFileDescriptionRecord &a0 = ctx.a0;
    if (a0.RecordCode != QLatin1String("A0")) {
        ctx.message = QStringLiteral("Invalid format.  First line is not an A0 record.");
        return false;
    }
    if (kind == 0) {
        if (a0.SoftwareName.left(11) != kOmbrel) {
            ctx.message = QStringLiteral("The Proprietary DEXLINE II File format was not produced by OMBREL");
            return false;
        }
        if (a0.ProducerCode == QLatin1String("16") && !IsValidLscCode(ctx, a0.LscCode))
            return false;
        const QString &content = a0.ContentCode;
        auto refuse = [&](const QString &what) {
            ctx.message = contains(what) + kNotCandidate;
            return false;
        };
        if (content == QLatin1String("42") || content == QLatin1String("44")) {
            if (!forReports)
                return refuse(content == QLatin1String("42") ? QStringLiteral("SX Best Times")
                                                             : QStringLiteral("HD Merge Meet Entries"));
            ctx.entriesFile = true;
        } else if (content == QLatin1String("45")) {
            return refuse(QStringLiteral("ASCA motivational times"));
        } else if (content == QLatin1String("46") || content == QLatin1String("47") || content == QLatin1String("48")) {
            return refuse(QStringLiteral("HEATDESK specific information"));
        } else {
            return true;
        }
    }
    // The file code must be one of the list exactly; a blank code passes.
    static const QStringList kFileCodes = QStringLiteral("01,02,03,04,05,06,07,08,09,10,16,20").split(QLatin1Char(','));
    const QString fileCode = TrimBlanks(a0.FileCode).toString();
    if (!fileCode.isEmpty() && !kFileCodes.contains(fileCode)) {
        ctx.message = QStringLiteral("Required fields missing");
        return false;
    }
    if (TrimBlanks(a0.ContactName).isEmpty() || TrimBlanks(a0.ContactPhone).isEmpty()) {
        ctx.message = QStringLiteral("Required fields missing");
        return false;
    }
    if (kind == 1 && a0.FileCode != QLatin1String("02")) {
        ctx.message = QStringLiteral("Selected SD3 file does not contain Results") + kNotCandidate;
        return false;
    }
    return true;
}

namespace {

// A file that grew past the limit while it was read is refused as too large.
bool readFailure(const LineSource &source)
{
    if (!source.tooLarge())
        return failReading(QStringLiteral("Path/File access error"));
    show(TooLargeForInterchange(QStringLiteral("This file"), 0));
    return false;
}

// The order of a roster's records, which the check values of single lines
// cannot see: an athlete's lines follow its D1 line in the order of their
// codes (D2 ... D9, DA ... DF), each at most once, and an entry line (E1)
// within an athlete's lines names that athlete. A line that breaks the
// order means a line is missing or out of place, and read on, the lines
// after the gap would fill in the athlete before it. Entry lines elsewhere
// in a file name their athlete by its key and are left to their readers.
class RecordOrder
{
public:
    explicit RecordOrder(QStringView firstLine) { check(firstLine, 1); }

    // The refusal of `line`, line `number` of the file (counted from 1),
    // after the lines before it; empty when it may follow them.
    QString check(QStringView line, qsizetype number)
    {
        const QStringView code = line.left(2);
        const int rank = athleteRank(code);
        QString refusal;
        if (rank >= 2 && !(m_rank >= 1 && m_rank < rank)) {
            refusal = QStringLiteral("Line %1 (%2) cannot follow line %3 (%4).")
                          .arg(number)
                          .arg(code)
                          .arg(number - 1)
                          .arg(m_code);
        } else if (code == QLatin1String("E1") && m_inAthlete && columns(line, 3, 11) != m_key) {
            refusal = QStringLiteral("Line %1 (E1) names the athlete \"%2\", but follows the lines of the "
                                     "athlete \"%3\" of line %4.")
                          .arg(number)
                          .arg(columns(line, 3, 11).trimmed())
                          .arg(QStringView(m_key).trimmed())
                          .arg(m_keyLine);
        }
        if (rank == 1) {
            m_key = columns(line, 3, 11).toString();
            m_keyLine = number;
        }
        m_inAthlete = rank >= 1 || (m_inAthlete && code == QLatin1String("E1"));
        m_rank = rank;
        m_code = code.toString();
        return refusal.isEmpty() ? refusal
                                 : QStringLiteral("This file is damaged: a line is missing or out of place.\n")
                + refusal + QStringLiteral("\nPlease request another copy of the file.");
    }

private:
    // 1 to 15 for the athlete lines D1 ... D9, DA ... DF; 0 for any other.
    static int athleteRank(QStringView code)
    {
        if (code.size() != 2 || code[0] != QLatin1Char('D'))
            return 0;
        const char16_t c = code[1].unicode();
        if (c >= u'1' && c <= u'9')
            return c - u'0';
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return 0;
    }

    int m_rank = 0;           // of the line before
    QString m_code;           // the code of the line before
    bool m_inAthlete = false; // the line before was one of an athlete's lines or entries
    QString m_key;            // columns 3-13 of the last D1 line
    qsizetype m_keyLine = 0;
};

// Reads the lines of `source` with the gate, the length test and the check
// value of the file's kind, stopping at the first refusal. `tdxReader` picks
// the TDX reader's rules (width 120 whatever the extension, no test of the
// first line's check value, no stop at Z0).
bool readLines(InterchangeContext &ctx, LineSource &source, QStringList &lines, const QString &extension,
               bool forReports, bool olderCheckValues, bool tdxReader)
{
    try {
        QByteArrayView head;
        qint64 length = 0;
        // The first line is kept whole, whatever its length: a file without
        // carriage returns is one first line.
        if (!source.next(head, length, kMaxInterchangeFileBytes))
            return source.failed() ? readFailure(source) : failReading(QStringLiteral("Input past end of file"));
        lines.append(decodeCp1252(head));

        int width = 120;
        bool (*lineTest)(const QString &) = nullptr;
        std::optional<RecordOrder> order; // OB3 and TDX files
        QString integrity = kOb3Integrity;
        bool stopAtZ0 = false;
        if (tdxReader) {
            if (extension.toUpper() == QLatin1String(".TDX")) {
                if (!CheckTdxHeader(ctx, lines[0], forReports))
                    return false;
                lineTest = &CheckTdxLine;
                order.emplace(lines[0]);
            }
        } else {
            const InterchangeKind kind = interchangeKindOf(extension);
            width = lineWidthOf(kind);
            stopAtZ0 = true;
            switch (kind) {
            case InterchangeKind::Dx2:
            case InterchangeKind::Sd3:
                if (!LoadA0Rec(ctx, lines[0]))
                    return false;
                if (!CheckA0Rec(ctx, kind == InterchangeKind::Dx2 ? 0 : 1, forReports)) {
                    show(ctx.message);
                    return false;
                }
                if (kind == InterchangeKind::Dx2) {
                    lineTest = &CheckDx2Line;
                    integrity = kDx2Integrity;
                }
                break;
            case InterchangeKind::Ob3:
                if (!CheckOb3Header(ctx, lines[0], forReports))
                    return false;
                lineTest = olderCheckValues ? &CheckOb3LineAlt : &CheckOb3Line;
                order.emplace(lines[0]);
                break;
            default: break;
            }
            if (lineTest && !lineTest(lines[0])) {
                show(integrity);
                return false;
            }
        }

        // Of a later line no more is kept than the length message shows.
        const qint64 keep = qMax<qint64>(width, kShownLineChars + 1);
        while (source.next(head, length, keep)) {
            if (length != width) {
                showLengthError(decodeCp1252(head), length, width, lines.size());
                return false;
            }
            QString line = decodeCp1252(head);
            if (lineTest && !lineTest(line)) {
                show(integrity);
                return false;
            }
            if (order) {
                if (const QString refusal = order->check(line, lines.size() + 1); !refusal.isEmpty()) {
                    show(refusal);
                    return false;
                }
            }
            if (lines.size() >= kMaxInterchangeLines) {
                show(QStringLiteral("This file has more than %1 lines, more than any meet or roster file can have. "
                                    "Please request another copy of the file.")
                         .arg(QLocale(QLocale::English).toString(kMaxInterchangeLines)));
                return false;
            }
            const bool last = stopAtZ0 && line.startsWith(QLatin1String("Z0"));
            lines.append(std::move(line));
            if (last)
                return true;
        }
        if (source.failed())
            return readFailure(source);
        return true;
    } catch (const NumberedError &e) {
        return failReading(e.description());
    }
}

bool readBytes(InterchangeContext &ctx, const QByteArray &bytes, QStringList &lines, const QString &extension,
               bool forReports, bool olderCheckValues, bool tdxReader)
{
    lines.clear();
    if (bytes.size() > kMaxInterchangeFileBytes) {
        show(TooLargeForInterchange(QStringLiteral("This file"), bytes.size()));
        return false;
    }
    LineSource source{QByteArrayView(bytes)};
    return readLines(ctx, source, lines, extension, forReports, olderCheckValues, tdxReader);
}

bool readFile(InterchangeContext &ctx, const QString &path, QStringList &lines, const QString &extension,
              bool forReports, bool olderCheckValues, bool tdxReader)
{
    lines.clear();
    db::OutsideFile file(path, kMaxInterchangeFileBytes);
    const QString name = QFileInfo(path).fileName();
    if (!file.open()) {
        switch (file.refusal()) {
        case db::OutsideFile::Refusal::Missing: return failReading(QStringLiteral("File not found"));
        case db::OutsideFile::Refusal::TooLarge: show(TooLargeForInterchange(name, file.size())); return false;
        case db::OutsideFile::Refusal::NotAFile: show(file.errorString()); return false;
        default: return failReading(QStringLiteral("Permission denied"));
        }
    }
    LineSource source(file);
    return readLines(ctx, source, lines, extension, forReports, olderCheckValues, tdxReader);
}

} // namespace

bool ReadInterchangeBytes(InterchangeContext &ctx, const QByteArray &bytes, QStringList &lines,
                          const QString &extension, bool forReports, bool olderCheckValues)
{
    return readBytes(ctx, bytes, lines, extension, forReports, olderCheckValues, false);
}

bool ReadTdxBytes(InterchangeContext &ctx, const QByteArray &bytes, QStringList &lines, const QString &extension,
                  bool forReports)
{
    return readBytes(ctx, bytes, lines, extension, forReports, false, true);
}

bool ReadInterchangeFile(InterchangeContext &ctx, const QString &path, QStringList &lines, const QString &extension,
                         bool forReports, bool olderCheckValues)
{
    return readFile(ctx, path, lines, extension, forReports, olderCheckValues, false);
}

bool ReadTdxFile(InterchangeContext &ctx, const QString &path, QStringList &lines, const QString &extension,
                 bool forReports)
{
    return readFile(ctx, path, lines, extension, forReports, false, true);
}

bool InterchangeFileReader::read(const QString &path)
{
    const QString ext = path.right(4).toUpper();
    const bool ok = m_kind == InterchangeKind::Tdx ? ReadTdxFile(m_ctx, path, m_lines, ext, m_forReports)
                                                   : ReadInterchangeFile(m_ctx, path, m_lines, ext, m_forReports);
    setErrorText(ok ? QString() : QStringLiteral("The file was refused."));
    return ok;
}

QString InterchangeFileReader::nameFilter() const
{
    switch (m_kind) {
    case InterchangeKind::Dx2: return QStringLiteral("Meet files (*.dx2)");
    case InterchangeKind::Sd3: return QStringLiteral("SDIF files (*.sd3)");
    case InterchangeKind::Ob3: return QStringLiteral("Roster files (*.ob3)");
    case InterchangeKind::Tdx: return QStringLiteral("Track roster files (*.tdx)");
    default: return QStringLiteral("All files (*)");
    }
}

} // namespace zt
