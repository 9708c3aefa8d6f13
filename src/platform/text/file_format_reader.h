#pragma once
// A reader of one kind of outside file (interchange files, registration
// lists, dBase tables, memory files): read() parses a whole file into the
// reader's own records, nameFilter() is what a file picker offers for the
// kind, errorText() says why the last read failed.
#include "platform/text/line_file.h"

#include <QString>
#include <QStringList>

namespace zt {

class FileFormatReader
{
public:
    virtual ~FileFormatReader() = default;

    // False when the file cannot be read or is not of this kind; errorText()
    // then says why.
    virtual bool read(const QString &path) = 0;
    // For a file picker, e.g. "Memory files (*.mem)".
    virtual QString nameFilter() const = 0;
    QString errorText() const { return m_errorText; }

protected:
    void setErrorText(const QString &text) { m_errorText = text; }

private:
    QString m_errorText;
};

// The simplest reader: the lines of a text file in one encoding.
class LineFileReader : public FileFormatReader
{
public:
    LineFileReader(QString nameFilter, LineEncoding encoding)
        : m_nameFilter(std::move(nameFilter)), m_encoding(encoding)
    { }

    bool read(const QString &path) override;
    QString nameFilter() const override { return m_nameFilter; }
    const QStringList &lines() const { return m_lines; }

private:
    QString m_nameFilter;
    LineEncoding m_encoding;
    QStringList m_lines;
};

} // namespace zt
