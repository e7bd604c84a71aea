// Damaged and hostile packages: whatever the bytes, the restore ends with an error,
// writes nothing outside the target folder and leaves the files it did not finish alone.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "common/updater_error.h"
#include "package/package_stream.h"
#include "restore_fixture.h"

namespace torvik::package::testing {
namespace {

using Box = torvik::testing::RecordingInteraction::Box;

// One DOS date shared by every entry below, so the cases differ only in names, lengths and bytes.
const int32_t kDate = DosDate(2022, 2, 22, 22, 22, 22);

using HostilePackage = RestoreTest;

// Each case packs the hostile name ahead of "C:\good.dll". A refusal must not stop the entries
// after it: good.dll is restored either way, and Restore returns false with code 1 and a single
// "Cannot read file" box.
TEST_F(HostilePackage, NamesLeadingOutOfTheTargetAreRefusedAndTheOthersRestored)
{
    // Both flags give the expected outcome for one way of restoring. Names whose last part is
    // empty, "." or "..", or that hold a NUL, are refused both ways, because with or without full
    // paths nothing remains to name a file.
    struct Case {
        std::string name;
        bool refusedWithFullPaths;
        bool refusedWithoutFullPaths;
    };
    const Case cases[] = {
        {"C:\\..\\evil.dll", true, false},  // without full paths only "evil.dll" is used
        {"C:\\\\evil.dll", true, false},    // absolute once the drive is dropped
        {"C:\\/tmp/evil.dll", true, false},
        {"\\evil.dll", true, false},
        {"/tmp/evil.dll", true, false},
        {"..\\evil.dll", true, false},
        {"C:\\Dados\\..\\..\\evil.dll", true, false},
        {"C:/Dados/../../evil.dll", true, false},
        {"C:\\Dados\\..", true, true},
        {"..", true, true},
        {"C:\\Dados\\", true, true},
        {"C:\\Dados\\.", true, true},
        {"C:", true, true},
        {std::string("C:\\evil\0.dll", 11), true, true},
    };
    // Every case runs twice, once keeping the package's folders and once dropping them, and all
    // state is reset before each run.
    for (const bool fullPaths : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + (fullPaths ? " with full paths" : " without full paths"));
            // Rebuilding the target keeps a file left by one case from passing the next. Dados
            // exists so that names like "C:\Dados\..\..\evil.dll" climb through a real folder.
            std::filesystem::remove_all(Target());
            std::filesystem::create_directories(InTarget("Dados"));
            user.boxes.clear();
            const std::string package = WritePackage(PackageBuilder()
                                                         .Header(9)
                                                         .File(c.name, kDate, "evil")
                                                         .File("C:\\good.dll", kDate, "good")
                                                         .End()
                                                         .Bytes());
            const bool refused = fullPaths ? c.refusedWithFullPaths : c.refusedWithoutFullPaths;
            // Restore returns true only when no entry was refused.
            EXPECT_EQ(packer.Restore(package, Target(), fullPaths), !refused);
            EXPECT_EQ(Read(InTarget("good.dll")), "good");
            if (refused) {
                EXPECT_EQ(packer.ErrorCode(), 1);
                EXPECT_EQ(user.boxes, (std::vector<Box>{{"error", "Cannot read file"}}));
                // The exact listing shows that the refused entry left nothing, not even a
                // half-written file: only the target, Dados, good.dll and the package p.pkg
                // remain.
                EXPECT_EQ(Tree(), (std::vector<std::string>{"app", "app/Dados", "app/good.dll", "p.pkg"}));
            } else {
                EXPECT_EQ(Read(InTarget("evil.dll")), "evil");
            }
            // Two places a climbing or absolute name could reach: the folder above the target and
            // /tmp.
            EXPECT_FALSE(Exists(scratch.Path("evil.dll")));
            EXPECT_FALSE(Exists("/tmp/evil.dll"));
        }
    }
}

