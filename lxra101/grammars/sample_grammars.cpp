#include "grammars/sample_grammars.h"

namespace lxra::grammars {

std::span<const SampleGrammar> SampleGrammars()
{
    static constexpr SampleGrammar kGrammars[] = {
        {"json-built.gmr", BuildJson},
        {"arithmetic-built.gmr", BuildArithmetic},
        {"edge-cases-built.gmr", BuildEdgeCases},
    };
    return kGrammars;
}

}  // namespace lxra::grammars
