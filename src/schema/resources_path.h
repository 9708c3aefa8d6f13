#pragma once
// Where the program's read-only resources (reference lists, report layouts,
// pictures, help pages) are found.
#include <QString>

namespace zt {

// The resources folder: $ZT_RESOURCES when set; else "resources" two levels
// above the executable (the build tree's bin layout) or beside it when that
// exists; else the source tree's resources folder. Without a trailing separator.
QString ResourcesPath();

// The folder of the shipped country, state and LSC lists ("<resources>/lists").
QString ReferenceListsFolder();

} // namespace zt
