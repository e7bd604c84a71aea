// LxraControl: invocation by DISPID or by name, with the arguments converted to the
// member's types, forwarding to the ParserInterface the control owns.

#include "lxra101/lxra_control.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/text/names.h"
#include "control/automation/dispatch_table.h"
#include "control/automation/live_objects.h"

namespace {

using lxra::automation::DispatchEntry;

// True when every byte is below 0x80, so an empty name also counts as ASCII; GetIDOfName uses this
// to choose the index lookup over the scan of every entry.
bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Lowers only A to Z and leaves every other byte alone, so "ABC" and "abc" fold to the same key
// whether they come from the table or from a caller.
std::string AsciiLower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// The argument as the member's type wants it; kLxOk or why not.
LxResult Convert(const AutomationValue& arg, AutomationType type, AutomationValue& out)
{
    // Long, Short and Bool arguments all carry their value in number, so any of them can feed a
    // numeric parameter, while a string argument never can.
    const bool number =
        arg.type == AutomationType::kLong || arg.type == AutomationType::kShort || arg.type == AutomationType::kBool;
    switch (type) {
        case AutomationType::kString:
            // An empty argument passes as a string and is copied through unchanged, keeping its
            // kEmpty type.
            if (arg.type != AutomationType::kString && arg.type != AutomationType::kEmpty) {
                return kLxTypeMismatch;
            }
            out = arg;
            return kLxOk;
        case AutomationType::kLong:
            if (!number) {
                return kLxTypeMismatch;
            }
            out = AutomationValue::Long(arg.number);
            return kLxOk;
        case AutomationType::kShort:
            if (!number) {
                return kLxTypeMismatch;
            }
            // The range is checked before narrowing, so 40000 gives kLxOverflow instead of
            // wrapping to a negative short, while -32768 passes.
            if (arg.number < std::numeric_limits<short>::min() || arg.number > std::numeric_limits<short>::max()) {
                return kLxOverflow;
            }
            out = AutomationValue::Short(static_cast<short>(arg.number));
            return kLxOk;
        case AutomationType::kBool:
            if (!number) {
                return kLxTypeMismatch;
            }
            // Any nonzero number becomes true, so both 5 and -1 are stored as true.
            out = AutomationValue::Bool(arg.number != 0);
            return kLxOk;
        case AutomationType::kEmpty:
            break;
    }
    return kLxTypeMismatch;
}

}  // namespace

// A null parser is reported as bad_alloc, which Factory::CreateInstance turns into kLxOutOfMemory.
// The live count is raised only after that check, because a throwing constructor runs no
// destructor that could lower it again.
LxraControl::LxraControl() : parser_(GetParserInterface())
{
    if (parser_ == nullptr) {
        throw std::bad_alloc();
    }
    lxra::automation::LiveObjects() += 1;
}

LxraControl::~LxraControl()
{
    ReleaseParserInterface(parser_);
    lxra::automation::LiveObjects() -= 1;
}

LxraPropertyPage::LxraPropertyPage()
{
    lxra::automation::LiveObjects() += 1;
}

LxraPropertyPage::~LxraPropertyPage()
{
    lxra::automation::LiveObjects() -= 1;
}

const char* LxraControl::AboutText()
{
    return "Lexora 1.01 ActiveX Control, version 1.01f.Build112402";
}

LxResult LxraControl::GetIDOfName(std::string_view name, long& dispid)
{
    // Scripts look names up on every call: the members' names (all ASCII) are indexed in
    // lower case. A name that is not all ASCII may still equal one without case (the
    // Kelvin sign folds to "k"), so it is compared with each.
    static const std::unordered_map<std::string, long> index = [] {
        std::unordered_map<std::string, long> names;
        for (const DispatchEntry& entry : lxra::automation::DispatchEntries()) {
            names.emplace(AsciiLower(entry.member.name), entry.member.dispid);
        }
        return names;
    }();
    if (IsAscii(name)) {
        const auto found = index.find(AsciiLower(name));
        if (found == index.end()) {
            return kLxUnknownName;
        }
        dispid = found->second;
        return kLxOk;
    }
    // Non-ASCII names are matched by a linear scan with kit::SameText, and the first matching
    // entry wins.
    for (const DispatchEntry& entry : lxra::automation::DispatchEntries()) {
        if (kit::SameText(entry.member.name, name)) {
            dispid = entry.member.dispid;
            return kLxOk;
        }
    }
    return kLxUnknownName;
}

