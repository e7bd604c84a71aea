// The post-update script "Executar.bat": a deployment ships it as a component to finish
// what the updater cannot do itself (put its own new copy in place, replace locked files).
#pragma once

#include <string>

#include "run/user_interaction.h"

namespace torvik {

inline constexpr const char* kPostUpdateScript = "Executar.bat";

// Runs applicationFolder + "Executar.bat", when it is there, hidden and to its end (by
// /bin/sh), then deletes it. A script that cannot be started stays, with its box; one
// that ran with any exit code is deleted, and a file that cannot be deleted gets its box.
// True when nothing went wrong (also when there is no script).
bool RunPostUpdateScript(const std::string& applicationFolder, UserInteraction& user);

}  // namespace torvik
