#pragma once
// What the update windows need of the running program: where an update is
// installed, the maker's servers, and the restart once the new program is in
// place. Each is a replaceable function, so that tests install into a
// temporary folder, talk to servers of their own and do not end the process.
#include "maintenance/update_download.h"
#include "maintenance/update_install.h"

#include <functional>

namespace zt {

struct UpdateContext
{
    // The running program's folders.
    std::function<maintenance::InstallTarget()> installTarget;
    // The version page, the update server and its account (settings and keyring);
    // nullopt when the user gave no password.
    std::function<std::optional<maintenance::UpdateServers>()> servers;
    // After a completed installation: the program's shut-down (databases
    // closed, the logged-on mark cleared), the new program started, the end.
    std::function<void(const QString &programFile)> restart;
    // The date of the running program's file (the version query sends it).
    std::function<QDate()> programDate;
};

// The settings file that holds the update server's addresses and account
// (section "Updates": VersionPage, FtpHost, FtpPort, FtpUser).
QString UpdateSettingsFile();

// The program's context; tests change its members and restore them.
UpdateContext &updateContext();

// The refusal of installing an update as things stand (report-only users,
// multi-user mode, and anyone but the administrator while a club is open),
// or nothing when it may run. Every road to an installation asks it.
std::optional<QString> InstallUpdateRefusal();

} // namespace zt
