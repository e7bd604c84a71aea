// The members of _DLxra in DISPID order, each forwarding to one ParserInterface slot.

#include "control/automation/dispatch_table.h"

#include <vector>

namespace lxra::automation {
namespace {

using T = AutomationType;
using V = AutomationValue;

constexpr DispatchMember Member(long dispid, const char* name, T result, int slot)
{
    return {dispid, name, false, result, 0, {T::kEmpty, T::kEmpty}, {nullptr, nullptr}, slot};
}

constexpr DispatchMember Member(long dispid, const char* name, T result, T arg, const char* argName, int slot)
{
    return {dispid, name, false, result, 1, {arg, T::kEmpty}, {argName, nullptr}, slot};
}

constexpr DispatchMember Member(long dispid, const char* name, T result, T arg0, const char* name0, T arg1,
                                const char* name1, int slot)
{
    return {dispid, name, false, result, 2, {arg0, arg1}, {name0, name1}, slot};
}

constexpr DispatchMember Property(long dispid, const char* name, T type)
{
    return {dispid, name, true, type, 0, {T::kEmpty, T::kEmpty}, {nullptr, nullptr}, -1};
}

const char* Str(const V* args, int i)
{
    return args[i].text.c_str();
}

short Shrt(const V* args, int i)
{
    return static_cast<short>(args[i].number);
}

const DispatchEntry kEntries[] = {
    {Property(1, "Status", T::kLong), nullptr},
    {Property(2, "LXParseEntireInput", T::kBool), nullptr},
    {Member(3, "EndSearch", T::kEmpty, T::kLong, "SearchID", 52),
     [](ParserInterface& p, const V* a) {
         p.EndSearch(a[0].number);
         return V();
     }},
    {Member(4, "FailCurrSymbol", T::kBool, 34), [](ParserInterface& p, const V*) { return V::Bool(p.FailCurrSymbol()); }},
    {Member(5, "Find", T::kLong, T::kString, "SearchPattern", T::kLong, "StartNodeID", 54),
     [](ParserInterface& p, const V* a) { return V::Long(p.Find(Str(a, 0), a[1].number)); }},
    {Member(6, "FindNext", T::kLong, T::kLong, "SearchID", 53),
     [](ParserInterface& p, const V* a) { return V::Long(p.FindNext(a[0].number)); }},
    {Member(7, "GetAPIVersion", T::kString, 0), [](ParserInterface& p, const V*) { return V::String(p.GetAPIVersion()); }},
    {Member(8, "GetChild", T::kLong, T::kLong, "NodeID", T::kLong, "ChildIndex", 38),
     [](ParserInterface& p, const V* a) { return V::Long(p.GetChild(a[0].number, a[1].number)); }},
    {Member(9, "GetCurrBreakpointID", T::kLong, 27),
     [](ParserInterface& p, const V*) { return V::Long(p.GetCurrBreakpointID()); }},
    {Member(10, "GetCurrEventType", T::kLong, 28),
     [](ParserInterface& p, const V*) { return V::Long(p.GetCurrEventType()); }},
    {Member(11, "GetCurrInputPos", T::kLong, 29),
     [](ParserInterface& p, const V*) { return V::Long(p.GetCurrInputPos()); }},
    {Member(12, "GetCurrStatus", T::kLong, 26), [](ParserInterface& p, const V*) { return V::Long(p.GetCurrStatus()); }},
    {Member(13, "GetCurrStep", T::kLong, 32), [](ParserInterface& p, const V*) { return V::Long(p.GetCurrStep()); }},
    {Member(14, "GetCurrSymbolID", T::kLong, 31),
     [](ParserInterface& p, const V*) { return V::Long(p.GetCurrSymbolID()); }},
    {Member(15, "GetDefStartSymbolID", T::kLong, 6),
     [](ParserInterface& p, const V*) { return V::Long(p.GetDefStartSymbolID()); }},
    {Member(16, "GetErrorCode", T::kLong, T::kShort, "ErrorIndex", 57),
     [](ParserInterface& p, const V* a) { return V::Long(p.GetErrorCode(Shrt(a, 0))); }},
    {Member(17, "GetErrorDescription", T::kString, T::kShort, "ErrorIndex", 58),
     [](ParserInterface& p, const V* a) { return V::String(p.GetErrorDescription(Shrt(a, 0))); }},
    {Member(18, "GetErrorDetail", T::kString, T::kShort, "ErrorIndex", T::kString, "DetailName", 60),
     [](ParserInterface& p, const V* a) { return V::String(p.GetErrorDetail(Shrt(a, 0), Str(a, 1))); }},
    {Member(19, "GetErrorDetails", T::kString, T::kShort, "ErrorIndex", 59),
     [](ParserInterface& p, const V* a) { return V::String(p.GetErrorDetails(Shrt(a, 0))); }},
    {Member(20, "GetErrorSeverity", T::kLong, T::kShort, "ErrorIndex", 56),
     [](ParserInterface& p, const V* a) { return V::Long(p.GetErrorSeverity(Shrt(a, 0))); }},
    {Member(21, "GetGrammarVersion", T::kString, 9),
     [](ParserInterface& p, const V*) { return V::String(p.GetGrammarVersion()); }},
    {Member(22, "GetInputBuffer", T::kString, T::kLong, "Position", T::kLong, "NumChars", 15),
     [](ParserInterface& p, const V* a) { return V::String(p.GetInputBuffer(a[0].number, a[1].number)); }},
    {Member(23, "GetInputChar", T::kShort, T::kLong, "Position", 14),
     [](ParserInterface& p, const V* a) { return V::Short(p.GetInputChar(a[0].number)); }},
    {Member(24, "GetInputFilename", T::kString, 13),
     [](ParserInterface& p, const V*) { return V::String(p.GetInputFilename()); }},
    {Member(25, "GetInputLength", T::kLong, 16), [](ParserInterface& p, const V*) { return V::Long(p.GetInputLength()); }},
    {Member(26, "GetLabel", T::kString, T::kLong, "NodeID", 46),
     [](ParserInterface& p, const V* a) { return V::String(p.GetLabel(a[0].number)); }},
    {Member(27, "GetInputLine", T::kString, T::kLong, "LineNumber", 20),
     [](ParserInterface& p, const V* a) { return V::String(p.GetInputLine(a[0].number)); }},
    {Member(28, "GetInputLineNumber", T::kLong, T::kLong, "Position", 17),
     [](ParserInterface& p, const V* a) { return V::Long(p.GetInputLineNumber(a[0].number)); }},
    {Member(29, "GetInputLinePos", T::kLong, T::kLong, "LineNumber", 19),
     [](ParserInterface& p, const V* a) { return V::Long(p.GetInputLinePos(a[0].number)); }},
    {Member(30, "GetInputNumLines", T::kLong, 18),
     [](ParserInterface& p, const V*) { return V::Long(p.GetInputNumLines()); }},
    {Member(31, "GetNextSibling", T::kLong, T::kLong, "NodeID", 39),
     [](ParserInterface& p, const V* a) { return V::Long(p.GetNextSibling(a[0].number)); }},
    {Member(32, "GetNodeDepth", T::kLong, T::kLong, "NodeID", 44),
     [](ParserInterface& p, const V* a) { return V::Long(p.GetNodeDepth(a[0].number)); }},
    {Member(33, "GetNodeIndex", T::kLong, T::kLong, "NodeID", 45),
     [](ParserInterface& p, const V* a) { return V::Long(p.GetNodeIndex(a[0].number)); }},
    {Member(34, "GetNodeSymbolID", T::kLong, T::kLong, "NodeID", 50),
     [](ParserInterface& p, const V* a) { return V::Long(p.GetNodeSymbolID(a[0].number)); }},
    {Member(35, "GetNumChildren", T::kLong, T::kLong, "NodeID", 41),
     [](ParserInterface& p, const V* a) { return V::Long(p.GetNumChildren(a[0].number)); }},
    {Member(36, "GetNumDescendants", T::kLong, T::kLong, "NodeID", 42),
     [](ParserInterface& p, const V* a) { return V::Long(p.GetNumDescendants(a[0].number)); }},
    {Member(37, "GetNumErrors", T::kLong, 55), [](ParserInterface& p, const V*) { return V::Long(p.GetNumErrors()); }},
    {Member(38, "GetNumNodes", T::kLong, 35), [](ParserInterface& p, const V*) { return V::Long(p.GetNumNodes()); }},
    {Member(39, "GetParent", T::kLong, T::kLong, "NodeID", 37),
     [](ParserInterface& p, const V* a) { return V::Long(p.GetParent(a[0].number)); }},
    {Member(40, "GetParserVersion", T::kString, 1),
     [](ParserInterface& p, const V*) { return V::String(p.GetParserVersion()); }},
    {Member(41, "GetPrevSibling", T::kLong, T::kLong, "NodeID", 40),
     [](ParserInterface& p, const V* a) { return V::Long(p.GetPrevSibling(a[0].number)); }},
    {Member(42, "GetRoot", T::kLong, 36), [](ParserInterface& p, const V*) { return V::Long(p.GetRoot()); }},
    {Member(43, "GetSpaceChars", T::kString, 67), [](ParserInterface& p, const V*) { return V::String(p.GetSpaceChars()); }},
    {Member(44, "GetSpaceSymbolID", T::kLong, 68),
     [](ParserInterface& p, const V*) { return V::Long(p.GetSpaceSymbolID()); }},
    {Member(45, "GetStackAttr", T::kBool, T::kLong, "AttrID", 66),
     [](ParserInterface& p, const V* a) { return V::Bool(p.GetStackAttr(a[0].number)); }},
    {Member(46, "GetStackItemData", T::kLong, T::kShort, "SearchPrevious", 65),
     [](ParserInterface& p, const V* a) { return V::Long(p.GetStackItemData(Shrt(a, 0))); }},
    {Member(47, "GetCurrNodeID", T::kLong, 30), [](ParserInterface& p, const V*) { return V::Long(p.GetCurrNodeID()); }},
    {Member(48, "GetStartSymbolID", T::kLong, 5),
     [](ParserInterface& p, const V*) { return V::Long(p.GetStartSymbolID()); }},
    {Member(49, "GetSymbolID", T::kLong, T::kString, "SymbolName", 7),
     [](ParserInterface& p, const V* a) { return V::Long(p.GetSymbolID(Str(a, 0))); }},
    {Member(50, "GetSymbolName", T::kString, T::kLong, "SymbolID", 8),
     [](ParserInterface& p, const V* a) { return V::String(p.GetSymbolName(a[0].number)); }},
    {Member(51, "GetValue", T::kString, T::kLong, "NodeID", 47),
     [](ParserInterface& p, const V* a) { return V::String(p.GetValue(a[0].number)); }},
    {Member(52, "GetValuePos", T::kLong, T::kLong, "NodeID", 48),
     [](ParserInterface& p, const V* a) { return V::Long(p.GetValuePos(a[0].number)); }},
    {Member(53, "GetValueSize", T::kLong, T::kLong, "NodeID", 49),
     [](ParserInterface& p, const V* a) { return V::Long(p.GetValueSize(a[0].number)); }},
    {Member(54, "IsLeafNode", T::kBool, T::kLong, "NodeID", 43),
     [](ParserInterface& p, const V* a) { return V::Bool(p.IsLeafNode(a[0].number)); }},
    // The image's bytes; an empty argument is the null one.
    {Member(55, "LoadBinaryGrammar", T::kBool, T::kString, "GrammarBuffer", 10),
     [](ParserInterface& p, const V* a) {
         return V::Bool(p.LoadBinaryGrammar(a[0].type == T::kEmpty ? nullptr : a[0].text.data(),
                                            static_cast<long>(a[0].text.size())));
     }},
    {Member(56, "LoadFromCache", T::kBool, T::kString, "CachePathName", 61),
     [](ParserInterface& p, const V* a) { return V::Bool(p.LoadFromCache(Str(a, 0))); }},
    {Member(57, "Parse", T::kLong, 21), [](ParserInterface& p, const V*) { return V::Long(p.Parse()); }},
    {Member(58, "ParseCurrSymbol", T::kBool, T::kLong, "NumChars", 33),
     [](ParserInterface& p, const V* a) { return V::Bool(p.ParseCurrSymbol(a[0].number)); }},
    {Member(59, "RemoveAllBreakpoints", T::kEmpty, 25),
     [](ParserInterface& p, const V*) {
         p.RemoveAllBreakpoints();
         return V();
     }},
    {Member(60, "RemoveBreakpoint", T::kEmpty, T::kLong, "BreakpointID", 24),
     [](ParserInterface& p, const V* a) {
         p.RemoveBreakpoint(a[0].number);
         return V();
     }},
    {Member(61, "SaveToCache", T::kBool, T::kString, "CachePathName", 62),
     [](ParserInterface& p, const V* a) { return V::Bool(p.SaveToCache(Str(a, 0))); }},
    {Member(62, "SetBreakpoint", T::kLong, T::kLong, "EventMask", T::kLong, "EventParam", 23),
     [](ParserInterface& p, const V* a) { return V::Long(p.SetBreakpoint(a[0].number, a[1].number)); }},
    {Member(63, "SetGrammar", T::kBool, T::kString, "GrammarPathName", 3),
     [](ParserInterface& p, const V* a) { return V::Bool(p.SetGrammar(Str(a, 0))); }},
    {Member(64, "SetInputFilename", T::kBool, T::kString, "PathName", 12),
     [](ParserInterface& p, const V* a) { return V::Bool(p.SetInputFilename(Str(a, 0))); }},
    {Member(65, "SetInputString", T::kBool, T::kString, "InputString", 11),
     [](ParserInterface& p, const V* a) { return V::Bool(p.SetInputString(Str(a, 0))); }},
    {Member(66, "SetStackItemData", T::kEmpty, T::kLong, "ItemData", 64),
     [](ParserInterface& p, const V* a) {
         p.SetStackItemData(a[0].number);
         return V();
     }},
    {Member(67, "SetStartSymbol", T::kBool, T::kLong, "SymbolID", 4),
     [](ParserInterface& p, const V* a) { return V::Bool(p.SetStartSymbol(a[0].number)); }},
    {Member(68, "StartSearch", T::kLong, T::kString, "SearchPattern", T::kLong, "StartNodeID", 51),
     [](ParserInterface& p, const V* a) { return V::Long(p.StartSearch(Str(a, 0), a[1].number)); }},
    {Member(69, "PostErrorsFromTree", T::kBool, 63),
     [](ParserInterface& p, const V*) { return V::Bool(p.PostErrorsFromTree()); }},
    {Member(70, "GetDefProjectDir", T::kString, 2),
     [](ParserInterface& p, const V*) { return V::String(p.GetDefProjectDir()); }},
    {Member(71, "EndParse", T::kLong, 22), [](ParserInterface& p, const V*) { return V::Long(p.EndParse()); }},
    {Member(kDispidAboutBox, "AboutBox", T::kEmpty, -1), nullptr},
};

}  // namespace

std::span<const DispatchEntry> DispatchEntries()
{
    return kEntries;
}

const DispatchEntry* FindDispatchEntry(long dispid)
{
    if (dispid >= 1 && dispid <= 71) {
        return &kEntries[dispid - 1];  // in DISPID order
    }
    return dispid == kDispidAboutBox ? &kEntries[std::size(kEntries) - 1] : nullptr;
}

}  // namespace lxra::automation

std::span<const DispatchMember> LxraDispatchMembers()
{
    static const std::vector<DispatchMember> members = [] {
        std::vector<DispatchMember> list;
        for (const lxra::automation::DispatchEntry& entry : lxra::automation::DispatchEntries()) {
            list.push_back(entry.member);
        }
        return list;
    }();
    return members;
}
