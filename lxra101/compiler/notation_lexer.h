// Splits grammar source text into tokens. Strings come out translated: double-quoted
// ones and back-quoted names with the escapes literals use at run time (\n \r \t, one to
// three decimal digits for a byte, a backslash before any other character for that
// character), single-quoted ones as they stand.
#pragma once

#include <string>
#include <string_view>

#include "compiler/diagnostics.h"

namespace lxra::compiler {

enum class TokenKind {
    End,
    Name,        // identifier, <reserved>, or `any name`
    String,      // "..." or '...'
    Number,      // 12, -3, 0x40
    Builtin,     // @word
    Equals,      // =
    Semicolon,   // ;
    Bar,         // |
    LeftParen,   // (
    RightParen,  // )
    LeftBrace,   // {
    RightBrace,  // }
    Comma,       // ,
    Dot,         // .
    DotDot,      // ..
    Star,        // *
    Plus,        // +
    Question,    // ?
    Percent,     // %
    Bang,        // !
    Tilde,       // ~
    Caret,       // ^
    EqualEqual,  // ==
    BangEqual,   // !=
    Invalid,     // reported already
};

struct Token {
    TokenKind kind = TokenKind::End;
    SourceLocation at;
    // Name: the name; String: the translated bytes; Builtin: the word without '@'.
    std::string text;
    long number = 0;
    // Builtin: an argument list starts right after the word (no space before '(').
    bool callsRightAway = false;
    // Name written in back quotes (never a keyword).
    bool quoted = false;
};

class Lexer {
public:
    Lexer(std::string_view source, Diagnostics& diagnostics) : source_(source), diagnostics_(diagnostics) {}

    Token Next();

private:
    char Peek(size_t ahead = 0) const { return pos_ + ahead < source_.size() ? source_[pos_ + ahead] : '\0'; }
    bool AtEnd() const { return pos_ >= source_.size(); }
    void Advance(size_t n = 1);
    SourceLocation Here() const { return {line_, column_}; }
    void SkipSpaceAndComments();
    Token ReadQuoted(char quote, TokenKind kind, SourceLocation at);
    Token ReadNumber(SourceLocation at);
    Token Invalid(SourceLocation at, std::string message);

    std::string_view source_;
    Diagnostics& diagnostics_;
    size_t pos_ = 0;
    int line_ = 1;
    int column_ = 1;
};

// Whether a name can be written bare (an identifier or a <reserved> name); others are
// written in back quotes.
bool IsBareName(std::string_view name);

}  // namespace lxra::compiler