// A sub-folder of the target that is a symbolic link to a folder outside is never written
// through; links that stay inside the target are followed like the folders they name.
TEST_F(HostilePackage, SubFoldersLinkedOutsideTheTargetAreNeverWrittenThrough)
{
    // The cases are a relative link that climbs out, an absolute link outside, a link to the
    // sibling Reais and a link back to the target itself.
    const struct {
        const char* link;
        std::string pointsTo;
        bool refused;
    } cases[] = {
        {"Dados", "../outside", true},
        {"Dados", scratch.Path("outside"), true},
        {"Dados", "Reais", false},
        {"Dados", ".", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.link) + " -> " + c.pointsTo);
        std::filesystem::remove_all(Target());
        std::filesystem::remove_all(scratch.Path("outside"));
        std::filesystem::create_directories(InTarget("Reais"));
        std::filesystem::create_directories(scratch.Path("outside"));
        // The link is resolved from the target folder, so "../outside" reaches scratch's
        // "outside", beside the target.
        std::filesystem::create_directory_symlink(c.pointsTo, InTarget(c.link));
        user.boxes.clear();
        const std::string package = WritePackage(PackageBuilder()
                                                     .Header(8)
                                                     .File("C:\\Dados\\Sub\\evil.dll", kDate, "evil")
                                                     .File("C:\\good.dll", kDate, "good")
                                                     .End()
                                                     .Bytes());
        // Full paths make the first entry pass through Dados.
        EXPECT_EQ(packer.Restore(package, Target(), true), !c.refused);
        EXPECT_EQ(Read(InTarget("good.dll")), "good");
        EXPECT_FALSE(Exists(scratch.Path("outside/Sub/evil.dll")));
        // The Sub folder must not be created outside either: the check comes before any folder is
        // made.
        EXPECT_FALSE(std::filesystem::exists(scratch.Path("outside/Sub")));
        if (c.refused) {
            EXPECT_EQ(packer.ErrorCode(), 1);
            // The detail names the path as seen under the target, not where the link resolves.
            EXPECT_EQ(packer.ErrorDetail(), "Folder leads out of the target folder: " + InTarget("Dados/Sub"));
        } else {
            // Through the "." link, Dados/Sub is the target's own Sub folder, and reading through
            // the link finds the file.
            EXPECT_EQ(Read(InTarget("Dados/Sub/evil.dll")), "evil");
        }
    }
}

// A chunk length beyond 16384 in either direction ends the restore as a damaged package, whether
// the block is being written or only passed over.
TEST_F(HostilePackage, OversizedChunkHeaderIsADamagedPackageWhetherWrittenOrSkipped)
{
    // 16385 is one past the limit. INT_MIN's magnitude does not fit in int32_t, so its check
    // cannot rely on negation.
    for (const int32_t header : {16385, -16385, INT_MAX, INT_MIN, -INT_MAX}) {
        for (const TRestoreMode mode : {rmAll, rmExisting}) {  // rmExisting skips the missing file
            SCOPED_TRACE(std::to_string(header) + (mode == rmAll ? " written" : " skipped"));
            user.boxes.clear();
            // With 20000 bytes behind the chunk header the stream does not run short, so the
            // failure can come only from the length check.
            const std::string package = WritePackage(PackageBuilder()
                                                         .Header(20000)
                                                         .Entry("C:\\x.dll", kDate)
                                                         .Tag()
                                                         .Chunk(header, RandomBytes(20000))
                                                         .EndBlock()
                                                         .End()
                                                         .Bytes());
            packer.SetRestoreMode(mode);
            EXPECT_FALSE(packer.Restore(package, Target(), false));
            EXPECT_EQ(packer.ErrorCode(), 3);
            EXPECT_EQ(user.boxes, (std::vector<Box>{{"error", "Cannot read archive"}}));
            // Even in rmAll no partial x.dll is left behind.
            EXPECT_FALSE(Exists(InTarget("x.dll")));
        }
    }
}

// The chunk's own length is within range, and only its inflated size (16385 bytes) is over. The
// existing x.dll must keep its old contents.
TEST_F(HostilePackage, ChunkInflatingBeyond16384BytesIsACompressionError)
{
    scratch.Write("app/x.dll", "old");
    const std::string bomb = Zlib(std::string(16385, 'a'));
    // Guards the premise: 16385 repeated bytes compress to at most 16384, so the chunk header
    // itself passes.
    ASSERT_LE(bomb.size(), 16384u);
    const std::string package = WritePackage(PackageBuilder()
                                                 .Header(16385)
                                                 .Entry("C:\\x.dll", kDate)
                                                 .Tag()
                                                 .Chunk(static_cast<int32_t>(bomb.size()), bomb)
                                                 .EndBlock()
                                                 .End()
                                                 .Bytes());
    EXPECT_FALSE(packer.Restore(package, Target(), false));
    EXPECT_EQ(packer.ErrorCode(), 6);
    EXPECT_EQ(user.boxes, (std::vector<Box>{{"error", "Compression error"}}));
    EXPECT_EQ(Read(InTarget("x.dll")), "old");
    // No temporary file is left beside x.dll.
    EXPECT_EQ(Tree(), (std::vector<std::string>{"app", "app/x.dll", "p.pkg"}));
}

