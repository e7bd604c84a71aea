// The lxra program that `./kit demo` runs: what it prints for a file and for a text, and
// how often its line printer reads the input; `lxra parse` with the grammars the build
// writes: the tree as text and as JSON, errors, and what it refuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/kit_version.h"
#include "lxra101/lexora_api.h"
#include "run_program.h"
#include "scratch_folder.h"
#include "tools/numbered_lines.h"

namespace {

kit::testing::ProgramRun Lxra(const std::vector<std::string>& arguments)
{
    return kit::testing::RunProgram(LXRA_TOOL_PATH, arguments, {});
}

TEST(LxraTool, PrintsVersionLineCountAndNumberedLinesOfAFile)
{
    kit::testing::ScratchFolder dir;
    const std::string path = dir.Write("sample.txt", "first\r\n" + std::string(40, 'w') + "\n\nlast");
    const kit::testing::ProgramRun run = Lxra({"--window", "8", path});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "Lxra101 runtime 112402\n" + path + ": 4 lines\n" +
                              "     1  first\n"
                              "     2  " +
                              std::string(40, 'w') +
                              "\n"
                              "     3  \n"
                              "     4  last\n");
}

TEST(LxraTool, ReadsATextGivenOnTheCommandLine)
{
    const kit::testing::ProgramRun run = Lxra({"--text", "one line"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "Lxra101 runtime 112402\ntext: 1 line\n     1  one line\n");
}

TEST(LxraTool, ReportsWhatItCannotDo)
{
    kit::testing::ScratchFolder dir;
    const kit::testing::ProgramRun missing = Lxra({dir.Path("missing.txt")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.errors.find("lxra: cannot open '" + dir.Path("missing.txt") + "'"), std::string::npos);
    EXPECT_EQ(Lxra({}).exitCode, 2);
    EXPECT_EQ(Lxra({"--window", "0", "x"}).exitCode, 2);
    EXPECT_EQ(Lxra({"a", "b"}).exitCode, 2);
}

// A grammar the build wrote: the builder programs' NAME-built.gmr, the library's NAME.GMR.
std::string Grammar(const std::string& file)
{
    return std::string(LXRA_GRAMMAR_DIR) + "/" + file;
}

// A file of the grammar library's sources: NAME.lxg, samples/...
std::string LibraryFile(const std::string& file)
{
    return std::string(LXRA_GRAMMAR_SOURCES) + "/" + file;
}

TEST(LxraParse, PrintsTheTreeOfAJsonFileIndentedWithPositionsAndValues)
{
    kit::testing::ScratchFolder dir;
    const std::string path = dir.Write("doc.json", "{\"a\": [1, true],\n \"b\": \"x\ty\"}\n");
    const kit::testing::ProgramRun run = Lxra({"parse", Grammar("json-built.gmr"), path});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output,
              "Parse Tree @0,30\n"
              "  document @0,29\n"
              "    object @0,29\n"
              "      member @1,14\n"
              "        string @1,3 = \"a\"\n"
              "        array @6,9\n"
              "          number @7,1 = 1\n"
              "          constant @10,4 = true\n"
              "      member @18,10\n"
              "        string @18,3 = \"b\"\n"
              "        string @23,5 = \"x\\ty\"\n");
    EXPECT_EQ(run.errors, "");
}

TEST(LxraParse, PrintsTheTreeAsJsonThatAJsonReaderTakes)
{
    kit::testing::ScratchFolder dir;
    const std::string input = dir.Write("sum.txt", "2 * (3 + 4)");
    const kit::testing::ProgramRun run = Lxra({"parse", "--json", Grammar("arithmetic-built.gmr"), input});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string tree = dir.Write("tree.json", run.output);
    // The labels in depth-first order, and the leaves' texts, as the JSON reader sees them.
    const kit::testing::ProgramRun read =
        kit::testing::RunProgram("/usr/bin/python3",
                                 {"-c",
                                  "import json, sys\n"
                                  "def walk(n):\n"
                                  "    yield n['label'] + ('=' + n['value'] if 'value' in n else '')\n"
                                  "    for c in n.get('children', []):\n"
                                  "        yield from walk(c)\n"
                                  "print(' '.join(walk(json.load(open(sys.argv[1])))))\n",
                                  tree},
                                 {});
    EXPECT_EQ(read.exitCode, 0) << read.errors;
    EXPECT_EQ(read.output,
              "Parse Tree expression term factor number=2 mulop=* factor expression term factor number=3 addop=+ "
              "term factor number=4\n");
}

TEST(LxraParse, ReadsStandardInputFromTheStartSymbolGivenAndCountsSteps)
{
    kit::testing::ScratchFolder dir;
    const std::string input = dir.Write("choice.txt", "x+y");
    const kit::testing::ProgramRun run =
        kit::testing::RunProgram("/bin/sh",
                                 {"-c", std::string(LXRA_TOOL_PATH) + " parse --steps --start choice -- " +
                                            Grammar("edge-cases-built.gmr") + " - < " + input},
                                 {});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output, "Parse Tree @0,3\n  choice @0,3\n    \"x+\" @0,2 = x+\n    \"y\" @2,1 = y\n");
    EXPECT_NE(run.errors.find(" steps\n"), std::string::npos);
    EXPECT_GT(std::atol(run.errors.c_str() + std::string("lxra: ").size()), 10);
}

