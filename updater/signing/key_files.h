// Key files as `torvik-publish keygen` writes them: `key = value` lines like the
// deployment file's, so that the public key's line can be pasted into a deployment file
// as it is.
//
//   KEYFILE      "private_key = " and the 32-byte seed as 64 hexadecimal digits; created
//                readable and writable by its owner only, never over an existing file
//   KEYFILE.pub  "public_key = " and 64 hexadecimal digits
//
// Lines starting with "#" and blank lines are skipped; a public key is also read from a
// deployment file, which holds the same line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/updater_error.h"
#include "signing/ed25519.h"

namespace torvik::signing {

class KeyFileError : public UpdaterError {
public:
    using UpdaterError::UpdaterError;
};

// Writes both files, each flushed to disk. Throws KeyFileError naming the file when
// either exists already or cannot be written (the private one is then removed).
void WriteKeyFiles(const std::string& privatePath, const PrivateKey& key);

// The key of the file's `private_key` or `public_key` line. Throws KeyFileError naming the
// file: not found, too large (over 64 KiB), no such line, or a value that is not 64
// hexadecimal digits. A private key file that others may read is refused.
PrivateKey ReadPrivateKeyFile(const std::string& path);
PublicKey ReadPublicKeyFile(const std::string& path);

// The 32-byte key of the line `wanted = …` of a key file's text, named fileName in the
// errors; throws KeyFileError as the readers above.
std::array<uint8_t, 32> ParseKeyText(std::string_view text, std::string_view wanted, const std::string& fileName);

}  // namespace torvik::signing
