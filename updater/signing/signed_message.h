// What a component's signature covers: the component's name and version and the SHA-256
// digest of the exact bytes the updater installs (for a stored package, the package
// file). Signing the digest rather than the file lets the updater check a component of
// any size as its bytes arrive, in constant memory; naming the component and the version
// in the message keeps an old signed file from being replayed as a newer version or as
// another component.
//
// The message, byte by byte:
//   "TORVIK COMPONENT SIGNATURE 1" and a NUL byte   (29 bytes: the format's label)
//   the name's length, 4 bytes big-endian, then the name's bytes (UTF-8, as the
//     component table spells it, "\" kept)
//   the version's length, 4 bytes big-endian, then the version's bytes ("01.002.00003")
//   the 32 bytes of the contents' SHA-256 digest
//
// SHA-256 rather than SHA-512: processors with SHA instructions hash it several times
// faster, and the check runs as the bytes arrive.
#pragma once

#include <nettle/sha2.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace torvik::signing {

using ContentDigest = std::array<uint8_t, 32>;

// The SHA-256 digest of a component's bytes, fed as they arrive.
class ContentHasher {
public:
    ContentHasher();
    void Update(const void* bytes, size_t count);
    // The digest of everything fed; the hasher starts again empty.
    ContentDigest Finish();

private:
    sha256_ctx context_;
};

// The message that is signed for the component name at version with the given contents.
std::vector<uint8_t> SignedMessage(std::string_view name, std::string_view version, const ContentDigest& digest);

}  // namespace torvik::signing
