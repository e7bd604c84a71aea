// The parse cache: a parse saved with its grammar file, its input (a file or a text) and
// its tree, taken up again while neither file changed, and refused with the documented
// errors when it cannot be, including caches damaged or written by someone else.

#include "tree/parse_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/bytes/byte_order.h"
#include "lxra101/file_helpers.h"
#include "lxra101/lexora_api.h"
#include "lxra101/parse_tree_imp.h"
#include "scratch_folder.h"
#include "support/cache_holder.h"
#include "support/declaration_tree.h"
#include "support/posted_errors.h"

namespace {

using lxra::ParseCacheContents;
using lxra::testing::CacheHolder;
using lxra::testing::ErrorCodes;
using lxra::testing::kDeclarations;
using lxra::testing::StrDetail;

// Reads the whole file as raw bytes; a path that cannot be opened gives an empty string, because
// the failed stream's iterator already equals the end iterator.
std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Takes the bytes by value and returns the copy with a little-endian 32-bit word written at byte
// offset at. The damaged cases build each variant from the same good cache this way without
// changing it.
std::string Patched(std::string bytes, size_t at, int32_t value)
{
    kit::StoreLe<int32_t>(kit::AsWritableBytes(bytes.data(), bytes.size()), at, value);
    return bytes;
}

// Reads the little-endian 32-bit word at byte offset at. The header checks use this with offsets
// of the form 14 + 4 * i, which are the words that follow the 14-byte magic.
int32_t WordAt(const std::string& bytes, size_t at)
{
    return kit::LoadLe<int32_t>(kit::AsBytes(bytes), at);
}

// Moves the file's modification time by the given number of seconds. Positive values make the file
// newer than the time recorded in a cache, and negative values make it older.
void Touch(const std::string& path, int seconds)
{
    const auto time = std::filesystem::last_write_time(path);
    std::filesystem::last_write_time(path, time + std::chrono::seconds(seconds));
}

// A grammar file and a parse of kDeclarations with it, as the control holds them.
class ParseCache : public ::testing::Test {
protected:
    // The grammar file has to be written before LoadGrammar reads it. The tree is then built over
    // a buffer stream of kDeclarations with that grammar, so labels and values come from grammar_
    // and stream_ as long as both stay open.
    void SetUp() override
    {
        grammarPath_ = dir_.Path("decl.gmr");
        ASSERT_TRUE(g_.b.WriteFile(grammarPath_));
        grammar_ = api_.LoadGrammar(grammarPath_.c_str());
        ASSERT_NE(grammar_, nullptr);
        sourcePath_ = dir_.Write("decl.txt", kDeclarations);
        stream_ = api_.OpenBufferStream(kDeclarations, 0);
        tree_ = ParseTreeImp::CreateNew();
        lxra::testing::BuildDeclarationTree(*tree_, g_, grammar_, stream_);
        tree_->Store().LinkSiblings();
        cachePath_ = dir_.Path("parse.cache");
    }
    // Frees the tree, stream and grammar in the reverse of the order SetUp created them.
    void TearDown() override
    {
        api_.DeleteParseTree(tree_);
        api_.CloseStream(stream_);
        api_.UnloadGrammar(grammar_);
    }

    // Fills in a cache of the fixture's parse. The source field selects which input is stored, and
    // the other input is still filled in. The error count of 2 is checked again in the header and
    // after a load.
    ParseCacheContents Contents(ParseCacheContents::Source source = ParseCacheContents::Source::kText)
    {
        ParseCacheContents contents;
        contents.grammarPath = grammarPath_;
        contents.startSymbol = g_.decl;
        contents.source = source;
        contents.sourcePath = sourcePath_;
        contents.sourceText = kDeclarations;
        contents.tree = tree_;
        contents.errorCount = 2;
        return contents;
    }
    // Uses EXPECT rather than ASSERT, so a failed save still returns whatever bytes are on disk
    // and the caller's checks report the damage.
    std::string Save(const ParseCacheContents& contents)
    {
        EXPECT_EQ(lxra::SaveParseCache(cachePath_.c_str(), contents, api_.GetErrorManager()), 1)
            << ::testing::PrintToString(ErrorCodes(api_));
        return ReadAll(cachePath_);
    }
    // Loads bytes as a cache file; the result and what the holder was given.
    int Load(const std::string& bytes, CacheHolder& holder)
    {
        // The bytes go to a separate file, other.cache, so cachePath_ keeps the saved original.
        // Errors are cleared first, so ErrorCodes afterwards shows only what this load posted.
        const std::string path = dir_.Write("other.cache", bytes);
        api_.ClearErrors();
        return lxra::LoadParseCache(path.c_str(), holder, api_.GetErrorManager());
    }
    std::string TreeBytes(LXParseTree* tree)
    {
        // The file is created empty first, then the tree is serialized into it. Comparing these
        // bytes for two trees compares their whole serialized form.
        const std::string path = dir_.Write("tree.bin", "");
        EXPECT_EQ(static_cast<ParseTreeImp*>(tree)->Serialize(path.c_str(), 0, 1), 1);
        return ReadAll(path);
    }

