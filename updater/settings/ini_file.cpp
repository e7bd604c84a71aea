#include "settings/ini_file.h"

#include "common/updater_error.h"

namespace torvik {

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    if (file_.WriteString(section, key, value) != kit::IniWriteResult::Written) {
        throw UpdaterError("Unable to write to " + file_.FileName());
    }
}

}  // namespace torvik
