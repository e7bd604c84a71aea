// A grammar written in the notation, as a tree of declarations and expressions. The
// parser (notation_parser) makes it from text, the decompiler from an image; the
// compiler turns it into byte code and the printer back into text. Each expression
// node stands for exactly one instruction of the byte code, so text, tree and image
// map onto each other one to one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lxra::compiler {

// A place in the source text, 1-based; line 0 when the node was not read from text.
struct SourceLocation {
    int line = 0;
    int column = 0;
};

enum class ExprKind {
    Ref,              // name, a.b.c, @ref(...), @unresolved(...)        SymbolRef
    Sequence,         // a b c, @seq(...)                                Conjunction
    Choice,           // a | b, @alt(...)                                Disjunction
    Repeat,           // x* x+ x? x{m,n}, % separator                   Repeat
    SkipTo,           // @skip, @skipto(x)                               SkipTo
    Literal,          // "text"                                          Literal
    Null,             // @null                                           Null
    CharRange,        // "a".."z"                                        CharRange
    Length,           // @length(min, max) body                          LengthConstraint
    ComputedLength,   // @length('text', 'text') body                    ComputedLength
    Attributes,       // @terminal @nocase ... body                      SymbolAttrs
    Spaces,           // @spaces("chars") body                           SetSpaces
    SpaceSymbol,      // @spacesymbol(x) body                            SetSpaces (count -1)
    NotChar,          // ~x                                              NotChar
    Root,             // @root                                           ParseRoot
    List,             // @list("a", "b")                                 StringList
    Constraint,       // @constraint body                                Constraint
    Compare,          // @compare(t1, t2, ==), @exists(t1)               Compare
    ProductionCheck,  // @production(path, all) body                     ProductionCheck
    SymbolFunction,   // @symbol(parts)                                  SymbolFunction
    NotTerm,          // !x                                              NotTerm
    IsSymbol,         // @issymbol(parts)                                IsSymbol
    Token,            // @token(x) body, @token(*) body                  SetToken
    TermList,         // @termlist                                       TermList
    Variable,         // @bol @eol @end @recover @var(n)                 Variable
    ErrorMark,        // @error body, @error("description") body         ErrorMark
    Resynchronize,    // @resync                                         Resynchronize
    RawOpcode,        // @op(n): an opcode outside the instruction set
    NoInstruction,    // @none: operand 0
};

// The kinds written before the expression they apply to (a prefix or an @ word).
inline bool IsWrapper(ExprKind kind)
{
    switch (kind) {
        case ExprKind::Length:
        case ExprKind::ComputedLength:
        case ExprKind::Attributes:
        case ExprKind::Spaces:
        case ExprKind::SpaceSymbol:
        case ExprKind::NotChar:
        case ExprKind::NotTerm:
        case ExprKind::Constraint:
        case ExprKind::ProductionCheck:
        case ExprKind::Token:
        case ExprKind::ErrorMark:
            return true;
        default:
            return false;
    }
}

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

// Where one attribute word was written, so that contradictions can point at it.
struct AttributeUse {
    uint32_t flag = 0;
    SourceLocation at;
};

struct Expr {
    explicit Expr(ExprKind k, SourceLocation where = {}) : kind(k), at(where) {}

    ExprKind kind;
    SourceLocation at;

    // Ref: the parts of the name; unresolvedOk for @unresolved (a reference the grammar
    // leaves undefined on purpose).
    std::vector<std::string> names;
    std::vector<SourceLocation> nameAt;
    bool unresolvedOk = false;

    // Sequence items (with their synchronisation marks) or Choice alternatives.
    std::vector<ExprPtr> items;
    std::vector<bool> sync;

    // The instruction a wrapper applies to (null: written without one, operand 0); a
    // repeat's item; a skip's target.
    ExprPtr body;
    // A repeat's separator; the space symbol; the token symbol (null for @token(*)).
    ExprPtr other;

    // Repeat minimum and maximum (0: no limit); Length minimum and maximum (-1: none).
    long minimum = 0;
    long maximum = 0;
    // Attribute flags, comparison, production mode, variable number or opcode.
    long number = 0;
    std::vector<AttributeUse> attributes;

    // Literal characters; Spaces characters; Compare text 1; ProductionCheck path.
    std::string text;
    // Compare text 2 (empty: absent).
    std::string text2;
    // ErrorMark description; ComputedLength minimum and maximum texts (absent: operand 0).
    std::optional<std::string> description;
    std::optional<std::string> minimumText;
    std::optional<std::string> maximumText;
    // List entries; name-expression parts.
    std::vector<std::string> texts;
    // SymbolFunction / IsSymbol written with @symbol(*): no name expression.
    bool noNameExpression = false;
    // CharRange ends.
    char low = 0;
    char high = 0;

    // A remark the printer writes before the expression (decompiled oddities).
    std::string remark;
};

struct ContextDecl;
using ContextDeclPtr = std::unique_ptr<ContextDecl>;

struct QualifiedName {
    std::vector<std::string> parts;
    SourceLocation at;
};

// A named context: a grammar, a symbol (a rule), or a context of any other kind.
struct ContextDecl {
    std::string name;
    SourceLocation at;
    // The kind word: "grammar", "symbol" or another; "<NULL>" for kind 0.
    std::string kind;
    ExprPtr production;  // null: no production
    std::vector<QualifiedName> uses;
    std::vector<ContextDeclPtr> children;
    std::string remark;
};

// A whole grammar file: the contexts below context 0, and the default start symbol.
struct GrammarSource {
    std::vector<ContextDeclPtr> contexts;
    std::optional<QualifiedName> start;
    // The context the start symbol was named in (null: the top level); its name is
    // looked up from there.
    const ContextDecl* startIn = nullptr;
    // Written at the top of printed text.
    std::string remark;
};

// The kind words the runtime knows.
inline constexpr const char* kGrammarKind = "grammar";
inline constexpr const char* kSymbolKind = "symbol";
// The name with id 0 (a placeholder no lookup matches); as a kind, "no kind".
inline constexpr const char* kNullName = "<NULL>";

}  // namespace lxra::compiler
