// An INI file on disk, read afresh on every call like a Windows profile file, and
// written atomically (a new file put in place by rename).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/profile/ini_document.h"

namespace kit {

enum class IniWriteResult {
    Written,
    Refused,     // a name or the value does not fit in an INI line, or the file cannot be rewritten as it is
    Unreadable,  // the file exists but cannot be read (or is too large): it is never replaced
    Failed,      // the new file could not be written (folder missing, no permission, disk full)
};

class IniFile {
public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}

    const std::string& FileName() const { return path_; }

    // A missing, unreadable or too large file reads as empty.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue = {}) const;
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

    // Creates the file and the section when needed; every other byte of the file stays.
    [[nodiscard]] IniWriteResult WriteString(std::string_view section, std::string_view key, std::string_view value);

    // Files larger than this are not INI files the kit reads or writes.
    static constexpr size_t kMaxFileSize = 16 * 1024 * 1024;

private:
    std::optional<std::string> Load(bool& exists) const;
    IniDocument Document() const;

    std::string path_;
};

}  // namespace kit
