#include "support/x_display.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

#include "support/server_process.h"

namespace torvik::testing {

namespace {
constexpr const char* kXvfb = "/usr/bin/Xvfb";
}

XDisplay::XDisplay()
{
    if (access(kXvfb, X_OK) != 0) {
        problem_ = std::string(kXvfb) + " is not installed";
        return;
    }
    // -displayfd 1: the server writes the display number it took to its standard output
    // once it accepts connections.
    ServerProcess server = StartServer({kXvfb, "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    pid_ = server.pid;
    const std::string& number = server.firstLine;
    if (number.empty() || number.size() > 6 ||
        !std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
        problem_ = std::string(kXvfb) + " did not report a display (\"" + number + "\")";
        StopServer(pid_, SIGKILL);
        return;
    }
    name_ = ":" + number;
}

XDisplay::~XDisplay()
{
    // SIGTERM lets the server remove its lock file and socket.
    StopServer(pid_, SIGTERM);
}

std::map<std::string, std::string> XDisplay::Environment(const std::string& runtimeFolder) const
{
    // Under the sanitizers: the X platform's D-Bus library keeps a buffer to the end, and
    // its keyboard library hands strndup a length-bounded string; both are their affair.
    const std::string suppressions = runtimeFolder + "/lsan.supp";
    std::ofstream(suppressions) << "leak:libdbus-1.so\n";
    const char* const asan = std::getenv("ASAN_OPTIONS");
    return {{"DISPLAY", name_},
            {"QT_QPA_PLATFORM", "xcb"},
            {"PATH", "/usr/bin:/bin"},
            {"XDG_RUNTIME_DIR", runtimeFolder},
            {"LSAN_OPTIONS", "suppressions=" + suppressions},
            {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":strict_string_checks=0"}};
}

}  // namespace torvik::testing
