#include "interchange/read/line_reader.h"

#include "core/error_reporter.h"
#include "interchange/read/line_checks.h"
#include "interchange/read/record_loaders.h"
#include "platform/prompt/prompter.h"
#include "platform/text/cp1252.h"
#include "platform/text/val.h"

#include <QFile>
#include <QFileInfo>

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

std::optional<QByteArray> readFileBytes(const QString &path)
{
    QFile file(path);
    QString reason;
    if (!QFileInfo::exists(path)) {
        reason = QStringLiteral("File not found");
    } else if (!file.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("Permission denied");
    } else if (file.size() > kMaxInterchangeFileBytes) {
        reason = QStringLiteral("File too large");
    } else {
        QByteArray bytes = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return bytes;
        reason = QStringLiteral("Path/File access error");
    }
    show(QStringLiteral("Error reading file; ") + reason);
    return std::nullopt;
}

bool failReading(const QString &description)
{
    show(QStringLiteral("Error reading file; ") + description);
    return false;
}

} // namespace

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

bool CheckLineLength(const QString &line, int width, qsizetype row)
{
    if (line.size() == width)
        return true;
    QString text =
        row > 0 ? QStringLiteral("Line length error in row %1.").arg(row) : QStringLiteral("Line length error.");
    const QString shown = line.size() > kShownLineChars ? line.left(kShownLineChars) + QStringLiteral("...") : line;
    text +=
        QStringLiteral("\nLine length should be %1 and it is only %2.\nContents is: \n").arg(width).arg(line.size());
    text += shown + QStringLiteral("\nLine Length");
    ShowImportError(text);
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
    return columns(v, 159, 2) == GetDx2CheckSum(v.left(156));
}

bool CheckOb3Line(const QString &line)
{
    return columns(line, 129, 2) == GetOb3CheckSum(QStringView(line).left(128));
}

bool CheckOb3LineAlt(const QString &line)
{
    const QStringView stored = columns(line, 129, 2);
    for (int which = 1; which <= 3; ++which)
        if (stored == GetOb3CheckSumAlt(which, QStringView(line).left(128)))
            return true;
    return false;
}

bool CheckTdxLine(const QString &line)
{
    return columns(line, 119, 2) == GetTdxCheckSum(QStringView(line).left(116));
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

bool ReadInterchangeBytes(InterchangeContext &ctx, const QByteArray &bytes, QStringList &lines,
                          const QString &extension, bool forReports, bool olderCheckValues)
{
    lines.clear();
    try {
        QStringList read = splitInterchangeLines(bytes);
        if (read.isEmpty())
            return failReading(QStringLiteral("Input past end of file"));
        const InterchangeKind kind = interchangeKindOf(extension);
        const int width = lineWidthOf(kind);
        lines.append(read[0]);
        bool (*lineTest)(const QString &) = nullptr;
        QString integrity;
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
            integrity = kOb3Integrity;
            break;
        default: break;
        }
        if (lineTest && !lineTest(lines[0])) {
            show(integrity);
            return false;
        }
        for (qsizetype i = 1; i < read.size(); ++i) {
            const QString &line = read[i];
            if (!CheckLineLength(line, width, lines.size()))
                return false;
            if (lineTest && !lineTest(line)) {
                show(integrity);
                return false;
            }
            lines.append(line);
            if (line.startsWith(QLatin1String("Z0")))
                break;
        }
        return true;
    } catch (const NumberedError &e) {
        return failReading(e.description());
    }
}

bool ReadTdxBytes(InterchangeContext &ctx, const QByteArray &bytes, QStringList &lines, const QString &extension,
                  bool forReports)
{
    lines.clear();
    try {
        QStringList read = splitInterchangeLines(bytes);
        if (read.isEmpty())
            return failReading(QStringLiteral("Input past end of file"));
        const bool tdx = extension.toUpper() == QLatin1String(".TDX");
        lines.append(read[0]);
        if (tdx && !CheckTdxHeader(ctx, lines[0], forReports))
            return false;
        for (qsizetype i = 1; i < read.size(); ++i) {
            const QString &line = read[i];
            if (!CheckLineLength(line, 120, lines.size()))
                return false;
            if (tdx && !CheckTdxLine(line)) {
                show(kOb3Integrity);
                return false;
            }
            lines.append(line);
        }
        return true;
    } catch (const NumberedError &e) {
        return failReading(e.description());
    }
}

bool ReadInterchangeFile(InterchangeContext &ctx, const QString &path, QStringList &lines, const QString &extension,
                         bool forReports, bool olderCheckValues)
{
    lines.clear();
    const std::optional<QByteArray> bytes = readFileBytes(path);
    return bytes && ReadInterchangeBytes(ctx, *bytes, lines, extension, forReports, olderCheckValues);
}

bool ReadTdxFile(InterchangeContext &ctx, const QString &path, QStringList &lines, const QString &extension,
                 bool forReports)
{
    lines.clear();
    const std::optional<QByteArray> bytes = readFileBytes(path);
    return bytes && ReadTdxBytes(ctx, *bytes, lines, extension, forReports);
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
