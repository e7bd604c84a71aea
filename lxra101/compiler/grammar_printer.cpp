// Writes a GrammarSource as notation text. Parentheses are added exactly where the
// notation's precedence needs them, so the text reads back into the same tree.

#include <cstdio>

#include "compiler/grammar_decompiler.h"
#include "compiler/notation_lexer.h"
#include "compiler/notation_words.h"

namespace lxra::compiler {

namespace {

// Binding strength, loosest first.
enum Level { kChoice = 0, kSequence = 1, kPrefixed = 2, kPostfix = 3, kPrimary = 4 };

constexpr size_t kLongLine = 100;

void AppendEscaped(std::string& out, std::string_view text, char quote)
{
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == static_cast<unsigned char>(quote) || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c >= 0x20 && c < 0x7f) {
            out += ch;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03u", c);  // always three digits: a digit may follow
            out += escape;
        }
    }
}

std::string Literal(std::string_view text)
{
    std::string out = "\"";
    AppendEscaped(out, text, '"');
    return out + '"';
}

// A text argument: in single quotes (taken as it stands) when it can be, which keeps
// tree paths and quoted texts readable; otherwise in double quotes with escapes.
std::string Text(std::string_view text)
{
    bool raw = true;
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        raw = raw && c >= 0x20 && c < 0x7f && c != '\'';
    }
    return raw ? "'" + std::string(text) + "'" : Literal(text);
}

std::string Name(std::string_view name)
{
    if (IsBareName(name)) {
        return std::string(name);
    }
    std::string out = "`";
    AppendEscaped(out, name, '`');
    return out + '`';
}

std::string Names(const std::vector<std::string>& parts, const char* separator)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        out += (i > 0 ? separator : "") + Name(parts[i]);
    }
    return out;
}

std::string Remark(const std::string& remark)
{
    if (remark.empty()) {
        return {};
    }
    std::string text = remark;
    for (size_t at; (at = text.find("*/")) != std::string::npos;) {
        text.replace(at, 2, "* /");
    }
    return "/* " + text + " */ ";
}

Level LevelOf(const Expr& e)
{
    switch (e.kind) {
        case ExprKind::Choice:
            return e.items.size() >= 2 ? kChoice : kPrimary;  // else @alt(...)
        case ExprKind::Sequence:
            return e.items.size() >= 2 || (e.items.size() == 1 && e.sync[0]) ? kSequence : kPrimary;
        case ExprKind::Repeat:
            return kPostfix;
        default:
            return IsWrapper(e.kind) ? kPrefixed : kPrimary;
    }
}

// Whether the text of e ends with a wrapper that has no expression: such a text must be
// closed off before anything that could be read as that expression.
bool EndsOpen(const Expr& e)
{
    if (!IsWrapper(e.kind) || LevelOf(e) != kPrefixed) {
        return false;
    }
    return !e.body || EndsOpen(*e.body);
}

bool IsSeparatedRepeat(const Expr& e)
{
    return e.kind == ExprKind::Repeat && e.other != nullptr;
}

std::string Counts(const Expr& e)
{
    const long low = e.minimum;
    const long high = e.maximum;
    if (low == 0 && high == 0) {
        return "*";
    }
    if (low == 1 && high == 0) {
        return "+";
    }
    if (low == 0 && high == 1) {
        return "?";
    }
    if (high == 0) {
        return "{" + std::to_string(low) + ",}";
    }
    if (low == high) {
        return "{" + std::to_string(low) + "}";
    }
    return "{" + std::to_string(low) + "," + std::to_string(high) + "}";
}

std::string AttributeWords(long number)
{
    uint32_t flags = static_cast<uint32_t>(number);
    std::string out;
    for (const AttributeWord& a : kAttributeWords) {
        if ((flags & a.flag) != 0) {
            out += (out.empty() ? "@" : " @") + std::string(a.word);
            flags &= ~a.flag;
        }
    }
    if (flags != 0 || out.empty()) {
        char hex[24];
        std::snprintf(hex, sizeof hex, "@flags(0x%x)", flags);
        out += (out.empty() ? "" : " ") + std::string(hex);
    }
    return out;
}

