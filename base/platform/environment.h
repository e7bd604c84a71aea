// What the kit's code asks of its process's environment.
#pragma once

#include <string>

namespace kit {

// The value of an environment variable, or "" when it is not set.
std::string Environment(const char* name);

}  // namespace kit