LxResult LxraControl::Invoke(long dispid, InvokeKind kind, std::span<const AutomationValue> args,
                             AutomationValue& result)
{
    const DispatchEntry* entry = lxra::automation::FindDispatchEntry(dispid);
    if (entry == nullptr) {
        return kLxMemberNotFound;
    }
    const DispatchMember& member = entry->member;
    // The result is cleared before any check, so every failing return leaves it empty.
    result = AutomationValue();
    if (member.property) {
        // A put needs exactly one argument, converted to the property's declared type; if the
        // conversion fails, the call returns without changing any state.
        if (kind == InvokeKind::kPropertyPut) {
            if (args.size() != 1) {
                return kLxBadParamCount;
            }
            AutomationValue value;
            if (const LxResult converted = Convert(args[0], member.result, value); converted != kLxOk) {
                return converted;
            }
            if (dispid == lxra::automation::kDispidStatus) {
                status_ = parser_->GetCurrStatus();  // the value written is not kept
            } else {
                // Every property other than Status is treated here as ParseEntireInput, so a put
                // of 2 stores true.
                parseEntireInput_ = value.number != 0;
            }
            return kLxOk;
        }
        // A get takes no arguments and returns the cached value: status_ as Long or the flag as
        // Bool.
        if (!args.empty()) {
            return kLxBadParamCount;
        }
        result = dispid == lxra::automation::kDispidStatus ? AutomationValue::Long(status_)
                                                           : AutomationValue::Bool(parseEntireInput_);
        return kLxOk;
    }
    // A get or put on a method DISPID is reported as member not found.
    if (kind != InvokeKind::kMethod) {
        return kLxMemberNotFound;
    }
    if (static_cast<int>(args.size()) != member.argCount) {
        return kLxBadParamCount;
    }
    AutomationValue converted[2];
    for (int i = 0; i < member.argCount; ++i) {
        if (const LxResult r = Convert(args[static_cast<size_t>(i)], member.args[i], converted[i]); r != kLxOk) {
            return r;
        }
    }
    // AboutBox is handled before entry->call because its entry has no call. Without a handler it
    // does nothing and still succeeds.
    if (dispid == lxra::automation::kDispidAboutBox) {
        if (aboutHandler_) {
            aboutHandler_(AboutText());
        }
        return kLxOk;
    }
    result = entry->call(*parser_, converted);
    // The status returned by Parse is cached so that a later Status get reports it without asking
    // the parser.
    if (dispid == lxra::automation::kDispidParse) {
        status_ = result.number;
    }
    return kLxOk;
}

LxResult LxraControl::InvokeByName(std::string_view name, std::span<const AutomationValue> args,
                                   AutomationValue& result)
{
    long dispid = 0;
    if (const LxResult found = GetIDOfName(name, dispid); found != kLxOk) {
        return found;
    }
    const DispatchEntry* entry = lxra::automation::FindDispatchEntry(dispid);
    // The kind is inferred from the arguments: a property with none is read, a property with any
    // is written (Invoke rejects more than one), and anything else is a method. entry needs no
    // null check because GetIDOfName returns only DISPIDs taken from the dispatch table.
    const InvokeKind kind = !entry->member.property ? InvokeKind::kMethod
                            : args.empty()          ? InvokeKind::kPropertyGet
                                                    : InvokeKind::kPropertyPut;
    return Invoke(dispid, kind, args, result);
}