std::string Print(const Expr& e, Level needed);

std::string Args(const std::vector<std::string>& texts)
{
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i) {
        out += (i > 0 ? ", " : "") + Text(texts[i]);
    }
    return out;
}

std::string Items(const Expr& sequence)
{
    std::string out;
    for (size_t i = 0; i < sequence.items.size(); ++i) {
        const Expr& item = *sequence.items[i];
        std::string text = Print(item, kPrefixed);
        if (i + 1 < sequence.items.size() && EndsOpen(item)) {
            text = "(" + text + ")";
        }
        out += (i > 0 ? " " : "") + std::string(sequence.sync[i] ? "^" : "") + text;
    }
    return out;
}

std::string Alternatives(const Expr& choice, const char* separator)
{
    std::string out;
    for (size_t i = 0; i < choice.items.size(); ++i) {
        out += (i > 0 ? separator : "") + Print(*choice.items[i], kSequence);
    }
    return out;
}

// The wrapper's own words, without what it applies to.
std::string WrapperHead(const Expr& e)
{
    switch (e.kind) {
        case ExprKind::Length:
            return "@length(" + std::to_string(e.minimum) + ", " +
                   (e.maximum == -1 ? std::string("*") : std::to_string(e.maximum)) + ")";
        case ExprKind::ComputedLength: {
            const auto arg = [](const std::optional<std::string>& t) { return t ? Text(*t) : std::string("*"); };
            // Texts, or '*' for none, read back as a computed length.
            return "@length(" + arg(e.minimumText) + ", " + arg(e.maximumText) + ")";
        }
        case ExprKind::Attributes:
            return AttributeWords(e.number);
        case ExprKind::Spaces:
            return "@spaces(" + Literal(e.text) + ")";
        case ExprKind::SpaceSymbol:
            return "@spacesymbol(" + Print(*e.other, kChoice) + ")";
        case ExprKind::NotChar:
            return "~";
        case ExprKind::NotTerm:
            return "!";
        case ExprKind::Constraint:
            return "@constraint";
        case ExprKind::ProductionCheck:
            return "@production(" + Text(e.text) + ", " +
                   (e.number == 1   ? std::string("all")
                    : e.number == 2 ? std::string("notall")
                                    : std::to_string(e.number)) +
                   ")";
        case ExprKind::Token:
            return "@token(" + (e.other ? Print(*e.other, kChoice) : std::string("*")) + ")";
        case ExprKind::ErrorMark:
            return e.description ? "@error(" + Literal(*e.description) + ")" : "@error";
        default:
            return {};
    }
}

std::string PrintPrimary(const Expr& e)
{
    switch (e.kind) {
        case ExprKind::Ref:
            if (e.names.empty()) {
                return "@ref()";
            }
            return e.unresolvedOk ? "@unresolved(" + Names(e.names, ".") + ")" : Names(e.names, ".");
        case ExprKind::Sequence:
            return "@seq(" + Items(e) + ")";
        case ExprKind::Choice:
            return "@alt(" + Alternatives(e, " | ") + ")";
        case ExprKind::SkipTo:
            return e.body ? "@skipto(" + Print(*e.body, kChoice) + ")" : "@skip";
        case ExprKind::Literal:
            return Literal(e.text);
        case ExprKind::Null:
            return "@null";
        case ExprKind::CharRange:
            return Literal(std::string_view(&e.low, 1)) + ".." + Literal(std::string_view(&e.high, 1));
        case ExprKind::Root:
            return "@root";
        case ExprKind::List:
            return "@list(" + [&] {
                std::string out;
                for (size_t i = 0; i < e.texts.size(); ++i) {
                    out += (i > 0 ? ", " : "") + Literal(e.texts[i]);
                }
                return out;
            }() + ")";
        case ExprKind::Compare:
            if (e.text2.empty() && e.number == 1) {
                return "@exists(" + Text(e.text) + ")";
            }
            return "@compare(" + Text(e.text) + ", " + Text(e.text2) + ", " +
                   (e.number == 1   ? std::string("==")
                    : e.number == 2 ? std::string("!=")
                                    : std::to_string(e.number)) +
                   ")";
        case ExprKind::SymbolFunction:
        case ExprKind::IsSymbol:
            return std::string(e.kind == ExprKind::SymbolFunction ? "@symbol(" : "@issymbol(") +
                   (e.noNameExpression ? std::string("*") : Args(e.texts)) + ")";
        case ExprKind::TermList:
            return "@termlist";
        case ExprKind::Variable: {
            const std::string_view word = VariableWordOf(e.number);
            return word.empty() ? "@var(" + std::to_string(e.number) + ")" : "@" + std::string(word);
        }
        case ExprKind::Resynchronize:
            return "@resync";
        case ExprKind::RawOpcode:
            return "@op(" + std::to_string(e.number) + ")";
        case ExprKind::NoInstruction:
            return "@none";
        default:
            return {};
    }
}

