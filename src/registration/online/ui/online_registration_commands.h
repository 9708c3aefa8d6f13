#pragma once

namespace zt {

// Installs Team Registration Online: its menu command and the window check's entry.
void RegisterOnlineRegistrationCommands();

} // namespace zt
