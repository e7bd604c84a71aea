// The signature file "NAME.sig" that lies beside a component on the FTP server and in the
// shared folder. A short text, LF or CR LF line ends:
//
//   torvik-signature 1
//   component = Relatorios\vendas.rpt
//   version = 01.002.00003
//   ed25519 = <128 hexadecimal digits: the 64-byte signature>
//
// The first line names the format; then each key once, in any order, blanks around keys
// and values ignored. The signature is over the message of signed_message.h; component
// and version repeat what it was made for, so that a refusal can say which component or
// version the file really belongs to. The updater never trusts them: it checks the
// signature against the name and version it is installing.
#pragma once

#include <string>
#include <string_view>

#include "common/updater_error.h"
#include "signing/ed25519.h"

namespace torvik::signing {

// Longer files are refused unread: a real one is a few hundred bytes.
constexpr size_t kMaxSignatureFileSize = 4096;

class SignatureFileError : public UpdaterError {
public:
    using UpdaterError::UpdaterError;
};

struct SignatureFile {
    std::string component;
    std::string version;
    Signature signature{};
};

std::string FormatSignatureFile(const SignatureFile& file);

// Throws SignatureFileError naming the line at fault for anything the format does not
// allow: too long, another first line, an unknown, repeated or missing key, a line
// without "=", a control character or NUL, a signature that is not 128 hex digits.
SignatureFile ParseSignatureFile(std::string_view text);

}  // namespace torvik::signing
