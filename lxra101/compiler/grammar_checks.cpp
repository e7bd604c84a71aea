#include "compiler/grammar_checks.h"

#include <algorithm>
#include <functional>

#include "compiler/notation_words.h"

namespace lxra::compiler {

namespace {

std::string AttributeName(uint32_t flag)
{
    for (const AttributeWord& a : kAttributeWords) {
        if (a.flag == flag) {
            return "@" + std::string(a.word);
        }
    }
    return "@flags";
}

std::string WrapperName(const Expr& e)
{
    switch (e.kind) {
        case ExprKind::Length:
        case ExprKind::ComputedLength:
            return "@length";
        case ExprKind::Attributes:
            return e.attributes.empty() ? "@flags" : AttributeName(e.attributes.front().flag);
        case ExprKind::Spaces:
            return "@spaces";
        case ExprKind::SpaceSymbol:
            return "@spacesymbol";
        case ExprKind::Constraint:
            return "@constraint";
        case ExprKind::ProductionCheck:
            return "@production";
        case ExprKind::Token:
            return "@token";
        case ExprKind::ErrorMark:
            return "@error";
        default:
            return "this";
    }
}

// Checks that look at one expression at a time.
void CheckExpression(const Expr& e, bool settingsRule, Diagnostics& diagnostics)
{
    if (e.kind == ExprKind::Attributes) {
        for (size_t i = 0; i < e.attributes.size(); ++i) {
            const AttributeWord* word = nullptr;
            for (const AttributeWord& a : kAttributeWords) {
                if (a.flag == e.attributes[i].flag) {
                    word = &a;
                }
            }
            if (word == nullptr || word->opposite == 0) {
                continue;
            }
            for (size_t j = 0; j < i; ++j) {
                if (e.attributes[j].flag == word->opposite) {
                    diagnostics.Error(e.attributes[i].at,
                                      AttributeName(word->flag) + " contradicts " + AttributeName(word->opposite));
                    diagnostics.Note(e.attributes[j].at, AttributeName(word->opposite) + " is given here");
                }
            }
        }
        // Bits given as numbers (@flags) are checked against each other as well.
        const uint32_t flags = static_cast<uint32_t>(e.number);
        uint32_t named = 0;
        for (const AttributeUse& use : e.attributes) {
            if (FindAttributeWord(AttributeName(use.flag).substr(1)) != nullptr) {
                named |= use.flag;
            }
        }
        for (const AttributeWord& a : kAttributeWords) {
            const uint32_t both = a.flag | a.opposite;
            if (a.opposite != 0 && a.flag < a.opposite && (flags & both) == both && (named & both) != both) {
                diagnostics.Error(e.at, "the attributes set both " + AttributeName(a.flag) + " and " +
                                            AttributeName(a.opposite) + ", which contradict each other");
            }
        }
        if ((flags & kAttrExternal) != 0 && e.body) {
            diagnostics.Error(e.body->at,
                              "an @external symbol is matched by the host's handler and takes no expression; the "
                              "expression here would never run");
        }
    }
    if (IsWrapper(e.kind) && !e.body && !settingsRule &&
        !(e.kind == ExprKind::Attributes && (static_cast<uint32_t>(e.number) & kAttrExternal) != 0)) {
        diagnostics.Error(e.at, WrapperName(e) + " has nothing to apply to: write the expression after it");
    }
    if (e.kind == ExprKind::Literal && e.text.empty()) {
        diagnostics.Warning(e.at, "an empty literal never matches; write @null for the empty match");
    }
    if (e.kind == ExprKind::CharRange && static_cast<unsigned char>(e.low) > static_cast<unsigned char>(e.high)) {
        diagnostics.Warning(e.at, "this character range is empty (its first character is above its last)");
    }
    if (e.kind == ExprKind::Spaces && (e.text.size() > 63 || e.text.find('\0') != std::string::npos)) {
        diagnostics.Warning(e.at, "the parser keeps at most 63 space characters, up to the first NUL");
    }
}

// What can match the empty string, and what a rule may enter before it consumes input.
class Analysis {
public:
    Analysis(const ResolvedGrammar& grammar, Diagnostics& diagnostics)
        : grammar_(grammar), diagnostics_(diagnostics), nullable_(grammar.declarations.size(), false)
    {
    }

