// Starting the programs the updater hands over to: the application AppName + ".exe" with
// its start-up parameter, and the updater of a per-user copy.
#pragma once

#include <string>

namespace torvik {

// AppName + ".exe": the application's file in its folder, whatever it holds (a program
// or a script).
std::string ApplicationFileName(const std::string& appName);

// Starts folder + fileName in folder, with the parameter split at blanks as a program
// reads its command line (double quotes group), and does not wait for it. True when it
// started.
bool StartInFolder(const std::string& folder, const std::string& fileName, const std::string& parameters);

// Whether a component, once in place, must be startable: the application itself, the
// updater's new copy that the post-update script puts in place, and scripts. A file
// that is delivered fresh gets execute permission wherever it may be read.
bool IsStartedComponent(const std::string& componentName, const std::string& appName);

}  // namespace torvik
