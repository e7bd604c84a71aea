// File operations of the updater, under the names its code uses: the kit's base
// (base/platform/files.h) does the work.
#pragma once

#include <string>
#include <string_view>

#include "base/platform/files.h"

namespace torvik::platform {

// Writes bytes next to path under a temporary name and renames it over path, so that a
// reader sees the old file or the new one, never a part. An existing file keeps its
// permissions; a new one gets 0644 (less the umask). False when anything failed; path is
// then unchanged.
inline bool ReplaceFileAtomically(const std::string& path, std::string_view bytes)
{
    return kit::ReplaceFileAtomically(path, bytes) == 0;
}

// Writes every byte to the descriptor, resuming after interrupted and partial writes.
// Returns 0, or the errno of the failure.
using kit::WriteAll;

// An advisory lock on a lock file, held for the object's lifetime.
using kit::FileLock;

}  // namespace torvik::platform
