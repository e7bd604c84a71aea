/*
 * Finds the executable's folder and the regedit folder, each with a trailing slash, and checks for
 * a display, using /proc/self/exe and environment variables.
 */
#include "platform/process.h"

#include <filesystem>

namespace torvik::platform {

std::string ApplicationFolder()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        // If /proc/self/exe cannot be read, the current directory is used, still with a trailing
        // slash.
        return "./";
    }
    std::string folder = executable.parent_path().string();
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

std::string WindowsFolder()
{
    std::string folder = Environment("TORVIK_WINDIR");
    if (folder.empty()) {
        return ApplicationFolder();
    }
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

bool DisplayAvailable()
{
    return !Environment("DISPLAY").empty() || !Environment("WAYLAND_DISPLAY").empty();
}

}  // namespace torvik::platform
