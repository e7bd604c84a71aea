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

bool StaysInsideFolder(std::string_view name)
{
    if (name.empty() || name.find('\0') != std::string_view::npos) {
        return false;
    }
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find_first_of("/\\", start), name.size());
        if (name.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace torvik
