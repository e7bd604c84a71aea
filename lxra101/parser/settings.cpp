// The settings of a parse: the attributes of symbols (match case, show literals, show
// delimiters, show repeaters, backtracking, expected-term warnings, collapse, terminal),
// the space characters or space symbol, the token symbol and whether literals need an
// implicit delimiter. Entering a frame may set them; each remembers the frame that set
// it, and leaving that frame restores what the frames still entered say.

#include <algorithm>

#include "parser/parse_engine.h"

namespace lxra {

namespace {

struct AttributePair {
    Setting setting;
    long on;
    long off;
};

constexpr AttributePair kPairs[] = {
    {kMatchCase, 0x4, 0x8},
    {kShowLiterals, 0x100, 0x80},
    {kShowDelimiters, 0x400, 0x200},
    {kShowRepeaters, 0x1000, 0x800},
    {kBacktracking, kAttrBacktrackingOn, kAttrBacktrackingOff},
    {kExpectedTermWarnings, 0x10000, 0x20000},
    {kCollapse, 0x40000, 0x80000},
};

constexpr bool kDefaults[kSettingCount] = {
    true,   // match case
    true,   // show literals
    false,  // show delimiters
    true,   // show repeaters
    true,   // backtracking
    false,  // expected-term warnings
    false,  // collapse single children
};

constexpr std::string_view kDefaultSpaces = "\r\n\t ";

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
    for (int s = 0; s < kSettingCount; ++s) {
        settings_[s] = SettingState{kDefaults[s], -1};
    }
    spaceChars_.Assign(kDefaultSpaces);
    spaceSymbol_ = 0;
    spaceFrame_ = -1;
    tokenSymbol_ = 0;
    tokenFrame_ = -1;
    insideToken_ = -1;
    inSpace_ = -1;
    terminalFrame_ = -1;
    settingsFrame_ = -1;
    UpdateDelimiterCheck();
}

void ParseEngine::ApplyAttributes(long frame, long flags)
{
    for (const AttributePair& pair : kPairs) {
        if ((flags & (pair.on | pair.off)) != 0) {
            settings_[pair.setting] = SettingState{(flags & pair.off) == 0, frame};
            settingsFrame_ = std::max(settingsFrame_, frame);
        }
    }
    if ((flags & kAttrTerminal) != 0) {
        terminalFrame_ = frame;
        settingsFrame_ = std::max(settingsFrame_, frame);
    }
}

void ParseEngine::ApplySetSpaces(long frame, long instruction)
{
    const long count = code_.Word(instruction + 8);
    if (count == kSpaceSymbolCount) {
        spaceSymbol_ = code_.Word(instruction + 12);
        spaceChars_.Assign(std::string_view());
    } else {
        spaceSymbol_ = 0;
        spaceChars_.Assign(code_.Bytes(instruction + 12, std::max(count, 0L)));
    }
    spaceFrame_ = frame;
    settingsFrame_ = std::max(settingsFrame_, frame);
    UpdateDelimiterCheck();
}

void ParseEngine::ApplySetToken(long frame, long instruction)
{
    const long token = code_.Word(instruction + 8);
    tokenSymbol_ = token == kNoTokenSymbol ? 0 : token;
    tokenFrame_ = frame;
    settingsFrame_ = std::max(settingsFrame_, frame);
    UpdateDelimiterCheck();
}

void ParseEngine::EnteredSpecialSymbols(long frame, long instruction)
{
    // Inside the space symbol there are no spaces to skip; inside the token symbol there
    // is no token to take.
    if (spaceSymbol_ != 0 && instruction == spaceSymbol_) {
        spaceSymbol_ = 0;
        spaceChars_.Assign(std::string_view());
        spaceFrame_ = frame;
        if (inSpace_ < 0) {
            inSpace_ = frame;
        }
        settingsFrame_ = std::max(settingsFrame_, frame);
        UpdateDelimiterCheck();
    }
    if (tokenSymbol_ != 0 && instruction == tokenSymbol_) {
        tokenSymbol_ = 0;
        tokenFrame_ = frame;
        insideToken_ = frame;
        settingsFrame_ = std::max(settingsFrame_, frame);
        UpdateDelimiterCheck();
    }
}

void ParseEngine::UpdateDelimiterCheck()
{
    delimiterCheck_ = insideToken_ < 0 && tokenSymbol_ == 0 && (spaceSymbol_ != 0 || !spaceChars_.Empty());
}

long ParseEngine::HighestSettingFrame() const
{
    long highest = std::max({spaceFrame_, tokenFrame_, insideToken_, inSpace_, terminalFrame_});
    for (const SettingState& setting : settings_) {
        highest = std::max(highest, setting.frame);
    }
    return highest;
}

void ParseEngine::RestoreSettings()
{
    const long top = current_;
    bool need[kSettingCount];
    bool anyAttribute = false;
    for (int s = 0; s < kSettingCount; ++s) {
        need[s] = settings_[s].frame > top;
        if (need[s]) {
            settings_[s] = SettingState{kDefaults[s], -1};
            anyAttribute = true;
        }
    }
    bool needTerminal = terminalFrame_ > top;
    const bool needSpaces = spaceFrame_ > top || inSpace_ > top;
    const bool needToken = tokenFrame_ > top || insideToken_ > top;
    if (needTerminal) {
        terminalFrame_ = -1;
    }
    if (inSpace_ > top) {
        inSpace_ = -1;  // the outermost frame parsing the space symbol was left
    }

    long spacesFrame = -1;
    long tokenFrame = -1;
    bool spacesFound = !needSpaces;
    bool tokenFound = !needToken;
    for (long at = top; at >= 0 && (anyAttribute || needTerminal || !spacesFound || !tokenFound);
         at = frames_[at].parent) {
        const Frame& f = frames_[at];
        switch (static_cast<Op>(f.op)) {
            case Op::SymbolAttrs: {
                const long flags = EffectiveAttributes(f.instr);
                anyAttribute = false;
                for (const AttributePair& pair : kPairs) {
                    if (!need[pair.setting]) {
                        continue;
                    }
                    if ((flags & (pair.on | pair.off)) != 0) {
                        settings_[pair.setting] = SettingState{(flags & pair.off) == 0, at};
                        need[pair.setting] = false;
                    } else {
                        anyAttribute = true;
                    }
                }
                if (needTerminal && (flags & kAttrTerminal) != 0) {
                    terminalFrame_ = at;
                    needTerminal = false;
                }
                break;
            }
            case Op::SetSpaces:
                if (!spacesFound) {
                    spacesFrame = at;
                    spacesFound = true;
                }
                break;
            case Op::SetToken:
                if (!tokenFound) {
                    tokenFrame = at;
                    tokenFound = true;
                }
                break;
            default:
                break;
        }
    }

    // The innermost frame between the current one and `from` that runs instruction, or -1.
    const auto insideOf = [&](long instruction, long from) {
        for (long at = top; at > from; at = frames_[at].parent) {
            if (frames_[at].instr == instruction) {
                return at;
            }
        }
        return -1L;
    };
    if (needSpaces) {
        if (spacesFrame < 0) {
            spaceChars_.Assign(kDefaultSpaces);
            spaceSymbol_ = 0;
            spaceFrame_ = -1;
        } else {
            ApplySetSpaces(spacesFrame, frames_[spacesFrame].instr);
            if (spaceSymbol_ != 0) {
                if (const long inside = insideOf(spaceSymbol_, spacesFrame); inside >= 0) {
                    spaceSymbol_ = 0;
                    spaceFrame_ = inside;
                }
            }
        }
    }
    if (needToken) {
        insideToken_ = -1;
        if (tokenFrame < 0) {
            tokenSymbol_ = 0;
            tokenFrame_ = -1;
        } else {
            ApplySetToken(tokenFrame, frames_[tokenFrame].instr);
            if (tokenSymbol_ != 0) {
                if (const long inside = insideOf(tokenSymbol_, tokenFrame); inside >= 0) {
                    tokenSymbol_ = 0;
                    tokenFrame_ = inside;
                    insideToken_ = inside;
                }
            }
        }
    }
    UpdateDelimiterCheck();
    settingsFrame_ = HighestSettingFrame();
}

}  // namespace lxra
