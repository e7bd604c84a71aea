// What a host takes part in during a parse: the yield listener, event and position
// listeners, external symbols and the LXParser they are handed; and the reserved
// instructions a parse adds to a grammar, which stay with it.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "context/context_internal.h"
#include "context/reserved_instructions.h"
#include "grammars/sample_grammars.h"
#include "lxra101/grammar_imp.h"
#include "lxra101/lexora_api.h"
#include "lxra101/listeners.h"
#include "lxra101/lx_parser.h"
#include "lxra101/parse_tree_imp.h"
#include "scratch_folder.h"
#include "support/cache_holder.h"
#include "support/parse_fixture.h"
#include "support/posted_errors.h"
#include "tree/parse_cache.h"
#include "tree/tree_store.h"

namespace {

using lxra::testing::LoadedGrammar;
using lxra::testing::ParserHolder;
using lxra::testing::Shape;

GrammarContext& ContextOf(LXGrammar* grammar)
{
    return *static_cast<GrammarImp*>(grammar)->GetContext();
}

class StopAt : public LXYieldListener {
public:
    StopAt(long interval, long stopAt) : LXYieldListener(interval), stopAt_(stopAt) {}
    long OnYield(long step, LXParser* parser) override
    {
        calls.emplace_back(step, parser != nullptr ? parser->GetCurrGrammarOffset() : -1);
        return step >= stopAt_ ? 1 : 0;
    }
    std::vector<std::pair<long, long>> calls;

private:
    long stopAt_;
};

TEST(ParserListeners, AYieldListenerIsCalledEveryIntervalAndMayStopTheParse)
{
    LoadedGrammar g(lxra::grammars::BuildJson);
    const std::string json = R"({"a": [1, 2, 3], "b": {"c": "d"}})";
    LXInputStream* stream = g.Api().OpenBufferStream(json.c_str(), 0);
    StopAt stopper(10, 10);
    static_cast<GrammarImp*>(g.Grammar())->SetYieldListener(&stopper);
    ParserHolder parser(ParserImp::CreateNew(&g.Api()));
    ASSERT_EQ(parser->StartParse(g.Grammar(), nullptr, stream, 0), -2);
    long status = 0;
    EXPECT_EQ(lxra::testing::StepToEnd(*parser, status), 10);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(parser->Step(), -1) << "an aborted parse stays over";
    ASSERT_EQ(stopper.calls.size(), 1u);
    EXPECT_EQ(stopper.calls[0].first, 10);
    EXPECT_GT(stopper.calls[0].second, 0) << "the parser object answers during the call";
    delete parser->EndParse();
    EXPECT_EQ(g.Errors(), std::vector<long>{1005}) << "an abort that recorded nothing posts the parse's failure";

    StopAt patient(7, 1L << 30);
    static_cast<GrammarImp*>(g.Grammar())->SetYieldListener(&patient);
    const auto tree = g.Parse(json, nullptr, 1);
    ASSERT_NE(tree, nullptr);
    ASSERT_GT(patient.calls.size(), 3u);
    for (size_t i = 0; i < patient.calls.size(); ++i) {
        EXPECT_EQ(patient.calls[i].first, 7 * static_cast<long>(i + 1));
    }
    static_cast<GrammarImp*>(g.Grammar())->SetYieldListener(nullptr);
    g.Api().CloseStream(stream);
}

class EventLog : public LXEventListener {
public:
    long OnEvent(long symbol, long event, LXParser* parser) override
    {
        char text[32];
        log +=
            std::to_string(event) + (event == 2 ? std::string(":") + parser->GetCurrText(text, sizeof text) : "") + " ";
        lastSymbol = symbol;
        return event == 2 && vetoMatches ? -1 : 0;
    }
    std::string log;
    long lastSymbol = 0;
    bool vetoMatches = false;
};

TEST(ParserListeners, EventListenersHearTheirSymbolsAndMayVetoAMatch)
{
    LoadedGrammar g(lxra::grammars::BuildJson);
    EventLog strings;
    EventLog all;
    all.vetoMatches = false;
    ASSERT_EQ(g.Grammar()->RegisterEventListener("string", 0, &strings), 1);
    ASSERT_EQ(g.Grammar()->RegisterEventListener("number", 2, &all), 1);
    const auto tree = g.Parse(R"(["x", 5, "yz"])", nullptr, 1);
    ASSERT_NE(tree, nullptr);
    // The document is tried as a string first, then each value of the array.
    EXPECT_EQ(strings.log, "1 4 8 1 2:\"x\" 8 1 4 8 1 2:\"yz\" 8 ");
    EXPECT_EQ(strings.lastSymbol, g.Grammar()->GetSymbolID("string"));
    EXPECT_EQ(all.log, "2:5 ") << "only the events of its mask";

    // A veto turns the match into a failure.
    all.vetoMatches = true;
    g.Parse("[5]", nullptr, 1);
    EXPECT_EQ(g.Errors(), std::vector<long>{1005});
    g.Grammar()->UnregisterEventListener(&strings);
    g.Grammar()->UnregisterEventListener(&all);
}

class Furthest : public LXPositionListener {
public:
    void OnPosition(long pos, long length, LXParser*) override { reached.push_back(pos + length); }
    std::vector<long> reached;
};

TEST(ParserListeners, PositionListenersHearMatchesThatReachFurther)
{
    LoadedGrammar g(lxra::grammars::BuildEdgeCases);
    Furthest everyMatch;
    Furthest atTwo;
    GrammarContext& context = ContextOf(g.Grammar());
    context.RegisterPositionListener(0, &everyMatch);
    context.RegisterPositionListener(2, &atTwo);
    // No event listener is registered: position listeners are called all the same.
    const auto tree = g.Parse("x , x , x", "list");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(everyMatch.reached, (std::vector<long>{1, 3, 5, 7, 9}));
    EXPECT_EQ(atTwo.reached, std::vector<long>{}) << "no match covers 2 before its last character";
    context.UnregisterPositionListener(&everyMatch);
    context.UnregisterPositionListener(&atTwo);

    LoadedGrammar json(lxra::grammars::BuildJson);
    Furthest atThree;
    ContextOf(json.Grammar()).RegisterPositionListener(3, &atThree);
    json.Parse(R"(["abc", 1])", nullptr);
    EXPECT_EQ(atThree.reached, std::vector<long>{6}) << "the string covers 3";
    ContextOf(json.Grammar()).UnregisterPositionListener(&atThree);
}

class ExternalMatcher : public LXExternalSymbolHandler {
public:
    explicit ExternalMatcher(long result) : result_(result) {}
    long MatchSymbol(long symbol, LXInputStream* stream, long maxLen, int matchCase, const char* spaceChars,
                     LXParser* parser) override
    {
        seen = {symbol, stream->GetPos(), maxLen, matchCase};
        spaces = spaceChars;
        offset = parser->GetCurrGrammarOffset();
        return result_;
    }
    std::vector<long> seen;
    std::string spaces;
    long offset = 0;

private:
    long result_;
};

TEST(ParserListeners, ExternalSymbolsAreMatchedByTheirHandlers)
{
    LoadedGrammar g(lxra::grammars::BuildEdgeCases);
    g.Parse("abc", "external");
    EXPECT_EQ(g.Errors(), std::vector<long>{1003}) << "no handler registered";

    const long external = g.Grammar()->GetSymbolID("external");
    struct Case {
        long result;
        std::string shape;
        std::vector<long> errors;
    };
    const Case cases[] = {
        {2, "Parse Tree 0+3 (external 1+2 'ab')", {}},
        {-1, "Parse Tree 0+0 (external 1+0)", {1005}},
        {-7, "", {1099}},
        {9, "Parse Tree 0+0 (external 1+0)", {1005}},  // longer than the input allows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        ExternalMatcher handler(c.result);
        ASSERT_EQ(g.Grammar()->RegisterExternalSymbol("external", &handler), 1);
        const auto tree = g.Parse(" abc", "external");
        ASSERT_NE(tree, nullptr);
        if (!c.shape.empty()) {
            EXPECT_EQ(Shape(*tree), c.shape);
        }
        EXPECT_EQ(g.Errors(), c.errors);
        EXPECT_EQ(handler.seen, (std::vector<long>{external, 1, 3, 1}));
        EXPECT_EQ(handler.spaces, "\r\n\t ");
        EXPECT_EQ(ContextOf(g.Grammar()).GetSymbolType(handler.offset), 10) << "the external symbol's attributes";
        g.Grammar()->UnregisterExternalSymbol(&handler);
    }
}

// Adds an error node (as error recording does) under the node of the symbol it matches,
// and matches nothing.
class ErrorNodeAdder : public LXExternalSymbolHandler {
public:
    explicit ErrorNodeAdder(long errorInstruction) : error_(errorInstruction) {}
    long MatchSymbol(long, LXInputStream*, long, int, const char*, LXParser* parser) override
    {
        lxra::TreeStore& tree = static_cast<ParseTreeImp*>(parser->GetParseTree())->Store();
        const long node = tree.AddNode(tree.Count() - 1, error_, 0, 1, 0);
        tree.AddAttributeNode(node, tree.AddString("ErrorCode"), tree.AddString("1703"));
        return 0;
    }

private:
    long error_;
};

TEST(ParserListeners, AnEmptyMatchKeepsItsErrorNodes)
{
    LoadedGrammar g([](lxra::GrammarBuilder& b) {
        const long g = b.AddGrammar(0, "g");
        b.SetStartSymbol(b.AddSymbol(g, "start", b.Conjunction({b.Literal("a"), b.SymbolRef("gap"), b.Literal("b")})));
        b.AddSymbol(g, "gap", b.SymbolAttrs(lxra::kAttrExternal, 0));
    });
    lxra::ReservedInstructions reserved;
    ASSERT_TRUE(lxra::PrepareReservedInstructions(ContextOf(g.Grammar()), reserved));
    ErrorNodeAdder adder(reserved.error);
    g.Grammar()->RegisterExternalSymbol("gap", &adder);
    const auto tree = g.Parse("a b", nullptr);
    ASSERT_NE(tree, nullptr);
    // gap matched nothing and left no node; its error node moved under the start symbol.
    EXPECT_EQ(Shape(*tree), "Parse Tree 0+3 (start 0+3 (\"a\" 0+1, Error 1+0 (ErrorCode=1703), \"b\" 2+1))");
    g.Api().PostTreeErrors(tree.get(), g.Grammar());
    EXPECT_EQ(g.Errors(), std::vector<long>{1703}) << "the error node is recognised after the parse";
    g.Grammar()->UnregisterExternalSymbol(&adder);
}

template <typename Function>
Function Entry(void* object, size_t index)
{
    void* const* table = *static_cast<void* const* const*>(object);
    return reinterpret_cast<Function>(table[index]);
}

// Calls the parser object's operations through their entries in its virtual table, as
// code compiled against the published slot order does (the destructor, slot 0, takes two
// entries), and notes what they answer.
class SlotCaller : public LXExternalSymbolHandler {
public:
    long MatchSymbol(long, LXInputStream*, long, int, const char*, LXParser* parser) override
    {
        void* p = parser;
        grammar = Entry<LXGrammar* (*)(void*)>(p, 2)(p);
        tree = Entry<LXParseTree* (*)(void*)>(p, 3)(p);
        node = Entry<long (*)(void*)>(p, 4)(p);
        Entry<void (*)(void*, long)>(p, 5)(p, 42);
        itemData = Entry<long (*)(void*, int)>(p, 6)(p, 0);
        stream = Entry<LXInputStream* (*)(void*)>(p, 7)(p);
        char buf[16];
        text = Entry<const char* (*)(void*, char*, int)>(p, 8)(p, buf, sizeof buf);
        pos = Entry<long (*)(void*)>(p, 9)(p);
        length = Entry<long (*)(void*)>(p, 10)(p);
        symbol = Entry<long (*)(void*)>(p, 11)(p);
        offset = Entry<long (*)(void*)>(p, 12)(p);
        error = Entry<LXError* (*)(void*, long)>(p, 13)(p, 1700);
        warning = Entry<LXError* (*)(void*, long)>(p, 14)(p, 1702);
        return 1;
    }
    LXGrammar* grammar = nullptr;
    LXParseTree* tree = nullptr;
    LXInputStream* stream = nullptr;
    LXError* error = nullptr;
    LXError* warning = nullptr;
    std::string text;
    long node = -1, itemData = 0, pos = -1, length = -1, symbol = -1, offset = -1;
};

TEST(ParserListeners, TheParserObjectAnswersThroughItsPublishedSlots)
{
    LoadedGrammar g(lxra::grammars::BuildEdgeCases);
    SlotCaller caller;
    g.Grammar()->RegisterExternalSymbol("external", &caller);
    const std::string input = "  q";
    LXInputStream* stream = g.Api().OpenBufferStream(input.c_str(), 0);
    ParserHolder parser(ParserImp::CreateNew(&g.Api()));
    // Slot 1 of ParserImp is a whole parse.
    LXParseTree* tree = Entry<LXParseTree* (*)(void*, LXGrammar*, const char*, LXInputStream*, unsigned long)>(
        parser.get(), 2)(parser.get(), g.Grammar(), "external", stream, 0);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetValueSize(2), 1) << "the handler matched one character";
    EXPECT_EQ(caller.grammar, g.Grammar());
    EXPECT_EQ(caller.tree, tree);
    EXPECT_EQ(caller.node, 0) << "the external symbol's attributes make no node";
    EXPECT_EQ(caller.itemData, 42);
    EXPECT_EQ(caller.stream, stream);
    EXPECT_EQ(caller.text, "") << "nothing matched yet";
    EXPECT_EQ(caller.pos, 2);
    EXPECT_EQ(caller.length, 0);
    EXPECT_EQ(caller.symbol, 0) << "the attributes' frame is no symbol reference";
    EXPECT_EQ(ContextOf(g.Grammar()).GetSymbolType(caller.offset), 10);
    ASSERT_NE(caller.error, nullptr);
    EXPECT_EQ(caller.error->GetCode(), 1700);
    EXPECT_EQ(g.Api().GetNumErrors(), 1);
    EXPECT_EQ(g.Api().GetNumWarnings(), 1);
    delete tree;
    g.Grammar()->UnregisterExternalSymbol(&caller);
    g.Api().CloseStream(stream);
}

