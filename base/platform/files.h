// Files with the guarantees the kit's programs rely on: a file replaced is either the old
// one or the whole new one, whole-file reads are bounded, folders are created with the
// permissions asked for, and processes that share a file wait for each other. Failures are
// errno values (0 for success); each caller turns them into its own message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// True for a regular file (a link is followed).
bool FileExists(const std::string& path);

// True when path names something that is not a folder: a file, a device, a pipe.
bool NonFolderExists(const std::string& path);

enum class ReadStatus { Read, Missing, TooLarge, NotAFile, Failed };

struct FileRead {
    ReadStatus status = ReadStatus::Failed;
    std::string bytes;  // the whole file when Read
    int error = 0;      // errno when Failed
};

// The whole content of a regular file of at most maxSize bytes. A file larger than that is
// not read (TooLarge) and takes no memory; a file that grows while it is read past maxSize
// is TooLarge too.
[[nodiscard]] FileRead ReadWholeFile(const std::string& path, size_t maxSize);

// "file not found", "larger than 4 MiB", "not a regular file" or the errno's text.
std::string DescribeRead(const FileRead& read, size_t maxSize);

// Writes bytes to path, creating or truncating it (for a program's output files, where the
// path may be a device such as /dev/stdout). Returns 0 or errno.
[[nodiscard]] int WriteWholeFile(const std::string& path, std::string_view bytes);

// Writes every byte to the descriptor, resuming after interrupted and partial writes.
// Returns 0, or the errno of the failure (EIO when the system wrote nothing).
[[nodiscard]] int WriteAll(int fd, const void* bytes, size_t count);

// Creates the folder with every missing parent. Folders created get `mode` exactly (not
// reduced by the umask) when it is given, otherwise 0777 less the umask. Returns 0 when
// the folder exists afterwards; otherwise errno, with failedFolder (when given) naming the
// folder that could not be made.
[[nodiscard]] int CreateFolders(const std::string& folder, std::optional<std::filesystem::perms> mode = std::nullopt,
                                std::string* failedFolder = nullptr);

// A file written beside its path under a temporary name ("<path>.tmp-XXXXXX"), which takes
// the path's place on Commit: until then the path keeps what it held, a reader sees the old
// file or the new one and never a part, and a file never committed is removed. Replacing by
// rename also works for a program that is running. The new file keeps the permissions of
// the regular file it replaces; a new one gets 0644 less the umask.
class ReplacingFile {
public:
    // Creates the temporary file; Error() tells when that failed.
    explicit ReplacingFile(std::string path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // errno of the failure to create the temporary file; 0 when it is open.
    int Error() const { return openError_; }
    const std::string& Path() const { return path_; }
    uint64_t Size() const { return size_; }

    // Appends bytes. Returns 0 or errno. Each megabyte is started on its way to the disk at
    // once, so that Commit finds little left to wait for.
    [[nodiscard]] int Write(const void* bytes, size_t count);
    // Overwrites bytes already written (EINVAL beyond them). Returns 0 or errno.
    [[nodiscard]] int WriteAt(uint64_t offset, const void* bytes, size_t count);
    // The modification time the file gets when it is committed.
    void SetModificationTime(time_t time) { modified_ = time; }
    // Flushes the file to disk and renames it over the path. Returns 0 or errno; after a
    // failure the temporary file is gone and the path unchanged.
    [[nodiscard]] int Commit();

private:
    std::string path_;
    std::string temporary_;
    int fd_ = -1;
    int openError_ = 0;
    uint64_t size_ = 0;
    uint64_t flushed_ = 0;  // bytes whose writing out has been started
    std::optional<time_t> modified_;
};

// The whole file replaced at once through a ReplacingFile. Returns 0 or errno.
[[nodiscard]] int ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// An advisory lock (flock) on a lock file, held for the object's lifetime; processes
// that take the same lock wait for each other. The lock file is created when missing.
class FileLock {
public:
    // exclusive: for writers; shared: for readers.
    FileLock(const std::string& lockPath, bool exclusive);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace kit