TEST(LxraParse, ReportsWhereTheInputStopsMatching)
{
    kit::testing::ScratchFolder dir;
    const std::string path = dir.Write("bad.json", "{\"a\": [1,\n  2,]}");
    const kit::testing::ProgramRun run = Lxra({"parse", Grammar("json-built.gmr"), path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors,
              "lxra: " + path + ": error 1005 \"Parse failed\" at line 2, column 5 (position 14), expecting value\n");

    const kit::testing::ProgramRun partial =
        Lxra({"parse", "--partial", Grammar("json-built.gmr"), dir.Write("more.json", "[1] [2]")});
    EXPECT_EQ(partial.exitCode, 0) << "the input may go on";
    const kit::testing::ProgramRun whole = Lxra({"parse", Grammar("json-built.gmr"), dir.Path("more.json")});
    EXPECT_EQ(whole.exitCode, 1);
    EXPECT_NE(whole.errors.find("error 1006 \"End-of-file expected\" at line 1, column 5"), std::string::npos);
}

TEST(LxraParse, TakesAGrammarSourceCompiledInMemory)
{
    // The library's JSON grammar from its source gives the tree its built image gives.
    const std::string sample = LibraryFile("samples/catalogue.json");
    const kit::testing::ProgramRun fromImage = Lxra({"parse", Grammar("json.GMR"), sample});
    const kit::testing::ProgramRun fromSource = Lxra({"parse", LibraryFile("json.lxg"), sample});
    ASSERT_EQ(fromImage.exitCode, 0) << fromImage.errors;
    EXPECT_EQ(fromSource.exitCode, 0) << fromSource.errors;
    EXPECT_EQ(fromSource.errors, "");
    EXPECT_EQ(fromSource.output, fromImage.output);
    EXPECT_EQ(fromSource.output.rfind("Parse Tree @0,", 0), 0u) << fromSource.output;

    // A source of its own, its extension in capitals; a warning of the compiler is shown
    // and the parse goes on.
    kit::testing::ScratchFolder dir;
    const std::string source = dir.Write("SUM.LXG",
                                         "grammar calc {\n"
                                         "    start sum;\n"
                                         "    sum = number (\"+\" number)*;\n"
                                         "    number = @terminal \"0\"..\"9\"+;\n"
                                         "    never = \"\";\n"
                                         "}\n");
    const kit::testing::ProgramRun run = Lxra({"parse", source, dir.Write("sum.txt", "1 + 23")});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output,
              "Parse Tree @0,6\n"
              "  sum @0,6\n"
              "    number @0,1 = 1\n"
              "    {<conjunction>} @2,4\n"
              "      \"+\" @2,1 = +\n"
              "      number @4,2 = 23\n");
    EXPECT_EQ(run.errors.rfind(source + ":5:13: warning: an empty literal never matches", 0), 0u) << run.errors;
}

