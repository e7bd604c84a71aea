// Where each source finds a component's signature, and the deployment's signature
// settings. The FTP server and the shared folder hold "NAME.sig" beside the component
// (signing/signature_file.h); the binaries database holds the table
// Fw_Assinaturas_Componentes (Cod_Componente_Desktop, Versao, Assinatura: the signature
// as 128 hexadecimal digits) beside the binaries table. Sources look for signatures only
// when the deployment names a public key.
#pragma once

#include <string>

#include "platform/database/database.h"
#include "settings/cipher/deployment.h"
#include "signing/signature_check.h"

namespace torvik {

// The signature file's name for a component ("Vendas.exe" -> "Vendas.exe.sig").
std::string SignatureFileName(const std::string& name);

// The policy of a deployment: its public key, if any, and its require_signatures.
// Throws UpdaterError for a key that is not 64 hexadecimal digits.
signing::SignaturePolicy SignaturePolicyOf(const Deployment& deployment);

// The signature file at path, read with its size bounded: missing when there is none.
signing::FoundSignature ReadLocalSignatureFile(const std::string& path);

// The stored signature of the component code at version, from the binaries database.
// A table that cannot be read counts as no signature, with the reason.
signing::FoundSignature ReadStoredSignature(db::Connection& connection, long code, const std::string& version);

}  // namespace torvik
