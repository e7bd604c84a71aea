// Components from the binaries database: each one the stored content of kind 105 whose
// code is the component's code.
#pragma once

#include "signing/signature_check.h"
#include "transfer/component_source.h"
#include "transfer/dtm_kbd_binarios.h"

namespace torvik {

class BinariesSource : public ComponentSource {
public:
    static constexpr int kComponentKind = 105;

    // With a public key in policy, each component's content is checked against its row
    // in Fw_Assinaturas_Componentes before it takes its place.
    explicit BinariesSource(TdtmKBD_Binarios& module, signing::SignaturePolicy policy = {})
        : module_(module), policy_(std::move(policy))
    {
    }

    bool Prepare() override { return true; }  // the connection is already open
    FetchResult Fetch(const ComponentJob& job, ProgressDisplay& progress) override;

private:
    TdtmKBD_Binarios& module_;
    signing::SignaturePolicy policy_;
};

}  // namespace torvik
