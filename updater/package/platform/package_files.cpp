/*
 * Implements the package's files with POSIX calls. InputFile reads a volume or a packed file
 * through a file descriptor, retries interrupted reads and checks each skip against the file's
 * current size. OutputFile passes its work to kit::ReplacingFile and turns that class's error
 * numbers into UpdaterError messages. FileModificationTime stats a path. Every error message
 * carries the path and the strerror text.
 */
#include "package/platform/package_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/updater_error.h"

namespace torvik::package {
namespace {

std::string Reason(int error)
{
    return std::strerror(error);
}

}  // namespace

InputFile::InputFile(const std::string& path)
{
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    // A folder can be opened read-only, so fstat is what rejects it, reported as EISDIR.
    if (fd_ < 0 || fstat(fd_, &status) != 0 || S_ISDIR(status.st_mode)) {
        // The error is picked before close runs, since close may change errno.
        const int error = fd_ < 0 ? errno : (S_ISDIR(status.st_mode) ? EISDIR : errno);
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = -1;
        throw UpdaterError("Cannot open file \"" + path + "\". " + Reason(error));
    }
    size_ = static_cast<uint64_t>(status.st_size);
    modified_ = status.st_mtim.tv_sec;
    // Packages and packed files are read once from start to end.
    posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

InputFile::~InputFile()
{
    if (fd_ >= 0) {
        close(fd_);
    }
}

size_t InputFile::Read(void* buffer, size_t count)
{
    auto* next = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    // Reads until count is met or the file ends; EINTR is retried, while any other error sets
    // failed_ and returns the bytes read so far.
    while (done < count && !failed_) {
        const ssize_t n = read(fd_, next + done, count - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            failed_ = true;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    // position_ tracks the offset for Skip's bounds check.
    position_ += done;
    return done;
}

bool InputFile::Skip(uint64_t count)
{
    // A file that grew since it was opened may be skipped into; one that shrank may not.
    struct stat status {};
    // If fstat fails, the size from the open is used.
    const uint64_t size = fstat(fd_, &status) == 0 ? static_cast<uint64_t>(status.st_size) : size_;
    // The comparison is arranged so it cannot overflow: with size 100, position 90 and count 20,
    // 90 > 80 refuses the skip.
    if (failed_ || count > size || position_ > size - count) {
        return false;
    }
    if (lseek(fd_, static_cast<off_t>(position_ + count), SEEK_SET) < 0) {
        failed_ = true;
        return false;
    }
    position_ += count;
    return true;
}

OutputFile::OutputFile(std::string path) : file_(std::move(path))
{
    if (file_.Error() != 0) {
        throw UpdaterError("Cannot create file \"" + file_.Path() + "\". " + Reason(file_.Error()));
    }
}

void OutputFile::Fail(const char* what, int error) const
{
    throw UpdaterError(std::string("Cannot ") + what + " file \"" + file_.Path() + "\". " + Reason(error));
}

void OutputFile::Write(const void* bytes, size_t count)
{
    if (const int error = file_.Write(bytes, count); error != 0) {
        Fail("write", error);
    }
}

void OutputFile::WriteAt(uint64_t offset, const void* bytes, size_t count)
{
    if (const int error = file_.WriteAt(offset, bytes, count); error != 0) {
        Fail("write", error);
    }
}

void OutputFile::Commit()
{
    if (const int error = file_.Commit(); error != 0) {
        Fail("write", error);
    }
}

std::optional<time_t> FileModificationTime(const std::string& path)
{
    struct stat status {};
    // A folder reports no modification time.
    if (stat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) {
        return std::nullopt;
    }
    return status.st_mtim.tv_sec;
}

}  // namespace torvik::package
