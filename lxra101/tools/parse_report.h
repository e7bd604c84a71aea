// The errors and warnings of a parse as compilers show them: each at its line and
// column, with the input line and a caret under the place (tildes under the rest of what
// it covers on that line):
//
//   broken.stm:3:7: warning 1701: Synchronization parse error (expecting expression)
//   print a + * 2;
//         ^~~~~~~
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class LexoraAPI;

namespace lxra::tool {

struct ParseMessage {
    bool warning = false;
    long code = 0;
    std::string message;    // the code's message, with the record's description and constraint id
    std::string expecting;  // "" when the record names nothing
    bool located = false;   // a record of the parse: it has a place in the input
    long position = 0;      // StartPos
    long length = 0;        // NumChars
};

// The errors and warnings of the runtime object, in the order of their positions (errors
// before warnings at the same place).
std::vector<ParseMessage> CollectParseMessages(LexoraAPI& api);

// Whether the input does not follow the grammar: an error, or a warning of text the parser
// had to skip or a term it found missing (1701, 1702, 1703).
bool InputHasSyntaxErrors(const std::vector<ParseMessage>& messages);

// Each message as FILE:LINE:COLUMN: error|warning CODE: message (expecting ...), then
// the input line and the caret. Positions outside the input are shown at its end; an
// error without a place (a start symbol that is not there) is FILE: error CODE: message.
std::string FormatParseMessages(const std::vector<ParseMessage>& messages, std::string_view inputName,
                                std::string_view input);

}  // namespace lxra::tool
