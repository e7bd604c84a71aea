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

}  // namespace torvik
