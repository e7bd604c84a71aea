// Instructions that work with names and lines: SymbolFunction (a symbol named by text
// computed during the parse), IsSymbol, Variable (recovery mark, start and end of line,
// end of input); the name expressions and computed lengths they read, and tree paths
// evaluated from the current context.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/ascii_case.h"
#include "lxra101/grammar_context.h"
#include "lxra101/lx_parse_tree.h"
#include "lxra101/parse_tree_imp.h"
#include "parser/error_codes.h"
#include "parser/parse_engine.h"
#include "scan/char_class.h"
#include "tree/node_text.h"
#include "tree/tree_path.h"
#include "tree/tree_store.h"

namespace lxra {

namespace {

constexpr size_t kMaxComputedName = 511;

// SymbolFunction frames whose name is a term-list name are error handling's.
constexpr int32_t kTermListFunction = 1;

}  // namespace

std::string ParseEngine::InputText(long pos, long n)
{
    std::string text;
    if (pos < 0 || n <= 0) {
        return text;
    }
    text.resize(static_cast<size_t>(std::min<long>(n, kMaxComputedName)));
    text.resize(static_cast<size_t>(input_.Reader().ReadAt(text.data(), pos, static_cast<long>(text.size()))));
    return text;
}

long ParseEngine::NodeFromContext(long frame) const
{
    if (frame < 0 || frame >= frames_.Count() || store_ == nullptr) {
        return 0;
    }
    const long node = NearestNode(frames_[frame].parent);
    const long last = store_->Count() - 1;
    if (node <= 0 || last <= node) {
        return node;
    }
    // Nodes are added under the frames still entered, so the last node of the tree lies in
    // the subtree of this one; its ancestor right below it is the last child.
    long child = last;
    while (store_->Node(child).parent > node) {
        child = store_->Node(child).parent;
    }
    if (store_->Node(child).parent == node) {
        return child;
    }
    const long lastChild = store_->Child(node, store_->ChildCount(node) - 1);
    return lastChild != 0 ? lastChild : node;
}

// The node a tree path finds from the current context; 0 when none.
long ParseEngine::PathText(std::string_view path, long& node)
{
    node = 0;
    const long from = NodeFromContext(current_);
    if (from <= 0) {
        return 0;
    }
    LXTREEPOS search;
    const std::string terminated(path);
    if (!PreparePath(*store_, search, terminated.c_str(), from, tree_)) {
        return 0;
    }
    SearchPath(*store_, search, false);
    node = search.result;
    return node;
}

bool ParseEngine::EvaluateName(long expression, std::string& name)
{
    name.clear();
    if (!code_.Holds(expression, 8)) {
        return false;
    }
    LengthPrefixedTexts parts(code_.Bytes(expression + 8, code_.Length() - expression - 8), code_.Word(expression + 4));
    for (std::string_view part; parts.Next(part);) {
        std::string piece;
        if (!part.empty() && part.front() == '"') {
            part.remove_prefix(1);
            piece = part.substr(0, part.find('"'));
        } else if (!part.empty() && part.front() == '#') {
            piece = InputText(lastMatchPos_, lastMatchLen_);
        } else {
            long node = 0;
            if (PathText(part, node) != 0) {
                piece = NodeValue(*store_, node);
            }
        }
        name += piece.substr(0, kMaxComputedName - std::min(name.size(), kMaxComputedName));
    }
    return !parts.Failed();
}

long ParseEngine::ComputedLimit(long literal, bool& obtained)
{
    obtained = false;
    if (code_.OpCodeAt(literal) != static_cast<long>(Op::Literal)) {
        return -1;
    }
    const std::string_view text = code_.Bytes(literal + 8, code_.Word(literal + 4));
    if (!text.empty() && std::all_of(text.begin(), text.end(), IsDigit)) {
        obtained = true;
        long value = 0;
        for (const char digit : text) {
            value = std::min(value * 10 + (digit - '0'), static_cast<long>(INT32_MAX));
        }
        return value;
    }
    // "#Int(path)" or "#BinaryToInt(path)", names without case.
    const size_t open = text.find('(');
    if (text.empty() || text.front() != '#' || open == std::string_view::npos || text.back() != ')') {
        return -1;
    }
    const std::string_view function = text.substr(1, open - 1);
    const std::string_view path = text.substr(open + 1, text.size() - open - 2);
    long node = 0;
    if (PathText(path, node) == 0) {
        return -1;
    }
    const std::string_view value = NodeValue(*store_, node);
    if (SameTextIgnoringCase(function, "Int")) {
        const std::string digits(value);
        char* end = nullptr;
        const long number = std::strtol(digits.c_str(), &end, 10);
        obtained = end != digits.c_str();
        return obtained ? std::clamp(number, static_cast<long>(INT32_MIN), static_cast<long>(INT32_MAX)) : -1;
    }
    if (SameTextIgnoringCase(function, "BinaryToInt")) {
        const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(value[i])); };
        switch (value.size()) {
            case 1:
                obtained = true;
                return static_cast<int8_t>(byte(0));
            case 2:
                obtained = true;
                return static_cast<int16_t>(byte(0) | byte(1) << 8);
            case 4:
                obtained = true;
                return static_cast<int32_t>(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
            default:
                return -1;
        }
    }
    return -1;
}

