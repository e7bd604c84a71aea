#include "compiler/notation_parser.h"

#include <deque>

#include "compiler/notation_lexer.h"
#include "compiler/notation_words.h"

namespace lxra::compiler {

namespace {

// Thrown to abandon a declaration after its first syntax error (already reported).
struct SyntaxError {};

// Parentheses, blocks and prefixes nest at most this deep, so that hostile text cannot
// exhaust the stack of the parser or of what walks the tree later.
constexpr int kMaxNesting = 200;

class Parser {
public:
    Parser(std::string_view source, Diagnostics& diagnostics) : lexer_(source, diagnostics), diagnostics_(diagnostics)
    {
    }

    GrammarSource Parse()
    {
        GrammarSource source;
        source_ = &source;
        ParseDeclarations(source.contexts, nullptr);
        if (Peek().kind == TokenKind::RightBrace) {
            diagnostics_.Error(Peek().at, "'}' without a block to close");
        }
        return source;
    }

private:
    // ---- tokens ------------------------------------------------------------------

    const Token& Peek(size_t ahead = 0)
    {
        while (tokens_.size() <= ahead) {
            Token token = lexer_.Next();
            if (token.kind == TokenKind::Invalid) {
                continue;  // reported by the lexer; the parser goes on without it
            }
            tokens_.push_back(std::move(token));
        }
        return tokens_[ahead];
    }

    Token Take()
    {
        Peek();
        Token token = std::move(tokens_.front());
        tokens_.pop_front();
        ++taken_;
        return token;
    }

    bool Accept(TokenKind kind)
    {
        if (Peek().kind == kind) {
            Take();
            return true;
        }
        return false;
    }

    [[noreturn]] void Fail(SourceLocation at, std::string message)
    {
        diagnostics_.Error(at, std::move(message));
        throw SyntaxError{};
    }

    static std::string Describe(const Token& token)
    {
        switch (token.kind) {
            case TokenKind::End:
                return "the end of the file";
            case TokenKind::Name:
                return "name " + Quoted(token.text);
            case TokenKind::String:
                return "string " + Quoted(token.text);
            case TokenKind::Number:
                return "number " + std::to_string(token.number);
            case TokenKind::Builtin:
                return "'@" + token.text + "'";
            default:
                break;
        }
        static const char* const kPunctuation[] = {"",    "",    "",    "",    "'='", "';'",  "'|'",  "'('",
                                                   "')'", "'{'", "'}'", "','", "'.'", "'..'", "'*'",  "'+'",
                                                   "'?'", "'%'", "'!'", "'~'", "'^'", "'=='", "'!='", ""};
        return kPunctuation[static_cast<int>(token.kind)];
    }

    Token Expect(TokenKind kind, const std::string& what)
    {
        if (Peek().kind != kind) {
            Fail(Peek().at, "expected " + what + ", found " + Describe(Peek()));
        }
        return Take();
    }

    struct Nesting {
        explicit Nesting(Parser& p, SourceLocation at) : parser(p)
        {
            if (++parser.depth_ > kMaxNesting) {
                parser.Fail(at, "nested too deeply (more than " + std::to_string(kMaxNesting) + " levels)");
            }
        }
        ~Nesting() { --parser.depth_; }
        Parser& parser;
    };

    // ---- declarations ------------------------------------------------------------

    bool IsKeyword(const Token& token, const char* word)
    {
        return token.kind == TokenKind::Name && !token.quoted && token.text == word;
    }

    void ParseDeclarations(std::vector<ContextDeclPtr>& out, ContextDecl* owner)
    {
        while (Peek().kind != TokenKind::End && Peek().kind != TokenKind::RightBrace) {
            const long before = taken_;
            try {
                ParseDeclaration(out, owner);
            } catch (const SyntaxError&) {
                SkipDeclaration();
            }
            if (taken_ == before) {
                Take();  // never stand still on a token no declaration can start with
            }
        }
    }

    // After an error: up to and past the next ';' outside parentheses, or up to a '}'
    // that closes a block.
    void SkipDeclaration()
    {
        int parens = 0;
        int braces = 0;
        while (Peek().kind != TokenKind::End) {
            const TokenKind kind = Peek().kind;
            if (kind == TokenKind::RightBrace && braces == 0) {
                return;
            }
            Take();
            if (kind == TokenKind::LeftParen) {
                ++parens;
            } else if (kind == TokenKind::RightParen && parens > 0) {
                --parens;
            } else if (kind == TokenKind::LeftBrace) {
                ++braces;
            } else if (kind == TokenKind::RightBrace) {
                if (--braces == 0 && parens == 0) {
                    return;
                }
            } else if (kind == TokenKind::Semicolon && parens == 0 && braces == 0) {
                return;
            }
        }
    }

