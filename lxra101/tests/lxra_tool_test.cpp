// The lxra program that `./kit demo` runs: what it prints for a file and for a text, and
// how often its line printer reads the input.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