TEST(ParserListeners, ReservedInstructionsAreAddedOnceAndStayWithTheGrammar)
{
    LoadedGrammar g(lxra::grammars::BuildArithmetic);
    GrammarContext& context = ContextOf(g.Grammar());
    const long loadedLength = lxra::GetByteCodeLength(context);
    const auto first = g.Parse("1 + 2", nullptr);
    const long grown = lxra::GetByteCodeLength(context);
    EXPECT_EQ(grown, loadedLength + 4 * 16) << "root, end of input, error, synchronising";
    const auto second = g.Parse("3 * 4", nullptr);
    EXPECT_EQ(lxra::GetByteCodeLength(context), grown) << "a second parse adds nothing";
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetNodeType(1), 13);
    EXPECT_EQ(Shape(*first),
              "Parse Tree 0+5 (expression 0+5 (term 0+1 (factor 0+1 (number 0+1 '1')), addop 2+1 '+', "
              "term 4+1 (factor 4+1 (number 4+1 '2'))))");

    // The grammar written after parses is the grammar that was loaded.
    kit::testing::ScratchFolder dir;
    const std::string path = dir.Path("written.gmr");
    ASSERT_EQ(context.Serialize(path.c_str(), 1), 1);
    EXPECT_EQ(dir.Read("written.gmr"), std::string(g.Image().begin(), g.Image().end()));
}

