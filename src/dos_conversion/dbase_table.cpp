#include "dbase_table.h"

#include "dos_conversion/mem_file.h"
#include "platform/db/db_error.h"
#include "platform/db/outside_file.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zt::dos {

namespace {

quint32 le32(const QByteArray &b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
        | quint32(quint8(b[at + 3])) << 24;
}

quint16 le16(const QByteArray &b, int at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

bool isBlank(QByteArrayView raw)
{
    for (char c : raw)
        if (c != ' ' && c != '\0')
            return false;
    return true;
}

// The memo file beside a table: the same base name with ".dbt", in any case.
QString memoPathFor(const QString &tablePath)
{
    const QFileInfo info(tablePath);
    return findFileNoCase(info.absolutePath(), info.completeBaseName() + QStringLiteral(".DBT"));
}

[[noreturn]] void notATable(const QString &path, const QString &why)
{
    throw DbError(dberr::NotADatabase,
                  QStringLiteral("%1 is not a readable dBase table: %2.").arg(QFileInfo(path).fileName(), why));
}

} // namespace

DbfTable::DbfTable(const QString &path) : m_path(path), m_file(std::make_unique<db::OutsideFile>(path, kMaxTableBytes))
{
    if (!m_file->open()) {
        switch (m_file->refusal()) {
        case db::OutsideFile::Refusal::Missing:
            throw FileError(dberr::FileNotFound, QStringLiteral("File not found"), path);
        case db::OutsideFile::Refusal::Unreadable: throw FileError(dberr::PathAccess, m_file->errorString(), path);
        default: notATable(path, m_file->errorString().chopped(1));
        }
    }
    const qint64 fileSize = m_file->size();
    QByteArray head = readAt(0, 32);
    if (head.size() < 32 || fileSize < 33)
        notATable(path, QStringLiteral("the header is cut short"));
    const quint8 version = quint8(head[0]) & 0x07;
    if (version != 3)
        notATable(path, QStringLiteral("it is not of the dBase III kind"));
    m_recordCount = int(qMin<quint32>(le32(head, 4), 0x7fffffff));
    m_headerSize = le16(head, 8);
    m_recordSize = le16(head, 10);
    if (quint8(head[29]) == 0x02)
        m_codePage = CodePage::Cp850;
    if (m_headerSize < 33 || m_headerSize > fileSize || m_recordSize < 1)
        notATable(path, QStringLiteral("the header sizes do not fit the file"));
    const QByteArray header = readAt(0, m_headerSize);
    if (header.size() < m_headerSize)
        notATable(path, QStringLiteral("the header is cut short"));

    int offset = 0;
    for (int at = 32; at + 32 <= m_headerSize && header[at] != '\r'; at += 32) {
        DbfField f;
        const QByteArray nameBytes = header.mid(at, 11);
        const int nul = nameBytes.indexOf('\0');
        f.name = QString::fromLatin1(nul < 0 ? nameBytes : nameBytes.left(nul)).trimmed();
        f.type = char(QChar::toUpper(uint(quint8(header[at + 11]))));
        f.length = quint8(header[at + 16]);
        f.decimals = quint8(header[at + 17]);
        if (f.type == 'C') // character fields may use the decimal byte as the high byte of their length
            f.length += f.decimals * 256, f.decimals = 0;
        f.offset = offset;
        offset += f.length;
        m_fields.append(f);
    }
    if (m_fields.isEmpty())
        notATable(path, QStringLiteral("it has no fields"));
    if (offset + 1 > m_recordSize)
        notATable(path, QStringLiteral("the fields do not fit the record size"));
    // A table cut short is damaged, not a smaller table: the rows past the
    // cut would be lost without a word, and with them whatever hangs on them.
    qint64 body = fileSize - m_headerSize;
    if (body % m_recordSize == 1 && readAt(fileSize - 1, 1) == QByteArray("\x1A", 1))
        --body; // the end-of-file mark after the last record

    const qint64 whole = body / m_recordSize;
    if (m_recordCount > whole) {
        if (body % m_recordSize != 0)
            notATable(path,
                      QStringLiteral("record %1 of its %2 records is cut short").arg(whole + 1).arg(m_recordCount));
        notATable(
            path,
            QStringLiteral("its header counts %1 records, but the file holds only %2").arg(m_recordCount).arg(whole));
    }

    bool hasMemo = false;
    for (const DbfField &f : std::as_const(m_fields))
        hasMemo = hasMemo || f.type == 'M';
    if (hasMemo) {
        const QString memoPath = memoPathFor(path);
        if (!memoPath.isEmpty()) {
            m_memo = std::make_unique<db::OutsideFile>(memoPath, kMaxTableBytes);
            if (!m_memo->open()) {
                if (m_memo->refusal() == db::OutsideFile::Refusal::NotAFile
                    || m_memo->refusal() == db::OutsideFile::Refusal::TooLarge)
                    notATable(path, m_memo->errorString().chopped(1));
                m_memo.reset();
            }
        }
    }
}

DbfTable::~DbfTable() = default;

QByteArray DbfTable::readAt(qint64 at, qint64 length) const
{
    return readFrom(*m_file, at, length);
}

QByteArray DbfTable::readFrom(db::OutsideFile &file, qint64 at, qint64 length) const
{
    QByteArray bytes;
    if (!file.seek(at))
        throw FileError(dberr::PathAccess, QStringLiteral("Path/File access error"), file.path());
    bytes.resize(qsizetype(length));
    qint64 got = 0;
    while (got < length) {
        const qint64 n = file.read(bytes.data() + got, length - got);
        if (n < 0) {
            if (file.refusal() == db::OutsideFile::Refusal::TooLarge)
                notATable(m_path, file.errorString().chopped(1));
            throw FileError(dberr::PathAccess, file.errorString(), file.path());
        }
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(qsizetype(got));
    return bytes;
}

int DbfTable::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QDate DbfTable::eightDigitDate(QByteArrayView text)
{
    if (text.size() != 8)
        return {};
    int v[8];
    for (int i = 0; i < 8; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return {};
        v[i] = c - '0';
    }
    const int year = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    if (year == 0)
        return {};
    return QDate(year, v[4] * 10 + v[5], v[6] * 10 + v[7]);
}

bool DbfTable::next(QVariantList &values)
{
    if (!nextRecord())
        return false;
    values.resize(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i)
        values[i] = value(i);
    return true;
}

bool DbfTable::nextRecord()
{
    while (m_current < m_recordCount) {
        // Records are read a piece of the file at a time, never the whole table.
        if (m_current < m_pieceFirst || m_current >= m_pieceFirst + m_pieceCount) {
            const int count = int(qMin<qint64>(m_recordCount - m_current, qMax(1, kPieceBytes / m_recordSize)));
            m_piece = readAt(qint64(m_headerSize) + qint64(m_current) * m_recordSize, qint64(count) * m_recordSize);
            if (m_piece.size() < qint64(count) * m_recordSize) // the file shrank while it was read
                notATable(m_path,
                          QStringLiteral("record %1 of its %2 records is cut short")
                              .arg(m_current + 1 + m_piece.size() / m_recordSize)
                              .arg(m_recordCount));
            m_pieceFirst = m_current;
            m_pieceCount = count;
        }
        const qsizetype start = qsizetype(m_current - m_pieceFirst) * m_recordSize;
        ++m_current;
        const char flag = m_piece[start];
        if (flag == '*')
            continue;
        if (flag == 0x1A) // the end-of-file mark before the count says so: the rest is lost
            notATable(m_path,
                      QStringLiteral("it ends at record %1 of its %2 records").arg(m_current).arg(m_recordCount));
        m_record = QByteArrayView(m_piece.constData() + start + 1, m_recordSize - 1);
        return true;
    }
    m_current = m_recordCount;
    m_record = {};
    return false;
}

QVariant DbfTable::decode(const DbfField &field, QByteArrayView raw) const
{
    if (isBlank(raw))
        return {};
    switch (field.type) {
    case 'N':
    case 'F': {
        bool ok = false;
        const double v = raw.trimmed().toDouble(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    case 'D': {
        const QByteArrayView text = raw.trimmed();
        // Nearly every date is eight digits that name a real day: read them
        // straight. Anything else goes to the general parse, whose verdict
        // on odd forms the conversion has always followed.
        if (const QDate d = eightDigitDate(text); d.isValid())
            return d;
        const QDate d = QDate::fromString(QString::fromLatin1(text), QStringLiteral("yyyyMMdd"));
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case 'L': {
        const char c = char(QChar::toUpper(uint(quint8(raw.trimmed()[0]))));
        if (c == 'Y' || c == 'T')
            return QStringLiteral("Y");
        if (c == 'N' || c == 'F')
            return QStringLiteral("N");
        return {};
    }
    case 'M': {
        const QString memo = memoText(raw);
        return memo.isEmpty() ? QVariant() : QVariant(memo);
    }
    default: {
        qsizetype end = raw.size();
        while (end > 0 && (raw[end - 1] == ' ' || raw[end - 1] == '\0'))
            --end;
        return decodeDosText(raw.first(end), m_codePage);
    }
    }
}

QString DbfTable::memoText(QByteArrayView raw) const
{
    // The field holds the number of the memo's first 512-byte block in the
    // memo file; blanks or 0 (the file's own header) mean "no memo".
    const QByteArrayView number = raw.trimmed();
    if (number.isEmpty())
        return {};
    bool ok = false;
    const qint64 block = number.toLongLong(&ok);
    if (!ok || block < 0)
        notATable(m_path, QStringLiteral("the memo of record %1 points nowhere").arg(m_current));
    if (block == 0)
        return {};
    if (!m_memo)
        notATable(m_path, QStringLiteral("its memo file (.dbt) is missing"));
    // Compared before multiplying: a huge block number must not overflow.
    if (block > (m_memo->size() - 1) / 512)
        notATable(m_path, QStringLiteral("the memo of record %1 lies beyond the end of its memo file").arg(m_current));
    // A memo ends at its end mark; it is read a piece at a time up to the
    // longest memo the DOS program can write, so a memo file without end
    // marks is refused instead of read to its end.
    const qint64 start = block * 512;
    QByteArray bytes;
    for (;;) {
        const QByteArray piece = readFrom(*m_memo, start + bytes.size(), kMemoPieceBytes);
        const qsizetype mark = piece.indexOf('\x1A');
        bytes += mark < 0 ? piece : piece.first(mark);
        if (bytes.size() > kMaxMemoBytes)
            notATable(m_path,
                      QStringLiteral("the memo of record %1 in %2 is longer than %3 KB, longer than any memo "
                                     "can be (its end mark is missing or the memo file is damaged)")
                          .arg(m_current)
                          .arg(QFileInfo(m_memo->path()).fileName())
                          .arg(kMaxMemoBytes / 1024));
        if (mark >= 0 || piece.size() < kMemoPieceBytes)
            break;
    }
    QString text = decodeDosText(bytes, m_codePage);
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

} // namespace zt::dos
