/*
 * Reads and writes the `name = hex` key files. Writing creates the private file and then the .pub
 * file, each only if absent, and removes the private file if the public one cannot be written.
 * Reading loads a whole file of up to 64 KiB through kit::ReadWholeFile and maps each read status
 * to a KeyFileError message. It then hands the text to ParseKeyText, which returns the key from
 * the first line whose name matches. The private reader first refuses a file whose mode grants any
 * group or other permission.
 */
#include "signing/key_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "base/platform/files.h"

namespace torvik::signing {
namespace {

constexpr size_t kMaxKeyFileSize = 64 * 1024;

// Strips spaces, tabs and CRs at both ends, so CR LF files and indented lines parse. Text that is
// all blanks gives an empty view.
std::string_view Blanks(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Creates path for writing only when it is not there, with the given mode, and writes
// the text to it, flushed. Returns 0 or errno.
int CreateNewFile(const std::string& path, const std::string& text, mode_t mode)
{
    // O_EXCL makes creation fail with EEXIST instead of truncating an existing key. O_NOFOLLOW
    // refuses a symbolic link as the last path component.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        return errno;
    }
    int error = 0;
    // The mode is set again in case the umask took bits that were asked for; none are
    // added beyond them.
    if (fchmod(fd, mode) != 0) {
        error = errno;
    }
    size_t written = 0;
    while (error == 0 && written < text.size()) {
        const ssize_t count = write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno != EINTR) {
            error = errno;
        } else if (count > 0) {
            written += static_cast<size_t>(count);
        }
    }
    if (error == 0 && fsync(fd) != 0) {
        error = errno;
    }
    if (close(fd) != 0 && error == 0) {
        error = errno;
    }
    // A partly written or unflushed file is unlinked rather than left behind as a truncated key.
    if (error != 0) {
        unlink(path.c_str());
    }
    return error;
}

std::array<uint8_t, 32> ReadKeyLine(const std::string& path, std::string_view wanted)
{
    const kit::FileRead read = kit::ReadWholeFile(path, kMaxKeyFileSize);
    switch (read.status) {
        case kit::ReadStatus::Read:
            break;
        case kit::ReadStatus::Missing:
        // A directory or other non-regular path is reported the same as a missing one.
        case kit::ReadStatus::NotAFile:
            throw KeyFileError("Key file " + path + ": not found");
        case kit::ReadStatus::TooLarge:
            throw KeyFileError("Key file " + path + ": too large for a key file");
        case kit::ReadStatus::Failed:
            throw KeyFileError("Key file " + path + ": cannot be read (" + std::strerror(read.error) + ")");
    }
    return ParseKeyText(read.bytes, wanted, path);
}

}  // namespace

std::array<uint8_t, 32> ParseKeyText(std::string_view text, std::string_view wanted, const std::string& fileName)
{
    // ParseKeyText is public, so it applies the same 64 KiB limit to text that did not come
    // through ReadWholeFile.
    if (text.size() > kMaxKeyFileSize) {
        throw KeyFileError("Key file " + fileName + ": too large for a key file");
    }
    size_t number = 0;
    while (!text.empty()) {
        ++number;
        const size_t end = text.find('\n');
        const std::string_view line = Blanks(text.substr(0, end));
        // The last line needs no newline: when find returns npos, the whole rest is consumed.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const size_t equals = line.find('=');
        // Blank lines, comments, lines without '=' and lines for other keys are skipped, so a
        // deployment file with other settings works. The first matching line decides: a bad value
        // there throws instead of searching further.
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos ||
            Blanks(line.substr(0, equals)) != wanted) {
            continue;
        }
        const std::optional<std::array<uint8_t, 32>> key = ArrayFromHex<32>(Blanks(line.substr(equals + 1)));
        if (!key.has_value()) {
            throw KeyFileError("Key file " + fileName + ": line " + std::to_string(number) + ": " +
                               std::string(wanted) + " must be 64 hexadecimal digits");
        }
        return *key;
    }
    throw KeyFileError("Key file " + fileName + ": no \"" + std::string(wanted) + " = …\" line");
}

void WriteKeyFiles(const std::string& privatePath, const PrivateKey& key)
{
    const std::string publicPath = privatePath + ".pub";
    // The .pub path is checked before anything is created, so a leftover public file stops the run
    // before a new private key is written beside it.
    if (access(publicPath.c_str(), F_OK) == 0) {
        throw KeyFileError("Key file " + publicPath + ": already exists (a key is never overwritten)");
    }
    int error = CreateNewFile(
        privatePath,
        "# Ed25519 private key for signing components: keep it secret.\nprivate_key = " + ToHex(key) + "\n",
        S_IRUSR | S_IWUSR);
    if (error != 0) {
        throw KeyFileError(
            "Key file " + privatePath + ": " +
            (error == EEXIST ? std::string("already exists (a key is never overwritten)") : std::strerror(error)));
    }
    // CreateNewFile's fchmod sets 0644 exactly, even if the umask had removed bits.
    error = CreateNewFile(publicPath, "public_key = " + ToHex(PublicKeyOf(key)) + "\n", 0644);
    if (error != 0) {
        // The private file is removed so that a failed run leaves no key without its public half,
        // and a rerun can start over.
        unlink(privatePath.c_str());
        throw KeyFileError("Key file " + publicPath + ": " + std::strerror(error));
    }
}

PrivateKey ReadPrivateKeyFile(const std::string& path)
{
    struct stat status {};
    // Any group or other bit is refused; for example, mode 0640 fails here. If stat itself fails,
    // this check is skipped and ReadKeyLine reports the file as missing or unreadable.
    if (stat(path.c_str(), &status) == 0 && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        throw KeyFileError("Key file " + path + ": others may read it; allow its owner only (chmod 600)");
    }
    return ReadKeyLine(path, "private_key");
}

PublicKey ReadPublicKeyFile(const std::string& path)
{
    return ReadKeyLine(path, "public_key");
}

}  // namespace torvik::signing
