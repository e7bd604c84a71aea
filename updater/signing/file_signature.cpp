#include "signing/file_signature.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace torvik::signing {

ContentDigest DigestOfFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw UpdaterError("Cannot read \"" + path + "\": " + std::strerror(errno) + ".");
    }
    ContentHasher hasher;
    std::vector<char> chunk(256 * 1024);
    while (true) {
        const ssize_t count = read(fd, chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            const int error = errno;
            close(fd);
            throw UpdaterError("Cannot read \"" + path + "\": " + std::strerror(error) + ".");
        }
        if (count == 0) {
            break;
        }
        hasher.Update(chunk.data(), static_cast<size_t>(count));
    }
    close(fd);
    return hasher.Finish();
}

SignatureFile SignFile(const PrivateKey& key, const std::string& path, const std::string& name,
                       const std::string& version)
{
    return SignatureFile{name, version, Sign(key, SignedMessage(name, version, DigestOfFile(path)))};
}

}  // namespace torvik::signing
