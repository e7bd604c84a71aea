// The control's dispatch interface: every member invoked by DISPID and by name answers as
// the facade's slot does, arguments are converted or refused as documented, the
// properties, AboutBox and the type library description.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "facade_fixture.h"
#include "lxra101/lxra_control.h"

namespace lxra::testing {
namespace {

using V = AutomationValue;
using T = AutomationType;

constexpr const char* kDocument = R"({"a": [1, 2], "b": true})";

std::string Show(const V& v)
{
    switch (v.type) {
        case T::kEmpty:
            return "empty";
        case T::kString:
            return "string \"" + v.text + "\"";
        case T::kBool:
            return "BOOL " + std::to_string(v.number);
        case T::kShort:
            return "short " + std::to_string(v.number);
        case T::kLong:
            return "long " + std::to_string(v.number);
    }
    return "?";
}

// Grammar and input set, the parse stopped on entering the first member.
void Prepare(ParserInterface& parser, const std::vector<char>& image)
{
    ASSERT_EQ(parser.LoadBinaryGrammar(image.data(), static_cast<long>(image.size())), 1);
    ASSERT_EQ(parser.SetInputString(kDocument), 1);
    parser.SetBreakpoint(1, parser.GetSymbolID("member"));
    ASSERT_EQ(parser.Parse(), kParseStatusBreak);
}

struct Case {
    long dispid;
    const char* name;
    std::vector<V> args;
    std::function<V(ParserInterface&)> direct;  // the same through the facade
};

TEST(ControlDispatch, EveryMemberByIdAndByNameAnswersAsItsSlot)
{
    const std::vector<char> image = GrammarImage(grammars::BuildJson);
    LxraControl byId;
    LxraControl byName;
    Facade reference = NewFacade();
    Prepare(byId.Parser(), image);
    Prepare(byName.Parser(), image);
    Prepare(*reference, image);
    const std::string imageText(image.begin(), image.end());
    const std::vector<Case> cases = {
        // While the parse stands at the breakpoint.
        {7, "GetAPIVersion", {}, [](ParserInterface& p) { return V::String(p.GetAPIVersion()); }},
        {40, "GetParserVersion", {}, [](ParserInterface& p) { return V::String(p.GetParserVersion()); }},
        {70, "GetDefProjectDir", {}, [](ParserInterface& p) { return V::String(p.GetDefProjectDir()); }},
        {9, "GetCurrBreakpointID", {}, [](ParserInterface& p) { return V::Long(p.GetCurrBreakpointID()); }},
        {10, "GetCurrEventType", {}, [](ParserInterface& p) { return V::Long(p.GetCurrEventType()); }},
        {11, "GetCurrInputPos", {}, [](ParserInterface& p) { return V::Long(p.GetCurrInputPos()); }},
        {12, "GetCurrStatus", {}, [](ParserInterface& p) { return V::Long(p.GetCurrStatus()); }},
        {13, "GetCurrStep", {}, [](ParserInterface& p) { return V::Long(p.GetCurrStep()); }},
        {14, "GetCurrSymbolID", {}, [](ParserInterface& p) { return V::Long(p.GetCurrSymbolID()); }},
        {47, "GetCurrNodeID", {}, [](ParserInterface& p) { return V::Long(p.GetCurrNodeID()); }},
        {66,
         "SetStackItemData",
         {V::Long(77)},
         [](ParserInterface& p) {
             p.SetStackItemData(77);
             return V();
         }},
        {46, "GetStackItemData", {V::Short(0)}, [](ParserInterface& p) { return V::Long(p.GetStackItemData(0)); }},
        {45, "GetStackAttr", {V::Long(4)}, [](ParserInterface& p) { return V::Bool(p.GetStackAttr(4)); }},
        {43, "GetSpaceChars", {}, [](ParserInterface& p) { return V::String(p.GetSpaceChars()); }},
        {44, "GetSpaceSymbolID", {}, [](ParserInterface& p) { return V::Long(p.GetSpaceSymbolID()); }},
        {4, "FailCurrSymbol", {}, [](ParserInterface& p) { return V::Bool(p.FailCurrSymbol()); }},
        {58, "ParseCurrSymbol", {V::Long(2)}, [](ParserInterface& p) { return V::Bool(p.ParseCurrSymbol(2)); }},
        // The grammar and the input.
        {15, "GetDefStartSymbolID", {}, [](ParserInterface& p) { return V::Long(p.GetDefStartSymbolID()); }},
        {48, "GetStartSymbolID", {}, [](ParserInterface& p) { return V::Long(p.GetStartSymbolID()); }},
        {49, "GetSymbolID", {V::String("array")}, [](ParserInterface& p) { return V::Long(p.GetSymbolID("array")); }},
        {50, "GetSymbolName", {V::Long(5)}, [](ParserInterface& p) { return V::String(p.GetSymbolName(5)); }},
        {21, "GetGrammarVersion", {}, [](ParserInterface& p) { return V::String(p.GetGrammarVersion()); }},
        {22,
         "GetInputBuffer",
         {V::Long(2), V::Long(3)},
         [](ParserInterface& p) { return V::String(p.GetInputBuffer(2, 3)); }},
        {23, "GetInputChar", {V::Long(1)}, [](ParserInterface& p) { return V::Short(p.GetInputChar(1)); }},
        {24, "GetInputFilename", {}, [](ParserInterface& p) { return V::String(p.GetInputFilename()); }},
        {25, "GetInputLength", {}, [](ParserInterface& p) { return V::Long(p.GetInputLength()); }},
        {27, "GetInputLine", {V::Long(1)}, [](ParserInterface& p) { return V::String(p.GetInputLine(1)); }},
        {28, "GetInputLineNumber", {V::Long(3)}, [](ParserInterface& p) { return V::Long(p.GetInputLineNumber(3)); }},
        {29, "GetInputLinePos", {V::Long(1)}, [](ParserInterface& p) { return V::Long(p.GetInputLinePos(1)); }},
        {30, "GetInputNumLines", {}, [](ParserInterface& p) { return V::Long(p.GetInputNumLines()); }},
        // A whole parse, then the tree.
        {59,
         "RemoveAllBreakpoints",
         {},
         [](ParserInterface& p) {
             p.RemoveAllBreakpoints();
             return V();
         }},
        {62,
         "SetBreakpoint",
         {V::Long(512), V::Long(3)},
         [](ParserInterface& p) { return V::Long(p.SetBreakpoint(512, 3)); }},
        {60,
         "RemoveBreakpoint",
         {V::Long(2)},
         [](ParserInterface& p) {
             p.RemoveBreakpoint(2);
             return V();
         }},
        {57, "Parse", {}, [](ParserInterface& p) { return V::Long(p.Parse()); }},
        {38, "GetNumNodes", {}, [](ParserInterface& p) { return V::Long(p.GetNumNodes()); }},
        {42, "GetRoot", {}, [](ParserInterface& p) { return V::Long(p.GetRoot()); }},
        {39, "GetParent", {V::Long(4)}, [](ParserInterface& p) { return V::Long(p.GetParent(4)); }},
        {8, "GetChild", {V::Long(3), V::Long(1)}, [](ParserInterface& p) { return V::Long(p.GetChild(3, 1)); }},
        {31, "GetNextSibling", {V::Long(4)}, [](ParserInterface& p) { return V::Long(p.GetNextSibling(4)); }},
        {41, "GetPrevSibling", {V::Long(9)}, [](ParserInterface& p) { return V::Long(p.GetPrevSibling(9)); }},
        {35, "GetNumChildren", {V::Long(3)}, [](ParserInterface& p) { return V::Long(p.GetNumChildren(3)); }},
        {36, "GetNumDescendants", {V::Long(3)}, [](ParserInterface& p) { return V::Long(p.GetNumDescendants(3)); }},
        {54, "IsLeafNode", {V::Long(5)}, [](ParserInterface& p) { return V::Bool(p.IsLeafNode(5)); }},
        {32, "GetNodeDepth", {V::Long(6)}, [](ParserInterface& p) { return V::Long(p.GetNodeDepth(6)); }},
        {33, "GetNodeIndex", {V::Long(9)}, [](ParserInterface& p) { return V::Long(p.GetNodeIndex(9)); }},
        {26, "GetLabel", {V::Long(6)}, [](ParserInterface& p) { return V::String(p.GetLabel(6)); }},
        {51, "GetValue", {V::Long(6)}, [](ParserInterface& p) { return V::String(p.GetValue(6)); }},
        {52, "GetValuePos", {V::Long(6)}, [](ParserInterface& p) { return V::Long(p.GetValuePos(6)); }},
        {53, "GetValueSize", {V::Long(6)}, [](ParserInterface& p) { return V::Long(p.GetValueSize(6)); }},
        {34, "GetNodeSymbolID", {V::Long(6)}, [](ParserInterface& p) { return V::Long(p.GetNodeSymbolID(6)); }},
        {68,
         "StartSearch",
         {V::String("*number"), V::Long(0)},
         [](ParserInterface& p) { return V::Long(p.StartSearch("*number", 0)); }},
        {6, "FindNext", {V::Long(1)}, [](ParserInterface& p) { return V::Long(p.FindNext(1)); }},
        {3,
         "EndSearch",
         {V::Long(1)},
         [](ParserInterface& p) {
             p.EndSearch(1);
             return V();
         }},
        {5,
         "Find",
         {V::String("*string"), V::Long(0)},
         [](ParserInterface& p) { return V::Long(p.Find("*string", 0)); }},
        {69, "PostErrorsFromTree", {}, [](ParserInterface& p) { return V::Bool(p.PostErrorsFromTree()); }},
        {71, "EndParse", {}, [](ParserInterface& p) { return V::Long(p.EndParse()); }},
        // Errors, after a parse that fails.
        {65, "SetInputString", {V::String("[1,")}, [](ParserInterface& p) { return V::Bool(p.SetInputString("[1,")); }},
        {57, "Parse", {}, [](ParserInterface& p) { return V::Long(p.Parse()); }},
        {37, "GetNumErrors", {}, [](ParserInterface& p) { return V::Long(p.GetNumErrors()); }},
        {16, "GetErrorCode", {V::Short(0)}, [](ParserInterface& p) { return V::Long(p.GetErrorCode(0)); }},
        {17,
         "GetErrorDescription",
         {V::Short(0)},
         [](ParserInterface& p) { return V::String(p.GetErrorDescription(0)); }},
        {18,
         "GetErrorDetail",
         {V::Short(0), V::String("StartPos")},
         [](ParserInterface& p) { return V::String(p.GetErrorDetail(0, "StartPos")); }},
        {19, "GetErrorDetails", {V::Short(0)}, [](ParserInterface& p) { return V::String(p.GetErrorDetails(0)); }},
        {20, "GetErrorSeverity", {V::Short(0)}, [](ParserInterface& p) { return V::Long(p.GetErrorSeverity(0)); }},
        // Files and the grammar again.
        {64,
         "SetInputFilename",
         {V::String("/nonexistent/in.json")},
         [](ParserInterface& p) { return V::Bool(p.SetInputFilename("/nonexistent/in.json")); }},
        {61,
         "SaveToCache",
         {V::String("/nonexistent/cache")},
         [](ParserInterface& p) { return V::Bool(p.SaveToCache("/nonexistent/cache")); }},
        {56,
         "LoadFromCache",
         {V::String("/nonexistent/cache")},
         [](ParserInterface& p) { return V::Bool(p.LoadFromCache("/nonexistent/cache")); }},
        {55,
         "LoadBinaryGrammar",
         {V::String(imageText)},
         [&image](ParserInterface& p) {
             return V::Bool(p.LoadBinaryGrammar(image.data(), static_cast<long>(image.size())));
         }},
        {67, "SetStartSymbol", {V::Long(7)}, [](ParserInterface& p) { return V::Bool(p.SetStartSymbol(7)); }},
        {63, "SetGrammar", {V::String("")}, [](ParserInterface& p) { return V::Bool(p.SetGrammar("")); }},
    };
    std::vector<bool> seen(72, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long dispid = 0;
        ASSERT_EQ(LxraControl::GetIDOfName(c.name, dispid), kLxOk);
        EXPECT_EQ(dispid, c.dispid);
        V viaId;
        V viaName;
        ASSERT_EQ(byId.Invoke(c.dispid, InvokeKind::kMethod, c.args, viaId), kLxOk);
        ASSERT_EQ(byName.InvokeByName(c.name, c.args, viaName), kLxOk);
        const V expected = c.direct(*reference);
        EXPECT_EQ(Show(viaId), Show(expected));
        EXPECT_EQ(Show(viaName), Show(expected));
        seen[static_cast<size_t>(c.dispid)] = true;
    }
    for (long dispid = 3; dispid <= 71; ++dispid) {
        EXPECT_TRUE(seen[static_cast<size_t>(dispid)]) << "DISPID " << dispid << " invoked";
    }
}

TEST(ControlDispatch, MembersAreDescribedInDispidOrder)
{
    const auto members = LxraDispatchMembers();
    ASSERT_EQ(members.size(), 72u);
    for (size_t i = 0; i + 1 < members.size(); ++i) {
        EXPECT_EQ(members[i].dispid, static_cast<long>(i) + 1);
    }
    EXPECT_EQ(members.back().dispid, -552);
    EXPECT_STREQ(members.back().name, "AboutBox");
    std::vector<bool> slots(69, false);
    for (const DispatchMember& member : members) {
        if (member.slot >= 0) {
            ASSERT_LT(member.slot, 69);
            EXPECT_FALSE(slots[static_cast<size_t>(member.slot)]) << "slot " << member.slot << " taken twice";
            slots[static_cast<size_t>(member.slot)] = true;
        }
    }
    for (size_t slot = 0; slot < slots.size(); ++slot) {
        EXPECT_TRUE(slots[slot]) << "slot " << slot << " has a member";
    }
}

TEST(ControlDispatch, PropertiesStatusAndParseEntireInput)
{
    LxraControl control;
    V result;
    ASSERT_EQ(control.InvokeByName("Status", {}, result), kLxOk);
    EXPECT_EQ(Show(result), "long 0");
    const std::vector<char> image = GrammarImage(grammars::BuildJson);
    ASSERT_EQ(control.Parser().LoadBinaryGrammar(image.data(), static_cast<long>(image.size())), 1);
    ASSERT_EQ(control.Parser().SetInputString("[1]"), 1);
    ASSERT_EQ(control.Invoke(57, InvokeKind::kMethod, {}, result), kLxOk);
    ASSERT_EQ(control.Invoke(1, InvokeKind::kPropertyGet, {}, result), kLxOk);
    EXPECT_EQ(Show(result), "long 1") << "Parse keeps its result in Status";

    ASSERT_EQ(control.Parser().SetInputString(""), 1);
    EXPECT_EQ(control.Parser().Parse(), kParseStatusError);
    ASSERT_EQ(control.Invoke(1, InvokeKind::kPropertyGet, {}, result), kLxOk);
    EXPECT_EQ(Show(result), "long 1") << "a parse not through the control leaves Status";
    const V written[] = {V::Long(3)};
    ASSERT_EQ(control.Invoke(1, InvokeKind::kPropertyPut, written, result), kLxOk);
    ASSERT_EQ(control.InvokeByName("status", {}, result), kLxOk);
    EXPECT_EQ(Show(result), "long 2") << "writing Status takes the current status";

    const V on[] = {V::Bool(true)};
    ASSERT_EQ(control.InvokeByName("LXParseEntireInput", on, result), kLxOk);
    ASSERT_EQ(control.Invoke(2, InvokeKind::kPropertyGet, {}, result), kLxOk);
    EXPECT_EQ(Show(result), "BOOL 1");
}

TEST(ControlDispatch, ArgumentsAreConvertedOrRefused)
{
    LxraControl control;
    V result;
    const V shortOverflow[] = {V::Long(40000)};
    const V longAsShort[] = {V::Long(0)};
    const V boolAsLong[] = {V::Bool(true)};
    const V numberForString[] = {V::Long(1)};
    const V stringForNumber[] = {V::String("1")};
    const V tooMany[] = {V::Long(1), V::Long(2)};
    struct Case {
        const char* name;
        long dispid;
        InvokeKind kind;
        std::span<const V> args;
        LxResult expected;
    } cases[] = {
        {"a short out of range", 16, InvokeKind::kMethod, shortOverflow, kLxOverflow},
        {"a long where a short is wanted", 16, InvokeKind::kMethod, longAsShort, kLxOk},
        {"two arguments of GetChild", 8, InvokeKind::kMethod, tooMany, kLxOk},
        {"a BOOL as a number", 39, InvokeKind::kMethod, boolAsLong, kLxOk},
        {"a number for a string", 63, InvokeKind::kMethod, numberForString, kLxTypeMismatch},
        {"a string for a number", 39, InvokeKind::kMethod, stringForNumber, kLxTypeMismatch},
        {"too many arguments", 39, InvokeKind::kMethod, tooMany, kLxBadParamCount},
        {"too few arguments", 8, InvokeKind::kMethod, {}, kLxBadParamCount},
        {"no such DISPID", 72, InvokeKind::kMethod, {}, kLxMemberNotFound},
        {"DISPID 0", 0, InvokeKind::kMethod, {}, kLxMemberNotFound},
        {"a method written as a property", 38, InvokeKind::kPropertyPut, longAsShort, kLxMemberNotFound},
        {"a property written without a value", 1, InvokeKind::kPropertyPut, {}, kLxBadParamCount},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(control.Invoke(c.dispid, c.kind, c.args, result), c.expected) << c.name;
    }
    long dispid = 0;
    EXPECT_EQ(LxraControl::GetIDOfName("getnumnodes", dispid), kLxOk) << "names without letter case";
    EXPECT_EQ(dispid, 38);
    EXPECT_EQ(LxraControl::GetIDOfName("GetStac\u212AAttr", dispid), kLxOk) << "the Kelvin sign is a k";
    EXPECT_EQ(dispid, 45);
    EXPECT_EQ(LxraControl::GetIDOfName("GetStack\u00C5ttr", dispid), kLxUnknownName);
    EXPECT_EQ(LxraControl::GetIDOfName("NoSuchMethod", dispid), kLxUnknownName);
    EXPECT_EQ(control.InvokeByName("NoSuchMethod", {}, result), kLxUnknownName);
    const V empty[] = {V()};
    ASSERT_EQ(control.Invoke(55, InvokeKind::kMethod, empty, result), kLxOk);
    EXPECT_EQ(Show(result), "BOOL 0") << "LoadBinaryGrammar without an image";
}

TEST(ControlDispatch, AboutBoxShowsItsTextThroughTheHost)
{
    LxraControl control;
    V result;
    EXPECT_EQ(control.Invoke(-552, InvokeKind::kMethod, {}, result), kLxOk) << "no host handler: nothing shown";
    std::string shown;
    control.SetAboutHandler([&shown](const char* text) { shown = text; });
    ASSERT_EQ(control.InvokeByName("AboutBox", {}, result), kLxOk);
    EXPECT_EQ(shown, LxraControl::AboutText());
    EXPECT_NE(shown.find("Lexora 1.01"), std::string::npos);
    EXPECT_STREQ(LxraControl::DisplayText(), "Lxra1.01");
    EXPECT_STREQ(LxraPropertyPage::Text(), "No Properties are currently available");
    EXPECT_STREQ(LxraPropertyPage::Caption(), "General");
}

TEST(ControlDispatch, TypeLibraryDescribesEveryMember)
{
    const LxTypeLibrary& library = LxraTypeLibrary();
    EXPECT_STREQ(library.name, "LXRA101Lib");
    EXPECT_EQ(library.majorVersion, 1);
    EXPECT_EQ(library.minorVersion, 1);
    EXPECT_EQ(library.lcid, 0x409);
    ASSERT_EQ(library.enumerations.size(), 3u);
    EXPECT_STREQ(library.enumerations[1].name, "LXEvent");
    EXPECT_EQ(library.enumerations[1].members.back().value, 7);
    const std::string text = DescribeLxraTypeLibrary();
    for (const char* expected : {
             "library LXRA101Lib",
             "version(1.1)",
             "helpfile(\"Lxra101.hlp\")",
             "lxStatusExternal = 4,",
             "lxEventStepInc = 1024,",
             "lxAttrBacktrack = 8192,",
             "[id(1)] long Status;",
             "[id(2)] BOOL LXParseEntireInput;",
             "[id(18)] BSTR GetErrorDetail(short ErrorIndex, BSTR DetailName);",
             "[id(45)] BOOL GetStackAttr(LXAttr AttrID);",
             "[id(55)] BOOL LoadBinaryGrammar(BSTR* GrammarBuffer);",
             "[id(57)] LXStatus Parse();",
             "[id(62)] long SetBreakpoint(LXEvent EventMask, long EventParam);",
             "[id(-552)] void AboutBox();",
             "dispinterface _DLxraEvents",
             "[default, source] dispinterface _DLxraEvents;",
         }) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
}

}  // namespace
}  // namespace lxra::testing
