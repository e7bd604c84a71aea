#include "transfer/concatena_caminho.h"

#include <algorithm>

namespace torvik {

std::string Concatena_Caminho(std::string_view base, std::string_view name)
{
    std::string folder(base);
    std::string file(name);
    std::replace(folder.begin(), folder.end(), '\\', '/');
    std::replace(file.begin(), file.end(), '\\', '/');
    if (folder.find("//") == std::string::npos) {
        if (!folder.empty() && folder.front() == '/') {
            folder.erase(0, 1);
        }
        if (!file.empty() && file.front() == '/') {
            file.erase(0, 1);
        }
    }
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    if (file.empty() || file.back() != '/') {
        file += '/';
    }
    std::string joined = folder + file;
    joined.pop_back();
    return joined;
}

}  // namespace torvik
