// What the compiler has to say about a grammar source: errors (no image is written),
// warnings and notes, each at a line and column, printed as
//
//   json.lxg:12:17: error: undefined symbol 'valu'
//       value = object | valu ;
//                        ^
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compiler/grammar_source.h"

namespace lxra::compiler {

enum class Severity { Error, Warning, Note };

struct Diagnostic {
    Severity severity = Severity::Error;
    SourceLocation at;
    std::string message;
};

class Diagnostics {
public:
    void Error(SourceLocation at, std::string message) { Add(Severity::Error, at, std::move(message)); }
    void Warning(SourceLocation at, std::string message) { Add(Severity::Warning, at, std::move(message)); }
    // Adds to the error or warning before it (another place that takes part).
    void Note(SourceLocation at, std::string message) { Add(Severity::Note, at, std::move(message)); }

    bool HasErrors() const { return errors_ > 0; }
    const std::vector<Diagnostic>& All() const { return list_; }

private:
    void Add(Severity severity, SourceLocation at, std::string message);

    std::vector<Diagnostic> list_;
    int errors_ = 0;
};

// Every diagnostic as FILE:LINE:COLUMN: severity: message, followed by the source line
// and a caret under the column (tabs kept, so the caret lines up in a terminal).
std::string FormatDiagnostics(const Diagnostics& diagnostics, std::string_view fileName, std::string_view source);

// A name or text as messages quote it: printable characters as they are, others
// escaped, long texts shortened.
std::string Quoted(std::string_view text);

}  // namespace lxra::compiler
