#include "tools/parse_report.h"

#include <algorithm>

#include "lxra101.h"

namespace lxra::tool {

namespace {

constexpr long kSynchronizationError = 1701;
constexpr long kUnexpectedText = 1702;
constexpr long kExpectedTermNotFound = 1703;

ParseMessage Read(LXError& error, bool warning)
{
    ParseMessage m;
    // Errors a parse records carry details; those of a parse that could not start have none
    // (and reading a detail would add it).
    char details[256];  // room for the first detail
    m.located = error.GetDetails(details, sizeof details)[0] != '\0';
    m.warning = warning;
    m.code = error.GetCode();
    char description[128];
    m.message = error.GetDescription(description, sizeof description);
    if (const char* text = error.GetStrDetail("Description"); text != nullptr && text[0] != '\0') {
        m.message += std::string(": ") + text;
    }
    if (const long id = error.GetIntDetail("ConstraintID"); id != 0) {
        m.message += " [constraint " + std::to_string(id) + "]";
    }
    if (const char* text = error.GetStrDetail("Expecting")) {
        m.expecting = text;
    }
    m.position = error.GetIntDetail("StartPos");
    m.length = error.GetIntDetail("NumChars");
    return m;
}

// Where each line starts, for line numbers by binary search.
std::vector<size_t> LineStarts(std::string_view input)
{
    std::vector<size_t> starts{0};
    for (size_t i = input.find('\n'); i != std::string_view::npos; i = input.find('\n', i + 1)) {
        starts.push_back(i + 1);
    }
    return starts;
}

}  // namespace

std::vector<ParseMessage> CollectParseMessages(LexoraAPI& api)
{
    std::vector<ParseMessage> messages;
    for (LXError* error = api.GetLastError(); error != nullptr; error = api.GetPrevError(error)) {
        messages.insert(messages.begin(), Read(*error, false));
    }
    for (LXError* warning = api.GetFirstWarning(); warning != nullptr; warning = api.GetNextWarning(warning)) {
        messages.push_back(Read(*warning, true));
    }
    std::stable_sort(messages.begin(), messages.end(), [](const ParseMessage& a, const ParseMessage& b) {
        return a.position != b.position ? a.position < b.position : !a.warning && b.warning;
    });
    return messages;
}

bool InputHasSyntaxErrors(const std::vector<ParseMessage>& messages)
{
    return std::any_of(messages.begin(), messages.end(), [](const ParseMessage& m) {
        return !m.warning || m.code == kSynchronizationError || m.code == kUnexpectedText ||
               m.code == kExpectedTermNotFound;
    });
}

std::string FormatParseMessages(const std::vector<ParseMessage>& messages, std::string_view inputName,
                                std::string_view input)
{
    const std::vector<size_t> starts = LineStarts(input);
    std::string out;
    for (const ParseMessage& m : messages) {
        const size_t pos = static_cast<size_t>(std::clamp(m.position, 0L, static_cast<long>(input.size())));
        const size_t line = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin());
        const size_t lineStart = starts[line - 1];
        std::string_view text = input.substr(lineStart);
        text = text.substr(0, text.find('\n'));
        if (!text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
        }
        out.append(inputName);
        if (m.located) {
            out += ':' + std::to_string(line) + ':' + std::to_string(pos - lineStart + 1);
        }
        out += std::string(": ") + (m.warning ? "warning " : "error ") + std::to_string(m.code) + ": " + m.message;
        if (!m.expecting.empty()) {
            out += " (expecting " + m.expecting + ")";
        }
        out += '\n';
        if (!m.located) {
            continue;
        }
        out.append(text);
        out += '\n';
        // Tabs stay tabs, so that the caret lines up in a terminal.
        for (size_t i = lineStart; i < pos && i - lineStart < text.size(); ++i) {
            out += input[i] == '\t' ? '\t' : ' ';
        }
        out += '^';
        const size_t lineEnd = lineStart + text.size();
        for (size_t i = pos + 1; i < pos + static_cast<size_t>(std::max(m.length, 1L)) && i < lineEnd; ++i) {
            out += '~';
        }
        out += '\n';
    }
    return out;
}

}  // namespace lxra::tool
