#pragma once
// File > Install Update, the menu bar's Check for Updates and the install
// step after a download, and the start-up check of the web database.
#include <QString>

namespace zt {

void RegisterMaintenanceCommands();

// Opens Install Update for a package found or downloaded already (the road
// of Check for Updates and of the web browser): refused as Install Update is;
// the caller reopens nothing. `fromWebBrowser` takes the path from gWebUpdateFile.
void InstallFoundUpdate(QWidget *parent, const QString &packagePath, bool fromWebBrowser);

} // namespace zt
