// Version texts: VV.RRR.BBBBB, three zero-padded groups of decimal digits that compare
// as text; "00.000.00000" is the version of a component never recorded here.
#pragma once

#include <string>
#include <string_view>

namespace torvik {

inline constexpr const char* kVersaoNaoRegistrada = "00.000.00000";

// The display form of a version: the groups at characters 1-2, 4-6 and 8-12 as numbers
// without leading zeros, joined by "." ("01.002.00345" gives "1.2.345"); a group that is
// not a number (or missing, in a short text) counts 0, so "" gives "0.0.0".
std::string Formata_Versao(std::string_view version);

}  // namespace torvik
