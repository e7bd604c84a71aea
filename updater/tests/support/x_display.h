// An X display of the test's own: Xvfb (1024x768, 24 bits) on the first free display
// number, which the server picks and reports itself, so that tests running side by side
// never race for a number. Local connections only; stopped by the destructor, and by the
// kernel if the test process dies.
//
//   XDisplay display;
//   if (!display.Available()) GTEST_SKIP() << display.Problem();
//   RunProgram(program, arguments, display.Environment(scratch.Folder()));
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

namespace torvik::testing {

class XDisplay {
public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool Available() const { return !name_.empty(); }
    // Why there is no display: Xvfb is not installed, or it did not start.
    const std::string& Problem() const { return problem_; }
    // ":N", for DISPLAY.
    const std::string& Name() const { return name_; }
    // What a Qt program needs to show its windows here: DISPLAY, the X platform, PATH, and
    // XDG_RUNTIME_DIR set to the folder given (an existing folder of the test's own), where
    // the sanitizers' suppressions for the X libraries are written.
    std::map<std::string, std::string> Environment(const std::string& runtimeFolder) const;

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string problem_;
};

}  // namespace torvik::testing