void ParseEngine::RunSymbolFunction(Frame& f)
{
    if (f.index == kTermListFunction) {
        errors_.Execute(f);
        return;
    }
    if (f.phase != 0) {
        PassOn(f);
        return;
    }
    std::string name;
    EvaluateName(code_.Word(f.instr + 4), name);
    if (ErrorHandling::IsTermListName(name)) {
        f.index = kTermListFunction;
        errors_.Execute(f);
        return;
    }
    const long symbol = name.empty() ? 0 : context_->Resolve(startScope_, name.c_str());
    if (symbol == 0) {
        Abort(kErrorSymbolFunction, 0, f.instr);
        return;
    }
    const long production = context_->GetValue(symbol);
    if (production == 0) {
        Abort(kErrorUnresolvedSymbol, symbol);
        return;
    }
    f.symbol = static_cast<int32_t>(symbol);
    if (buildTree_) {
        f.node = static_cast<int32_t>(store_->AddNode(NearestNode(current_), f.instr, symbol, f.pos, 0));
    }
    f.phase = 1;
    Enter(production, f.pos);
}

void ParseEngine::RunIsSymbol(Frame& f)
{
    std::string name;
    EvaluateName(code_.Word(f.instr + 4), name);
    if (!name.empty() && context_->Resolve(startScope_, name.c_str()) != 0) {
        Succeed(f, 0);
    } else {
        Fail();
    }
}

void ParseEngine::RunVariable(Frame& f)
{
    const long pos = f.pos;
    const auto lineEndAt = [&](long at) { return input_.CharAt(at) == '\r' && input_.CharAt(at + 1) == '\n'; };
    switch (code_.Word(f.instr + 4)) {
        case kVariableRecoveryMark:
            if (f.parent >= 0 && frames_[f.parent].op == static_cast<int32_t>(Op::Conjunction)) {
                frames_[f.parent].flags |= kFrameRecoveryMark;
            }
            Succeed(f, 0);
            return;
        case kVariableStartOfLine: {
            bool atStart = pos == 0;
            if (!atStart && eolSymbol_ != 0) {
                atStart = eolPos_ >= 0 && pos == eolPos_ + eolLen_;
            } else if (!atStart) {
                atStart = pos >= 2 && lineEndAt(pos - 2);
            }
            atStart ? Succeed(f, 0) : Fail();
            return;
        }
        case kVariableEndOfLine: {
            const long production = eolSymbol_ != 0 ? context_->GetValue(eolSymbol_) : 0;
            if (f.phase != 0) {
                // A look at the line end: what it matched is left for what follows.
                CutTree(f.treeMark);
                childResult_ >= 0 ? Succeed(f, 0) : Fail();
                return;
            }
            if (production != 0) {
                f.phase = 1;
                Enter(production, pos);
                return;
            }
            lineEndAt(pos) && pos + 1 < input_.Length() ? Succeed(f, 0) : Fail();
            return;
        }
        case kVariableEndOfInput:
            pos == input_.Length() ? Succeed(f, 0) : Fail();
            return;
        default:
            Abort(kErrorInternal, 0, f.instr);  // a variable the runtime does not know
            return;
    }
}

}  // namespace lxra
