#include "base/registry/registry_store.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/platform/environment.h"
#include "base/registry/registry_text.h"

namespace kit {
namespace {

namespace fs = std::filesystem;

std::string LockPath(const std::string& storePath)
{
    return storePath + ".lock";
}

bool IsBlankText(std::string_view bytes)
{
    return bytes.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::string NoStoreError()
{
    return "the current-user store has no place: neither XDG_CONFIG_HOME nor HOME is set";
}

}  // namespace

std::string RegistryStorePath(RegistryRoot root)
{
    const bool user = root == RegistryRoot::CurrentUser;
    std::string folder = Environment("TORVIK_REGISTRY_DIR");
    if (!folder.empty()) {
        if (folder.back() != '/') {
            folder += '/';
        }
        return folder + (user ? "user.reg" : "system.reg");
    }
    if (!user) {
        return "/etc/torvik/system.reg";
    }
    // Relative values of XDG_CONFIG_HOME are to be ignored.
    const std::string config = Environment("XDG_CONFIG_HOME");
    if (!config.empty() && config.front() == '/') {
        return config + "/torvik/user.reg";
    }
    const std::string home = Environment("HOME");
    return home.empty() ? std::string() : home + "/.config/torvik/user.reg";
}

FileReadResult ReadRegistryFile(const std::string& path, std::string& bytes, std::string& error)
{
    FileRead read = ReadWholeFile(path, kMaxRegistryFileSize);
    switch (read.status) {
        case ReadStatus::Read:
            bytes = std::move(read.bytes);
            return FileReadResult::Read;
        case ReadStatus::Missing:
            bytes.clear();
            return FileReadResult::Missing;
        default:
            bytes.clear();
            error = "cannot read " + path + ": " + DescribeRead(read, kMaxRegistryFileSize);
            return FileReadResult::Failed;
    }
}

bool ReadRegistryStore(RegistryRoot root, RegistryKey& keys, std::string& error)
{
    keys = RegistryKey();
    const std::string path = RegistryStorePath(root);
    if (path.empty()) {
        error = NoStoreError();
        return false;
    }
    // Replacements are atomic, so a reader that cannot take the lock (a lock file it may
    // not create, in a folder of the local machine) still sees a whole file.
    const FileLock lock(LockPath(path), false);
    std::string bytes;
    switch (ReadRegistryFile(path, bytes, error)) {
        case FileReadResult::Missing:
            return true;
        case FileReadResult::Failed:
            return false;
        case FileReadResult::Read:
            break;
    }
    ApplyRegistryChanges(ReadRegistryText(bytes).changes, root, keys);
    return true;
}

RegistryStoreChange::RegistryStoreChange(RegistryRoot root) : root_(root), path_(RegistryStorePath(root))
{
    ready_ = Prepare();
    if (!ready_) {
        lock_.reset();
    }
}

RegistryStoreChange::~RegistryStoreChange() = default;

bool RegistryStoreChange::Prepare()
{
    if (path_.empty()) {
        error_ = NoStoreError();
        return false;
    }
    const fs::perms mode = root_ == RegistryRoot::CurrentUser
                               ? fs::perms::owner_all
                               : fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec;
    std::string failedFolder;
    if (const int error = CreateFolders(fs::path(path_).parent_path().string(), mode, &failedFolder); error != 0) {
        error_ = "cannot create the folder " + failedFolder + ": " + std::strerror(error);
        return false;
    }
    lock_ = std::make_unique<FileLock>(LockPath(path_), true);
    if (!lock_->Locked()) {
        error_ = "cannot create or lock " + LockPath(path_);
        return false;
    }
    std::string bytes;
    switch (ReadRegistryFile(path_, bytes, error_)) {
        case FileReadResult::Missing:
            return true;
        case FileReadResult::Failed:
            return false;
        case FileReadResult::Read:
            break;
    }
    if (IsBlankText(bytes)) {
        return true;
    }
    const RegistryText text = ReadRegistryText(bytes);
    if (!text.problems.empty()) {
        const RegistryProblem& first = text.problems.front();
        error_ = path_ + ":" + std::to_string(first.line) + ": " + first.reason +
                 " (the store is left as it is until that line is mended)";
        return false;
    }
    for (const RegistryChange& change : text.changes) {
        if (change.root != root_) {
            error_ = path_ + ":" + std::to_string(change.line) + ": a key of " + std::string(RootName(change.root)) +
                     " does not belong in this store (the store is left as it is until that line is mended)";
            return false;
        }
    }
    ApplyRegistryChanges(text.changes, root_, keys_);
    return true;
}

bool RegistryStoreChange::Commit()
{
    if (!ready_) {
        return false;
    }
    const std::string bytes = WriteRegistryText(root_, keys_);
    if (bytes.size() > kMaxRegistryFileSize) {
        error_ = "cannot write " + path_ + ": the store would grow past " +
                 std::to_string(kMaxRegistryFileSize / 1024 / 1024) + " MiB";
        return false;
    }
    if (const int error = ReplaceFileAtomically(path_, bytes); error != 0) {
        error_ = "cannot write " + path_ + ": " + std::strerror(error);
        return false;
    }
    return true;
}

}  // namespace kit