TEST(LxraParse, RefusesWhatItCannotUseNamingTheArgumentOrFile)
{
    kit::testing::ScratchFolder dir;
    const std::string input = dir.Write("in.txt", "1");
    const std::string notAGrammar = dir.Write("g.gmr", "not a grammar");
    const std::string badSource = dir.Write("bad.lxg", "grammar g {\n    start s;\n    s = t;\n}\n");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;  // on standard error
    };
    const Case cases[] = {
        {{"parse"}, 2, "missing GRAMMAR"},
        {{"parse", "--fast", Grammar("json-built.gmr"), input}, 2, "unknown option --fast"},
        {{"parse", Grammar("json-built.gmr"), input, "extra"}, 2, "unexpected argument 'extra'"},
        {{"parse", Grammar("json-built.gmr"), input, "--start"}, 2, "--start needs a value (SYMBOL)"},
        {{"parse", "--start=", Grammar("json-built.gmr"), input}, 2, "--start needs a SYMBOL"},
        {{"parse", Grammar("json-built.gmr"), dir.Path("missing.txt")},
         1,
         "cannot read '" + dir.Path("missing.txt") + "'"},
        {{"parse", notAGrammar, input}, 1, "cannot load the grammar '" + notAGrammar + "'"},
        {{"parse", badSource, input}, 1, badSource + ":3:9: error: undefined symbol 't'\n"},
        {{"parse", badSource, input}, 1, "lxra: cannot load the grammar '" + badSource + "': 1 error\n"},
        {{"parse", dir.Path("missing.lxg"), input}, 1, "cannot read '" + dir.Path("missing.lxg") + "'"},
        {{"parse", "--start", "nowhere", Grammar("json-built.gmr"), input}, 1, "error 1008"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const kit::testing::ProgramRun run = Lxra(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    }
    const kit::testing::ProgramRun help = Lxra({"parse", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("Exit codes"), std::string::npos);
    EXPECT_EQ(Lxra({"--help"}).exitCode, 0);
    EXPECT_EQ(Lxra({"--version"}).output, std::string("lxra (Torvik kit) ") + kit::kKitVersion + "\n");
}

// An input stream over a text that counts the bytes each operation has to look at, as
// any stream must: finding line n means passing every byte before it.
class CountingStream final : public LXInputStream {
public:
    explicit CountingStream(std::string text) : text_(std::move(text)) {}

    long BytesExamined() const { return examined_; }
    long GetLength() override { return Length(); }
    char GetChar() override
    {
        if (pos_ >= Length()) {
            return 0;
        }
        ++examined_;
        return text_[static_cast<size_t>(pos_++)];
    }
    long Read(char* buf, long n) override
    {
        const long count = std::clamp(Length() - pos_, 0L, std::max(n, 0L));
        std::memcpy(buf, text_.data() + pos_, static_cast<size_t>(count));
        pos_ += count;
        examined_ += count;
        return count;
    }
    long Seek(long pos) override
    {
        if (pos >= 0 && pos <= Length()) {
            pos_ = pos;
        }
        return pos_;
    }
    long GetPos() override { return pos_; }
    const char* GetPointer(long pos, long n) override
    {
        if (pos < 0 || pos >= Length()) {
            return nullptr;
        }
        examined_ += std::min(n, Length() - pos);
        return text_.data() + pos;
    }
    const char* GetBuffer() override
    {
        examined_ += Length();
        return text_.c_str();
    }
    void SetUserData(long) override {}
    long GetUserData() override { return 0; }
    long GetLineNumber(long pos) override
    {
        const long end = std::clamp(pos + 1, 0L, Length());
        examined_ += end;
        return 1 + static_cast<long>(std::count(text_.begin(), text_.begin() + end, '\n'));
    }
    long GetNumLines() override { return GetLineNumber(Length()); }
    long GetLinePos(long line) override
    {
        long pos = 0;
        for (long passed = 1; passed < line && pos < Length(); ++passed) {
            const size_t lineFeed = text_.find('\n', static_cast<size_t>(pos));
            pos = lineFeed == std::string::npos ? Length() : static_cast<long>(lineFeed) + 1;
        }
        examined_ += pos;
        return line < 1 ? -1 : pos;
    }
    const char* GetLine(long line, char* buf, long size) override
    {
        long used = 0;
        for (long pos = GetLinePos(line); pos < Length() && text_[static_cast<size_t>(pos)] != '\n'; ++pos) {
            ++examined_;
            if (text_[static_cast<size_t>(pos)] != '\r' && used < size - 1) {
                buf[used++] = text_[static_cast<size_t>(pos)];
            }
        }
        buf[used] = '\0';
        return buf;
    }

private:
    long Length() const { return static_cast<long>(text_.size()); }

    std::string text_;
    long pos_ = 0;
    long examined_ = 0;
};

std::string PrintedLines(LXInputStream& stream)
{
    char* data = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&data, &size);
    lxra::tool::PrintNumberedLines(stream, out);
    std::fclose(out);
    std::string printed(data, size);
    std::free(data);
    return printed;
}

TEST(NumberedLines, PrintEveryLineWithoutItsLineEnd)
{
    struct Case {
        std::string text;
        std::string printed;
    };
    const std::string longLine(70000, 'x');
    const Case cases[] = {
        {"", "1 line\n     1  \n"},
        {"a\r\nb\n", "3 lines\n     1  a\n     2  b\n     3  \n"},
        {"\n\n", "3 lines\n     1  \n     2  \n     3  \n"},
        {"x\ry\rz", "1 line\n     1  xyz\n"},
        {longLine + "\nend", "2 lines\n     1  " + longLine + "\n     2  end\n"},
    };
    LexoraAPI api;
    for (const Case& c : cases) {
        CountingStream counting(c.text);
        EXPECT_EQ(PrintedLines(counting), c.printed) << c.text.substr(0, 20);
        LXInputStream* buffer = api.OpenBufferStream(c.text.c_str(), static_cast<long>(c.text.size()));
        EXPECT_EQ(PrintedLines(*buffer), c.printed) << c.text.substr(0, 20);
        api.CloseStream(buffer);
    }
}

// Printing goes once through the input to count the lines and once to print them,
// however many lines there are.
TEST(NumberedLines, ReadTheInputTwiceWhateverItsLength)
{
    std::string text;
    for (int line = 0; line < 5000; ++line) {
        text += "line " + std::to_string(line) + "\r\n";
    }
    CountingStream stream(text);
    PrintedLines(stream);
    EXPECT_LE(stream.BytesExamined(), 2 * static_cast<long>(text.size()));
}

}  // namespace
