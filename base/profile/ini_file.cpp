#include "base/profile/ini_file.h"

#include "base/platform/files.h"

namespace kit {

std::optional<std::string> IniFile::Load(bool& exists) const
{
    FileRead read = ReadWholeFile(path_, kMaxFileSize);
    exists = read.status != ReadStatus::Missing;
    if (read.status != ReadStatus::Read) {
        return std::nullopt;
    }
    return std::move(read.bytes);
}

IniDocument IniFile::Document() const
{
    bool exists = false;
    return IniDocument(Load(exists).value_or(std::string()));
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    return Document().ReadString(section, key, defaultValue);
}

bool IniFile::SectionExists(std::string_view section) const
{
    return Document().SectionExists(section);
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const
{
    return Document().ValueExists(section, key);
}

IniWriteResult IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    bool exists = false;
    const std::optional<std::string> bytes = Load(exists);
    // An existing file that cannot be read is never replaced: its content would be lost.
    if (exists && !bytes) {
        return IniWriteResult::Unreadable;
    }
    IniDocument document(bytes.value_or(std::string()));
    if (!document.WriteString(section, key, value)) {
        return IniWriteResult::Refused;
    }
    return ReplaceFileAtomically(path_, document.Bytes()) == 0 ? IniWriteResult::Written : IniWriteResult::Failed;
}

}  // namespace kit
