#pragma once
// The prompt for the host game's directory, which must hold the roster ZENTARI.DAT and
// gets a MAIL directory for the slot files when it lacks one.
#include "installer/installer_state.h"

namespace installer {

constexpr int HostDirFieldLength = 60;

// Asks for the directory and stores the answer in HostDir, upper case and ending with a
// backslash (kept even when the check fails, as the next prompt's text). True when the
// roster is there; false after the failure lines, a beep and a pause.
[[nodiscard]] bool AskHostDir(InstallerState& state);

// HostDir as an answer makes it: upper case, with a closing backslash.
support::PString HostDirFromAnswer(const support::PString& answer);

}  // namespace installer
