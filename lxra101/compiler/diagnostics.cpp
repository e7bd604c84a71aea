#include "compiler/diagnostics.h"

#include <cstdio>

namespace lxra::compiler {

namespace {

// The text of line number `line` (1-based), without its line end.
std::string_view SourceLine(std::string_view source, int line)
{
    size_t start = 0;
    for (int i = 1; i < line; ++i) {
        const size_t end = source.find('\n', start);
        if (end == std::string_view::npos) {
            return {};
        }
        start = end + 1;
    }
    std::string_view text = source.substr(start, source.find('\n', start) - start);
    if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
    }
    return text;
}

const char* SeverityWord(Severity severity)
{
    switch (severity) {
        case Severity::Error:
            return "error";
        case Severity::Warning:
            return "warning";
        case Severity::Note:
            return "note";
    }
    return "error";
}

}  // namespace

void Diagnostics::Add(Severity severity, SourceLocation at, std::string message)
{
    if (severity == Severity::Error) {
        ++errors_;
    }
    list_.push_back(Diagnostic{severity, at, std::move(message)});
}

std::string FormatDiagnostics(const Diagnostics& diagnostics, std::string_view fileName, std::string_view source)
{
    std::string out;
    for (const Diagnostic& d : diagnostics.All()) {
        out.append(fileName);
        if (d.at.line > 0) {
            out += ':' + std::to_string(d.at.line) + ':' + std::to_string(d.at.column);
        }
        out += std::string(": ") + SeverityWord(d.severity) + ": " + d.message + '\n';
        if (d.at.line <= 0) {
            continue;
        }
        const std::string_view line = SourceLine(source, d.at.line);
        std::string caret;
        for (size_t i = 0; i + 1 < static_cast<size_t>(d.at.column) && i < line.size(); ++i) {
            caret += line[i] == '\t' ? '\t' : ' ';
        }
        out.append(line);
        out += '\n' + caret + "^\n";
    }
    return out;
}

std::string Quoted(std::string_view text)
{
    constexpr size_t kLongest = 60;
    std::string out = "'";
    for (size_t i = 0; i < text.size() && i < kLongest; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03u", c);
            out += escape;
        }
    }
    if (text.size() > kLongest) {
        out += "...";
    }
    return out + "'";
}

}  // namespace lxra::compiler