    void ParseDeclaration(std::vector<ContextDeclPtr>& out, ContextDecl* owner)
    {
        const Token first = Peek();
        const bool nameFollows = Peek(1).kind == TokenKind::Name;
        if (IsKeyword(first, "use") && nameFollows) {
            const SourceLocation at = Take().at;
            QualifiedName path = ParseQualifiedName();
            Expect(TokenKind::Semicolon, "';' after the path");
            if (owner == nullptr) {
                Fail(at, "'use' belongs inside a grammar or rule block: it lets that context see another's names");
            }
            owner->uses.push_back(std::move(path));
            return;
        }
        if (IsKeyword(first, "start") && nameFollows) {
            const SourceLocation at = Take().at;
            QualifiedName name = ParseQualifiedName();
            Expect(TokenKind::Semicolon, "';' after the start symbol");
            if (source_->start) {
                diagnostics_.Error(at, "the start symbol is already given");
                diagnostics_.Note(source_->start->at, "given here");
                return;
            }
            source_->start = std::move(name);
            source_->startIn = owner;
            return;
        }
        std::string kind = kSymbolKind;
        if (IsKeyword(first, "grammar") && nameFollows) {
            Take();
            kind = kGrammarKind;
        } else if (first.kind == TokenKind::Builtin && first.text == "kind") {
            const Token word = Take();
            RequireArguments(word);
            Expect(TokenKind::LeftParen, "'('");
            kind = Expect(TokenKind::Name, "a kind word").text;
            Expect(TokenKind::RightParen, "')'");
        } else if (first.kind != TokenKind::Name) {
            Fail(first.at, "expected a rule (name = ...;), 'grammar', 'use' or 'start', found " + Describe(first));
        }
        const Token name = Expect(TokenKind::Name, "the context's name");
        auto decl = std::make_unique<ContextDecl>();
        decl->name = name.text;
        decl->at = name.at;
        decl->kind = std::move(kind);
        if (Accept(TokenKind::Equals)) {
            decl->production = ParseChoice();
        }
        if (Peek().kind == TokenKind::LeftBrace) {
            Nesting nesting(*this, Peek().at);
            Take();
            ParseDeclarations(decl->children, decl.get());
            Expect(TokenKind::RightBrace, "'}' to close the block of " + Quoted(decl->name));
            Accept(TokenKind::Semicolon);
        } else if (Peek().kind != TokenKind::Semicolon) {
            Fail(Peek().at, std::string(decl->production ? "expected ';' or another item of the rule"
                                                         : "expected '=', ';' or '{' after the name") +
                                ", found " + Describe(Peek()));
        } else {
            Take();
        }
        out.push_back(std::move(decl));
    }

    QualifiedName ParseQualifiedName()
    {
        QualifiedName name;
        const Token first = Expect(TokenKind::Name, "a name");
        name.at = first.at;
        name.parts.push_back(first.text);
        while (Peek().kind == TokenKind::Dot) {
            Take();
            name.parts.push_back(Expect(TokenKind::Name, "a name after '.'").text);
        }
        return name;
    }

    // ---- expressions -------------------------------------------------------------

    static bool StartsPrefixed(TokenKind kind)
    {
        return kind == TokenKind::Name || kind == TokenKind::String || kind == TokenKind::LeftParen ||
               kind == TokenKind::Builtin || kind == TokenKind::Bang || kind == TokenKind::Tilde;
    }

    ExprPtr ParseChoice()
    {
        const SourceLocation at = Peek().at;
        ExprPtr first = ParseSequence();
        if (Peek().kind != TokenKind::Bar) {
            return first;
        }
        auto choice = std::make_unique<Expr>(ExprKind::Choice, at);
        choice->items.push_back(std::move(first));
        while (Accept(TokenKind::Bar)) {
            choice->items.push_back(ParseSequence());
        }
        return choice;
    }

    // Items one after another; one item without a synchronisation mark is that item.
    ExprPtr ParseSequence()
    {
        const SourceLocation at = Peek().at;
        auto sequence = std::make_unique<Expr>(ExprKind::Sequence, at);
        ParseItems(*sequence);
        if (sequence->items.empty()) {
            Fail(Peek().at, "expected an expression, found " + Describe(Peek()) +
                                (Peek().kind == TokenKind::Bar || Peek().kind == TokenKind::RightParen
                                     ? " (write @null for the empty match)"
                                     : ""));
        }
        if (sequence->items.size() == 1 && !sequence->sync[0]) {
            return std::move(sequence->items[0]);
        }
        return sequence;
    }

