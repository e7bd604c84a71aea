/*
 * Names the application's file, starts a program detached in its folder with its parameter split
 * into arguments, and decides which delivered components must be made startable.
 */
#include "launch/application_launch.h"

#include "common/text.h"
#include "launch/post_update_script.h"
#include "platform/process_runner.h"

namespace torvik {

std::string ApplicationFileName(const std::string& appName)
{
    return appName + ".exe";
}

bool StartInFolder(const std::string& folder, const std::string& fileName, const std::string& parameters)
{
    // The path is folder + fileName with no separator added, so folder must end with one; success
    // means StartDetached returned zero.
    return StartDetached(folder + fileName, SplitCommandLine(parameters), folder) == 0;
}

bool IsStartedComponent(const std::string& componentName, const std::string& appName)
{
    // A sub-folder's "\" is the table's own separator.
    const std::string name = componentName.substr(componentName.find_last_of("\\/") + 1);
    const auto endsWith = [&name](std::string_view ending) {
        return name.size() >= ending.size() && SameText(name.substr(name.size() - ending.size()), ending);
    };
    // The application is compared by its whole name, so "Relatorios\Vendas.exe" does not match.
    // The other names match on the part after the last "\" or "/", so "scripts\fim.cmd" is checked
    // as "fim.cmd".
    return SameText(componentName, ApplicationFileName(appName)) || SameText(name, "ExecTorvik.exe.tmp") ||
           SameText(name, kPostUpdateScript) || endsWith(".bat") || endsWith(".cmd") || endsWith(".sh");
}

}  // namespace torvik
