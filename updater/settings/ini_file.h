// An INI file of the updater: the kit's profile file (read afresh on every call, written
// atomically), whose failures to write are the updater's error.
#pragma once

#include <string>
#include <string_view>

#include "base/profile/ini_file.h"

namespace torvik {

class IniFile {
public:
    explicit IniFile(std::string path) : file_(std::move(path)) {}

    const std::string& FileName() const { return file_.FileName(); }

    // A missing or unreadable file reads as empty.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue = {}) const
    {
        return file_.ReadString(section, key, defaultValue);
    }
    bool SectionExists(std::string_view section) const { return file_.SectionExists(section); }
    bool ValueExists(std::string_view section, std::string_view key) const { return file_.ValueExists(section, key); }

    // Creates the file and the section when needed. Throws UpdaterError "Unable to write
    // to <file>" when the file cannot be written or the names or value do not fit in
    // an INI line.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    static constexpr size_t kMaxFileSize = kit::IniFile::kMaxFileSize;

private:
    kit::IniFile file_;
};

}  // namespace torvik