    void ParseItems(Expr& sequence)
    {
        while (StartsPrefixed(Peek().kind) || Peek().kind == TokenKind::Caret) {
            const bool sync = Accept(TokenKind::Caret);
            sequence.items.push_back(ParsePrefixed());
            sequence.sync.push_back(sync);
        }
    }

    ExprPtr ParsePrefixed()
    {
        const Token token = Peek();
        Nesting nesting(*this, token.at);
        if (token.kind == TokenKind::Bang || token.kind == TokenKind::Tilde) {
            auto e =
                std::make_unique<Expr>(token.kind == TokenKind::Bang ? ExprKind::NotTerm : ExprKind::NotChar, token.at);
            const char op = token.kind == TokenKind::Bang ? '!' : '~';
            Take();
            if (!StartsPrefixed(Peek().kind)) {
                Fail(Peek().at, std::string("'") + op + "' must be followed by what it tests");
            }
            e->body = ParsePrefixed();
            return e;
        }
        if (token.kind == TokenKind::Builtin) {
            if (IsAttributeWord(token.text)) {
                return ParseAttributes();
            }
            if (ExprPtr wrapper = ParseWrapper()) {
                if (StartsPrefixed(Peek().kind)) {
                    wrapper->body = ParsePrefixed();
                }
                return wrapper;
            }
        }
        return ParsePostfix();
    }

    static bool IsAttributeWord(const std::string& word)
    {
        return word == "flags" || FindAttributeWord(word) != nullptr;
    }

    // Attribute words written one after another make one set of attributes.
    ExprPtr ParseAttributes()
    {
        auto e = std::make_unique<Expr>(ExprKind::Attributes, Peek().at);
        uint32_t flags = 0;
        while (Peek().kind == TokenKind::Builtin && IsAttributeWord(Peek().text)) {
            const Token word = Take();
            uint32_t flag = 0;
            if (word.text == "flags") {
                RequireArguments(word);
                Expect(TokenKind::LeftParen, "'('");
                flag = static_cast<uint32_t>(Expect(TokenKind::Number, "the flag bits").number);
                Expect(TokenKind::RightParen, "')'");
            } else {
                flag = FindAttributeWord(word.text)->flag;
                if (word.callsRightAway) {
                    Fail(word.at, "@" + word.text + " takes no arguments");
                }
            }
            flags |= flag;
            e->attributes.push_back(AttributeUse{flag, word.at});
        }
        e->number = static_cast<long>(static_cast<int32_t>(flags));
        if (StartsPrefixed(Peek().kind)) {
            e->body = ParsePrefixed();
        }
        return e;
    }

    void RequireArguments(const Token& word)
    {
        if (!word.callsRightAway) {
            Fail(word.at, "@" + word.text + " takes arguments in parentheses right after its name, as in @" +
                              word.text + "(...)");
        }
    }

    // A text argument: a string in either quotes.
    std::string ParseText(const char* what) { return Expect(TokenKind::String, what).text; }

    // One argument of @length: a number, a text, or '*' (none).
    struct LengthArgument {
        enum { Number, Text, None } kind = None;
        long number = 0;
        std::string text;
        SourceLocation at;
    };

    LengthArgument ParseLengthArgument()
    {
        LengthArgument argument;
        argument.at = Peek().at;
        if (Accept(TokenKind::Star)) {
            return argument;
        }
        if (Peek().kind == TokenKind::Number) {
            argument.kind = LengthArgument::Number;
            argument.number = Take().number;
            return argument;
        }
        argument.kind = LengthArgument::Text;
        argument.text = ParseText("a number, a length text or '*'");
        return argument;
    }

