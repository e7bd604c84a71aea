// Components from the binaries database: each one the stored content of kind 105 whose
// code is the component's code.
#pragma once

#include "transfer/component_source.h"
#include "transfer/dtm_kbd_binarios.h"

namespace torvik {

class BinariesSource : public ComponentSource {
public:
    static constexpr int kComponentKind = 105;

    explicit BinariesSource(TdtmKBD_Binarios& module) : module_(module) {}

    bool Prepare() override { return true; }  // the connection is already open
    FetchResult Fetch(const ComponentJob& job, ProgressDisplay& progress) override;

private:
    TdtmKBD_Binarios& module_;
};

}  // namespace torvik
