#include "dbase_table.h"

#include "dos_conversion/mem_file.h"
#include "platform/db/db_error.h"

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

DbfTable::DbfTable(const QString &path) : m_path(path)
{
    QFile file(path);
    if (!file.exists())
        throw FileError(dberr::FileNotFound, QStringLiteral("File not found"), path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(dberr::PathAccess, file.errorString(), path);
    m_data = file.readAll();
    if (m_data.size() < 33)
        notATable(path, QStringLiteral("the header is cut short"));
    const quint8 version = quint8(m_data[0]) & 0x07;
    if (version != 3)
        notATable(path, QStringLiteral("it is not of the dBase III kind"));
    m_recordCount = int(qMin<quint32>(le32(m_data, 4), 0x7fffffff));
    m_headerSize = le16(m_data, 8);
    m_recordSize = le16(m_data, 10);
    if (quint8(m_data[29]) == 0x02)
        m_codePage = CodePage::Cp850;
    if (m_headerSize < 33 || m_headerSize > m_data.size() || m_recordSize < 1)
        notATable(path, QStringLiteral("the header sizes do not fit the file"));

    int offset = 0;
    for (int at = 32; at + 32 <= m_headerSize && m_data[at] != '\r'; at += 32) {
        DbfField f;
        const QByteArray nameBytes = m_data.mid(at, 11);
        const int nul = nameBytes.indexOf('\0');
        f.name = QString::fromLatin1(nul < 0 ? nameBytes : nameBytes.left(nul)).trimmed();
        f.type = char(QChar::toUpper(uint(quint8(m_data[at + 11]))));
        f.length = quint8(m_data[at + 16]);
        f.decimals = quint8(m_data[at + 17]);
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
    qint64 body = m_data.size() - m_headerSize;
    if (body % m_recordSize == 1 && m_data.endsWith('\x1A'))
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
        QFile memo(memoPath);
        m_hasMemoFile = !memoPath.isEmpty() && memo.open(QIODevice::ReadOnly);
        if (m_hasMemoFile)
            m_memo = memo.readAll();
    }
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
        const qsizetype start = qsizetype(m_headerSize) + qsizetype(m_current) * m_recordSize;
        ++m_current;
        const char flag = m_data[start];
        if (flag == '*')
            continue;
        if (flag == 0x1A) // the end-of-file mark before the count says so: the rest is lost
            notATable(m_path,
                      QStringLiteral("it ends at record %1 of its %2 records").arg(m_current).arg(m_recordCount));
        m_record = QByteArrayView(m_data.constData() + start + 1, m_recordSize - 1);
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
    if (!m_hasMemoFile)
        notATable(m_path, QStringLiteral("its memo file (.dbt) is missing"));
    // Compared before multiplying: a huge block number must not overflow.
    if (block > (qint64(m_memo.size()) - 1) / 512)
        notATable(m_path, QStringLiteral("the memo of record %1 lies beyond the end of its memo file").arg(m_current));
    const qint64 start = block * 512;
    qsizetype end = m_memo.indexOf('\x1A', start);
    if (end < 0)
        end = m_memo.size();
    QString text = decodeDosText(QByteArrayView(m_memo).sliced(start, end - start), m_codePage);
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

} // namespace zt::dos
