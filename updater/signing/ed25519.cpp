/*
 * Wraps nettle's Ed25519 calls around fixed-size seed, public key and signature arrays, and
 * converts bytes to and from hexadecimal text. NewPrivateKey fills the seed from getrandom.
 * PublicKeyOf derives the public half from it. Sign recomputes that half on every call, while
 * Verify needs only the public key. FromHex refuses text whose length does not match the output
 * buffer, and any character for which kit::HexDigit returns a negative value.
 */
#include "signing/ed25519.h"

#include <nettle/eddsa.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "base/text/names.h"
#include "common/updater_error.h"

namespace torvik::signing {

PrivateKey NewPrivateKey()
{
    PrivateKey key{};
    size_t filled = 0;
    // getrandom may return fewer bytes than asked, so the loop continues until all 32 are filled.
    // EINTR retries without advancing, and any other failure throws.
    while (filled < key.size()) {
        const ssize_t got = getrandom(key.data() + filled, key.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw UpdaterError("Cannot read the system's random source: " + std::string(std::strerror(errno)));
        }
        filled += static_cast<size_t>(got);
    }
    return key;
}

PublicKey PublicKeyOf(const PrivateKey& key)
{
    PublicKey publicKey{};
    ed25519_sha512_public_key(publicKey.data(), key.data());
    return publicKey;
}

Signature Sign(const PrivateKey& key, std::span<const uint8_t> message)
{
    // The public key is derived afresh because nettle's signer takes both halves, while callers
    // keep only the seed.
    const PublicKey publicKey = PublicKeyOf(key);
    Signature signature{};
    ed25519_sha512_sign(publicKey.data(), key.data(), message.size(), message.data(), signature.data());
    return signature;
}

bool Verify(const PublicKey& key, std::span<const uint8_t> message, const Signature& signature)
{
    return ed25519_sha512_verify(key.data(), message.size(), message.data(), signature.data()) == 1;
}

std::string ToHex(std::span<const uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0f];
    }
    return text;
}

bool FromHex(std::string_view text, std::span<uint8_t> out)
{
    // The length is checked before the loop, so every pair of characters it reads exists. For
    // example, a 32-byte key needs exactly 64 characters.
    if (text.size() != out.size() * 2) {
        return false;
    }
    for (size_t i = 0; i < out.size(); ++i) {
        const int high = kit::HexDigit(text[2 * i]);
        const int low = kit::HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        // For "ab", high is 10 and low is 11, which gives 0xab.
        out[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

}  // namespace torvik::signing