    kit::testing::ScratchFolder dir_;
    LexoraAPI api_;
    lxra::testing::DeclarationGrammar g_;
    std::string grammarPath_, sourcePath_, cachePath_;
    LXGrammar* grammar_ = nullptr;
    LXInputStream* stream_ = nullptr;
    ParseTreeImp* tree_ = nullptr;
};

TEST_F(ParseCache, AParseOfATextComesBackWhole)
{
    const std::string bytes = Save(Contents());
    CacheHolder holder(api_);
    ASSERT_EQ(Load(bytes, holder), 1) << ::testing::PrintToString(ErrorCodes(api_));
    EXPECT_EQ(api_.GetNumErrors(), 0);
    EXPECT_EQ(holder.grammarPath, grammarPath_);
    EXPECT_EQ(holder.startSymbol, g_.decl);
    EXPECT_EQ(holder.inputText, kDeclarations);
    EXPECT_EQ(holder.errorCount, 2);
    ASSERT_NE(holder.tree, nullptr);
    // A loaded tree must serialize to exactly the bytes of the tree that was saved.
    EXPECT_EQ(TreeBytes(holder.tree), TreeBytes(tree_));
    char buf[32];
    EXPECT_STREQ(holder.tree->GetLabel(7, buf, sizeof buf), "Decl") << "labelled by the grammar loaded";
    EXPECT_STREQ(holder.tree->GetValue(7, buf, sizeof buf), "long b;") << "over the text loaded";
}

TEST_F(ParseCache, AParseOfAFileKeepsItsPathAndTimes)
{
    const std::string bytes = Save(Contents(ParseCacheContents::Source::kFile));
    // The +1 counts the terminating zero that is stored after each path. The check at the grammar
    // path confirms this by comparing against grammarPath_ + '\0'.
    const auto grammarLength = static_cast<int32_t>(grammarPath_.size() + 1);
    const auto sourceLength = static_cast<int32_t>(sourcePath_.size() + 1);
    EXPECT_EQ(bytes.substr(0, 14), "LX-PARSEINFO-3");
    // The 14 words fill 56 bytes, so the data starts at 14 + 56 = 70. The grammar path is stored
    // there, and the source path follows it. For example, a 20-character grammar path has a length
    // of 21, so the source path starts at 91. The tree starts right after the source path.
    const std::vector<int32_t> header = {
        56,
        3,
        1,
        0,
        static_cast<int32_t>(g_.decl),
        static_cast<int32_t>(GetLastModTime(grammarPath_.c_str())),
        70,
        grammarLength,
        static_cast<int32_t>(GetLastModTime(sourcePath_.c_str())),
        70 + grammarLength,
        sourceLength,
        70 + grammarLength + sourceLength,
        15,
        2,
    };
    // Each word is reported with its byte offset, so a failure shows which field moved.
    for (size_t i = 0; i < header.size(); ++i) {
        EXPECT_EQ(WordAt(bytes, 14 + 4 * i), header[i]) << "header word at " << 14 + 4 * i;
    }
    EXPECT_EQ(bytes.substr(70, static_cast<size_t>(grammarLength)), grammarPath_ + '\0');
    // The tree section begins with its own magic at the offset recorded in the tree-offset word.
    EXPECT_EQ(bytes.substr(static_cast<size_t>(header[11]), 18), "LX-SERIALIZED-TREE");

    CacheHolder holder(api_);
    ASSERT_EQ(Load(bytes, holder), 1) << ::testing::PrintToString(ErrorCodes(api_));
    EXPECT_EQ(holder.inputPath, sourcePath_);
    // A cache of a file source gives back the path and leaves the text empty.
    EXPECT_EQ(holder.inputText, "");
    ASSERT_NE(holder.tree, nullptr);
    EXPECT_EQ(TreeBytes(holder.tree), TreeBytes(tree_));
}

TEST_F(ParseCache, ACacheWithoutGrammarIsNotTakenUpAndSaysNothing)
{
    ParseCacheContents contents = Contents();
    contents.grammarPath = "";
    const std::string bytes = Save(contents);
    // Without a grammar, its time and offset are written as 0, and the source region moves up to
    // start directly at 70. The load then returns 0 but posts no error.
    EXPECT_EQ(WordAt(bytes, 34), 0) << "grammar time";
    EXPECT_EQ(WordAt(bytes, 38), 0) << "grammar path offset";
    EXPECT_EQ(WordAt(bytes, 50), 70) << "the source follows the header";
    CacheHolder holder(api_);
    EXPECT_EQ(Load(bytes, holder), 0);
    EXPECT_EQ(api_.GetNumErrors(), 0);
    EXPECT_EQ(holder.grammar, nullptr);
}

TEST_F(ParseCache, ChangedFilesMakeTheCacheStale)
{
    const std::string bytes = Save(Contents(ParseCacheContents::Source::kFile));
    {
        // The source file becomes 10 seconds newer than its recorded time, which is enough to
        // refuse the cache with 1613.
        Touch(sourcePath_, 10);
        CacheHolder holder(api_);
        EXPECT_EQ(Load(bytes, holder), 0);
        ASSERT_EQ(ErrorCodes(api_), std::vector<long>{1613});
        EXPECT_EQ(StrDetail(api_.GetLastError(), "SOURCEFILE"), sourcePath_);
        EXPECT_EQ(holder.tree, nullptr);
    }
    {
        // Both files are now newer than recorded, but only the grammar's 1612 is posted. The error
        // names the cache file loaded, not cachePath_.
        Touch(grammarPath_, 10);
        CacheHolder holder(api_);
        EXPECT_EQ(Load(bytes, holder), 0);
        ASSERT_EQ(ErrorCodes(api_), std::vector<long>{1612});
        LXError* error = api_.GetLastError();
        EXPECT_EQ(StrDetail(error, "GRAMMAR"), grammarPath_);
        EXPECT_EQ(StrDetail(error, "PATHNAME"), dir_.Path("other.cache"));
        EXPECT_EQ(StrDetail(error, "API_METHOD"), "LoadFromCache");
        EXPECT_EQ(holder.grammar, nullptr) << "nothing was loaded";
    }
    {
        // An older file is no reason to refuse.
        Touch(grammarPath_, -20);
        // Each file has now moved by +10 and then −20 seconds, which leaves it 10 seconds older
        // than recorded. The load accepts that.
        Touch(sourcePath_, -20);
        CacheHolder holder(api_);
        EXPECT_EQ(Load(bytes, holder), 1);
    }
}

// Offsets and lengths are never believed before they are checked against the file.
TEST_F(ParseCache, DamagedCachesAreRefusedWithTheirCodes)
{
    const std::string good = Save(Contents());
    // These values are read from the saved header rather than recomputed, so the cases follow the
    // real layout.
    const auto grammarLength = WordAt(good, 42);
    const auto sourceAt = static_cast<size_t>(WordAt(good, 50));
    const auto treeAt = static_cast<size_t>(WordAt(good, 58));
    // The stored text is cut to 5 characters plus a terminator, which is valid on its own. The
    // tree was still built over the longer text, so the failure must come from the tree check
    // (1615) and not from the text check.
    std::string shorterText = Patched(good, 54, 6);
    shorterText[sourceAt + 5] = '\0';
    struct Case {
        const char* what;
        std::string bytes;
        long code;
    };
    // 1614 covers a malformed header, path or text. 1611 is a version mismatch, and 1615 is a tree
    // that does not fit. The case with a different version and header size gives 1611, while a
    // header size of 60 alone gives 1614, so the version is checked before the header size.
    const Case cases[] = {
        {"empty file", "", 1614},
        {"shorter than the magic", good.substr(0, 13), 1614},
        {"other magic", "LX-PARSEINFO-2" + good.substr(14), 1614},
        {"header cut short", good.substr(0, 50), 1614},
        {"cache version 2", Patched(good, 18, 2), 1611},
        {"other version and header size", Patched(Patched(good, 18, 4), 14, 60), 1611},
        {"header size 60", Patched(good, 14, 60), 1614},
        {"tree flag 0", Patched(good, 22, 0), 1614},
        {"a tree offset without the tree flag", Patched(good, 22, -1), 1614},
        {"negative error count", Patched(good, 66, -1), 1614},
        {"grammar path before the data", Patched(good, 38, 20), 1614},
        {"grammar path past the end", Patched(good, 38, 1 << 30), 1614},
        {"grammar path longer than the file", Patched(good, 42, 1 << 30), 1614},
        {"grammar path without its terminator", Patched(good, 42, grammarLength - 1), 1614},
        {"grammar path of zero length", Patched(good, 42, 0), 1614},
        {"start symbol outside the grammar", Patched(good, 30, 999), 1614},
        {"negative start symbol", Patched(good, 30, -2), 1614},
        {"stored text of zero length", Patched(good, 54, 0), 1614},
        {"stored text at offset 0", Patched(good, 50, 0), 1614},
        {"stored text past the end", Patched(good, 54, 1 << 30), 1614},
        {"stored text without its terminator", Patched(good, 54, WordAt(good, 54) - 1), 1614},
        {"tree offset past the end", Patched(good, 58, 1 << 30), 1615},
        {"tree offset inside the text", Patched(good, 58, static_cast<int32_t>(sourceAt)), 1615},
        {"node count that disagrees", Patched(good, 62, 14), 1615},
        {"tree cut short", good.substr(0, good.size() - 3), 1615},
        {"tree damaged", Patched(good, treeAt + 27 + 24 * 3, 9), 1615},
        {"tree over a shorter text", shorterText, 1615},
    };
    // A fresh holder is used for each case, and Load clears errors, so each case is judged on its
    // own error list.
    for (const Case& c : cases) {
        CacheHolder holder(api_);
        EXPECT_EQ(Load(c.bytes, holder), 0) << c.what;
        ASSERT_EQ(ErrorCodes(api_), std::vector<long>{c.code}) << c.what;
        EXPECT_EQ(StrDetail(api_.GetLastError(), "API_METHOD"), "LoadFromCache") << c.what;
        EXPECT_EQ(holder.tree, nullptr) << c.what;
    }
}

TEST_F(ParseCache, CachesThatCannotBeOpenedOrWritten)
{
    CacheHolder holder(api_);
    // An empty path and a missing file both fail to open and post 1610. The PATHNAME detail of the
    // last error names the missing file.
    EXPECT_EQ(lxra::LoadParseCache("", holder, api_.GetErrorManager()), 0);
    EXPECT_EQ(lxra::LoadParseCache(dir_.Path("missing.cache").c_str(), holder, api_.GetErrorManager()), 0);
    EXPECT_EQ(ErrorCodes(api_), (std::vector<long>{1610, 1610}));
    EXPECT_EQ(StrDetail(api_.GetLastError(), "PATHNAME"), dir_.Path("missing.cache"));
    api_.ClearErrors();

    // An empty path is also refused when saving. The error carries SaveToCache as its API method.
    EXPECT_EQ(lxra::SaveParseCache("", Contents(), api_.GetErrorManager()), 0);
    ASSERT_EQ(ErrorCodes(api_), std::vector<long>{1610});
    EXPECT_EQ(StrDetail(api_.GetLastError(), "PATHNAME"), "");
    EXPECT_EQ(StrDetail(api_.GetLastError(), "API_METHOD"), "SaveToCache");
    api_.ClearErrors();

    const std::string unwritable = dir_.Path("no-such-folder/parse.cache");
    // A folder that does not exist makes the cache file unwritable, which gives 1610 as well.
    EXPECT_EQ(lxra::SaveParseCache(unwritable.c_str(), Contents(), api_.GetErrorManager()), 0);
    EXPECT_EQ(ErrorCodes(api_), std::vector<long>{1610});
    api_.ClearErrors();

    ParseCacheContents missingGrammar = Contents();
    const std::string gone = dir_.Path("gone.gmr");
    missingGrammar.grammarPath = gone;
    // A grammar that cannot be accessed fails the save with 1001. No cache file is left behind,
    // since nothing had been saved to cachePath_ earlier in this test.
    EXPECT_EQ(lxra::SaveParseCache(cachePath_.c_str(), missingGrammar, api_.GetErrorManager()), 0);
    ASSERT_EQ(ErrorCodes(api_), std::vector<long>{1001});
    EXPECT_EQ(StrDetail(api_.GetLastError(), "DESCRIPTION"), "Referenced grammar file cannot be accessed");
    EXPECT_EQ(StrDetail(api_.GetLastError(), "PATHNAME"), gone);
    EXPECT_FALSE(std::filesystem::exists(cachePath_));
    api_.ClearErrors();

    // A source file whose time cannot be read would come back as the text of its path.
    ParseCacheContents missingSource = Contents(ParseCacheContents::Source::kFile);
    const std::string goneSource = dir_.Path("gone.txt");
    missingSource.sourcePath = goneSource;
    // A missing source file with a file source is refused in the same way, with 1001 naming that
    // file.
    EXPECT_EQ(lxra::SaveParseCache(cachePath_.c_str(), missingSource, api_.GetErrorManager()), 0);
    ASSERT_EQ(ErrorCodes(api_), std::vector<long>{1001});
    EXPECT_EQ(StrDetail(api_.GetLastError(), "PATHNAME"), dir_.Path("gone.txt"));
}

TEST_F(ParseCache, AGrammarOrSourceThatCannotBeLoadedEndsTheLoad)
{
    const std::string bytes = Save(Contents(ParseCacheContents::Source::kFile));
    // With the source file gone, the load fails with the holder's 1602, and no tree is handed
    // over.
    std::filesystem::remove(sourcePath_);
    {
        CacheHolder holder(api_);
        EXPECT_EQ(Load(bytes, holder), 0);
        EXPECT_EQ(ErrorCodes(api_), std::vector<long>{1602}) << "the holder's own error";
        EXPECT_EQ(holder.tree, nullptr);
    }
    // With both files gone, only the grammar load's 1103 is posted.
    std::filesystem::remove(grammarPath_);
    CacheHolder holder(api_);
    EXPECT_EQ(Load(bytes, holder), 0);
    EXPECT_EQ(ErrorCodes(api_), std::vector<long>{1103}) << "the grammar load's own error";
}

// Without a tree, or without an input, the rest of the parse still comes back.
TEST_F(ParseCache, PartsLeftOutStayOut)
{
    ParseCacheContents contents = Contents();
    // Without a tree, the tree flag is written as −1 and the tree offset as 0. The load still
    // succeeds and gives back the stored text.
    contents.tree = nullptr;
    std::string bytes = Save(contents);
    EXPECT_EQ(WordAt(bytes, 22), -1);
    EXPECT_EQ(WordAt(bytes, 58), 0);
    CacheHolder holder(api_);
    EXPECT_EQ(Load(bytes, holder), 1);
    EXPECT_EQ(holder.tree, nullptr);
    EXPECT_EQ(holder.inputText, kDeclarations);

    // With no source, the source offset and length are both 0, and the load refuses the cache with
    // 1614.
    contents.source = ParseCacheContents::Source::kNone;
    bytes = Save(contents);
    EXPECT_EQ(WordAt(bytes, 50), 0);
    EXPECT_EQ(WordAt(bytes, 54), 0);
    CacheHolder without(api_);
    EXPECT_EQ(Load(bytes, without), 0) << "a source time of 0 stands for a stored text, and there is none";
    EXPECT_EQ(ErrorCodes(api_), std::vector<long>{1614});
}

}  // namespace
