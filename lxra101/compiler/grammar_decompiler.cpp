#include "compiler/grammar_decompiler.h"

#include <algorithm>
#include <vector>

#include "compiler/notation_words.h"
#include "context/context_internal.h"
#include "context/context_state.h"
#include "image/byte_code.h"
#include "lxra101/scanners.h"

namespace lxra::compiler {

namespace {

struct DecompileError {
    std::string reason;
};

class Decompiler {
public:
    Decompiler(const Context& grammar, const DecompileLimits& limits)
        : grammar_(grammar),
          limits_(limits),
          state_(grammar.GetState()),
          code_(ByteCodeOf(grammar)),
          onPath_(static_cast<size_t>(code_.Length()) + 1, false)
    {
        const long start = GetDefaultStartSymbol(grammar);
        startScope_ = start > 0 ? grammar.FindSuperContext(start) : -1;
    }

    GrammarSource Run()
    {
        GrammarSource source;
        const long count = state_.contextCount;
        std::vector<ContextDecl*> decls(static_cast<size_t>(count), nullptr);
        for (long ctx = 1; ctx < count; ++ctx) {
            const ContextEntry& entry = state_.contexts[static_cast<size_t>(ctx)];
            auto decl = std::make_unique<ContextDecl>();
            decl->name = NameText(entry.nameId);
            decl->kind = NameText(entry.kind);
            decl->uses = PathsOf(entry);
            if (entry.value != 0) {
                settingsRule_ = IsSettingsRuleName(decl->name.c_str());
                decl->production = Decode(entry.value, ctx, 0);
            }
            decls[static_cast<size_t>(ctx)] = decl.get();
            // Loading checked that every parent was created before its child.
            if (entry.parent == 0) {
                source.contexts.push_back(std::move(decl));
            } else {
                decls[static_cast<size_t>(entry.parent)]->children.push_back(std::move(decl));
            }
        }
        const ContextEntry& top = state_.contexts[0];
        if (top.value != 0 || top.parentRecord != 0) {
            source.remark = "context 0 holds a production or parent paths, which the notation cannot write; left out";
        }
        if (const long start = state_.header.startSymbol; start > 0) {
            QualifiedName name;
            for (long ctx = start; ctx > 0; ctx = grammar_.FindSuperContext(ctx)) {
                name.parts.insert(name.parts.begin(), NameText(grammar_.GetContextNameID(ctx)));
            }
            source.start = std::move(name);
        }
        return source;
    }

private:
    std::string NameText(long id) const
    {
        if (id == 0) {
            return kNullName;
        }
        const char* name = grammar_.GetName(id);
        return name != nullptr ? name : "";
    }

    std::vector<QualifiedName> PathsOf(const ContextEntry& entry) const
    {
        std::vector<QualifiedName> uses;
        if (entry.parentRecord == 0) {
            return uses;
        }
        const ParentRecord& record = state_.records[static_cast<size_t>(entry.parentRecord)];
        for (long p = 0; p < record.pathCount; ++p) {
            const ParentPath& path = record.paths[static_cast<size_t>(p)];
            QualifiedName name;
            for (long i = 0; i < path.length; ++i) {
                name.parts.push_back(NameText(path.ids[static_cast<size_t>(i)]));
            }
            uses.push_back(std::move(name));
        }
        return uses;
    }

    std::string Bytes(long offset, long n) const { return std::string(code_.Bytes(offset, n)); }

    // The text of the Literal at offset (loading checked that it is one).
    std::optional<std::string> LiteralText(long offset) const
    {
        if (offset == 0) {
            return std::nullopt;
        }
        return Bytes(offset + 8, code_.Word(offset + 4));
    }

    std::vector<std::string> Texts(long offset, long count) const
    {
        std::vector<std::string> texts;
        LengthPrefixedTexts walk(code_.Bytes(offset, code_.Length() - offset), count);
        for (std::string_view text; walk.Next(text);) {
            texts.emplace_back(text);
        }
        return texts;
    }

    ExprPtr Operand(long offset, long ctx, int depth) { return offset == 0 ? nullptr : Decode(offset, ctx, depth + 1); }

    // What a wrapper applies to. Operand 0 is left unwritten where it never runs (the
    // settings rules, external symbols), and written @none elsewhere.
    ExprPtr Body(long offset, long ctx, int depth, bool external = false)
    {
        return offset == 0 && (settingsRule_ || external) ? nullptr : Required(offset, ctx, depth);
    }

