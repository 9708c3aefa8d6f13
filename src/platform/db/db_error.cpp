/*
 * Builds the layer's exceptions: what() gets a UTF-8 copy of the description, while description()
 * returns the QString itself.
 */
#include "platform/db/db_error.h"

namespace zt {

DbError::DbError(int number, const QString &description)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description)
{ }

FileError::FileError(int number, const QString &description, const QString &path)
    : DbError(number, description), m_path(path)
{ }

} // namespace zt
