/*
 * Computes a file's SHA-256 by reading it in 256 KiB chunks into a ContentHasher, so memory stays
 * constant for any file size. It then signs the message that binds the given name and version to
 * that digest.
 */
#include "signing/file_signature.h"

#include <vector>

#include "package/platform/package_files.h"

namespace torvik::signing {

ContentDigest DigestOfFile(const std::string& path)
{
    package::InputFile input(path);
    ContentHasher hasher;
    std::vector<char> chunk(256 * 1024);
    size_t count = 0;
    while ((count = input.Read(chunk.data(), chunk.size())) > 0) {
        hasher.Update(chunk.data(), count);
    }
    // A failed read ends the loop the same way end of file does, so failure is checked only
    // afterwards.
    if (input.Failed()) {
        throw UpdaterError("Cannot read \"" + path + "\".");
    }
    return hasher.Finish();
}

SignatureFile SignFile(const PrivateKey& key, const std::string& path, const std::string& name,
                       const std::string& version)
{
    return SignatureFile{name, version, Sign(key, SignedMessage(name, version, DigestOfFile(path)))};
}

}  // namespace torvik::signing
