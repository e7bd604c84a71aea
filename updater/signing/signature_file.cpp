#include "signing/signature_file.h"

#include <optional>

namespace torvik::signing {
namespace {

constexpr std::string_view kFirstLine = "torvik-signature 1";

std::string_view TrimBlanks(std::string_view text)
{
    // Only spaces and tabs are trimmed here. A trailing CR is removed earlier, per line, and other
    // control characters are refused before trimming.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

[[noreturn]] void Refuse(size_t line, const std::string& reason)
{
    throw SignatureFileError("line " + std::to_string(line) + ": " + reason);
}

}  // namespace

std::string FormatSignatureFile(const SignatureFile& file)
{
    return std::string(kFirstLine) + "\ncomponent = " + file.component + "\nversion = " + file.version +
           "\ned25519 = " + ToHex(file.signature) + "\n";
}

SignatureFile ParseSignatureFile(std::string_view text)
{
    // The size limit is checked before any parsing, so a 4097-byte text is refused even if its
    // lines are valid.
    if (text.size() > kMaxSignatureFileSize) {
        throw SignatureFileError("longer than " + std::to_string(kMaxSignatureFileSize) + " bytes");
    }
    std::optional<std::string> component;
    std::optional<std::string> version;
    std::optional<Signature> signature;
    size_t number = 0;
    while (!text.empty()) {
        ++number;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Only one trailing CR is dropped. CR LF line ends therefore work, while a CR anywhere
        // else fails the control-character check.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        for (const char c : line) {
            // The cast makes bytes 0x80 and above, as in UTF-8 names, compare as large values
            // rather than as negative ones.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
                Refuse(number, "control character");
            }
        }
        // The header is compared exactly, with no trimming and no blank lines allowed before it.
        if (number == 1) {
            if (line != kFirstLine) {
                Refuse(number, "not a signature file (expected \"" + std::string(kFirstLine) + "\")");
            }
            continue;
        }
        if (TrimBlanks(line).empty()) {
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            Refuse(number, "no \"=\"");
        }
        const std::string_view key = TrimBlanks(line.substr(0, equals));
        const std::string_view value = TrimBlanks(line.substr(equals + 1));
        if (key == "component" || key == "version") {
            // component and version share the duplicate check through a reference to whichever
            // optional matches the key.
            std::optional<std::string>& field = key == "component" ? component : version;
            if (field.has_value()) {
                Refuse(number, "\"" + std::string(key) + "\" given twice");
            }
            field = std::string(value);
        } else if (key == "ed25519") {
            if (signature.has_value()) {
                Refuse(number, "\"ed25519\" given twice");
            }
            // On bad hex, ArrayFromHex returns nullopt, which leaves signature empty for the next
            // line to refuse.
            signature = ArrayFromHex<64>(value);
            if (!signature.has_value()) {
                Refuse(number, "the signature is not 128 hexadecimal digits");
            }
        } else {
            Refuse(number, "unknown key \"" + std::string(key) + "\"");
        }
    }
    if (number == 0) {
        throw SignatureFileError("empty");
    }
    if (!component.has_value() || !version.has_value() || !signature.has_value()) {
        // When several fields are missing, the first of component, version and ed25519 is named.
        const char* missing = !component.has_value() ? "component" : !version.has_value() ? "version" : "ed25519";
        throw SignatureFileError("no \"" + std::string(missing) + "\" line");
    }
    return SignatureFile{*component, *version, *signature};
}

}  // namespace torvik::signing
