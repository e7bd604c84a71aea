// Joining a folder and a name the way the transfer joins remote paths.
#pragma once

#include <string>
#include <string_view>

namespace torvik {

// Concatena_Caminho (base, name) with "/" as the separator ("\" counts as one too):
// unless base holds two separators in a row (a network path), one leading separator is
// dropped from base and from name; then the two are joined by one separator. So the FTP
// folder "/versoes" and "x.dll" give "versoes/x.dll", a path relative to the login
// folder. Local folders on Linux are absolute and are joined with LocalPath instead
// (common/paths.h): dropping their leading "/" would make them relative.
std::string Concatena_Caminho(std::string_view base, std::string_view name);

}  // namespace torvik
