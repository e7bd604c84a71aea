// The JSON grammar that comes with the runtime: documents give the tree their structure
// says, whether read from memory or through a file stream; documents that are not JSON
// fail where they stop being JSON.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grammars/sample_grammars.h"
#include "lxra101/lexora_api.h"
#include "lxra101/parser_imp.h"
#include "parser/parse_engine.h"
#include "scratch_folder.h"
#include "support/parse_fixture.h"
#include "support/posted_errors.h"

namespace {

using lxra::testing::LoadedGrammar;
using lxra::testing::Shape;

constexpr unsigned long kWholeInput = kParseInputMustEnd;

TEST(JsonGrammar, DocumentsGiveTreesOfTheirValues)
{
    struct Case {
        std::string json;
        std::string shape;
    };
    const Case cases[] = {
        {R"({"a": [1, -2]})",
         R"(Parse Tree 0+14 (document 0+14 (object 0+14 (member 1+12 (string 1+3 '"a"', array 6+7 )"
         R"((number 7+1 '1', number 10+2 '-2'))))))"},
        {R"( [true, null, "x\"y", 2.5e-3, {}] )",
         R"(Parse Tree 0+34 (document 1+32 (array 1+32 (constant 2+4 'true', constant 8+4 'null', )"
         R"(string 14+6 '"x\"y"', number 22+6 '2.5e-3', object 30+2 '{}'))))"},
        {"[]", "Parse Tree 0+2 (document 0+2 (array 0+2 '[]'))"},
        {"\"alone\"", "Parse Tree 0+7 (document 0+7 (string 0+7 '\"alone\"'))"},
        {"{\"k\":{\"k\":{\"k\":0}}}",
         "Parse Tree 0+19 (document 0+19 (object 0+19 (member 1+17 (string 1+3 '\"k\"', object 5+13 (member 6+11 "
         "(string 6+3 '\"k\"', object 10+7 (member 11+5 (string 11+3 '\"k\"', number 15+1 '0'))))))))"},
    };
    LoadedGrammar g(lxra::grammars::BuildJson);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto tree = g.Parse(c.json, nullptr, kWholeInput);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(Shape(*tree), c.shape);
        EXPECT_EQ(g.Errors(), std::vector<long>{});
    }
}

TEST(JsonGrammar, TextThatIsNotJsonFailsWhereItStopsBeingJson)
{
    struct Case {
        std::string text;
        long code;
        long position;
        std::string expecting;
    };
    const Case cases[] = {
        {R"({"a" 1})", 1005, 5, "\":\""},
        {"[1, 2,]", 1005, 6, "value"},
        {R"({"a": tru})", 1005, 6, "value"},
        {"[1] x", 1006, 4, "<variable>"},
        {"[1 2]", 1005, 3, "\",\""},
        {"", 1005, 0, "value"},
        {"- 1", 1005, 1, "numeric"},
        // A string without its closing quote fails with what the token scan found.
        {"[\"abc", 1011, 1, "value"},
    };
    LoadedGrammar g(lxra::grammars::BuildJson);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        g.Parse(c.text, nullptr, kWholeInput);
        ASSERT_EQ(g.Errors(), std::vector<long>{c.code});
        LXError* error = g.Api().GetLastError();
        EXPECT_EQ(error->GetIntDetail("StartPos"), c.position);
        EXPECT_EQ(error->GetIntDetail("Severity"), 2);
        EXPECT_EQ(lxra::testing::StrDetail(error, "Expecting"), c.expecting);
    }
}

TEST(JsonGrammar, AFileStreamGivesTheSameTreeAsTheTextInMemory)
{
    std::string json = "{\"list\": [";
    for (int i = 0; i < 300; ++i) {
        json += (i > 0 ? ", " : "") + std::string(i % 3 == 0 ? "{\"n\": " + std::to_string(i) + "}" : "\"s\"");
    }
    json += "]}";
    kit::testing::ScratchFolder dir;
    const std::string path = dir.Write("doc.json", json);
    LoadedGrammar g(lxra::grammars::BuildJson);
    const auto fromMemory = g.Parse(json, nullptr, kWholeInput);
    LXInputStream* file = g.Api().OpenFileStream(path.c_str(), 16);  // a window much smaller than the text
    ASSERT_NE(file, nullptr);
    const lxra::testing::ParsedTree fromFile(g.Api().Parse(g.Grammar(), nullptr, file, kWholeInput));
    ASSERT_NE(fromMemory, nullptr);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->GetNumNodes(), fromMemory->GetNumNodes());
    EXPECT_EQ(Shape(*fromFile), Shape(*fromMemory));
    g.Api().CloseStream(file);
}

TEST(JsonGrammar, WithoutATreeTheParseMatchesTheSameText)
{
    LoadedGrammar g(lxra::grammars::BuildJson);
    const std::string json = R"({"a": [1, 2, {"b": null}]})";
    for (const bool buildTree : {true, false}) {
        SCOPED_TRACE(buildTree);
        LXInputStream* stream = g.Api().OpenBufferStream(json.c_str(), 0);
        lxra::testing::ParserHolder parser(ParserImp::CreateNew(&g.Api()));
        parser->Engine().SetTreeBuilding(buildTree);
        ASSERT_EQ(parser->StartParse(g.Grammar(), nullptr, stream, kWholeInput), -2);
        long status = 0;
        lxra::testing::StepToEnd(*parser, status);
        EXPECT_EQ(status, static_cast<long>(json.size()));
        LXParseTree* tree = parser->EndParse();
        EXPECT_EQ(tree != nullptr, buildTree);
        delete tree;
        g.Api().CloseStream(stream);
    }
}

TEST(JsonGrammar, FlatInputKeepsFewFrames)
{
    // A long array of numbers: frames of finished values are given back, so the frame
    // array never grows beyond its first block.
    std::string json = "[";
    for (int i = 0; i < 20000; ++i) {
        json += std::to_string(i) + ",";
    }
    json += "0]";
    LoadedGrammar g(lxra::grammars::BuildJson);
    LXInputStream* stream = g.Api().OpenBufferStream(json.c_str(), 0);
    lxra::testing::ParserHolder parser(ParserImp::CreateNew(&g.Api()));
    ASSERT_EQ(parser->StartParse(g.Grammar(), nullptr, stream, kWholeInput), -2);
    long status = 0;
    lxra::testing::StepToEnd(*parser, status);
    EXPECT_EQ(status, static_cast<long>(json.size()));
    EXPECT_LT(parser->Engine().FrameHighWater(), 64);
    delete parser->EndParse();
    g.Api().CloseStream(stream);
}

}  // namespace
