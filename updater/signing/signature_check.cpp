/*
 * Builds FoundSignature values from what a source found, and decides through
 * CheckComponentSignature whether a component may be installed. The check runs in order. Without a
 * public key, everything passes. An unreadable signature is refused. A missing one is refused only
 * when the policy requires signatures. A present one is verified against the message built from
 * the name, version and digest being installed. The signature file's own component and version
 * fields serve only to word a refusal.
 */
#include "signing/signature_check.h"

#include "signing/signature_file.h"

namespace torvik::signing {

FoundSignature FoundSignature::Missing(std::string why)
{
    FoundSignature found;
    found.reason = std::move(why);
    return found;
}

FoundSignature FoundSignature::Unreadable(std::string why)
{
    // Built on Missing so the reason is stored the same way; only the unreadable flag differs.
    FoundSignature found = Missing(std::move(why));
    found.unreadable = true;
    return found;
}

FoundSignature FoundSignature::FromFileText(std::string_view text, const std::string& fileName)
{
    try {
        const SignatureFile file = ParseSignatureFile(text);
        FoundSignature found;
        found.signature = file.signature;
        found.madeForComponent = file.component;
        found.madeForVersion = file.version;
        return found;
    } catch (const SignatureFileError& error) {
        return Unreadable("the signature file \"" + fileName + "\" cannot be read: " + error.what());
    }
}

namespace {

[[noreturn]] void Refuse(const std::string& name, const std::string& version, const std::string& reason)
{
    throw SignatureRefused(
        "The component \"" + name + "\" (version " + version + ") was not installed: " + reason + ".", reason);
}

}  // namespace

void CheckComponentSignature(const SignaturePolicy& policy, const std::string& name, const std::string& version,
                             const ContentDigest& digest, const FoundSignature& found)
{
    if (!policy.Checks()) {
        return;
    }
    if (found.unreadable) {
        Refuse(name, version, found.reason);
    }
    if (!found.signature.has_value()) {
        if (policy.required) {
            Refuse(name, version, "it has no signature (" + found.reason + ") and this installation requires one");
        }
        return;
    }
    if (Verify(*policy.publicKey, SignedMessage(name, version, digest), *found.signature)) {
        return;
    }
    std::string why;
    // The file's claims only choose the wording. For example, a file saying 01.000.00001 for an
    // install of 01.000.00002 is reported as made for that version. Claims that match, or are
    // empty, fall through to the generic mismatch.
    if (!found.madeForComponent.empty() && found.madeForComponent != name) {
        why = "its signature was made for the component \"" + found.madeForComponent + "\"";
    } else if (!found.madeForVersion.empty() && found.madeForVersion != version) {
        why = "its signature was made for version " + found.madeForVersion;
    } else {
        why = "its signature does not match the file (altered, or signed with another key)";
    }
    Refuse(name, version, why);
}

}  // namespace torvik::signing