    // Builtins that apply to the expression after them. Null when the word is not one.
    ExprPtr ParseWrapper()
    {
        const std::string word = Peek().text;
        const SourceLocation at = Peek().at;
        if (word == "length") {
            RequireArguments(Take());
            Expect(TokenKind::LeftParen, "'('");
            const LengthArgument low = ParseLengthArgument();
            Expect(TokenKind::Comma, "',' between the minimum and the maximum");
            const LengthArgument high = ParseLengthArgument();
            Expect(TokenKind::RightParen, "')'");
            if (low.kind != LengthArgument::Number || high.kind == LengthArgument::Text) {
                // Lengths computed at run time from texts; numbers are written as their text.
                auto e = std::make_unique<Expr>(ExprKind::ComputedLength, at);
                const auto text = [](const LengthArgument& a) -> std::optional<std::string> {
                    if (a.kind == LengthArgument::None) {
                        return std::nullopt;
                    }
                    return a.kind == LengthArgument::Text ? a.text : std::to_string(a.number);
                };
                e->minimumText = text(low);
                e->maximumText = text(high);
                return e;
            }
            auto e = std::make_unique<Expr>(ExprKind::Length, at);
            e->minimum = low.number;
            e->maximum = high.kind == LengthArgument::None ? -1 : high.number;
            return e;
        }
        if (word == "spaces") {
            RequireArguments(Take());
            auto e = std::make_unique<Expr>(ExprKind::Spaces, at);
            Expect(TokenKind::LeftParen, "'('");
            e->text = ParseText("the space characters in quotes");
            Expect(TokenKind::RightParen, "')'");
            return e;
        }
        if (word == "spacesymbol" || word == "token") {
            const bool token = word == "token";
            RequireArguments(Take());
            auto e = std::make_unique<Expr>(token ? ExprKind::Token : ExprKind::SpaceSymbol, at);
            Expect(TokenKind::LeftParen, "'('");
            if (!(token && Accept(TokenKind::Star))) {
                e->other = ParseChoice();
            }
            Expect(TokenKind::RightParen, "')'");
            return e;
        }
        if (word == "constraint") {
            NoArguments(Take());
            return std::make_unique<Expr>(ExprKind::Constraint, at);
        }
        if (word == "production") {
            RequireArguments(Take());
            auto e = std::make_unique<Expr>(ExprKind::ProductionCheck, at);
            Expect(TokenKind::LeftParen, "'('");
            e->text = ParseText("the tree path in quotes");
            Expect(TokenKind::Comma, "',' before the mode (all or notall)");
            if (Peek().kind == TokenKind::Number) {
                e->number = Take().number;
            } else {
                const Token mode = Expect(TokenKind::Name, "the mode: all or notall");
                if (mode.text != "all" && mode.text != "notall") {
                    Fail(mode.at, "the mode is all (the text must be matched whole) or notall");
                }
                e->number = mode.text == "all" ? 1 : 2;
            }
            Expect(TokenKind::RightParen, "')'");
            return e;
        }
        if (word == "error") {
            const Token w = Take();
            auto e = std::make_unique<Expr>(ExprKind::ErrorMark, at);
            if (w.callsRightAway) {
                Expect(TokenKind::LeftParen, "'('");
                e->description = ParseText("the error's description in quotes");
                Expect(TokenKind::RightParen, "')'");
            }
            return e;
        }
        return nullptr;
    }

    void NoArguments(const Token& word)
    {
        if (word.callsRightAway) {
            Fail(word.at, "@" + word.text + " takes no arguments; leave a space before a parenthesised expression");
        }
    }

    ExprPtr ParsePostfix()
    {
        ExprPtr e = ParsePrimary();
        return ParseSuffixes(std::move(e), true);
    }

    ExprPtr ParseSuffixes(ExprPtr e, bool separators)
    {
        for (int suffixes = 0;; ++suffixes) {
            if (suffixes > kMaxNesting) {
                Fail(Peek().at, "more than " + std::to_string(kMaxNesting) + " repeats of repeats");
            }
            const Token token = Peek();  // a copy: taking tokens below moves the queue
            long minimum = 0;
            long maximum = 0;
            if (token.kind == TokenKind::Star) {
            } else if (token.kind == TokenKind::Plus) {
                minimum = 1;
            } else if (token.kind == TokenKind::Question) {
                maximum = 1;
            } else if (token.kind == TokenKind::LeftBrace && Peek(1).kind == TokenKind::Number) {
                ParseCounts(minimum, maximum);
            } else if (token.kind == TokenKind::Percent && separators) {
                Fail(token.at, "'%' (separator) comes after a repeat, as in item* % \",\"");
            } else {
                return e;
            }
            auto repeat = std::make_unique<Expr>(ExprKind::Repeat, token.at);
            if (token.kind != TokenKind::LeftBrace) {
                Take();
            }
            repeat->minimum = minimum;
            repeat->maximum = maximum;
            repeat->body = std::move(e);
            if (separators && Accept(TokenKind::Percent)) {
                Nesting nesting(*this, Peek().at);
                repeat->other = ParseSuffixes(ParsePrimary(), false);
            }
            e = std::move(repeat);
        }
    }