// Each chunk has a valid length but is not one complete zlib stream. The cases are a cut-short
// stream, plain text and a single byte; every one must give code 6 with no file written.
TEST_F(HostilePackage, ChunkThatIsNotOneWholeZlibStreamIsACompressionError)
{
    // 5000 characters of text make half the stream a real but unfinished prefix.
    const std::string stream = Zlib(SampleText(5000));
    const std::vector<std::string> chunks = {
        stream.substr(0, stream.size() / 2),  // stream cut short inside the chunk
        "not zlib at all",
        std::string(1, '\x78'),
    };
    for (const std::string& chunk : chunks) {
        user.boxes.clear();
        const std::string package = WritePackage(PackageBuilder()
                                                     .Header(5000)
                                                     .Entry("C:\\x.dll", kDate)
                                                     .Tag()
                                                     .Chunk(static_cast<int32_t>(chunk.size()), chunk)
                                                     .EndBlock()
                                                     .End()
                                                     .Bytes());
        EXPECT_FALSE(packer.Restore(package, Target(), false));
        EXPECT_EQ(packer.ErrorCode(), 6);
        EXPECT_FALSE(Exists(InTarget("x.dll")));
    }
}

TEST_F(HostilePackage, EveryTruncationEndsTheRestoreWithAnErrorAndNoHalfFile)
{
    // One package with a title, a file in a folder, and a file made of a stored part followed by a
    // compressed part, so a cut can land inside each kind of structure.
    const std::string whole = PackageBuilder()
                                  .Header(30005, 2, "title")
                                  .File("C:\\Dados\\a.dll", kDate, SampleText(20000))
                                  .Entry("C:\\b.dll", kDate)
                                  .Tag()
                                  .Stored(RandomBytes(10000))
                                  .Compressed("bcdef")
                                  .EndBlock()
                                  .End()
                                  .Bytes();
    // Cuts shorter than this header, which counts the 5 bytes of "title", throw UpdaterError
    // instead of returning false.
    const size_t headerSize = 4 + 5 + 8;
    // Every cut near the start, where the structure is dense, then every 97th.
    std::vector<size_t> sizes;
    // The step is 1 while size is below 200 and 97 after that, giving 0, 1, …, 199 and then 296,
    // 393 and so on.
    for (size_t size = 0; size < whole.size(); size += size < 200 ? 1 : 97) {
        sizes.push_back(size);
    }
    // Each of the last 12 cut points is added, so cuts just short of the package's end are all
    // tried.
    for (size_t size = whole.size() - 12; size < whole.size(); ++size) {
        sizes.push_back(size);
    }
    for (const size_t size : sizes) {
        SCOPED_TRACE(size);
        std::filesystem::remove_all(Target());
        user.boxes.clear();
        const std::string package = WritePackage(whole.substr(0, size));
        if (size < headerSize) {
            EXPECT_THROW(packer.Restore(package, Target(), true), UpdaterError);
            continue;
        }
        EXPECT_FALSE(packer.Restore(package, Target(), true));
        EXPECT_EQ(packer.ErrorCode(), 3);
        EXPECT_EQ(user.boxes, (std::vector<Box>{{"error", "Cannot read archive"}}));
        // Only whole files, never a temporary one.
        for (const std::string& name : Tree()) {
            EXPECT_TRUE(name == "app" || name == "app/Dados" || name == "app/Dados/a.dll" || name == "app/b.dll" ||
                        name == "p.pkg")
                << name;
        }
        // A file that exists must be whole: a cut may stop the restore between files, never inside
        // one.
        if (Exists(InTarget("Dados/a.dll"))) {
            EXPECT_EQ(Read(InTarget("Dados/a.dll")), SampleText(20000));
        }
        if (Exists(InTarget("b.dll"))) {
            EXPECT_EQ(Read(InTarget("b.dll")), RandomBytes(10000) + "bcdef");
        }
    }
}

// Negative lengths where an entry would start are skipped, before and after the file, including
// INT_MIN, and the restore still succeeds.
TEST_F(HostilePackage, NegativeEntryLengthsArePassedOver)
{
    const std::string package = WritePackage(
        PackageBuilder().Header(3).Int32(-1).Int32(INT_MIN).File("C:\\x.dll", kDate, "abc").Int32(-7).End().Bytes());
    EXPECT_TRUE(packer.Restore(package, Target(), false));
    EXPECT_EQ(Read(InTarget("x.dll")), "abc");
}

// With 1000 skipped lengths and no end mark, reading runs into the end of the stream and fails
// with code 3.
TEST_F(HostilePackage, EndlessNegativeLengthsEndWithTheStream)
{
    PackageBuilder builder;
    builder.Header(0);
    for (int i = 0; i < 1000; ++i) {
        builder.Int32(-1);
    }
    EXPECT_FALSE(packer.Restore(WritePackage(builder.Bytes()), Target(), false));
    EXPECT_EQ(packer.ErrorCode(), 3);
}

// The package is far shorter than INT_MAX, so a name this long cannot be there. The restore fails
// with code 3.
TEST_F(HostilePackage, HugeNameLengthIsRefusedWithoutReadingIt)
{
    const std::string package = WritePackage(PackageBuilder().Header(0).Int32(INT_MAX).Raw("C:\\x.dll").End().Bytes());
    EXPECT_FALSE(packer.Restore(package, Target(), false));
    EXPECT_EQ(packer.ErrorCode(), 3);
}

