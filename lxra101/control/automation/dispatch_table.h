// The dispatch table of _DLxra: each member's description with the call that forwards it
// to its ParserInterface slot. Properties and AboutBox are the control's own (no call).
#pragma once

#include <span>

#include "lxra101/lxra_control.h"

namespace lxra::automation {

constexpr long kDispidStatus = 1;
constexpr long kDispidParseEntireInput = 2;
constexpr long kDispidParse = 57;
constexpr long kDispidAboutBox = -552;

// Arguments arrive converted to the member's types.
using MemberCall = AutomationValue (*)(ParserInterface& parser, const AutomationValue* args);

struct DispatchEntry {
    DispatchMember member;
    MemberCall call;  // null for the properties and AboutBox
};

std::span<const DispatchEntry> DispatchEntries();
// The entry of a DISPID; null when there is none.
const DispatchEntry* FindDispatchEntry(long dispid);

}  // namespace lxra::automation