    // {m}, {m,} or {m,n}. A maximum of 0 means "no limit" in the byte code, so {0} and
    // {m,0} would repeat without end: they are refused rather than read that way.
    void ParseCounts(long& minimum, long& maximum)
    {
        const SourceLocation at = Take().at;
        minimum = Take().number;
        bool zeroMaximum = false;
        if (Accept(TokenKind::Comma)) {
            if (Peek().kind == TokenKind::Number) {
                maximum = Take().number;
                zeroMaximum = maximum == 0;
            }
        } else {
            maximum = minimum;
            zeroMaximum = maximum == 0;
        }
        Expect(TokenKind::RightBrace, "'}' after the counts");
        if (minimum < 0 || maximum < 0) {
            Fail(at, "repeat counts are 0 or more");
        }
        if (zeroMaximum) {
            Fail(at, "a maximum of 0 would mean no limit; write {m,} for that");
        }
        if (maximum != 0 && maximum < minimum) {
            Fail(at, "the repeat's maximum (" + std::to_string(maximum) + ") is below its minimum (" +
                         std::to_string(minimum) + ")");
        }
    }

    ExprPtr ParsePrimary()
    {
        const Token token = Take();
        switch (token.kind) {
            case TokenKind::Name: {
                auto e = std::make_unique<Expr>(ExprKind::Ref, token.at);
                e->names.push_back(token.text);
                e->nameAt.push_back(token.at);
                while (Peek().kind == TokenKind::Dot) {
                    Take();
                    const Token part = Expect(TokenKind::Name, "a name after '.'");
                    e->names.push_back(part.text);
                    e->nameAt.push_back(part.at);
                }
                return e;
            }
            case TokenKind::String: {
                if (Accept(TokenKind::DotDot)) {
                    const Token high = Expect(TokenKind::String, "the range's last character in quotes");
                    if (token.text.size() != 1 || high.text.size() != 1) {
                        Fail(token.text.size() != 1 ? token.at : high.at,
                             "a character range takes one character at each end");
                    }
                    auto e = std::make_unique<Expr>(ExprKind::CharRange, token.at);
                    e->low = token.text[0];
                    e->high = high.text[0];
                    return e;
                }
                auto e = std::make_unique<Expr>(ExprKind::Literal, token.at);
                e->text = token.text;
                return e;
            }
            case TokenKind::LeftParen: {
                Nesting nesting(*this, token.at);
                if (Peek().kind == TokenKind::RightParen) {
                    Fail(Peek().at, "empty parentheses: write @null for the empty match");
                }
                ExprPtr e = ParseChoice();
                Expect(TokenKind::RightParen, "')'");
                return e;
            }
            case TokenKind::Builtin:
                return ParseBuiltinPrimary(token);
            default:
                break;
        }
        Fail(token.at, "expected an expression, found " + Describe(token));
    }

    std::vector<std::string> ParseTextList(bool& none)
    {
        std::vector<std::string> texts;
        none = false;
        Expect(TokenKind::LeftParen, "'('");
        if (Accept(TokenKind::Star)) {
            none = true;
        } else if (Peek().kind != TokenKind::RightParen) {
            do {
                texts.push_back(ParseText("a text in quotes"));
            } while (Accept(TokenKind::Comma));
        }
        Expect(TokenKind::RightParen, "')'");
        return texts;
    }

    long ParseNumberArgument()
    {
        Expect(TokenKind::LeftParen, "'('");
        const long value = Expect(TokenKind::Number, "a number").number;
        Expect(TokenKind::RightParen, "')'");
        return value;
    }

