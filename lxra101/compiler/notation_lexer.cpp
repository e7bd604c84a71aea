#include "compiler/notation_lexer.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "lxra101/literal_text.h"

namespace lxra::compiler {

namespace {

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigitChar(char c)
{
    return c >= '0' && c <= '9';
}

bool IsNameStart(char c)
{
    return IsLetter(c) || c == '_';
}

bool IsNameChar(char c)
{
    return IsLetter(c) || IsDigitChar(c) || c == '_';
}

bool IsReservedChar(char c)
{
    return IsNameChar(c) || c == '-';
}

// The text of a double-quoted literal (src holds it with both quotes) as the runtime
// translates it. The lexer has checked every escape, so translation cannot fail.
std::string Translate(const std::string& quoted)
{
    std::vector<char> out(quoted.size() + 2);
    const long length = TranslateLiteralExp(quoted.c_str(), out.data(), static_cast<long>(out.size()));
    return std::string(out.data(), static_cast<size_t>(length));
}

}  // namespace

bool IsBareName(std::string_view name)
{
    if (name.empty()) {
        return false;
    }
    if (name.front() == '<') {
        if (name.size() < 3 || name.back() != '>') {
            return false;
        }
        for (char c : name.substr(1, name.size() - 2)) {
            if (!IsReservedChar(c)) {
                return false;
            }
        }
        return true;
    }
    if (!IsNameStart(name.front())) {
        return false;
    }
    for (char c : name) {
        if (!IsNameChar(c)) {
            return false;
        }
    }
    return true;
}

void Lexer::Advance(size_t n)
{
    for (size_t i = 0; i < n && pos_ < source_.size(); ++i, ++pos_) {
        if (source_[pos_] == '\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
    }
}

Token Lexer::Invalid(SourceLocation at, std::string message)
{
    diagnostics_.Error(at, std::move(message));
    Token token;
    token.kind = TokenKind::Invalid;
    token.at = at;
    return token;
}

void Lexer::SkipSpaceAndComments()
{
    while (!AtEnd()) {
        const char c = Peek();
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            Advance();
        } else if (c == '/' && Peek(1) == '/') {
            while (!AtEnd() && Peek() != '\n') {
                Advance();
            }
        } else if (c == '/' && Peek(1) == '*') {
            const SourceLocation at = Here();
            Advance(2);
            while (!AtEnd() && !(Peek() == '*' && Peek(1) == '/')) {
                Advance();
            }
            if (AtEnd()) {
                diagnostics_.Error(at, "comment not closed: '/*' without '*/'");
                return;
            }
            Advance(2);
        } else {
            return;
        }
    }
}

Token Lexer::ReadQuoted(char quote, TokenKind kind, SourceLocation at)
{
    const bool escapes = quote != '\'';
    std::string raw(1, '"');
    Advance();
    while (true) {
        if (AtEnd() || Peek() == '\n') {
            return Invalid(at, std::string(quote == '`' ? "name" : "string") + " not closed on its line (" + quote +
                                   " missing); write \\n for a line feed");
        }
        const char c = Peek();
        if (c == '\0') {
            return Invalid(Here(), "NUL byte in the source; write \\0 for it");
        }
        if (c == quote) {
            Advance();
            break;
        }
        if (escapes && c == '\\') {
            const SourceLocation escapeAt = Here();
            Advance();
            if (AtEnd() || Peek() == '\n' || Peek() == '\0') {
                return Invalid(escapeAt, "a backslash must be followed by the character it escapes");
            }
            if (IsDigitChar(Peek())) {
                int value = 0;
                std::string digits;
                while (digits.size() < 3 && IsDigitChar(Peek())) {
                    value = value * 10 + (Peek() - '0');
                    digits += Peek();
                    Advance();
                }
                if (value > 255) {
                    return Invalid(escapeAt, "escape \\" + digits + " is not a byte (0 to 255)");
                }
                raw += '\\' + digits;
                continue;
            }
            // The runtime's escapes take the character after the backslash for itself,
            // a back quote included; a double quote must stay escaped for it. A letter
            // is taken for itself too, which is rarely what "\f" or "\v" was written for.
            const char escaped = Peek();
            if (IsLetter(escaped) && escaped != 'n' && escaped != 'r' && escaped != 't') {
                diagnostics_.Warning(escapeAt, std::string("'\\") + escaped + "' is the letter '" + escaped +
                                                   "': the escapes are \\n, \\r, \\t and decimal byte values "
                                                   "such as \\12");
            }
            raw += '\\';
            raw += Peek();
            Advance();
            continue;
        }
        if (escapes && c == '"') {
            raw += "\\\"";  // a double quote inside a back-quoted name
        } else {
            raw += c;
        }
        Advance();
    }
    Token token;
    token.kind = kind;
    token.at = at;
    token.quoted = quote == '`';
    if (escapes) {
        token.text = Translate(raw + '"');
    } else {
        token.text = raw.substr(1);
    }
    if (token.quoted && token.text.empty()) {
        return Invalid(at, "a name cannot be empty");
    }
    return token;
}

Token Lexer::ReadNumber(SourceLocation at)
{
    const size_t start = pos_;
    if (Peek() == '-') {
        Advance();
    }
    int base = 10;
    if (Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
        base = 16;
        Advance(2);
    }
    while (IsNameChar(Peek())) {
        Advance();
    }
    const std::string text(source_.substr(start, pos_ - start));
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, base);
    if (end != text.c_str() + text.size() || errno != 0 || (base == 16 && text.size() <= 2)) {
        return Invalid(at, "not a number: " + Quoted(text));
    }
    // Operands are 32-bit words; hexadecimal numbers may use every bit (flags).
    if (value < INT32_MIN || value > (base == 16 ? static_cast<long long>(UINT32_MAX) : INT32_MAX)) {
        return Invalid(at, "number out of range for a 32-bit operand: " + text);
    }
    Token token;
    token.kind = TokenKind::Number;
    token.at = at;
    token.number = static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(value)));
    return token;
}

