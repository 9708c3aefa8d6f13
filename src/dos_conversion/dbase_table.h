#pragma once
// A reader of the DOS program's dBase III tables (.dbf, with a .dbt beside
// them for memo fields). Records are read from the file a piece at a time
// and decoded one at a time, so a large table costs one pass and little
// memory; a memo is read up to its end mark, and one longer than any memo
// the DOS program writes (kMaxMemoBytes) refuses the table.
//
// Values as the reader gives them: a field that holds only blanks is Null;
// character fields lose their trailing blanks; numbers (N, F) are doubles;
// dates (D, "YYYYMMDD") are QDates, Null when unreadable; logical fields (L)
// are the texts "Y" or "N" (Null for "?"), the form the DOS program itself
// uses in its character flag fields, so that one rule reads both forms;
// memo fields (M) are their text. Rows marked deleted are skipped. Text is
// decoded from the table's DOS code page (850 when its language byte says
// so, else 437).
#include "dos_conversion/dos_text.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace zt::db {
class OutsideFile;
}

namespace zt::dos {

struct DbfField
{
    QString name; // as stored (the DOS program writes upper case)
    char type = 'C';
    int length = 0;
    int decimals = 0;
    int offset = 0; // within the record, after the deletion flag
};

// No DOS memo is longer than this; a memo file is read no further.
inline constexpr qsizetype kMaxMemoBytes = 64 * 1024;

class DbfTable
{
public:
    // Opens the table file and reads its header. Throws FileError 53 when it
    // is missing, 75 when it cannot be read, and DbError 3049 naming the file
    // when it is not a dBase table or a damaged one (a short or inconsistent
    // header, a record count beyond the file's end, a last record cut short)
    // or not a regular file (a folder, a device, a pipe), itself or its memo file.
    explicit DbfTable(const QString &path);
    ~DbfTable();
    DbfTable(const DbfTable &) = delete;
    DbfTable &operator=(const DbfTable &) = delete;

    const QList<DbfField> &fields() const { return m_fields; }
    // Index of a field by name without regard to case; -1 when absent.
    int fieldIndex(const QString &name) const;
    // Records in the file, deleted ones included.
    int recordCount() const { return m_recordCount; }
    CodePage codePage() const { return m_codePage; }

    // Moves to the next record that is not deleted and gives its values in
    // field order; false after the last one. Throws DbError 3049 naming the
    // file for a damaged record: an end mark before the last counted record,
    // or a memo that cannot be read (a pointer that is no number, a missing
    // memo file, a block beyond the memo file's end, a memo longer than
    // kMaxMemoBytes).
    bool next(QVariantList &values);

    // The same walk without decoding: moves to the next record that is not
    // deleted (false after the last one, errors as next()); its fields are
    // then read one by one, as stored or as next() gives them.
    bool nextRecord();
    QByteArrayView rawField(int i) const { return m_record.sliced(m_fields[i].offset, m_fields[i].length); }
    QVariant value(int i) const { return decode(m_fields[i], rawField(i)); }

    // "YYYYMMDD" of eight ASCII digits naming a real day; invalid for
    // anything else (which the general date parse then judges).
    static QDate eightDigitDate(QByteArrayView text);

private:
    QVariant decode(const DbfField &field, QByteArrayView raw) const;
    QString memoText(QByteArrayView raw) const;
    // Up to `length` bytes of the table or memo file from `at` (fewer at its end).
    QByteArray readAt(qint64 at, qint64 length) const;
    QByteArray readFrom(db::OutsideFile &file, qint64 at, qint64 length) const;

    // A dBase III file cannot be larger: its offsets are 32-bit.
    static constexpr qint64 kMaxTableBytes = qint64(4) << 30;
    static constexpr qint64 kPieceBytes = 256 * 1024;
    static constexpr qint64 kMemoPieceBytes = 4096;

    QString m_path;
    std::unique_ptr<db::OutsideFile> m_file;
    std::unique_ptr<db::OutsideFile> m_memo; // the .dbt beside the table, when there is one
    QByteArray m_piece;                      // records m_pieceFirst.. of the file
    int m_pieceFirst = 0;
    int m_pieceCount = 0;
    QList<DbfField> m_fields;
    CodePage m_codePage = CodePage::Cp437;
    int m_recordCount = 0;
    int m_headerSize = 0;
    int m_recordSize = 0;
    int m_current = 0;
    QByteArrayView m_record; // the current record, after its deletion flag
};

} // namespace zt::dos