// A header whose text length runs past the file throws instead of returning false, like cuts
// shorter than the header.
TEST_F(HostilePackage, HugeHeaderTextBeyondTheFileCannotBeRead)
{
    const std::string package = WritePackage(PackageBuilder().Int32(INT_MAX).Raw("short").Bytes());
    EXPECT_THROW(packer.Restore(package, Target(), false), UpdaterError);
}

// The same tagless block fails differently by path: writing it gives code 1 and keeps the old
// file, while skipping it throws.
TEST_F(HostilePackage, BlockWithoutTagIsCannotReadFileWhenWrittenAndRaisedWhenSkipped)
{
    scratch.Write("app/x.dll", "old");
    const std::string package = WritePackage(PackageBuilder()
                                                 .Header(3)
                                                 .Entry("C:\\x.dll", kDate)
                                                 .Raw(std::string("EC3\0", 4))
                                                 .Stored("abc")
                                                 .EndBlock()
                                                 .End()
                                                 .Bytes());
    EXPECT_FALSE(packer.Restore(package, Target(), false));
    EXPECT_EQ(packer.ErrorCode(), 1);
    EXPECT_EQ(user.boxes, (std::vector<Box>{{"error", "Cannot read file"}}));
    EXPECT_EQ(Read(InTarget("x.dll")), "old");

    // rmNoOverwrite makes the restore skip the block instead of writing it, which takes the
    // throwing path.
    packer.SetRestoreMode(rmNoOverwrite);  // x.dll exists: its block is skipped
    try {
        packer.Restore(package, Target(), false);
        ADD_FAILURE() << "no error raised";
    } catch (const UpdaterError& error) {
        EXPECT_STREQ(error.what(), "Invalid archive type");
    }
    // After the throw the packer must no longer report itself busy.
    EXPECT_FALSE(packer.Busy());
}

TEST_F(HostilePackage, VolumesThatLeadBackOrAreMalformedAreADamagedPackage)
{
    // The handler leaves its bool alone, so no case stops to wait for a disk.
    packer.OnNeedDisk = [](TCompactador&, uint16_t, bool&) {};  // always goes on
    struct Case {
        const char* what;
        std::string first;
        std::string second;  // p.002
    };
    // Two cases chain volumes in a loop or backwards. The other three carry a disk number that is
    // not exactly three digits or is zero.
    const Case cases[] = {
        {"second volume leads to itself",
         PackageBuilder().Header(1).File("C:\\x", kDate, "x").VolumeChange("002").Bytes(),
         PackageBuilder().Tag().EndBlock().VolumeChange("002").Bytes()},
        {"volume leads to an earlier one",
         PackageBuilder().Header(1).File("C:\\x", kDate, "x").VolumeChange("002").Bytes(),
         PackageBuilder().Tag().EndBlock().VolumeChange("001").Bytes()},
        {"disk number that is not three digits", PackageBuilder().Header(1).VolumeChange("0x2").Bytes(), ""},
        {"disk number too long", PackageBuilder().Header(1).VolumeChange("0002").Bytes(), ""},
        {"disk zero", PackageBuilder().Header(1).VolumeChange("000").Bytes(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user.boxes.clear();
        const std::string package = WritePackage(c.first);
        // p.002 is written in every case, even empty, so the failure cannot come from a missing
        // volume.
        scratch.Write("p.002", c.second);
        EXPECT_FALSE(packer.Restore(package, Target(), false));
        EXPECT_EQ(packer.ErrorCode(), 3);
        EXPECT_EQ(user.boxes, (std::vector<Box>{{"error", "Cannot read archive"}}));
    }
}

// A package read from a stream never moves to another volume: the restore fails with code 3 and
// OnNeedDisk is never asked.
TEST_F(HostilePackage, StreamPackageCannotChangeVolumes)
{
    const std::string bytes = PackageBuilder().Header(1).File("C:\\x", kDate, "x").VolumeChange("002").Bytes();
    // A file named like the stream's next volume exists, so the refusal cannot come from a missing
    // file.
    scratch.Write(":STREAM.002", PackageBuilder().Tag().EndBlock().End().Bytes());
    MemoryStream stream(bytes);
    packer.SetSourceStream(&stream);
    int asked = 0;
    packer.OnNeedDisk = [&](TCompactador&, uint16_t, bool&) { ++asked; };
    EXPECT_FALSE(packer.Restore(":STREAM", Target(), false));
    EXPECT_EQ(packer.ErrorCode(), 3);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(Exists(InTarget("x")));  // it was to continue in the next volume
}

}  // namespace
}  // namespace torvik::package::testing
