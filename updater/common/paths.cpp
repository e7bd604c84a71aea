#include "common/paths.h"

#include <algorithm>

namespace torvik {

std::string LocalPath(std::string_view folder, std::string_view name)
{
    std::string relative(name);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    if (!relative.empty() && relative.front() == '/') {
        relative.erase(0, 1);
    }
    std::string path(folder);
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path + relative;
}

}  // namespace torvik