    void Run()
    {
        // Nullability grows monotonically; it settles within one round per context.
        for (bool changed = true; changed;) {
            changed = false;
            for (size_t ctx = 1; ctx < grammar_.declarations.size(); ++ctx) {
                const Expr* production = Production(static_cast<long>(ctx));
                if (production != nullptr && !nullable_[ctx] && Nullable(*production)) {
                    nullable_[ctx] = true;
                    changed = true;
                }
            }
        }
        for (size_t ctx = 1; ctx < grammar_.declarations.size(); ++ctx) {
            if (const Expr* production = Production(static_cast<long>(ctx))) {
                ForEachExpr(*production, [&](const Expr& e) { CheckRepeat(e); });
            }
        }
        FindLeftRecursion();
    }

private:
    const Expr* Production(long ctx) const
    {
        const ContextDecl* decl = grammar_.declarations[static_cast<size_t>(ctx)];
        return decl != nullptr ? decl->production.get() : nullptr;
    }

    long Target(const Expr& ref) const
    {
        const auto found = grammar_.targets.find(&ref);
        return found != grammar_.targets.end() ? found->second : 0;
    }

    // Whether e can succeed without consuming input. Where the answer depends on the
    // host or the input (external symbols, symbol functions, term lists) it is "no", so
    // that no grammar is refused for what it may never do.
    bool Nullable(const Expr& e) const
    {
        switch (e.kind) {
            case ExprKind::Ref: {
                const long target = Target(e);
                return target > 0 && nullable_[static_cast<size_t>(target)];
            }
            case ExprKind::Sequence:
                return std::all_of(e.items.begin(), e.items.end(), [&](const ExprPtr& i) { return Nullable(*i); });
            case ExprKind::Choice:
                return std::any_of(e.items.begin(), e.items.end(), [&](const ExprPtr& i) { return Nullable(*i); });
            case ExprKind::Repeat:
                return e.minimum <= 0 || Nullable(*e.body);
            case ExprKind::Length:
                return e.minimum <= 0 && e.body && Nullable(*e.body);
            case ExprKind::Attributes:
                if ((static_cast<uint32_t>(e.number) & kAttrExternal) != 0) {
                    return false;
                }
                [[fallthrough]];
            case ExprKind::ComputedLength:
            case ExprKind::Spaces:
            case ExprKind::SpaceSymbol:
            case ExprKind::Token:
            case ExprKind::Constraint:
            case ExprKind::ErrorMark:
                return e.body && Nullable(*e.body);
            case ExprKind::SkipTo:  // stops where its target starts, possibly at once
            case ExprKind::Null:
            case ExprKind::NotTerm:
            case ExprKind::Compare:
            case ExprKind::ProductionCheck:
            case ExprKind::IsSymbol:
            case ExprKind::Variable:
                return true;
            default:
                return false;
        }
    }

    // Calls edge(target, reference) for each symbol e may enter at its own start position.
    void AtStart(const Expr& e, const std::function<void(long, const Expr&)>& edge) const
    {
        switch (e.kind) {
            case ExprKind::Ref:
                if (const long target = Target(e); target > 0) {
                    edge(target, e);
                }
                return;
            case ExprKind::Sequence:
                for (const ExprPtr& item : e.items) {
                    AtStart(*item, edge);
                    if (!Nullable(*item)) {
                        return;
                    }
                }
                return;
            case ExprKind::Choice:
                for (const ExprPtr& item : e.items) {
                    AtStart(*item, edge);
                }
                return;
            case ExprKind::Repeat:
                AtStart(*e.body, edge);
                if (e.other && Nullable(*e.body)) {
                    AtStart(*e.other, edge);
                }
                return;
            case ExprKind::Variable:
                if (e.number == 33 && grammar_.eolSymbol > 0) {
                    edge(grammar_.eolSymbol, e);
                }
                return;
            case ExprKind::Attributes:
                if ((static_cast<uint32_t>(e.number) & kAttrExternal) != 0) {
                    return;
                }
                break;
            case ExprKind::SkipTo:
            case ExprKind::Length:
            case ExprKind::ComputedLength:
            case ExprKind::Spaces:
            case ExprKind::SpaceSymbol:
            case ExprKind::Token:
            case ExprKind::NotChar:
            case ExprKind::NotTerm:
            case ExprKind::Constraint:
            case ExprKind::ErrorMark:
                break;
            default:
                return;
        }
        if (e.body) {
            AtStart(*e.body, edge);
        }
    }

    void CheckRepeat(const Expr& e)
    {
        if (e.kind != ExprKind::Repeat || e.maximum != 0 || !Nullable(*e.body)) {
            return;
        }
        if (e.other && !Nullable(*e.other)) {
            return;  // every round consumes at least the separator
        }
        diagnostics_.Error(e.at, std::string("the repeated item can match the empty string, so this repeat has no "
                                             "end") +
                                     (e.other ? " (nor does its separator consume input)" : "") +
                                     "; make the item consume input or give the repeat a maximum");
    }

