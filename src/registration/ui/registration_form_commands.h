#pragma once
// Installs the registration form, the registration report window and the
// registration preferences into the command registry and the window catalog.

namespace zt {

// The athlete editor's Registration button and the account browser's
// Athlete Registration open the registration form; Reports > Athlete
// Registration the registration report; Set-up > Registration Preferences
// the preferences.
void RegisterRegistrationFormCommands();

} // namespace zt
