#include "transfer/component_signatures.h"

#include "base/platform/files.h"
#include "common/text.h"
#include "signing/signature_file.h"

namespace torvik {

std::string SignatureFileName(const std::string& name)
{
    return name + ".sig";
}

signing::SignaturePolicy SignaturePolicyOf(const Deployment& deployment)
{
    signing::SignaturePolicy policy;
    policy.required = deployment.requireSignatures;
    if (!deployment.publicKeyHex.empty()) {
        policy.publicKey = signing::ArrayFromHex<32>(deployment.publicKeyHex);
        if (!policy.publicKey.has_value()) {
            throw UpdaterError("The deployment's public key is not 64 hexadecimal digits.");
        }
    }
    return policy;
}

signing::FoundSignature ReadLocalSignatureFile(const std::string& path)
{
    const kit::FileRead read = kit::ReadWholeFile(path, signing::kMaxSignatureFileSize);
    switch (read.status) {
        case kit::ReadStatus::Read:
            return signing::FoundSignature::FromFileText(read.bytes, path);
        case kit::ReadStatus::Missing:
            return signing::FoundSignature::Missing("no file \"" + path + "\"");
        case kit::ReadStatus::TooLarge:
            return signing::FoundSignature::Unreadable("the signature file \"" + path + "\" is longer than " +
                                                       std::to_string(signing::kMaxSignatureFileSize) + " bytes");
        case kit::ReadStatus::NotAFile:
        case kit::ReadStatus::Failed:
            break;
    }
    return signing::FoundSignature::Unreadable("the signature file \"" + path + "\" cannot be read");
}

signing::FoundSignature ReadStoredSignature(db::Connection& connection, long code, const std::string& version)
{
    db::Query query(connection);
    query.SQL = {
        "SELECT Assinatura FROM Fw_Assinaturas_Componentes",
        "WHERE Cod_Componente_Desktop = :COD AND Versao = :VERSAO",
    };
    query.SetParameter("COD", code);
    query.SetParameter("VERSAO", version);
    std::string stored;
    try {
        query.Open();
        if (query.Eof() || query.Field("Assinatura").IsNull()) {
            return signing::FoundSignature::Missing("no row in Fw_Assinaturas_Componentes");
        }
        stored = query.Field("Assinatura").AsString();
    } catch (const std::exception& error) {
        return signing::FoundSignature::Missing("the table Fw_Assinaturas_Componentes cannot be read: " +
                                                std::string(error.what()));
    }
    const std::optional<signing::Signature> signature = signing::ArrayFromHex<64>(Trim(stored));
    if (!signature.has_value()) {
        return signing::FoundSignature::Unreadable(
            "its signature in Fw_Assinaturas_Componentes is not 128 hexadecimal digits");
    }
    signing::FoundSignature found;
    found.signature = signature;
    return found;
}

}  // namespace torvik
