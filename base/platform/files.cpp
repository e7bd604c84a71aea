#include "base/platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kit {
namespace {

constexpr uint64_t kWriteOutStep = 1 << 20;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

mode_t CurrentUmask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

bool FileExists(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool NonFolderExists(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

FileRead ReadWholeFile(const std::string& path, size_t maxSize)
{
    FileRead result;
    const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat status {};
    if (file.Get() < 0 || fstat(file.Get(), &status) != 0) {
        result.error = errno;
        result.status = result.error == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
        return result;
    }
    if (!S_ISREG(status.st_mode)) {
        result.status = ReadStatus::NotAFile;
        return result;
    }
    if (static_cast<uint64_t>(status.st_size) > maxSize) {
        result.status = ReadStatus::TooLarge;
        return result;
    }
    // The file may change while it is read: read to its end, never past maxSize.
    result.bytes.resize(static_cast<size_t>(status.st_size));
    size_t done = 0;
    for (;;) {
        if (done == result.bytes.size()) {
            if (done > maxSize) {
                result.bytes.clear();
                result.status = ReadStatus::TooLarge;
                return result;
            }
            result.bytes.resize(std::min(maxSize + 1, done + 4096));
        }
        const ssize_t n = read(file.Get(), result.bytes.data() + done, result.bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            result.error = errno;
            result.bytes.clear();
            return result;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (done > maxSize) {
        result.bytes.clear();
        result.status = ReadStatus::TooLarge;
        return result;
    }
    result.bytes.resize(done);
    result.status = ReadStatus::Read;
    return result;
}

std::string DescribeRead(const FileRead& read, size_t maxSize)
{
    switch (read.status) {
        case ReadStatus::Read:
            return "read";
        case ReadStatus::Missing:
            return "file not found";
        case ReadStatus::TooLarge:
            return maxSize % (1024 * 1024) == 0 ? "larger than " + std::to_string(maxSize / 1024 / 1024) + " MiB"
                                                : "larger than " + std::to_string(maxSize) + " bytes";
        case ReadStatus::NotAFile:
            return "not a regular file";
        case ReadStatus::Failed:
            break;
    }
    return std::strerror(read.error);
}

int WriteWholeFile(const std::string& path, std::string_view bytes)
{
    const Descriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666));
    if (file.Get() < 0) {
        return errno;
    }
    if (const int error = WriteAll(file.Get(), bytes.data(), bytes.size()); error != 0) {
        return error;
    }
    return 0;
}

int WriteAll(int fd, const void* bytes, size_t count)
{
    const auto* next = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        const ssize_t n = write(fd, next, count);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errno : EIO;
        }
        next += n;
        count -= static_cast<size_t>(n);
    }
    return 0;
}

int CreateFolders(const std::string& folder, std::optional<std::filesystem::perms> mode, std::string* failedFolder)
{
    namespace fs = std::filesystem;
    if (folder.empty()) {
        return 0;  // the current folder
    }
    // The missing folders, deepest first.
    std::vector<fs::path> missing;
    std::error_code status;
    for (fs::path at = fs::path(folder).lexically_normal(); !at.empty(); at = at.parent_path()) {
        if (fs::exists(at, status)) {
            break;
        }
        missing.push_back(at);
        if (at == at.parent_path()) {
            break;
        }
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        const std::string path = it->string();
        const mode_t wanted = mode ? static_cast<mode_t>(*mode) & 07777 : 0777;
        if (mkdir(path.c_str(), wanted) != 0 && errno != EEXIST) {
            if (failedFolder != nullptr) {
                *failedFolder = path;
            }
            return errno;
        }
        // mkdir's mode is reduced by the umask; an exact mode is set afterwards.
        if (mode && chmod(path.c_str(), wanted) != 0) {
            if (failedFolder != nullptr) {
                *failedFolder = path;
            }
            return errno;
        }
    }
    struct stat result {};
    const int error = stat(folder.c_str(), &result) != 0 ? errno : S_ISDIR(result.st_mode) ? 0 : ENOTDIR;
    if (error != 0 && failedFolder != nullptr) {
        *failedFolder = folder;
    }
    return error;
}

ReplacingFile::ReplacingFile(std::string path) : path_(std::move(path)), temporary_(path_ + ".tmp-XXXXXX")
{
    fd_ = mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        openError_ = errno;
    }
}

ReplacingFile::~ReplacingFile()
{
    if (fd_ >= 0) {
        close(fd_);
        unlink(temporary_.c_str());
    }
}

int ReplacingFile::Write(const void* bytes, size_t count)
{
    if (fd_ < 0) {
        return EBADF;
    }
    if (const int error = WriteAll(fd_, bytes, count); error != 0) {
        return error;
    }
    size_ += count;
    if (size_ - flushed_ >= kWriteOutStep) {
        sync_file_range(fd_, static_cast<off_t>(flushed_), static_cast<off_t>(size_ - flushed_), SYNC_FILE_RANGE_WRITE);
        flushed_ = size_;
    }
    return 0;
}

int ReplacingFile::WriteAt(uint64_t offset, const void* bytes, size_t count)
{
    if (fd_ < 0) {
        return EBADF;
    }
    if (offset > size_ || count > size_ - offset) {
        return EINVAL;
    }
    const auto* next = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        const ssize_t n = pwrite(fd_, next, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errno : EIO;
        }
        next += n;
        offset += static_cast<uint64_t>(n);
        count -= static_cast<size_t>(n);
    }
    return 0;
}

int ReplacingFile::Commit()
{
    if (fd_ < 0) {
        return openError_ != 0 ? openError_ : EBADF;
    }
    struct stat existing {};
    const mode_t mode = stat(path_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) ? existing.st_mode & 07777
                                                                                         : 0644 & ~CurrentUmask();
    int error = fchmod(fd_, mode) == 0 ? 0 : errno;
    if (error == 0 && modified_) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, {*modified_, 0}};
        error = futimens(fd_, times) == 0 ? 0 : errno;
    }
    if (error == 0) {
        error = fsync(fd_) == 0 ? 0 : errno;
    }
    if (close(fd_) != 0 && error == 0) {
        error = errno;
    }
    fd_ = -1;
    if (error == 0 && std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        unlink(temporary_.c_str());
    }
    return error;
}

int ReplaceFileAtomically(const std::string& path, std::string_view bytes)
{
    ReplacingFile file(path);
    if (file.Error() != 0) {
        return file.Error();
    }
    if (const int error = file.Write(bytes.data(), bytes.size()); error != 0) {
        return error;
    }
    return file.Commit();
}

FileLock::FileLock(const std::string& lockPath, bool exclusive)
{
    fd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        fd_ = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd_ < 0) {
        return;
    }
    int result;
    do {
        result = flock(fd_, exclusive ? LOCK_EX : LOCK_SH);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        close(fd_);
        fd_ = -1;
    }
}

FileLock::~FileLock()
{
    if (fd_ >= 0) {
        close(fd_);  // releases the lock
    }
}

}  // namespace kit
