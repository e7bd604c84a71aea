// The settings of a parse: the attributes of symbols (match case, show literals, show
// delimiters, show repeaters, backtracking, expected-term warnings, collapse, terminal),
// the space characters or space symbol, the token symbol and whether literals need an
// implicit delimiter. Entering a SymbolAttrs, SetSpaces or SetToken frame (or the space or
// token symbol itself) makes a snapshot of the settings with its changes; every frame
// refers to the snapshot in force for it.

#include <algorithm>
#include <new>

#include "parser/parse_engine.h"

namespace lxra {

namespace {

struct AttributePair {
    Setting setting;
    long on;
    long off;
};

constexpr AttributePair kPairs[] = {
    {kMatchCase, kAttrMatchCaseOn, kAttrMatchCaseOff},
    {kShowLiterals, kAttrShowLiteralsOn, kAttrShowLiteralsOff},
    {kShowDelimiters, kAttrShowDelimitersOn, kAttrShowDelimitersOff},
    {kShowRepeaters, kAttrShowRepeatersOn, kAttrShowRepeatersOff},
    {kBacktracking, kAttrBacktrackingOn, kAttrBacktrackingOff},
    {kExpectedTermWarnings, kAttrExpectedTermWarningsOn, kAttrExpectedTermWarningsOff},
    {kCollapse, kAttrCollapseOn, kAttrCollapseOff},
};

constexpr std::array<bool, kSettingCount> kDefaults = {
    true,   // match case
    true,   // show literals
    false,  // show delimiters
    true,   // show repeaters
    true,   // backtracking
    false,  // expected-term warnings
    false,  // collapse single children
};

constexpr std::string_view kDefaultSpaces = "\r\n\t ";
constexpr int32_t kDefaultSpaceSet = 0;
constexpr int32_t kNoSpaceSet = 1;

}  // namespace

long ParseEngine::EffectiveAttributes(long instruction) const
{
    long flags = code_.Word(instruction + 4);
    // A terminal does not backtrack unless it says so.
    if ((flags & kAttrTerminal) != 0 && (flags & kAttrBacktrackingOn) == 0) {
        flags |= kAttrBacktrackingOff;
    }
    return flags;
}

void ParseEngine::ResetSettings()
{
    spaceSets_.assign(2, SpaceSet());
    spaceSets_[kDefaultSpaceSet].Assign(kDefaultSpaces);
    spaceSetOf_.clear();
    s_ = Settings{};
    s_.on = kDefaults;
    s_.spaces = kDefaultSpaceSet;
    s_.delimiterCheck = true;
    snapshots_.assign(1, s_);
    activeSnapshot_ = 0;
}

bool ParseEngine::EnterSettings(long frame, Op op, long instruction)
{
    Settings next = s_;
    switch (op) {
        case Op::SymbolAttrs: {
            const long flags = EffectiveAttributes(instruction);
            for (const AttributePair& pair : kPairs) {
                if ((flags & (pair.on | pair.off)) != 0) {
                    next.on[pair.setting] = (flags & pair.off) == 0;
                }
            }
            if ((flags & kAttrTerminal) != 0) {
                next.terminalFrame = static_cast<int32_t>(frame);
            }
            break;
        }
        case Op::SetSpaces: {
            const long count = code_.Word(instruction + 8);
            next.spaceSymbol = 0;
            if (count == kSpaceSymbolCount) {
                next.spaceSymbol = code_.Word(instruction + 12);
                next.spaces = kNoSpaceSet;
                break;
            }
            if (count == 0) {
                next.spaces = kNoSpaceSet;
                break;
            }
            // Each SetSpaces instruction's characters are kept once, for every frame of it.
            const auto known = spaceSetOf_.find(instruction);
            if (known != spaceSetOf_.end()) {
                next.spaces = known->second;
                break;
            }
            try {
                SpaceSet& set = spaceSets_.emplace_back();
                set.Assign(code_.Bytes(instruction + 12, std::max(count, 0L)));
                next.spaces = static_cast<int32_t>(spaceSets_.size() - 1);
                spaceSetOf_.emplace(instruction, next.spaces);
            } catch (const std::bad_alloc&) {
                return false;
            }
            break;
        }
        case Op::SetToken: {
            const long token = code_.Word(instruction + 8);
            next.tokenSymbol = token == kNoTokenSymbol ? 0 : static_cast<int32_t>(token);
            break;
        }
        default:
            break;
    }
    // Inside the space symbol there are no spaces to skip; inside the token symbol there is
    // no token to take.
    if (s_.spaceSymbol != 0 && instruction == s_.spaceSymbol) {
        next.spaceSymbol = 0;
        next.spaces = kNoSpaceSet;
        if (next.inSpace < 0) {
            next.inSpace = static_cast<int32_t>(frame);
        }
    }
    if (s_.tokenSymbol != 0 && instruction == s_.tokenSymbol) {
        next.tokenSymbol = 0;
        next.insideToken = static_cast<int32_t>(frame);
    }
    next.delimiterCheck = next.insideToken < 0 && next.tokenSymbol == 0 &&
                          (next.spaceSymbol != 0 || !spaceSets_[static_cast<size_t>(next.spaces)].Empty());
    try {
        snapshots_.push_back(next);
    } catch (const std::bad_alloc&) {
        return false;
    }
    s_ = next;
    activeSnapshot_ = static_cast<long>(snapshots_.size()) - 1;
    return true;
}

}  // namespace lxra
