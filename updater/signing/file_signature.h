// Signing and checking a file on disk, as the publishing tool does: the file's digest read
// in pieces, in constant memory.
#pragma once

#include <string>

#include "signing/signature_file.h"
#include "signing/signed_message.h"

namespace torvik::signing {

// The SHA-256 digest of the file's bytes. Throws UpdaterError naming the file when it
// cannot be opened or read.
ContentDigest DigestOfFile(const std::string& path);

// The signature file for the file's bytes as the component name at version.
SignatureFile SignFile(const PrivateKey& key, const std::string& path, const std::string& name,
                       const std::string& version);

}  // namespace torvik::signing