std::string Print(const Expr& e, Level needed)
{
    const Level level = LevelOf(e);
    std::string text;
    if (level == kChoice) {
        text = Alternatives(e, " | ");
    } else if (level == kSequence) {
        text = Items(e);
    } else if (e.kind == ExprKind::Repeat) {
        std::string item = Print(*e.body, kPostfix);
        if (IsSeparatedRepeat(*e.body)) {
            item = "(" + item + ")";
        }
        text = item + Counts(e);
        if (e.other) {
            std::string separator = Print(*e.other, kPostfix);
            if (IsSeparatedRepeat(*e.other)) {
                separator = "(" + separator + ")";
            }
            text += " % " + separator;
        }
    } else if (level == kPrefixed) {
        text = WrapperHead(e);
        if (e.body) {
            // Attribute words in a row make one set: a set inside another is closed off.
            const Level bodyLevel =
                e.kind == ExprKind::Attributes && e.body->kind == ExprKind::Attributes ? kPostfix : kPrefixed;
            const bool symbol = e.kind == ExprKind::NotChar || e.kind == ExprKind::NotTerm;
            text += (symbol ? "" : " ") + Print(*e.body, bodyLevel);
        }
    } else {
        text = PrintPrimary(e);
    }
    text = Remark(e.remark) + text;
    return level < needed ? "(" + text + ")" : text;
}

void PrintContext(const ContextDecl& decl, int depth, std::string& out)
{
    const std::string indent(static_cast<size_t>(depth) * 4, ' ');
    out += indent + Remark(decl.remark);
    if (decl.kind == kGrammarKind) {
        out += "grammar ";
    } else if (decl.kind != kSymbolKind) {
        out += "@kind(" + Name(decl.kind) + ") ";
    }
    out += Name(decl.name);
    if (decl.production) {
        std::string production = Print(*decl.production, kChoice);
        if (decl.production->kind == ExprKind::Choice && LevelOf(*decl.production) == kChoice &&
            indent.size() + decl.name.size() + production.size() > kLongLine) {
            // One alternative a line, lined up under the first.
            const std::string under(indent.size() + Name(decl.name).size() + 1, ' ');
            production = Alternatives(*decl.production, ("\n" + under + "| ").c_str());
        }
        out += " = " + production;
    }
    if (decl.children.empty() && decl.uses.empty()) {
        out += ";\n";
        return;
    }
    out += " {\n";
    for (const QualifiedName& use : decl.uses) {
        out += indent + "    use " + Names(use.parts, ".") + ";\n";
    }
    for (const ContextDeclPtr& child : decl.children) {
        PrintContext(*child, depth + 1, out);
    }
    out += indent + "}\n";
}

}  // namespace

std::string PrintGrammar(const GrammarSource& source)
{
    std::string out;
    if (!source.remark.empty()) {
        out += "// " + source.remark + "\n";
    }
    if (source.start) {
        out += "start " + Names(source.start->parts, ".") + ";\n";
    }
    for (const ContextDeclPtr& decl : source.contexts) {
        if (!out.empty()) {
            out += "\n";
        }
        PrintContext(*decl, 0, out);
    }
    return out;
}

}  // namespace lxra::compiler
