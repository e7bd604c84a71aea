#include "compiler/grammar_compiler.h"

#include <ctime>
#include <map>

#include "builder/grammar_builder.h"
#include "compiler/grammar_checks.h"
#include "compiler/notation_parser.h"
#include "context/context_internal.h"
#include "lxra101/scanners.h"

namespace lxra::compiler {

namespace {

std::string Dotted(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : ".") + part;
    }
    return text;
}

// Contexts are created first, in the order they are declared (parents before their
// children), then parent paths, then the byte code rule by rule. Name ids are handed
// out in that same order, so the same source always gives the same image, and the
// printed form of an image compiles back to the same bytes.
class Compiler {
public:
    Compiler(const GrammarSource& source, Diagnostics& diagnostics) : source_(source), diagnostics_(diagnostics)
    {
        declarations_.push_back(nullptr);  // context 0
        parents_.push_back(0);
    }

    std::vector<char> Run(const CompileOptions& options)
    {
        CreateContexts(source_.contexts, 0);
        AddParentPaths();
        SetStartSymbol();
        for (size_t ctx = 1; ctx < declarations_.size(); ++ctx) {
            if (const Expr* production = declarations_[ctx]->production.get()) {
                const long offset = Emit(*production, static_cast<long>(ctx));
                if (offset != 0) {
                    builder_.SetProduction(static_cast<long>(ctx), offset);
                }
            }
        }
        ResolveReferences();
        CheckGrammar(grammar_, diagnostics_);
        if (!builder_.Ok() && !diagnostics_.HasErrors()) {
            diagnostics_.Error({}, "the grammar does not fit in a grammar image (memory or a limit of the layout)");
        }
        if (diagnostics_.HasErrors()) {
            return {};
        }
        builder_.SetCreationTime(options.creationTime);
        return builder_.Image();
    }

private:
    Context& Names() { return builder_.GetContext(); }

    // The id of a name; "<NULL>" is name id 0, the placeholder no lookup matches.
    long NameId(const std::string& text, SourceLocation at)
    {
        if (text == kNullName) {
            return 0;
        }
        if (text.find('\0') != std::string::npos) {
            diagnostics_.Error(at, "a name cannot hold a NUL byte");
            return 0;
        }
        return builder_.Name(text);
    }

    long ExistingNameId(const std::string& text) const
    {
        return text == kNullName ? 0 : builder_.GetContext().LookupName(text.c_str());
    }

    void CreateContexts(const std::vector<ContextDeclPtr>& decls, long parent)
    {
        std::map<long, const ContextDecl*> siblings;
        for (const ContextDeclPtr& decl : decls) {
            const long nameId = NameId(decl->name, decl->at);
            const long kind = NameId(decl->kind, decl->at);
            const auto [first, inserted] = siblings.emplace(nameId, decl.get());
            if (!inserted) {
                diagnostics_.Error(
                    decl->at, "duplicate definition of " + Quoted(decl->name) + " (names are compared without case)");
                diagnostics_.Note(first->second->at, "first defined here");
            }
            const long ctx = Names().CreateContext(nameId, parent, kind);
            if (ctx == 0) {
                if (!tooManyReported_) {
                    diagnostics_.Error(decl->at, "too many rules and grammars: an image holds at most 1024 contexts");
                    tooManyReported_ = true;
                }
                continue;
            }
            declarations_.push_back(decl.get());
            parents_.push_back(parent);
            CreateContexts(decl->children, ctx);
        }
    }

    void AddParentPaths()
    {
        long contextsWithPaths = 0;
        for (size_t ctx = 1; ctx < declarations_.size(); ++ctx) {
            const ContextDecl& decl = *declarations_[ctx];
            if (!decl.uses.empty() && ++contextsWithPaths > kMaxParentRecords) {
                diagnostics_.Error(decl.uses.front().at, "more than 63 contexts have 'use' paths");
                continue;
            }
            for (size_t i = 0; i < decl.uses.size(); ++i) {
                const QualifiedName& path = decl.uses[i];
                if (i >= static_cast<size_t>(kMaxParentPaths)) {
                    diagnostics_.Error(path.at, "a context has at most 8 'use' paths");
                    break;
                }
                if (path.parts.size() > static_cast<size_t>(kMaxPathLength)) {
                    diagnostics_.Error(path.at, "a 'use' path has at most 8 names");
                    continue;
                }
                long ids[kMaxPathLength];
                for (size_t p = 0; p < path.parts.size(); ++p) {
                    ids[p] = NameId(path.parts[p], path.at);
                }
                Names().SetParentContext(static_cast<long>(ctx), ids, static_cast<long>(path.parts.size()));
            }
        }
        // Paths are looked up from the parent of the context that holds them, once
        // every path is in place (a path may lead through another).
        for (size_t ctx = 1; ctx < declarations_.size(); ++ctx) {
            for (const QualifiedName& path : declarations_[ctx]->uses) {
                if (ResolveName(parents_[ctx], path.parts) == 0) {
                    diagnostics_.Error(
                        path.at, "'use' names no context: " + Quoted(Dotted(path.parts)) + " is not visible from here");
                }
            }
        }
    }

