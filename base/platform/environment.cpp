#include "base/platform/environment.h"

#include <cstdlib>

namespace kit {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace kit
