// Ed25519 keys and signatures (pure Ed25519 with SHA-512, nettle underneath), and the
// hexadecimal form in which keys and signatures are written to files and settings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace torvik::signing {

using PrivateKey = std::array<uint8_t, 32>;  // the secret seed
using PublicKey = std::array<uint8_t, 32>;
using Signature = std::array<uint8_t, 64>;

// A fresh private key from the system's random source. Throws UpdaterError when the
// source cannot be read.
PrivateKey NewPrivateKey();
PublicKey PublicKeyOf(const PrivateKey& key);
Signature Sign(const PrivateKey& key, std::span<const uint8_t> message);
bool Verify(const PublicKey& key, std::span<const uint8_t> message, const Signature& signature);

// Lower-case hexadecimal, two digits a byte.
std::string ToHex(std::span<const uint8_t> bytes);
// Exactly out.size() bytes as 2 × out.size() hexadecimal digits (either case); false for
// anything else, out then unspecified.
bool FromHex(std::string_view text, std::span<uint8_t> out);

template <size_t N>
std::optional<std::array<uint8_t, N>> ArrayFromHex(std::string_view text)
{
    std::array<uint8_t, N> bytes{};
    if (!FromHex(text, bytes)) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace torvik::signing