    long ResolveName(long scope, const std::vector<std::string>& parts) const
    {
        std::vector<long> ids;
        for (const std::string& part : parts) {
            const long id = ExistingNameId(part);
            if (id == 0 && part != kNullName) {
                return 0;
            }
            ids.push_back(id);
        }
        return builder_.GetContext().Resolve(scope, ids.data(), static_cast<long>(ids.size()));
    }

    long ContextOf(const ContextDecl* decl) const
    {
        for (size_t ctx = 1; ctx < declarations_.size(); ++ctx) {
            if (declarations_[ctx] == decl) {
                return static_cast<long>(ctx);
            }
        }
        return 0;
    }

    void SetStartSymbol()
    {
        if (source_.start) {
            const long scope = source_.startIn != nullptr ? ContextOf(source_.startIn) : 0;
            const long start = ResolveName(scope, source_.start->parts);
            if (start == 0) {
                diagnostics_.Error(source_.start->at,
                                   "start symbol " + Quoted(Dotted(source_.start->parts)) + " is not defined");
            }
            builder_.SetStartSymbol(start);
        }
        // References are looked up as the parser looks them up: from the grammar that
        // holds the start symbol.
        const long start = GetDefaultStartSymbol(builder_.GetContext());
        startScope_ = start > 0 ? parents_[static_cast<size_t>(start)] : -1;
        startSymbol_ = start;
        // The runtime's choice takes the first rule, also one it gives a meaning of its own
        // ("<SPACE>" written first): parses would run the settings rule and fail.
        const ContextDecl* chosen = start > 0 ? declarations_[static_cast<size_t>(start)] : nullptr;
        if (!source_.start && chosen != nullptr && chosen->name.starts_with('<')) {
            diagnostics_.Warning(chosen->at, "without 'start', parses begin at the reserved rule " +
                                                 Quoted(chosen->name) + "; name the start symbol: 'start NAME;'");
        }
    }

    std::vector<Instruction> EmitAll(const std::vector<ExprPtr>& items, long ctx)
    {
        std::vector<Instruction> offsets;
        offsets.reserve(items.size());
        for (const ExprPtr& item : items) {
            offsets.push_back(Emit(*item, ctx));
        }
        return offsets;
    }

    Instruction EmitOptional(const ExprPtr& e, long ctx) { return e ? Emit(*e, ctx) : 0; }

    // Emits e bottom-up (what it holds first, in the order written) and returns its offset.
    Instruction Emit(const Expr& e, long ctx)
    {
        GrammarBuilder& b = builder_;
        switch (e.kind) {
            case ExprKind::Ref: {
                std::vector<long> ids;
                for (size_t i = 0; i < e.names.size(); ++i) {
                    ids.push_back(NameId(e.names[i], i < e.nameAt.size() ? e.nameAt[i] : e.at));
                }
                references_.push_back(Reference{&e, ctx, ids});
                return b.SymbolRef(std::span<const long>(ids));
            }
            case ExprKind::Sequence: {
                const std::vector<Instruction> items = EmitAll(e.items, ctx);
                std::vector<Instruction> terms;
                for (size_t i = 0; i < items.size(); ++i) {
                    if (i < e.sync.size() && e.sync[i]) {
                        terms.push_back(items[i]);
                    }
                }
                const long table = terms.empty() ? 0 : b.SyncTable(terms);
                return b.Conjunction(items, table);
            }
            case ExprKind::Choice:
                return b.Disjunction(EmitAll(e.items, ctx));
            case ExprKind::Repeat: {
                const Instruction item = Emit(*e.body, ctx);
                return b.Repeat(item, e.minimum, e.maximum, EmitOptional(e.other, ctx));
            }
            case ExprKind::SkipTo:
                return b.SkipTo(EmitOptional(e.body, ctx));
            case ExprKind::Literal:
                return b.Literal(e.text);
            case ExprKind::Null:
                return b.Null();
            case ExprKind::CharRange:
                return b.CharRange(e.low, e.high);
            case ExprKind::Length:
                return b.LengthConstraint(e.minimum, e.maximum, EmitOptional(e.body, ctx));
            case ExprKind::ComputedLength: {
                const Instruction low = e.minimumText ? b.Literal(*e.minimumText) : 0;
                const Instruction high = e.maximumText ? b.Literal(*e.maximumText) : 0;
                return b.ComputedLength(low, high, EmitOptional(e.body, ctx));
            }
            case ExprKind::Attributes:
                return b.SymbolAttrs(static_cast<uint32_t>(e.number), EmitOptional(e.body, ctx));
            case ExprKind::Spaces:
                return b.SetSpaces(EmitOptional(e.body, ctx), e.text);
            case ExprKind::SpaceSymbol: {
                const Instruction symbol = EmitOptional(e.other, ctx);
                return b.SetSpaceSymbol(EmitOptional(e.body, ctx), symbol);
            }
            case ExprKind::NotChar:
                return b.NotChar(EmitOptional(e.body, ctx));
            case ExprKind::Root:
                return b.ParseRoot();
            case ExprKind::List: {
                const std::vector<std::string_view> entries(e.texts.begin(), e.texts.end());
                return b.StringList(entries);
            }
            case ExprKind::Constraint:
                return b.Constraint(EmitOptional(e.body, ctx));
            case ExprKind::Compare:
                return b.Compare(e.text, e.text2, e.number);
            case ExprKind::ProductionCheck:
                return b.ProductionCheck(e.text, EmitOptional(e.body, ctx), e.number);
            case ExprKind::SymbolFunction:
            case ExprKind::IsSymbol: {
                const std::vector<std::string_view> parts(e.texts.begin(), e.texts.end());
                const long expression = e.noNameExpression ? 0 : b.NameExpression(parts);
                return e.kind == ExprKind::SymbolFunction ? b.SymbolFunction(expression) : b.IsSymbol(expression);
            }
            case ExprKind::NotTerm:
                return b.NotTerm(EmitOptional(e.body, ctx));
            case ExprKind::Token: {
                const Instruction token = e.other ? Emit(*e.other, ctx) : kNoTokenSymbol;
                return b.SetToken(EmitOptional(e.body, ctx), token);
            }
            case ExprKind::TermList:
                return b.TermList();
            case ExprKind::Variable:
                return b.Variable(e.number);
            case ExprKind::ErrorMark: {
                const Instruction description = e.description ? b.Literal(*e.description) : 0;
                return b.ErrorMark(EmitOptional(e.body, ctx), description);
            }
            case ExprKind::Resynchronize:
                return b.Resynchronize();
            case ExprKind::RawOpcode:
                return b.Words({static_cast<int32_t>(e.number)});
            case ExprKind::NoInstruction:
                return 0;
        }
        return 0;
    }