    ExprPtr ParseBuiltinPrimary(const Token& word)
    {
        const std::string& w = word.text;
        const SourceLocation at = word.at;
        const auto simple = [&](ExprKind kind) {
            NoArguments(word);
            return std::make_unique<Expr>(kind, at);
        };
        if (w == "null") {
            return simple(ExprKind::Null);
        }
        if (w == "none") {
            return simple(ExprKind::NoInstruction);
        }
        if (w == "root") {
            return simple(ExprKind::Root);
        }
        if (w == "termlist") {
            return simple(ExprKind::TermList);
        }
        if (w == "resync") {
            return simple(ExprKind::Resynchronize);
        }
        if (w == "skip") {
            return simple(ExprKind::SkipTo);
        }
        if (const std::optional<int32_t> number = FindVariableWord(w)) {
            ExprPtr e = simple(ExprKind::Variable);
            e->number = *number;
            return e;
        }
        if (w == "var" || w == "op") {
            RequireArguments(word);
            auto e = std::make_unique<Expr>(w == "var" ? ExprKind::Variable : ExprKind::RawOpcode, at);
            e->number = ParseNumberArgument();
            return e;
        }
        if (w == "list") {
            RequireArguments(word);
            auto e = std::make_unique<Expr>(ExprKind::List, at);
            Expect(TokenKind::LeftParen, "'('");
            if (Peek().kind != TokenKind::RightParen) {
                do {
                    e->texts.push_back(ParseText("a string in quotes"));
                } while (Accept(TokenKind::Comma));
            }
            Expect(TokenKind::RightParen, "')'");
            return e;
        }
        if (w == "symbol" || w == "issymbol") {
            RequireArguments(word);
            auto e = std::make_unique<Expr>(w == "symbol" ? ExprKind::SymbolFunction : ExprKind::IsSymbol, at);
            e->texts = ParseTextList(e->noNameExpression);
            return e;
        }
        if (w == "compare" || w == "exists") {
            RequireArguments(word);
            auto e = std::make_unique<Expr>(ExprKind::Compare, at);
            Expect(TokenKind::LeftParen, "'('");
            e->text = ParseText("the first text (a tree path, #value, #warn or #error) in quotes");
            e->number = 1;
            if (w == "compare") {
                Expect(TokenKind::Comma, "',' before the second text");
                e->text2 = ParseText("the second text in quotes");
                Expect(TokenKind::Comma, "',' before the comparison (== or !=)");
                if (Accept(TokenKind::EqualEqual)) {
                    e->number = 1;
                } else if (Accept(TokenKind::BangEqual)) {
                    e->number = 2;
                } else {
                    e->number = Expect(TokenKind::Number, "the comparison: == or !=").number;
                }
            }
            Expect(TokenKind::RightParen, "')'");
            return e;
        }
        if (w == "skipto") {
            RequireArguments(word);
            auto e = std::make_unique<Expr>(ExprKind::SkipTo, at);
            Expect(TokenKind::LeftParen, "'('");
            e->body = ParseChoice();
            Expect(TokenKind::RightParen, "')'");
            return e;
        }
        if (w == "seq" || w == "alt") {
            RequireArguments(word);
            Expect(TokenKind::LeftParen, "'('");
            Nesting nesting(*this, at);
            auto e = std::make_unique<Expr>(w == "seq" ? ExprKind::Sequence : ExprKind::Choice, at);
            if (w == "seq") {
                ParseItems(*e);
            } else if (Peek().kind != TokenKind::RightParen) {
                do {
                    e->items.push_back(ParseSequence());
                } while (Accept(TokenKind::Bar));
            }
            Expect(TokenKind::RightParen, "')'");
            return e;
        }
        if (w == "ref" || w == "unresolved") {
            RequireArguments(word);
            auto e = std::make_unique<Expr>(ExprKind::Ref, at);
            e->unresolvedOk = w == "unresolved";
            Expect(TokenKind::LeftParen, "'('");
            if (w == "unresolved") {
                QualifiedName name = ParseQualifiedName();
                e->names = std::move(name.parts);
                e->nameAt.assign(e->names.size(), name.at);
            } else if (Peek().kind != TokenKind::RightParen) {
                do {
                    const Token part = Expect(TokenKind::Name, "a name");
                    e->names.push_back(part.text);
                    e->nameAt.push_back(part.at);
                } while (Accept(TokenKind::Comma));
            }
            Expect(TokenKind::RightParen, "')'");
            return e;
        }
        if (IsAttributeWord(w) || w == "length" || w == "spaces" || w == "spacesymbol" || w == "token" ||
            w == "constraint" || w == "production" || w == "error") {
            Fail(at, "@" + w + " applies to what follows it; put it before the expression");
        }
        Fail(at, "unknown word @" + w);
    }

    Lexer lexer_;
    Diagnostics& diagnostics_;
    std::deque<Token> tokens_;
    GrammarSource* source_ = nullptr;
    int depth_ = 0;
    long taken_ = 0;
};

}  // namespace

GrammarSource ParseNotation(std::string_view source, Diagnostics& diagnostics)
{
    return Parser(source, diagnostics).Parse();
}

}  // namespace lxra::compiler
