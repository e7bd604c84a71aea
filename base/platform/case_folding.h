// The C library's Unicode case tables, for comparing names without letter case.
#pragma once

namespace kit {

// The character's simple case folding (one character for one), from the C library's
// Unicode tables whatever locale the process runs in: through the capital, so that letters
// with several small forms (final sigma, long s, the Kelvin sign) meet. Without the tables
// (no C.UTF-8 locale), the Latin-1 letters still fold. ASCII never needs this.
char32_t FoldCaseWithSystemTables(char32_t c);

}  // namespace kit
