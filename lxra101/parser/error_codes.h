// The error codes the parser engine records or posts (their messages are in the runtime's
// table, core/error_messages.h).
#pragma once

namespace lxra {

constexpr long kErrorInternal = 1001;
constexpr long kErrorUnresolvedSymbol = 1002;
constexpr long kErrorExternalNotRegistered = 1003;
constexpr long kErrorStackExhausted = 1004;
constexpr long kErrorParseFailed = 1005;
constexpr long kErrorEndOfFileExpected = 1006;
constexpr long kErrorStartSymbol = 1008;
constexpr long kErrorSymbolFunction = 1009;
constexpr long kErrorNoDelimiter = 1010;
constexpr long kErrorParseAborted = 1099;
constexpr long kErrorInvalidGrammar = 1105;
constexpr long kErrorMemory = 1250;
constexpr long kErrorTreeMemory = 1257;
constexpr long kErrorNoInput = 1601;
constexpr long kErrorUserDefined = 1700;

}  // namespace lxra
