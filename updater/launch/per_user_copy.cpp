/*
 * Copies an application folder for per-user mode and names the user. Copia_Diretorio walks the top
 * level, passes over "Perfis" and "temp", and hands each other sub-folder to Copia_Pasta.
 * Copia_Pasta checks its arguments and copies a folder under the target by its own name. CopyEntry
 * does the recursive work for both, and copying goes on past a failure; the result is false when
 * any copy failed.
 */
#include "launch/per_user_copy.h"

#include <filesystem>

#include "common/text.h"
#include "common/updater_error.h"
#include "platform/process.h"

namespace torvik {
namespace {

namespace fs = std::filesystem;

// resize counts bytes, so a longer name is cut to 254 bytes, not 254 characters.
constexpr size_t kLongestUserName = 254;

std::string WithoutTrailingSlash(std::string folder)
{
    // The size check keeps "/" as it is, and only one slash is removed, so "app//" becomes "app/".
    if (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

// One entry of a folder copied to target: a file overwriting what is there, a link as a
// link, a folder with all it holds. False when something could not be copied.
bool CopyEntry(const fs::path& source, const fs::path& target)
{
    std::error_code error;
    // symlink_status does not follow links, so a link is copied as a link rather than as what it
    // points to.
    const fs::file_status status = fs::symlink_status(source, error);
    if (error) {
        return false;
    }
    switch (status.type()) {
        case fs::file_type::regular:
            // Existing files are overwritten. Permissions come along with the contents, which the
            // tests check as 0750, so a program stays startable in the copy.
            return fs::copy_file(source, target, fs::copy_options::overwrite_existing, error) && !error;
        case fs::file_type::symlink:
            // copy_symlink does not replace an entry already at target, so whatever stands there
            // is removed first.
            if (fs::symlink_status(target, error).type() != fs::file_type::not_found) {
                fs::remove(target, error);
            }
            fs::copy_symlink(source, target, error);
            return !error;
        case fs::file_type::directory: {
            // The new folder takes its attributes from source. An existing folder raises no error,
            // and an existing file fails the is_directory check.
            fs::create_directory(target, source, error);
            if (error || !fs::is_directory(target, error)) {
                return false;
            }
            bool copied = true;
            for (fs::directory_iterator entry(source, error), end; !error && entry != end; entry.increment(error)) {
                // The call comes before "&& copied" so that every entry is still tried after a
                // failure.
                copied = CopyEntry(entry->path(), target / entry->path().filename()) && copied;
            }
            return copied && !error;
        }
        default:
            return true;  // sockets, pipes, devices: nothing a copy of an application needs
    }
}

}  // namespace

std::string Usuario_Windows()
{
    std::string name = platform::UserName();
    if (name.size() > kLongestUserName) {
        name.resize(kLongestUserName);
    }
    return name;
}

bool Copia_Diretorio(const std::string& source, const std::string& target, bool topLevel)
{
    if (!topLevel) {
        return Copia_Pasta(source, target);
    }
    const fs::path from = WithoutTrailingSlash(source);
    const fs::path to = WithoutTrailingSlash(target);
    bool copied = true;
    std::error_code error;
    for (fs::directory_iterator entry(from, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        std::error_code typeError;
        // A link to a folder is not treated as a folder: it goes to CopyEntry and is copied as a
        // link.
        if (entry->is_directory(typeError) && !entry->is_symlink(typeError)) {
            if (!SameText(name, "Perfis") && !SameText(name, "temp")) {
                // Copia_Pasta puts the sub-folder under the target by its own name, so
                // app/Relatorios becomes copy/Relatorios.
                copied = Copia_Pasta(entry->path().string(), to.string()) && copied;
            }
        } else {
            copied = CopyEntry(entry->path(), to / name) && copied;
        }
    }
    return copied && !error;
}

bool Copia_Pasta(const std::string& source, const std::string& target)
{
    if (Trim(source).empty()) {
        throw UpdaterError("Diretório fonte não pode ficar em branco.");
    }
    if (Trim(target).empty()) {
        throw UpdaterError("Diretório destino não pode ficar em branco.");
    }
    std::error_code error;
    if (!fs::is_directory(source, error)) {
        throw UpdaterError("Diretório fonte inexistente.");
    }
    const fs::path from = WithoutTrailingSlash(source);
    const fs::path into = WithoutTrailingSlash(target);
    // A failure here is not reported by itself; CopyEntry then fails to write into the missing
    // folder and returns false.
    fs::create_directories(into, error);
    return CopyEntry(from, into / from.filename());
}

}  // namespace torvik
