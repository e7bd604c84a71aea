// ParserInterface as a host drives it: grammar and input, whole parses and parses stopped
// at breakpoints and external symbols, the tree and searches, errors by index, the input
// and frame queries, the settings file and the parse cache.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "facade_fixture.h"
#include "scoped_environment.h"
#include "scratch_folder.h"

namespace lxra::testing {
namespace {

using kit::testing::ScopedEnvironment;
using kit::testing::ScratchFolder;

constexpr const char* kDocument = R"({"a": [1, 2], "b": true})";

// The labels of every node in depth-first order.
std::vector<std::string> Labels(ParserInterface& parser)
{
    std::vector<std::string> labels;
    for (long node = 1; node <= parser.GetNumNodes(); ++node) {
        labels.emplace_back(parser.GetLabel(node));
    }
    return labels;
}

Facade JsonFacade(const char* text)
{
    Facade parser = NewFacade();
    EXPECT_TRUE(LoadGrammar(*parser, grammars::BuildJson));
    EXPECT_EQ(parser->SetInputString(text), 1);
    return parser;
}

TEST(ParserFacade, ParseNeedsAGrammarAndAnInput)
{
    struct Case {
        const char* name;
        bool grammar;
        bool input;
        long error;
    } cases[] = {
        {"neither", false, false, 1601},
        {"no input", true, false, 1601},
        {"no grammar", false, true, 1600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Facade parser = NewFacade();
        if (c.grammar) {
            ASSERT_TRUE(LoadGrammar(*parser, grammars::BuildJson));
        }
        if (c.input) {
            ASSERT_EQ(parser->SetInputString("[1]"), 1);
        }
        EXPECT_EQ(parser->Parse(), kParseStatusError);
        EXPECT_EQ(parser->GetCurrStatus(), kParseStatusError);
        EXPECT_EQ(parser->GetNumErrors(), 1);
        EXPECT_EQ(parser->GetErrorCode(0), c.error);
        EXPECT_EQ(parser->GetNumNodes(), 0);
    }
}

TEST(ParserFacade, WholeParseGivesTheTreeAndItsText)
{
    Facade parser = JsonFacade(kDocument);
    EXPECT_STREQ(parser->GetSymbolName(parser->GetStartSymbolID()), "document");
    EXPECT_EQ(parser->GetStartSymbolID(), parser->GetDefStartSymbolID());
    EXPECT_EQ(parser->Parse(), kParseStatusComplete);
    EXPECT_EQ(parser->GetNumErrors(), 0);
    EXPECT_EQ(parser->GetCurrStep(), 0) << "no parse in progress";
    const std::vector<std::string> expected = {"Parse Tree", "document", "object", "member", "string",  "array",
                                               "number",     "number",   "member", "string", "constant"};
    EXPECT_EQ(Labels(*parser), expected);
    const long object = parser->GetChild(parser->GetChild(parser->GetRoot(), 0), 0);
    EXPECT_STREQ(parser->GetLabel(object), "object");
    EXPECT_STREQ(parser->GetValue(object), kDocument);
    EXPECT_EQ(parser->GetNumChildren(object), 2);
    EXPECT_EQ(parser->GetNodeDepth(object), 2);
    const long second = parser->GetNextSibling(parser->GetChild(object, 0));
    EXPECT_EQ(parser->GetNodeIndex(second), 1);
    EXPECT_EQ(parser->GetPrevSibling(second), parser->GetChild(object, 0));
    EXPECT_STREQ(parser->GetValue(parser->GetChild(second, 1)), "true");
    EXPECT_EQ(parser->GetNodeSymbolID(second), parser->GetSymbolID("member"));
}

TEST(ParserFacade, WithoutATreeNodeQueriesGiveNothing)
{
    Facade parser = NewFacade();
    EXPECT_EQ(parser->GetNumNodes(), 0);
    EXPECT_EQ(parser->GetRoot(), 0);
    EXPECT_EQ(parser->GetNodeDepth(1), -1);
    EXPECT_EQ(parser->GetNodeIndex(1), -1);
    EXPECT_EQ(parser->IsLeafNode(1), 1);
    EXPECT_STREQ(parser->GetLabel(1), "");
    EXPECT_STREQ(parser->GetValue(1), "");
    EXPECT_EQ(parser->StartSearch("*number", 0), 0);
    EXPECT_EQ(parser->PostErrorsFromTree(), 0);
}

TEST(ParserFacade, FailedParseKeepsItsTreeAndNamesTheNewestError)
{
    Facade parser = JsonFacade("[1, 2");
    EXPECT_EQ(parser->Parse(), kParseStatusError);
    ASSERT_GE(parser->GetNumErrors(), 1);
    EXPECT_NE(parser->GetErrorCode(0), 0);
    EXPECT_STRNE(parser->GetErrorDescription(0), "");
    EXPECT_GT(parser->GetNumNodes(), 1) << "the tree with its error node stays readable";
}

TEST(ParserFacade, BreakpointAtAStepStopsThereAndTheParseContinues)
{
    Facade parser = JsonFacade(kDocument);
    const long id = parser->SetBreakpoint(512, 10);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(parser->Parse(), kParseStatusBreak);
    EXPECT_EQ(parser->GetCurrStatus(), kParseStatusBreak);
    EXPECT_EQ(parser->GetCurrStep(), 10);
    EXPECT_EQ(parser->GetCurrBreakpointID(), id);
    EXPECT_EQ(parser->GetCurrEventType(), 512);
    EXPECT_EQ(parser->Parse(), kParseStatusComplete);
    EXPECT_EQ(parser->GetCurrBreakpointID(), 0);
    EXPECT_EQ(parser->GetCurrEventType(), 0);

    Facade whole = JsonFacade(kDocument);
    ASSERT_EQ(whole->Parse(), kParseStatusComplete);
    EXPECT_EQ(Labels(*parser), Labels(*whole)) << "stopping changes nothing of the tree";
}

TEST(ParserFacade, BreakpointsByEvent)
{
    Facade reference = JsonFacade(kDocument);
    const long member = reference->GetSymbolID("member");
    const long number = reference->GetSymbolID("number");
    struct Case {
        const char* name;
        long mask;
        long param;
        long stops;        // how many times Parse stops before the parse completes
        long event;        // GetCurrEventType at the first stop
        long symbol;       // GetCurrSymbolID at the first stop (-1: not checked)
        const char* node;  // label of GetCurrNodeID at the first stop
    } cases[] = {
        {"a symbol entered", 1, member, 2, 1, member, "member"},
        {"a symbol matched", 2, number, 2, 2, number, "number"},
        {"any symbol matched", 2, 0, 15, 2, -1, nullptr},
        {"a symbol failed", 4, member, 0, 0, -1, nullptr},
        {"every 50th step", 1024, 50, 0, 1024, -1, nullptr},
        {"input passing position 20", 256, 20, 1, 256, -1, nullptr},
        {"a match over position 7", 2048, 7, 0, 2048, -1, nullptr},
        {"a step count never reached", 512, 1000000, 0, 0, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Facade parser = JsonFacade(kDocument);
        parser->SetBreakpoint(c.mask, c.param);
        long stops = 0;
        long status = 0;
        while ((status = parser->Parse()) == kParseStatusBreak) {
            if (stops == 0) {
                EXPECT_EQ(parser->GetCurrEventType(), c.event);
                if (c.symbol != -1) {
                    EXPECT_EQ(parser->GetCurrSymbolID(), c.symbol);
                }
                if (c.node != nullptr) {
                    EXPECT_STREQ(parser->GetLabel(parser->GetCurrNodeID()), c.node);
                }
            }
            ASSERT_LT(++stops, 1000);
        }
        EXPECT_EQ(status, kParseStatusComplete);
        if (c.stops > 0) {
            EXPECT_EQ(stops, c.stops);
        } else if (c.mask == 1024) {
            EXPECT_GT(stops, 1);
        } else if (c.mask == 2048) {
            EXPECT_GE(stops, 1);
        } else {
            EXPECT_EQ(stops, 0);
        }
    }
}

TEST(ParserFacade, BreakpointIdsCountUpAndStartAgainWithANewGrammar)
{
    Facade parser = JsonFacade("[1]");
    EXPECT_EQ(parser->SetBreakpoint(512, 3), 1);
    EXPECT_EQ(parser->SetBreakpoint(512, 5), 2);
    parser->RemoveBreakpoint(1);
    EXPECT_EQ(parser->SetBreakpoint(512, 7), 3) << "an id is not given twice";
    EXPECT_EQ(parser->Parse(), kParseStatusBreak);
    EXPECT_EQ(parser->GetCurrBreakpointID(), 2);
    parser->RemoveAllBreakpoints();
    EXPECT_EQ(parser->Parse(), kParseStatusComplete);

    parser->SetBreakpoint(512, 3);
    ASSERT_TRUE(LoadGrammar(*parser, grammars::BuildJson));
    EXPECT_EQ(parser->SetBreakpoint(512, 3), 1);
    ASSERT_EQ(parser->SetInputString("[1]"), 1);
    EXPECT_EQ(parser->Parse(), kParseStatusBreak);
    EXPECT_EQ(parser->GetCurrBreakpointID(), 1) << "the old grammar's breakpoint went with it";
}

TEST(ParserFacade, ExternalSymbolIsMatchedByTheHost)
{
    struct Case {
        const char* name;
        long matched;  // -1: FailCurrSymbol
        long status;
        const char* value;
    } cases[] = {
        {"matched", 3, kParseStatusComplete, "abc"},
        {"failed", -1, kParseStatusError, nullptr},
        {"longer than the input", 400, kParseStatusError, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Facade parser = NewFacade();
        ASSERT_TRUE(LoadGrammar(*parser, BuildSettings));
        ASSERT_EQ(parser->SetInputString("key = abc;"), 1);
        EXPECT_EQ(parser->ParseCurrSymbol(3), 0) << "no parse in progress";
        ASSERT_EQ(parser->Parse(), kParseStatusExternal);
        EXPECT_EQ(parser->GetCurrInputPos(), 6);
        EXPECT_EQ(parser->GetCurrSymbolID(), parser->GetSymbolID("value"));
        EXPECT_EQ(parser->GetStackAttr(32), 0) << "the external frame is the current one, not above it";
        EXPECT_EQ(c.matched >= 0 ? parser->ParseCurrSymbol(c.matched) : parser->FailCurrSymbol(), 1);
        EXPECT_EQ(parser->Parse(), c.status);
        if (c.value != nullptr) {
            const long value = parser->FindNext(parser->StartSearch("*value", 0));
            EXPECT_STREQ(parser->GetValue(value), c.value);
        }
    }
}

TEST(ParserFacade, ExternalSymbolReachedAtABreakpointStillWaitsForTheHost)
{
    Facade parser = NewFacade();
    ASSERT_TRUE(LoadGrammar(*parser, BuildSettings));
    ASSERT_EQ(parser->SetInputString("key = abc;"), 1);
    const long value = parser->GetSymbolID("value");
    parser->SetBreakpoint(1, value);
    ASSERT_EQ(parser->Parse(), kParseStatusBreak);
    EXPECT_EQ(parser->ParseCurrSymbol(3), 0) << "a breakpoint is no external symbol";
    ASSERT_EQ(parser->Parse(), kParseStatusExternal);
    EXPECT_EQ(parser->ParseCurrSymbol(3), 1);
    EXPECT_EQ(parser->Parse(), kParseStatusComplete);
}

TEST(ParserFacade, EndParseKeepsWhatWasParsed)
{
    Facade parser = JsonFacade(kDocument);
    EXPECT_EQ(parser->EndParse(), kParseStatusUnknown) << "nothing in progress: the status";
    parser->SetBreakpoint(512, 30);
    ASSERT_EQ(parser->Parse(), kParseStatusBreak);
    EXPECT_EQ(parser->EndParse(), kParseStatusComplete);
    EXPECT_GT(parser->GetNumNodes(), 1);
    EXPECT_EQ(parser->GetCurrStep(), 0);
    EXPECT_EQ(parser->GetCurrEventType(), 0);
}

TEST(ParserFacade, SearchesKeepTheirIdsAndFreeThemForReuse)
{
    Facade parser = JsonFacade(kDocument);
    ASSERT_EQ(parser->Parse(), kParseStatusComplete);
    EXPECT_EQ(parser->StartSearch("*nothing", 0), 0);
    const long numbers = parser->StartSearch("*number", 0);
    EXPECT_EQ(numbers, 1) << "a search that found nothing kept no id";
    const long strings = parser->StartSearch("*string", 0);
    EXPECT_EQ(strings, 2);
    const long first = parser->FindNext(numbers);
    EXPECT_STREQ(parser->GetValue(first), "1");
    EXPECT_STREQ(parser->GetValue(parser->FindNext(numbers)), "2");
    EXPECT_EQ(parser->FindNext(numbers), 0);
    EXPECT_EQ(parser->Find("*number", 0), first);
    parser->EndSearch(numbers);
    EXPECT_EQ(parser->FindNext(numbers), 0) << "an ended search";
    EXPECT_EQ(parser->FindNext(99), 0);
    parser->EndSearch(99);
    EXPECT_EQ(parser->StartSearch("*constant", 0), 1) << "the freed id is taken again";
    EXPECT_STREQ(parser->GetValue(parser->FindNext(strings)), "\"a\"");
}

TEST(ParserFacade, ErrorIndexesGoNewestErrorFirstThenWarningsOldestFirst)
{
    ParserInterface* facade = GetParserInterface();
    auto& imp = dynamic_cast<ParserAPIImp&>(*facade);
    imp.Api().ThrowError(1601)->SetIntDetail("Severity", 2);
    imp.Api().ThrowError(1602)->SetStrDetail("PATHNAME", "in.txt");
    imp.Api().PostWarning(1703)->SetIntDetail("StartPos", 12);
    imp.Api().PostWarning(9003);
    struct Case {
        short index;
        long code;
    } cases[] = {{0, 1602}, {1, 1601}, {2, 1703}, {3, 9003}, {4, 0}, {-1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(facade->GetErrorCode(c.index), c.code) << "index " << c.index;
    }
    EXPECT_EQ(facade->GetNumErrors(), 4);
    EXPECT_EQ(facade->GetErrorSeverity(1), 2);
    EXPECT_STREQ(facade->GetErrorDetail(0, "PATHNAME"), "in.txt");
    EXPECT_STREQ(facade->GetErrorDetail(2, "StartPos"), "12") << "an integer detail in decimal";
    EXPECT_STREQ(facade->GetErrorDetails(0), "PATHNAME=in.txt");
    EXPECT_STREQ(facade->GetErrorDescription(0), "Error opening the source file");
    EXPECT_STREQ(facade->GetErrorDescription(3), "grammar contains errors");
    EXPECT_STREQ(facade->GetErrorDescription(4), "");
    EXPECT_STREQ(facade->GetErrorDetail(4, "PATHNAME"), "");
    ReleaseParserInterface(facade);
    ReleaseParserInterface(nullptr);
}

TEST(ParserFacade, CompilerErrorCodesHaveTheirTexts)
{
    const char* texts[] = {
        "runtime grammar compiler is not installed",       "error loading the runtime grammar compiler",
        "error initializing the runtime grammar compiler", "grammar contains errors",
        "grammar compiler could not load file GDL.GMR",
    };
    Facade parser = NewFacade();
    auto& imp = dynamic_cast<ParserAPIImp&>(*parser);
    for (long code = 9000; code <= 9004; ++code) {
        imp.Api().ClearErrors();
        imp.Api().ThrowError(code);
        EXPECT_STREQ(parser->GetErrorDescription(0), texts[code - 9000]);
    }
}

TEST(ParserFacade, InputBufferTakesPositionsAndLengthsAsDocumented)
{
    Facade parser = NewFacade();
    ASSERT_EQ(parser->SetInputString("0123456789"), 1);
    struct Case {
        long pos;
        long n;
        const char* text;
    } cases[] = {
        {-1, 0, "0123456789"}, {-1, -1, "0123456789"},
        {5, 100, "56789"},     {0, 3, "012"},
        {8, 5, "89"},          {9, 1, "9"},
        {-2, 1, ""},           {10, 1, ""},
        {3, -2, ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(parser->GetInputBuffer(c.pos, c.n), c.text) << c.pos << ", " << c.n;
    }
    EXPECT_EQ(parser->GetNumErrors(), 0);
    EXPECT_EQ(parser->GetInputChar(4), '4');
    EXPECT_EQ(parser->GetInputChar(-1), '5') << "the stream stands after what was read";
    EXPECT_EQ(parser->GetInputChar(10), 0);
    EXPECT_EQ(parser->GetInputLength(), 10);
}

TEST(ParserFacade, InputQueriesAnswerFromTheStream)
{
    Facade parser = NewFacade();
    ASSERT_EQ(parser->SetInputString("first\nsecond\nthird"), 1);
    EXPECT_EQ(parser->GetInputNumLines(), 3);
    EXPECT_EQ(parser->GetInputLineNumber(7), 2);
    EXPECT_EQ(parser->GetInputLinePos(3), 13);
    EXPECT_STREQ(parser->GetInputLine(2), "second");
    EXPECT_STREQ(parser->GetInputFilename(), "");
    EXPECT_EQ(parser->GetInputChar(-1), 'f');
    EXPECT_EQ(parser->GetInputChar(-1), 'i');

    ScratchFolder scratch;
    const std::string path = scratch.Write("in.json", "[\xe9]");
    ASSERT_EQ(parser->SetInputFilename(path.c_str()), 1);
    EXPECT_STREQ(parser->GetInputFilename(), path.c_str());
    EXPECT_EQ(parser->GetInputChar(1), -23) << "bytes above 127 are sign-extended";
    EXPECT_EQ(parser->SetInputFilename(scratch.Path("missing").c_str()), 0);
    EXPECT_EQ(parser->GetErrorCode(0), 1602);
    EXPECT_STREQ(parser->GetInputFilename(), "");
    EXPECT_EQ(parser->SetInputFilename(""), 1) << "an empty name drops the input";
}

TEST(ParserFacade, QueriesWithoutInputOrParsePostTheirErrorOnly)
{
    Facade parser = NewFacade();
    auto& imp = dynamic_cast<ParserAPIImp&>(*parser);
    struct Case {
        const char* name;
        long error;
        std::function<void(ParserInterface&)> call;
    } cases[] = {
        {"GetInputChar", 1603, [](ParserInterface& p) { EXPECT_EQ(p.GetInputChar(0), 0); }},
        {"GetInputBuffer", 1603, [](ParserInterface& p) { EXPECT_STREQ(p.GetInputBuffer(-1, 0), ""); }},
        {"GetInputLength", 1603, [](ParserInterface& p) { EXPECT_EQ(p.GetInputLength(), 0); }},
        {"GetInputLineNumber", 1603, [](ParserInterface& p) { EXPECT_EQ(p.GetInputLineNumber(0), 0); }},
        {"GetInputNumLines", 1603, [](ParserInterface& p) { EXPECT_EQ(p.GetInputNumLines(), 0); }},
        {"GetInputLinePos", 1603, [](ParserInterface& p) { EXPECT_EQ(p.GetInputLinePos(1), 0); }},
        {"GetInputLine", 1603, [](ParserInterface& p) { EXPECT_STREQ(p.GetInputLine(1), ""); }},
        {"GetCurrInputPos", 1604, [](ParserInterface& p) { EXPECT_EQ(p.GetCurrInputPos(), 0); }},
        {"GetCurrNodeID", 1604, [](ParserInterface& p) { EXPECT_EQ(p.GetCurrNodeID(), 0); }},
        {"SetStackItemData", 1604, [](ParserInterface& p) { p.SetStackItemData(5); }},
        {"GetStackItemData", 1604, [](ParserInterface& p) { EXPECT_EQ(p.GetStackItemData(1), 0); }},
        {"GetStackAttr", 1604, [](ParserInterface& p) { EXPECT_EQ(p.GetStackAttr(4), 0); }},
        {"GetSpaceChars", 1604, [](ParserInterface& p) { EXPECT_STREQ(p.GetSpaceChars(), ""); }},
        {"GetSpaceSymbolID", 1604, [](ParserInterface& p) { EXPECT_EQ(p.GetSpaceSymbolID(), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        imp.Api().ThrowError(1001);
        imp.Api().PostWarning(1703);
        c.call(*parser);
        EXPECT_EQ(parser->GetNumErrors(), 1) << "the lists were cleared first";
        EXPECT_EQ(parser->GetErrorCode(0), c.error);
    }
}

TEST(ParserFacade, StackAttributesComeFromTheNearestAttributeFrame)
{
    {
        Facade parser = JsonFacade("[1]");
        parser->SetBreakpoint(512, 1);
        ASSERT_EQ(parser->Parse(), kParseStatusBreak);
        // The JSON grammar's <ATTRS> turns backtracking off: take a grammar without it.
        Facade plain = NewFacade();
        ASSERT_TRUE(LoadGrammar(*plain, grammars::BuildEdgeCases));
        ASSERT_EQ(plain->SetInputString("a b"), 1);
        plain->SetBreakpoint(512, 2);
        ASSERT_EQ(plain->Parse(), kParseStatusBreak);
        EXPECT_EQ(plain->GetStackAttr(4), 1) << "no attribute frame: match case is not off";
        EXPECT_EQ(plain->GetStackAttr(8192), 0) << "no attribute frame: backtracking is not set on";
        EXPECT_EQ(plain->GetStackAttr(1), 0);
        EXPECT_EQ(plain->GetStackAttr(3), 0);
        EXPECT_EQ(plain->GetErrorCode(0), 1557);
        EXPECT_STREQ(plain->GetErrorDetail(0, "ATTR_ID"), "3");
    }
    struct Case {
        const char* name;
        long attributes;
        std::vector<std::pair<long, int>> answers;
    } cases[] = {
        {"match case on, backtracking on",
         kAttrMatchCaseOn | kAttrBacktrackingOn,
         {{4, 1}, {8, 0}, {8192, 1}, {16384, 0}, {1, 0}, {2, 0}, {32768, 0}}},
        {"match case off, literals shown",
         kAttrMatchCaseOff | kAttrShowLiteralsOn,
         {{4, 0}, {8, 1}, {128, 0}, {256, 1}, {512, 1}, {1024, 0}}},
        {"terminal, delimiters shown, collapsing",
         kAttrTerminal | kAttrShowDelimitersOn | kAttrCollapseOn,
         {{1, 1}, {512, 0}, {1024, 1}, {262144, 1}, {524288, 0}, {2048, 0}, {4096, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Facade parser = NewFacade();
        ASSERT_TRUE(LoadGrammar(*parser, AttributesAround(c.attributes)));
        ASSERT_EQ(parser->SetInputString("a"), 1);
        parser->SetBreakpoint(1, parser->GetSymbolID("inner"));
        ASSERT_EQ(parser->Parse(), kParseStatusBreak);
        for (const auto& [attribute, expected] : c.answers) {
            EXPECT_EQ(parser->GetStackAttr(attribute), expected) << "attribute " << attribute;
        }
        EXPECT_EQ(parser->Parse(), kParseStatusComplete);
    }
}

TEST(ParserFacade, ItemDataStaysWithItsFrame)
{
    Facade parser = JsonFacade(kDocument);
    const long member = parser->GetSymbolID("member");
    const long string = parser->GetSymbolID("string");
    parser->SetBreakpoint(1, member);
    ASSERT_EQ(parser->Parse(), kParseStatusBreak);
    ASSERT_EQ(parser->GetCurrSymbolID(), member);
    parser->SetStackItemData(42);
    EXPECT_EQ(parser->GetStackItemData(0), 42);
    parser->RemoveAllBreakpoints();
    parser->SetBreakpoint(1, string);
    ASSERT_EQ(parser->Parse(), kParseStatusBreak);
    ASSERT_EQ(parser->GetCurrSymbolID(), string);
    EXPECT_EQ(parser->GetStackItemData(0), 0);
    EXPECT_EQ(parser->GetStackItemData(1), 42) << "found on the way through the parents";
}

TEST(ParserFacade, SpaceCharactersAndSpaceSymbolOfTheFrames)
{
    Facade parser = NewFacade();
    ASSERT_TRUE(LoadGrammar(*parser, BuildSpaces));
    ASSERT_EQ(parser->SetInputString("a"), 1);
    const long inner = parser->GetSymbolID("inner");
    parser->SetBreakpoint(1, inner);
    ASSERT_EQ(parser->Parse(), kParseStatusBreak);
    EXPECT_STREQ(parser->GetSpaceChars(), " _");
    EXPECT_EQ(parser->GetSpaceSymbolID(), 0);
    EXPECT_EQ(parser->Parse(), kParseStatusComplete);

    ASSERT_EQ(parser->SetStartSymbol(parser->GetSymbolID("bySymbol")), 1);
    ASSERT_EQ(parser->Parse(), kParseStatusBreak);
    EXPECT_EQ(parser->GetSpaceSymbolID(), parser->GetSymbolID("blank"));
}

TEST(ParserFacade, GrammarsFromFilesAndMemory)
{
    ScratchFolder scratch;
    GrammarBuilder builder;
    grammars::BuildJson(builder);
    const std::string path = scratch.Path("json.GMR");
    ASSERT_TRUE(builder.WriteFile(path));

    Facade parser = NewFacade();
    EXPECT_STREQ(parser->GetAPIVersion(), "1.01");
    EXPECT_STREQ(parser->GetParserVersion(), "1.01f.Build112402");
    EXPECT_EQ(parser->GetSymbolID("document"), 0) << "no grammar";
    EXPECT_STREQ(parser->GetSymbolName(1), "");
    EXPECT_EQ(parser->SetGrammar(path.c_str()), 1);
    EXPECT_NE(parser->GetSymbolID("document"), 0);
    EXPECT_EQ(parser->SetGrammar(scratch.Path("missing.GMR").c_str()), 0);
    EXPECT_GE(parser->GetNumErrors(), 1);
    EXPECT_EQ(parser->LoadBinaryGrammar(nullptr, 0), 0);
    const char damaged[] = "not a grammar image";
    EXPECT_EQ(parser->LoadBinaryGrammar(damaged, sizeof damaged), 0);
    EXPECT_NE(parser->GetErrorCode(0), 0);
    EXPECT_EQ(parser->SetGrammar(""), 1) << "an empty path unloads the grammar";
    EXPECT_EQ(parser->GetStartSymbolID(), 0);
    EXPECT_STREQ(parser->GetGrammarVersion(), "");
}

TEST(ParserFacade, ProjectsDirectoryComesFromTheSettingsFile)
{
    ScratchFolder scratch;
    const ScopedEnvironment config("XDG_CONFIG_HOME", scratch.Path("config"));
    Facade parser = NewFacade();
    EXPECT_STREQ(parser->GetDefProjectDir(), "") << "no settings file";
    scratch.Write("config/lexora/Lexora.INI",
                  "[Other]\r\nProjects Directory=/no\r\n[directories]\r\n"
                  "projects directory = /srv/grammars\r\n");
    EXPECT_STREQ(parser->GetDefProjectDir(), "/srv/grammars");
}

TEST(ParserFacade, CacheTakesUpTheParseAgain)
{
    ScratchFolder scratch;
    GrammarBuilder builder;
    grammars::BuildJson(builder);
    const std::string grammar = scratch.Path("json.GMR");
    ASSERT_TRUE(builder.WriteFile(grammar));
    const std::string input = scratch.Write("doc.json", kDocument);
    const std::string cache = scratch.Path("doc.cache");

    Facade saved = NewFacade();
    ASSERT_EQ(saved->SetGrammar(grammar.c_str()), 1);
    ASSERT_EQ(saved->SetInputFilename(input.c_str()), 1);
    ASSERT_EQ(saved->Parse(), kParseStatusComplete);
    ASSERT_EQ(saved->SaveToCache(cache.c_str()), 1);

    Facade loaded = NewFacade();
    ASSERT_EQ(loaded->LoadFromCache(cache.c_str()), 1);
    EXPECT_EQ(Labels(*loaded), Labels(*saved));
    EXPECT_STREQ(loaded->GetInputFilename(), input.c_str());
    EXPECT_STREQ(loaded->GetValue(2), kDocument);
    EXPECT_EQ(loaded->Parse(), kParseStatusComplete) << "grammar and input are set again";

    Facade text = JsonFacade("[true]");
    ASSERT_EQ(text->Parse(), kParseStatusComplete);
    ASSERT_EQ(text->SaveToCache(cache.c_str()), 1);
    EXPECT_EQ(loaded->LoadFromCache(cache.c_str()), 0) << "a grammar from memory has no file to take up";
    EXPECT_EQ(loaded->GetNumErrors(), 0);
    EXPECT_EQ(loaded->LoadFromCache(scratch.Path("missing").c_str()), 0);
    EXPECT_EQ(loaded->GetErrorCode(0), 1610);
    EXPECT_EQ(loaded->GetNumNodes(), 0) << "what the facade held was reset";
}

}  // namespace
}  // namespace lxra::testing
