#include "platform/loaded_module.h"

#include <dlfcn.h>

namespace lxra::platform {

std::string LoadedModulePath(const void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    return info.dli_fname;
}

}  // namespace lxra::platform
