#include "grammars/sample_grammars.h"

namespace lxra::grammars {

std::span<const SampleGrammar> SampleGrammars()
{
    static constexpr SampleGrammar kGrammars[] = {
        {"json.gmr", BuildJson},
        {"arithmetic.gmr", BuildArithmetic},
        {"edge-cases.gmr", BuildEdgeCases},
    };
    return kGrammars;
}

}  // namespace lxra::grammars
