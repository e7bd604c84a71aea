// Programs the updater starts without waiting for them: a stand-in that writes what it
// was given, and a wait for what it wrote.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace torvik::testing {

// A stand-in application: writes "[argument]" lines and then its working folder to
// started.txt in that folder (renamed into place, so that it is whole once it is there).
inline constexpr const char* kRecordingProgram =
    "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > started.tmp\npwd >> started.tmp\n"
    "mv started.tmp started.txt\n";

// The file's contents once it exists, waiting at most ten seconds; "" when it never came.
inline std::string WaitForFile(const std::string& path)
{
    for (int i = 0; i < 1000 && !std::filesystem::exists(path); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace torvik::testing