    void ResolveReferences()
    {
        const Context& names = builder_.GetContext();
        grammar_.declarations = declarations_;
        if (startScope_ >= 0) {
            const long eol = names.LookupName("EOL");
            grammar_.eolSymbol = eol != 0 ? names.Resolve(startScope_, eol) : 0;
        }
        for (const Reference& ref : references_) {
            const Expr& e = *ref.expr;
            if (e.names.empty()) {
                continue;
            }
            const long n = static_cast<long>(ref.ids.size());
            const long target = startScope_ >= 0
                                    ? ResolveReference(names, startScope_, ref.ids.data(), n, ref.context)
                                    : names.Resolve(parents_[static_cast<size_t>(ref.context)], ref.ids.data(), n);
            if (target > 0) {
                grammar_.targets.emplace(&e, target);
                continue;
            }
            if (e.unresolvedOk || LXLookupPredefinedSymbol(e.names.front().c_str()) >= 0) {
                continue;
            }
            diagnostics_.Error(e.at, "undefined symbol " + Quoted(Dotted(e.names)));
            // Point at a context of that name that the lookup could not see.
            const long last = ref.ids.back();
            for (size_t ctx = 1; ctx < declarations_.size() && last != 0; ++ctx) {
                if (names.GetContextNameID(static_cast<long>(ctx)) == last) {
                    std::string where = "a context named " + Quoted(e.names.back()) + " is declared here";
                    if (startSymbol_ > 0) {
                        where += ", out of sight of the grammar of the start symbol " +
                                 Quoted(declarations_[static_cast<size_t>(startSymbol_)]->name) +
                                 " (qualify the name or add a 'use' path)";
                    }
                    diagnostics_.Note(declarations_[ctx]->at, where);
                    break;
                }
            }
        }
    }

    struct Reference {
        const Expr* expr;
        long context;  // the context whose production holds it
        std::vector<long> ids;
    };

    const GrammarSource& source_;
    Diagnostics& diagnostics_;
    GrammarBuilder builder_;
    std::vector<const ContextDecl*> declarations_;  // by context id
    std::vector<long> parents_;                     // by context id
    std::vector<Reference> references_;
    ResolvedGrammar grammar_;
    long startScope_ = -1;
    long startSymbol_ = 0;
    bool tooManyReported_ = false;
};

}  // namespace

CompileResult CompileGrammarSource(const GrammarSource& source, const CompileOptions& options)
{
    CompileResult result;
    result.image = Compiler(source, result.diagnostics).Run(options);
    return result;
}

CompileResult CompileGrammar(std::string_view text, const CompileOptions& options)
{
    CompileResult result;
    const GrammarSource source = ParseNotation(text, result.diagnostics);
    if (result.diagnostics.HasErrors()) {
        return result;  // syntax errors: the tree is incomplete, names would mislead
    }
    result.image = Compiler(source, result.diagnostics).Run(options);
    return result;
}

LXGrammar* LoadGrammarSource(LexoraAPI& api, std::string_view source, Diagnostics& diagnostics)
{
    CompileOptions options;
    options.creationTime = static_cast<int32_t>(std::time(nullptr));
    CompileResult result = CompileGrammar(source, options);
    diagnostics = std::move(result.diagnostics);
    if (result.image.empty()) {
        return nullptr;
    }
    return api.LoadGrammarFromBuffer(result.image.data(), static_cast<long>(result.image.size()));
}

}  // namespace lxra::compiler
