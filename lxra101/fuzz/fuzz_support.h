// What the runtime's fuzz targets share: a rule check that stops the run with the rule
// broken, and one scratch file per fuzzing process.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace lxra::fuzzing {

inline void Check(bool ok, const char* rule)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz rule broken: %s\n", rule);
        std::abort();
    }
}

// A file of this process, created once (the suffix of the first call is kept at the end
// of its name; a fuzz target needing more files names them after it) and removed when
// the process ends. It lives in memory (/dev/shm) where there is such a folder: a disk
// file rewritten on every run is flushed on every close, which would make the run wait
// for the disk.
inline const std::string& ScratchFile(const char* suffix = "")
{
    struct Scratch {
        explicit Scratch(const char* suffix)
        {
            const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
            path = std::string(folder) + "/lxra101-fuzz-XXXXXX" + suffix;
            const int fd = mkstemps(path.data(), static_cast<int>(std::string(suffix).size()));
            if (fd < 0) {
                std::abort();
            }
            close(fd);
        }
        ~Scratch() { unlink(path.c_str()); }
        std::string path;
    };
    static const Scratch scratch(suffix);
    return scratch.path;
}

}  // namespace lxra::fuzzing
