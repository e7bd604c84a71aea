// The decision whether a fetched component may be installed: with a public key in the
// deployment, its signature must be present and good (or, with require_signatures off,
// may be missing); a bad or unreadable signature is never accepted. Without a public key
// nothing is checked, and the sources do not even look for signatures.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/updater_error.h"
#include "signing/ed25519.h"
#include "signing/signed_message.h"

namespace torvik::signing {

struct SignaturePolicy {
    std::optional<PublicKey> publicKey;  // none: components are installed unchecked
    bool required = false;               // a component without a signature is refused

    bool Checks() const { return publicKey.has_value(); }
};

// The signature a source found for a component, or why it found none.
struct FoundSignature {
    std::optional<Signature> signature;
    // From a signature file: what it says it was made for ("" when not known).
    std::string madeForComponent;
    std::string madeForVersion;
    // No signature: why ("no file "x.sig" in the shared folder"). With unreadable set, a
    // signature was there but could not be read: refused like a bad one.
    std::string reason;
    bool unreadable = false;

    static FoundSignature Missing(std::string why);
    static FoundSignature Unreadable(std::string why);
    // A signature file's text (named fileName in messages); an unreadable file gives
    // Unreadable with the parser's reason.
    static FoundSignature FromFileText(std::string_view text, const std::string& fileName);
};

// The component may not be installed; the message names it and says why.
class SignatureRefused : public UpdaterError {
public:
    SignatureRefused(const std::string& message, std::string reason) : UpdaterError(message), reason_(std::move(reason))
    {
    }
    // Why, without the component ("its signature was made for version 01.000.00001").
    const std::string& Reason() const { return reason_; }

private:
    std::string reason_;
};

// Throws SignatureRefused when policy does not let the component name at version, whose
// bytes have digest, be installed with what was found.
void CheckComponentSignature(const SignaturePolicy& policy, const std::string& name, const std::string& version,
                             const ContentDigest& digest, const FoundSignature& found);

}  // namespace torvik::signing
