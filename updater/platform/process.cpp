#include "platform/process.h"

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace torvik::platform {

std::string ApplicationFolder()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return "./";
    }
    std::string folder = executable.parent_path().string();
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

std::string ProgramFileName()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("ExecTorvik") : executable.filename().string();
}

std::string UserName()
{
    const uid_t user = geteuid();
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr && found->pw_name[0] != '\0') {
        return found->pw_name;
    }
    return std::to_string(user);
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
