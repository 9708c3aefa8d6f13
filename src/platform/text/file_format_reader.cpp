/*
 * Replaces the held lines with those of a file; a failed read leaves none, a good one clears the
 * error.
 */
#include "platform/text/file_format_reader.h"

namespace zt {

bool LineFileReader::read(const QString &path)
{
    m_lines.clear();
    QString error;
    auto lines = readLines(path, m_encoding, &error);
    if (!lines) {
        setErrorText(error);
        return false;
    }
    setErrorText({});
    m_lines = std::move(*lines);
    return true;
}

} // namespace zt