    // An operand that must name an instruction: operand 0 is written @none.
    ExprPtr Required(long offset, long ctx, int depth)
    {
        return offset == 0 ? std::make_unique<Expr>(ExprKind::NoInstruction) : Decode(offset, ctx, depth + 1);
    }

    ExprPtr Decode(long offset, long ctx, int depth)
    {
        if (depth > limits_.depth) {
            throw DecompileError{"the byte code nests more than " + std::to_string(limits_.depth) +
                                 " instructions deep"};
        }
        if (++decoded_ > limits_.instructions) {
            throw DecompileError{"the byte code shares its instructions so much that the text would hold more than " +
                                 std::to_string(limits_.instructions) + " of them"};
        }
        if (onPath_[static_cast<size_t>(offset)]) {
            auto e = std::make_unique<Expr>(ExprKind::NoInstruction);
            e->remark = "instruction " + std::to_string(offset) +
                        " contains itself here, which the notation cannot write; left out";
            return e;
        }
        onPath_[static_cast<size_t>(offset)] = true;
        ExprPtr e = DecodeInstruction(offset, ctx, depth);
        onPath_[static_cast<size_t>(offset)] = false;
        return e;
    }

    ExprPtr DecodeInstruction(long o, long ctx, int depth)
    {
        const auto word = [&](long at) { return static_cast<long>(code_.Word(o + at)); };
        const int32_t opcode = code_.Word(o);
        switch (static_cast<Op>(opcode)) {
            case Op::SymbolRef: {
                auto e = std::make_unique<Expr>(ExprKind::Ref);
                std::vector<long> ids;
                for (long i = 0; i < word(4); ++i) {
                    ids.push_back(word(8 + 4 * i));
                    e->names.push_back(NameText(ids.back()));
                }
                e->unresolvedOk =
                    !ids.empty() && !Resolves(ids, ctx) && LXLookupPredefinedSymbol(e->names.front().c_str()) < 0;
                return e;
            }
            case Op::Conjunction:
            case Op::Disjunction: {
                const bool sequence = static_cast<Op>(opcode) == Op::Conjunction;
                auto e = std::make_unique<Expr>(sequence ? ExprKind::Sequence : ExprKind::Choice);
                const long n = word(4);
                std::vector<long> terms;
                if (sequence && HasSyncTables(state_.header.version)) {
                    if (const long table = word(8 + 4 * n); table != 0) {
                        for (long i = 0; i < code_.Word(table + 4); ++i) {
                            terms.push_back(code_.Word(table + 8 + 8 * i));
                        }
                    }
                }
                for (long i = 0; i < n; ++i) {
                    const long item = word(8 + 4 * i);
                    e->items.push_back(Required(item, ctx, depth));
                    e->sync.push_back(std::find(terms.begin(), terms.end(), item) != terms.end() && item != 0);
                }
                return e;
            }
            case Op::Repeat: {
                auto e = std::make_unique<Expr>(ExprKind::Repeat);
                e->minimum = word(4);
                e->maximum = word(8);
                e->body = Required(word(12), ctx, depth);
                e->other = Operand(word(16), ctx, depth);
                if (e->minimum < 0 || e->maximum < 0) {
                    e->remark = "negative repeat counts cannot be written";
                }
                return e;
            }
            case Op::SkipTo: {
                auto e = std::make_unique<Expr>(ExprKind::SkipTo);
                e->body = Operand(word(4), ctx, depth);
                return e;
            }
            case Op::Literal: {
                auto e = std::make_unique<Expr>(ExprKind::Literal);
                e->text = Bytes(o + 8, word(4));
                return e;
            }
            case Op::Null:
                return std::make_unique<Expr>(ExprKind::Null);
            case Op::CharRange: {
                auto e = std::make_unique<Expr>(ExprKind::CharRange);
                const std::string ends = Bytes(o + 4, 2);
                e->low = ends.size() == 2 ? ends[0] : '\0';
                e->high = ends.size() == 2 ? ends[1] : '\0';
                return e;
            }
            case Op::LengthConstraint: {
                auto e = std::make_unique<Expr>(ExprKind::Length);
                e->minimum = word(4);
                e->maximum = word(8);
                e->body = Body(word(12), ctx, depth);
                return e;
            }
            case Op::ComputedLength: {
                auto e = std::make_unique<Expr>(ExprKind::ComputedLength);
                e->minimumText = LiteralText(word(4));
                e->maximumText = LiteralText(word(8));
                e->body = Body(word(12), ctx, depth);
                return e;
            }
            case Op::SymbolAttrs: {
                auto e = std::make_unique<Expr>(ExprKind::Attributes);
                e->number = word(4);
                e->body = Body(word(8), ctx, depth, (static_cast<uint32_t>(word(4)) & 0x20) != 0);
                return e;
            }
            case Op::SetSpaces: {
                const bool symbol = word(8) == kSpaceSymbolCount;
                auto e = std::make_unique<Expr>(symbol ? ExprKind::SpaceSymbol : ExprKind::Spaces);
                if (symbol) {
                    e->other = Required(word(12), ctx, depth);
                } else {
                    e->text = Bytes(o + 12, word(8));
                }
                e->body = Body(word(4), ctx, depth);
                return e;
            }
            case Op::NotChar:
            case Op::NotTerm:
            case Op::Constraint: {
                const Op op = static_cast<Op>(opcode);
                auto e = std::make_unique<Expr>(op == Op::NotChar   ? ExprKind::NotChar
                                                : op == Op::NotTerm ? ExprKind::NotTerm
                                                                    : ExprKind::Constraint);
                e->body = Body(word(4), ctx, depth);
                return e;
            }
            case Op::ParseRoot:
                return std::make_unique<Expr>(ExprKind::Root);
            case Op::StringList: {
                auto e = std::make_unique<Expr>(ExprKind::List);
                e->texts = Texts(o + 8, word(4));
                return e;
            }
            case Op::Compare: {
                auto e = std::make_unique<Expr>(ExprKind::Compare);
                const long first = word(4);
                e->text = Bytes(o + 16, first);
                e->text2 = word(8) > 0 ? Bytes(o + 16 + first, word(8)) : std::string();
                e->number = word(12);
                return e;
            }
            case Op::ProductionCheck: {
                auto e = std::make_unique<Expr>(ExprKind::ProductionCheck);
                e->text = Bytes(o + 16, word(4));
                e->number = word(12);
                e->body = Body(word(8), ctx, depth);
                return e;
            }
            case Op::SymbolFunction:
            case Op::IsSymbol: {
                auto e = std::make_unique<Expr>(static_cast<Op>(opcode) == Op::SymbolFunction ? ExprKind::SymbolFunction
                                                                                              : ExprKind::IsSymbol);
                const long expression = word(4);
                e->noNameExpression = expression == 0;
                if (expression != 0) {
                    e->texts = Texts(expression + 8, code_.Word(expression + 4));
                }
                return e;
            }
            case Op::SetToken: {
                auto e = std::make_unique<Expr>(ExprKind::Token);
                const long token = word(8);
                if (token != kNoTokenSymbol) {
                    e->other = Required(token, ctx, depth);
                }
                e->body = Body(word(4), ctx, depth);
                return e;
            }
            case Op::TermList:
                return std::make_unique<Expr>(ExprKind::TermList);
            case Op::Variable: {
                auto e = std::make_unique<Expr>(ExprKind::Variable);
                e->number = word(4);
                return e;
            }
            case Op::ErrorMark: {
                auto e = std::make_unique<Expr>(ExprKind::ErrorMark);
                e->description = LiteralText(word(8));
                e->body = Body(word(4), ctx, depth);
                return e;
            }
            case Op::Resynchronize:
                return std::make_unique<Expr>(ExprKind::Resynchronize);
        }
        auto e = std::make_unique<Expr>(ExprKind::RawOpcode);
        e->number = opcode;
        return e;
    }

    // Whether the parser finds the reference, looking it up as the compiler does.
    bool Resolves(const std::vector<long>& ids, long ctx) const
    {
        const long n = static_cast<long>(ids.size());
        return (startScope_ >= 0 ? ResolveReference(grammar_, startScope_, ids.data(), n, ctx)
                                 : grammar_.Resolve(grammar_.FindSuperContext(ctx), ids.data(), n)) > 0;
    }

    const Context& grammar_;
    const DecompileLimits limits_;
    const Context::State& state_;
    ByteCodeView code_;
    std::vector<bool> onPath_;
    long decoded_ = 0;
    bool settingsRule_ = false;
    long startScope_ = -1;
};

}  // namespace

std::optional<GrammarSource> DecompileGrammar(const Context& grammar, std::string& error, const DecompileLimits& limits)
{
    try {
        return Decompiler(grammar, limits).Run();
    } catch (const DecompileError& e) {
        error = e.reason;
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    return std::nullopt;
}

}  // namespace lxra::compiler
