/*
 * Hashes component bytes with nettle's SHA-256 through ContentHasher and builds the signed
 * message. The message is the label, then the name and the version each prefixed by its length as
 * 4 big-endian bytes, then the 32-byte digest. Feeding the hasher in any number of pieces gives
 * the same digest.
 */
#include "signing/signed_message.h"

#include <string_view>

namespace torvik::signing {
namespace {

// The explicit length of 29 keeps the trailing NUL, which constructing the view from the literal
// alone would stop before.
constexpr std::string_view kLabel{"TORVIK COMPONENT SIGNATURE 1\0", 29};

void AppendCounted(std::vector<uint8_t>& message, std::string_view text)
{
    const auto length = static_cast<uint32_t>(text.size());
    // Shifts 24, 16, 8 and 0 emit the most significant byte first. A 10-byte name gives 00 00 00
    // 0a.
    for (int shift = 24; shift >= 0; shift -= 8) {
        message.push_back(static_cast<uint8_t>(length >> shift));
    }
    message.insert(message.end(), text.begin(), text.end());
}

}  // namespace

ContentHasher::ContentHasher()
{
    sha256_init(&context_);
}

void ContentHasher::Update(const void* bytes, size_t count)
{
    sha256_update(&context_, count, static_cast<const uint8_t*>(bytes));
}

ContentDigest ContentHasher::Finish()
{
    ContentDigest digest{};
    sha256_digest(&context_, digest.size(), digest.data());  // also starts the context again
    return digest;
}

std::vector<uint8_t> SignedMessage(std::string_view name, std::string_view version, const ContentDigest& digest)
{
    std::vector<uint8_t> message(kLabel.begin(), kLabel.end());
    AppendCounted(message, name);
    AppendCounted(message, version);
    message.insert(message.end(), digest.begin(), digest.end());
    return message;
}

}  // namespace torvik::signing