TEST(ParserListeners, ATreeReadFromACacheFindsTheReservedInstructionsItWasMadeWith)
{
    kit::testing::ScratchFolder dir;
    const std::string grammarPath = dir.Path("json.gmr");
    {
        lxra::GrammarBuilder b;
        lxra::grammars::BuildJson(b);
        ASSERT_TRUE(b.WriteFile(grammarPath));
    }
    LexoraAPI api;
    LXGrammar* grammar = api.LoadGrammar(grammarPath.c_str());
    ASSERT_NE(grammar, nullptr);
    const std::string text = R"({"k": [1, "v"]})";
    LXParseTree* tree = api.Parse(grammar, nullptr, text.c_str(), 0, 1);
    ASSERT_NE(tree, nullptr);
    lxra::ParseCacheContents contents;
    contents.grammarPath = grammarPath;
    contents.source = lxra::ParseCacheContents::Source::kText;
    contents.sourceText = text;
    contents.tree = static_cast<ParseTreeImp*>(tree);
    const std::string cachePath = dir.Path("parse.cache");
    ASSERT_EQ(lxra::SaveParseCache(cachePath.c_str(), contents, api.GetErrorManager()), 1);

    // A fresh load of the grammar has never been parsed with.
    lxra::testing::CacheHolder holder(api);
    ASSERT_EQ(lxra::LoadParseCache(cachePath.c_str(), holder, api.GetErrorManager()), 1);
    ASSERT_NE(holder.tree, nullptr);
    EXPECT_EQ(Shape(*holder.tree), Shape(*tree));
    char label[32];
    EXPECT_STREQ(holder.tree->GetLabel(1, label, sizeof label), "Parse Tree");
    api.DeleteParseTree(tree);
    api.UnloadGrammar(grammar);
}

}  // namespace
