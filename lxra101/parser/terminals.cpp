// Terminals: Literal, StringList, CharRange, SkipTo, NotChar, NotTerm, and the token
// length literals take when a token symbol is in force.

#include "parser/error_codes.h"
#include "parser/parse_engine.h"
#include "tree/tree_store.h"

namespace lxra {

namespace {

unsigned char UpperCase(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

}  // namespace

long ParseEngine::TokenLength(Frame& f)
{
    if (f.phase != 0) {
        // Back from the token symbol: its nodes are no part of the literal.
        CutTree(f.node != 0 ? f.node + 1 : f.treeMark);
        return childResult_ > 0 ? childResult_ : 0;
    }
    if (s_.tokenSymbol == 0) {
        return 0;
    }
    if (tokenCache_.pos == f.pos && tokenCache_.symbol == s_.tokenSymbol) {
        return tokenCache_.len;
    }
    f.phase = 1;
    Enter(s_.tokenSymbol, f.pos, ChildRole::kToken);
    return -1;
}

void ParseEngine::RunLiteral(Frame& f)
{
    const long token = TokenLength(f);
    if (token < 0) {
        return;  // waiting for the token symbol
    }
    const long length = code_.Word(f.instr + 4);
    if ((token > 0 && token != length) || length > f.maxLen) {
        Fail();
        return;
    }
    bool refused = false;
    const std::string_view chars = code_.Bytes(f.instr + 8, length);
    if (chars.size() == static_cast<size_t>(length) &&
        input_.MatchLiteral(chars.data(), length, f.pos, s_.on[kMatchCase], s_.delimiterCheck, refused) > 0) {
        Succeed(f, length);
        return;
    }
    if (refused) {
        MarkFailureCode(kErrorNoDelimiter);
    }
    Fail();
}

void ParseEngine::RunStringList(Frame& f)
{
    const long token = TokenLength(f);
    if (token < 0) {
        return;
    }
    int refused = 0;
    const long matched =
        input_.Reader().MatchStringList(code_.Bytes(f.instr, code_.Length() - f.instr), f.pos, f.maxLen, token,
                                        s_.on[kMatchCase] ? 1 : 0, s_.delimiterCheck ? 1 : 0, &refused);
    if (matched > 0) {
        Succeed(f, matched);
        return;
    }
    if (refused != 0) {
        MarkFailureCode(kErrorNoDelimiter);
    }
    Fail();
}

void ParseEngine::RunCharRange(Frame& f)
{
    const std::string_view range = code_.Bytes(f.instr + 4, 2);
    if (range.size() != 2 || f.pos >= input_.Length() || f.maxLen < 1) {
        Fail();
        return;
    }
    auto low = static_cast<unsigned char>(range[0]);
    auto high = static_cast<unsigned char>(range[1]);
    auto c = static_cast<unsigned char>(input_.CharAt(f.pos));
    if (!s_.on[kMatchCase]) {
        low = UpperCase(low);
        high = UpperCase(high);
        c = UpperCase(c);
    }
    if (low <= c && c <= high) {
        Succeed(f, 1);
    } else {
        Fail();
    }
}

void ParseEngine::RunSkipTo(Frame& f)
{
    const long target = code_.Word(f.instr + 4);
    if (f.phase == 0) {
        if (target == 0) {
            Succeed(f, f.maxLen);
            return;
        }
        const auto op = static_cast<Op>(code_.OpCodeAt(target));
        const bool matchCase = s_.on[kMatchCase];
        if (op == Op::Literal) {
            const long length = code_.Word(target + 4);
            const std::string_view chars = code_.Bytes(target + 8, length);
            int refused = 0;
            const long found =
                input_.Reader().FindLiteral(chars.data(), static_cast<long>(chars.size()), f.pos, f.maxLen,
                                            matchCase ? 1 : 0, s_.delimiterCheck ? 1 : 0, &refused);
            Succeed(f, found >= 0 ? found - f.pos : f.maxLen);
            return;
        }
        if (op == Op::StringList) {
            const std::string_view list = code_.Bytes(target, code_.Length() - target);
            for (long offset = 0; offset < f.maxLen; ++offset) {
                if (input_.Reader().MatchStringList(list, f.pos + offset, f.maxLen - offset, 0, matchCase ? 1 : 0,
                                                    s_.delimiterCheck ? 1 : 0, nullptr) > 0) {
                    Succeed(f, offset);
                    return;
                }
            }
            Succeed(f, f.maxLen);
            return;
        }
        f.phase = 1;
        f.savedTree = static_cast<int32_t>(store_->Count());
        Enter(target, f.pos);
        return;
    }
    if (childResult_ >= 0) {
        // The target is what follows the skipped text, no part of it.
        CutTree(f.savedTree);
        Succeed(f, f.len);
        return;
    }
    if (f.len < f.maxLen) {
        ++f.len;
        Enter(target, static_cast<long>(f.pos) + f.len);
        return;
    }
    Succeed(f, f.len);
}

void ParseEngine::RunNotChar(Frame& f)
{
    if (f.phase == 0) {
        EnterBody(f, 4);
        return;
    }
    if (childResult_ < 0 && f.maxLen > 0) {
        Succeed(f, 1);
    } else {
        Fail();
    }
}

void ParseEngine::RunNotTerm(Frame& f)
{
    if (f.phase == 0) {
        EnterBody(f, 4);
        return;
    }
    if (childResult_ < 0) {
        Succeed(f, 0);
    } else {
        Fail();
    }
}

}  // namespace lxra