    std::string NameOf(long ctx) const { return Quoted(grammar_.declarations[static_cast<size_t>(ctx)]->name); }

    // Strongly connected groups of the graph "enters at its start"; every group with a
    // cycle is reported once, at the reference that leaves its first rule.
    void FindLeftRecursion()
    {
        const size_t n = grammar_.declarations.size();
        edges_.assign(n, {});
        for (size_t ctx = 1; ctx < n; ++ctx) {
            if (const Expr* production = Production(static_cast<long>(ctx))) {
                AtStart(*production, [&](long target, const Expr& ref) { edges_[ctx].push_back({target, &ref}); });
            }
        }
        index_.assign(n, -1);
        low_.assign(n, 0);
        onStack_.assign(n, false);
        for (size_t ctx = 1; ctx < n; ++ctx) {
            if (index_[ctx] < 0) {
                Connect(static_cast<long>(ctx));
            }
        }
    }

    struct Edge {
        long target;
        const Expr* ref;
    };

    void Connect(long v)
    {
        index_[static_cast<size_t>(v)] = low_[static_cast<size_t>(v)] = counter_++;
        stack_.push_back(v);
        onStack_[static_cast<size_t>(v)] = true;
        for (const Edge& edge : edges_[static_cast<size_t>(v)]) {
            const size_t w = static_cast<size_t>(edge.target);
            if (index_[w] < 0) {
                Connect(edge.target);
                low_[static_cast<size_t>(v)] = std::min(low_[static_cast<size_t>(v)], low_[w]);
            } else if (onStack_[w]) {
                low_[static_cast<size_t>(v)] = std::min(low_[static_cast<size_t>(v)], index_[w]);
            }
        }
        if (low_[static_cast<size_t>(v)] != index_[static_cast<size_t>(v)]) {
            return;
        }
        std::vector<long> group;
        long w = 0;
        do {
            w = stack_.back();
            stack_.pop_back();
            onStack_[static_cast<size_t>(w)] = false;
            group.push_back(w);
        } while (w != v);
        ReportCycle(group);
    }

    void ReportCycle(std::vector<long> group)
    {
        std::sort(group.begin(), group.end());
        const long first = group.front();
        const auto inGroup = [&](long c) { return std::binary_search(group.begin(), group.end(), c); };
        // Shortest way from the first rule back to itself inside the group.
        std::vector<long> previous(grammar_.declarations.size(), -1);
        std::vector<const Expr*> via(grammar_.declarations.size(), nullptr);
        std::vector<long> queue{first};
        bool closed = false;
        long last = 0;
        const Expr* closing = nullptr;
        for (size_t head = 0; head < queue.size() && !closed; ++head) {
            const long v = queue[head];
            for (const Edge& edge : edges_[static_cast<size_t>(v)]) {
                if (edge.target == first) {
                    closed = true;
                    last = v;
                    closing = edge.ref;
                    break;
                }
                if (inGroup(edge.target) && previous[static_cast<size_t>(edge.target)] < 0 && edge.target != first) {
                    previous[static_cast<size_t>(edge.target)] = v;
                    via[static_cast<size_t>(edge.target)] = edge.ref;
                    queue.push_back(edge.target);
                }
            }
        }
        if (!closed) {
            return;  // a single rule that does not enter itself
        }
        std::vector<long> path{first};
        for (long v = last; v != first; v = previous[static_cast<size_t>(v)]) {
            path.insert(path.begin() + 1, v);
        }
        const Expr* leaving = path.size() > 1 ? via[static_cast<size_t>(path[1])] : closing;
        std::string chain;
        for (long v : path) {
            chain += NameOf(v) + " -> ";
        }
        chain += NameOf(first);
        diagnostics_.Error(leaving->at, "left recursion: " + NameOf(first) +
                                            " can reach itself without consuming input (" + chain +
                                            "); the parser would enter it again and again");
    }

    const ResolvedGrammar& grammar_;
    Diagnostics& diagnostics_;
    std::vector<bool> nullable_;
    std::vector<std::vector<Edge>> edges_;
    std::vector<long> index_;
    std::vector<long> low_;
    std::vector<bool> onStack_;
    std::vector<long> stack_;
    long counter_ = 0;
};

}  // namespace

void CheckGrammar(const ResolvedGrammar& grammar, Diagnostics& diagnostics)
{
    for (const ContextDecl* decl : grammar.declarations) {
        if (decl != nullptr && decl->production) {
            const bool settings = IsSettingsRuleName(decl->name.c_str());
            ForEachExpr(*decl->production, [&](const Expr& e) { CheckExpression(e, settings, diagnostics); });
        }
    }
    Analysis(grammar, diagnostics).Run();
}

}  // namespace lxra::compiler
