// Where the runtime itself was loaded from: the shared library's file, which
// self-registration records as the control's server.
#pragma once

#include <string>

namespace lxra::platform {

// The path of the file (shared library or program) that holds the code at address, as
// the dynamic loader opened it; "" when it cannot be told.
std::string LoadedModulePath(const void* address);

}  // namespace lxra::platform