Token Lexer::Next()
{
    SkipSpaceAndComments();
    const SourceLocation at = Here();
    if (AtEnd()) {
        Token token;
        token.at = at;
        return token;
    }
    const char c = Peek();
    const auto single = [&](TokenKind kind, size_t length = 1) {
        Advance(length);
        Token token;
        token.kind = kind;
        token.at = at;
        return token;
    };
    if (IsNameStart(c) || c == '<') {
        const size_t start = pos_;
        if (c == '<') {
            Advance();
            while (IsReservedChar(Peek())) {
                Advance();
            }
            if (Peek() != '>' || pos_ == start + 1) {
                return Invalid(at, "a reserved name is letters, digits, '_' or '-' between '<' and '>', as in <START>");
            }
            Advance();
        } else {
            while (IsNameChar(Peek())) {
                Advance();
            }
        }
        Token token = single(TokenKind::Name, 0);
        token.text = std::string(source_.substr(start, pos_ - start));
        return token;
    }
    if (IsDigitChar(c) || (c == '-' && IsDigitChar(Peek(1)))) {
        return ReadNumber(at);
    }
    switch (c) {
        case '"':
            return ReadQuoted('"', TokenKind::String, at);
        case '\'':
            return ReadQuoted('\'', TokenKind::String, at);
        case '`':
            return ReadQuoted('`', TokenKind::Name, at);
        case '@': {
            Advance();
            const size_t start = pos_;
            while (IsNameChar(Peek())) {
                Advance();
            }
            if (pos_ == start) {
                return Invalid(at, "'@' must be followed by a word, as in @terminal");
            }
            Token token;
            token.kind = TokenKind::Builtin;
            token.at = at;
            token.text = std::string(source_.substr(start, pos_ - start));
            token.callsRightAway = Peek() == '(';
            return token;
        }
        case '=':
            return Peek(1) == '=' ? single(TokenKind::EqualEqual, 2) : single(TokenKind::Equals);
        case '!':
            return Peek(1) == '=' ? single(TokenKind::BangEqual, 2) : single(TokenKind::Bang);
        case '.':
            return Peek(1) == '.' ? single(TokenKind::DotDot, 2) : single(TokenKind::Dot);
        case ';':
            return single(TokenKind::Semicolon);
        case '|':
            return single(TokenKind::Bar);
        case '(':
            return single(TokenKind::LeftParen);
        case ')':
            return single(TokenKind::RightParen);
        case '{':
            return single(TokenKind::LeftBrace);
        case '}':
            return single(TokenKind::RightBrace);
        case ',':
            return single(TokenKind::Comma);
        case '*':
            return single(TokenKind::Star);
        case '+':
            return single(TokenKind::Plus);
        case '?':
            return single(TokenKind::Question);
        case '%':
            return single(TokenKind::Percent);
        case '~':
            return single(TokenKind::Tilde);
        case '^':
            return single(TokenKind::Caret);
        default:
            break;
    }
    Advance();
    if (c == '\0') {
        return Invalid(at, "NUL byte in the source");
    }
    const unsigned char byte = static_cast<unsigned char>(c);
    return Invalid(at, byte >= 0x20 && byte < 0x7f ? std::string("unexpected character '") + c + "'"
                                                   : "unexpected byte " + std::to_string(byte));
}

}  // namespace lxra::compiler
