// Paths of the application folder and its components on Linux.
#pragma once

#include <string>
#include <string_view>

namespace torvik {

// A component's path under a local folder: the name's "\" become "/" (names come from a
// table written for Windows, where a sub-folder is "Relatorios\vendas.rpt") and one
// leading separator of the name is dropped; the folder, absolute on Linux, is kept as it
// is, with "/" added when it lacks one.
std::string LocalPath(std::string_view folder, std::string_view name);

// Whether a component name stays inside the folder it is joined to: not empty, no ".."
// segment, no NUL ("\" and "/" both separate segments).
bool StaysInsideFolder(std::string_view name);

}  // namespace torvik
