// The module as a host program sees it: the five exports of a freshly loaded
// libFenrax.so, its state machine, the template it hands out and its debug dumps. Each
// test loads its own copy of the library, so each starts from the state at load.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/bytes/byte_order.h"
#include "fpsynth/fpsynth.h"
#include "scratch_folder.h"
#include "support/test_images.h"
#include "template/template_reader.h"

namespace {

using kit::testing::ScratchFolder;

// Turns a string of hex digit pairs into bytes; an odd last digit is ignored.
std::vector<uint8_t> Hex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

class Module : public ::testing::Test {
protected:
    // dlopen hands back the library already loaded from the same path, so each test copies the
    // library to a file of its own to get a separate load with fresh state; RTLD_NOW resolves
    // every symbol at load, so a broken library fails here.
    void SetUp() override
    {
        const std::string copy = library_.Path("libFenrax.so");
        std::filesystem::copy_file(FENRAX_LIBRARY_PATH, copy);
        handle_ = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        // The signatures match the calls below: init takes width, height, a third value that is 0
        // in every test, and the template size; process takes image, output buffer and flags.
        init = Resolve<int32_t (*)(int32_t, int32_t, int32_t, int32_t)>("FPD_initGlobal");
        process = Resolve<int32_t (*)(const uint8_t*, uint8_t*, int32_t)>("FPD_Process");
        freeMem = Resolve<int32_t (*)()>("FPD_freeGlobalMem");
        freeGlobal = Resolve<int32_t (*)()>("FPD_freeGlobal");
        version = Resolve<int32_t (*)()>("FPD_GetExtVersion");
    }
    void TearDown() override
    {
        if (handle_ != nullptr) {
            dlclose(handle_);
        }
    }

    template <typename F>
    F Resolve(const char* name)
    {
        void* symbol = dlsym(handle_, name);
        // EXPECT and not ASSERT: a missing symbol records a failure, and dlsym's null pointer is
        // returned as it is.
        EXPECT_NE(symbol, nullptr) << name;
        return reinterpret_cast<F>(symbol);
    }

    // The names of the files in the current folder.
    std::set<std::string> Files() const
    {
        std::set<std::string> names;
        // Lists the folder that here_ made current, where the module writes its dumps.
        for (const auto& entry : std::filesystem::directory_iterator(work_.Folder())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    int32_t (*init)(int32_t, int32_t, int32_t, int32_t) = nullptr;
    int32_t (*process)(const uint8_t*, uint8_t*, int32_t) = nullptr;
    int32_t (*freeMem)() = nullptr;
    int32_t (*freeGlobal)() = nullptr;
    int32_t (*version)() = nullptr;

    ScratchFolder library_;
    // work_ is declared before here_ so that its folder exists when here_ enters it, and here_ is
    // destroyed first, leaving the folder before work_ is destroyed.
    ScratchFolder work_;
    // Debug dumps land in the current folder: keep them out of the build tree.
    fenrax::testing::CurrentFolder here_{work_.Folder()};
    void* handle_ = nullptr;
};

// Fill byte for output buffers, so that bytes the module writes, including any past the template,
// show up as changed.
constexpr uint8_t kUntouched = 0xAA;

TEST_F(Module, ProcessBeforeAnyInitialisationAnswers102AndWritesNothing)
{
    const std::vector<uint8_t> image(300 * 300, 128);
    std::vector<uint8_t> out(400, kUntouched);
    // Without any init since load, process answers 102; even with flag 1 no dump file appears.
    EXPECT_EQ(process(image.data(), out.data(), 1), 102);
    EXPECT_EQ(out, std::vector<uint8_t>(400, kUntouched));
    EXPECT_TRUE(Files().empty());
}

TEST_F(Module, ReportsVersion1160InEveryState)
{
    EXPECT_EQ(version(), 1160);
    ASSERT_EQ(init(256, 256, 0, 256), 0);
    EXPECT_EQ(version(), 1160);
    EXPECT_EQ(freeMem(), 0);
    EXPECT_EQ(version(), 1160);
}

TEST_F(Module, TemplateOfAnImageWithoutRidgesIsTheEncryptedHeader)
{
    // 300 x 300, long template, no minutiae: header blocks and zero blocks under the
    // module key, as an independent DES implementation computes them.
    ASSERT_EQ(init(300, 300, 0, 400), 0);
    const std::vector<uint8_t> image(300 * 300, 200);
    std::vector<uint8_t> out(400);
    ASSERT_EQ(process(image.data(), out.data(), 0), 0);
    // Header bytes 0 to 7 are all 0, so under ECB the first cipher block equals this encrypted
    // zero block; bytes 8 to 23 hold the count, the half sizes and the mark, and bytes 24 to 399
    // are 0 again.
    const std::vector<uint8_t> zeroBlock = Hex("4a286a6128871033");
    std::vector<uint8_t> expected =
        Hex("4a286a6128871033"
            "85ea27a23b7e4318"
            "f2525f88aa7d5e5f");
    // Blocks 3 to 49 complete the 50 blocks of 8 bytes that make 400.
    for (int block = 3; block < 50; ++block) {
        expected.insert(expected.end(), zeroBlock.begin(), zeroBlock.end());
    }
    EXPECT_EQ(out, expected);
}

TEST_F(Module, TemplateSizeDecidesTheBytesWrittenAndTheMark)
{
    struct Case {
        int32_t requested;
        size_t written;
        uint8_t mark;
    };
    // 256 selects the short format; 300, 400 and 0 all give the long one, as SelectTemplateFormat
    // maps them.
    for (const Case& c : {Case{256, 256, 0x3E}, Case{300, 400, 0x5C}, Case{400, 400, 0x5C}, Case{0, 400, 0x5C}}) {
        ASSERT_EQ(init(260, 300, 0, c.requested), 0);
        const std::vector<uint8_t> image = fenrax::testing::StripeImage(260, 300, 9, 30);
        // 512 bytes, so any write past the template's size is caught.
        std::vector<uint8_t> out(512, kUntouched);
        ASSERT_EQ(process(image.data(), out.data(), 0), 0);
        for (size_t i = c.written; i < out.size(); ++i) {
            ASSERT_EQ(out[i], kUntouched) << "byte " << i << " of a " << c.requested << " request";
        }
        const std::vector<uint8_t> plain = fenrax::DecryptTemplate(std::span(out).first(c.written));
        // Straight stripes end only at the image's edge, where no minutia is kept.
        EXPECT_EQ(plain[13], 0) << c.requested;
        // Half sizes of 260 x 300: 130 and 150.
        EXPECT_EQ(kit::LoadLe<uint16_t>(plain, 14), 130) << c.requested;
        EXPECT_EQ(kit::LoadLe<uint16_t>(plain, 16), 150) << c.requested;
        EXPECT_EQ(plain[19], c.mark) << c.requested;
        // Released between cases because a second init without a release keeps the first geometry.
        ASSERT_EQ(freeMem(), 0);
    }
}

TEST_F(Module, ASecondInitialisationKeepsTheFirstGeometry)
{
    ASSERT_EQ(init(300, 300, 0, 400), 0);
    // Answers 0 yet changes nothing: the output below is still 400 bytes, with the long mark and
    // the half sizes of 300 x 300.
    EXPECT_EQ(init(256, 256, 0, 256), 0);
    const std::vector<uint8_t> image(300 * 300, 90);
    std::vector<uint8_t> out(512, kUntouched);
    ASSERT_EQ(process(image.data(), out.data(), 1), 0);
    EXPECT_EQ(out[400], kUntouched);
    const std::vector<uint8_t> plain = fenrax::DecryptTemplate(std::span(out).first(400));
    EXPECT_EQ(plain[14], 150);
    EXPECT_EQ(plain[16], 150);
    EXPECT_EQ(plain[19], 0x5C);
    // 300 pixels with margins of 6 give a 312 x 312 working image.
    EXPECT_EQ(std::filesystem::file_size("enh.raw"), 312u * 312u);
}

TEST_F(Module, AfterReleaseProcessAnswers106UntilANewGeometry)
{
    ASSERT_EQ(init(300, 300, 0, 400), 0);
    // freeGlobal answers 0, and the next process still succeeds.
    EXPECT_EQ(freeGlobal(), 0);  // releases nothing
    const std::vector<uint8_t> image(300 * 300, 60);
    std::vector<uint8_t> out(400, kUntouched);
    EXPECT_EQ(process(image.data(), out.data(), 0), 0);
    EXPECT_EQ(freeMem(), 0);
    EXPECT_EQ(freeMem(), 0);  // a second release is harmless
    std::fill(out.begin(), out.end(), kUntouched);
    // After freeMem the module answers 106 even with flag 1, writing neither the buffer nor any
    // dump.
    EXPECT_EQ(process(image.data(), out.data(), 1), 106);
    EXPECT_EQ(out, std::vector<uint8_t>(400, kUntouched));
    EXPECT_TRUE(Files().empty());

    ASSERT_EQ(init(257, 255, 0, 256), 0);
    const std::vector<uint8_t> other(257 * 255, 60);
    ASSERT_EQ(process(other.data(), out.data(), 0), 0);
    const std::vector<uint8_t> plain = fenrax::DecryptTemplate(std::span(out).first(256));
    // Half sizes truncate: 257 / 2 = 128 and 255 / 2 = 127.
    EXPECT_EQ(plain[14], 128);
    EXPECT_EQ(plain[16], 127);
    EXPECT_EQ(plain[19], 0x3E);
    EXPECT_EQ(out[256], kUntouched);
}

TEST_F(Module, WritesDebugDumpsOnlyWhenBitZeroIsSet)
{
    ASSERT_EQ(init(256, 256, 0, 400), 0);  // 272 x 272, 34 x 34 blocks
    const std::vector<uint8_t> image = fenrax::testing::StripeImage(256, 256, 8, 0);
    std::vector<uint8_t> out(400);
    // Flags with bit 0 clear write no dumps, even with every other bit set.
    for (const int32_t flags : {0, 2, 4, 0x7FFFFFFE}) {
        ASSERT_EQ(process(image.data(), out.data(), flags), 0);
        EXPECT_TRUE(Files().empty()) << flags;
    }
    const std::set<std::string> dumps = {"bin.raw", "dir.dat", "enh.raw", "res.raw", "thn.raw"};
    // Any flags with bit 0 set, as in 1, 3 and -1, write exactly the five dumps.
    for (const int32_t flags : {1, 3, -1}) {
        ASSERT_EQ(process(image.data(), out.data(), flags), 0);
        ASSERT_EQ(Files(), dumps) << flags;
        for (const char* name : {"enh.raw", "bin.raw", "thn.raw", "res.raw"}) {
            EXPECT_EQ(std::filesystem::file_size(name), 272u * 272u) << name;
        }
        ASSERT_EQ(std::filesystem::file_size("dir.dat"), 34u * 34u);
        const std::string directions = work_.Read("dir.dat");
        // Horizontal stripes: direction 0 inside, 8 on the outer ring.
        EXPECT_EQ(directions[0], 8);
        // Block (17, 17) is inside; blocks 0 and 34 x 33 + 33 lie on the outer ring of the 34 x 34
        // grid.
        EXPECT_EQ(directions[34 * 17 + 17], 0);
        EXPECT_EQ(directions[34 * 33 + 33], 8);
        // The binary image is ridge (0) or background (200), the skeletons 0 on 255; the
        // skeletons have lines along the stripes, and the repaired one a clear frame.
        const std::string binary = work_.Read("bin.raw");
        EXPECT_EQ(std::set<char>(binary.begin(), binary.end()), (std::set<char>{0, static_cast<char>(200)}));
        for (const char* name : {"thn.raw", "res.raw"}) {
            const std::string skeleton = work_.Read(name);
            EXPECT_EQ(std::set<char>(skeleton.begin(), skeleton.end()), (std::set<char>{0, static_cast<char>(255)}))
                << name;
        }
        const std::string repaired = work_.Read("res.raw");
        for (size_t x = 0; x < 272; ++x) {
            // Row 4 and column 266 lie in the 8-pixel margin of the 272 x 272 image, where the
            // repaired skeleton has no line.
            ASSERT_EQ(repaired[4 * 272 + x], static_cast<char>(255)) << x;
            ASSERT_EQ(repaired[x * 272 + 266], static_cast<char>(255)) << x;
        }
        for (const std::string& name : dumps) {
            // The dumps are removed, so the next flags value must write all five again.
            std::filesystem::remove(name);
        }
    }
}

TEST_F(Module, AFingerprintGivesATemplateOfItsMinutiae)
{
    fpsynth::MasterOptions m;
    m.seed = 5;
    m.patternClass = fpsynth::PatternClass::Whorl;
    const fpsynth::Impression imp = fpsynth::RenderImpression(fpsynth::MasterFingerprint::Generate(m),
                                                              fpsynth::CleanImpressionOptions(300, 300, 9));
    for (const int32_t size : {400, 256}) {
        ASSERT_EQ(init(300, 300, 0, size), 0);
        // The output buffer is exactly the template's size.
        std::vector<uint8_t> out(static_cast<size_t>(size));
        ASSERT_EQ(process(imp.image.pixels.data(), out.data(), 0), 0);
        const fenrax::TemplateReading reading = fenrax::ReadEncryptedTemplate(out);
        ASSERT_TRUE(reading.contents) << reading.error;
        const std::vector<fenrax::ListedMinutia> list = fenrax::ToMinutiaList(*reading.contents);
        EXPECT_GT(list.size(), 20u) << size;
        // A long template holds at most 92 minutiae; a short one holds 62, which is 56 records
        // after the header plus 6 in its spare bytes.
        EXPECT_LE(list.size(), size == 400 ? 92u : 62u);
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_TRUE(list[i].column >= 0 && list[i].column < 300 && list[i].row >= 0 && list[i].row < 300);
            if (i > 0) {
                // Records are stored with columns that never increase.
                EXPECT_LE(list[i].column, list[i - 1].column) << "stored from right to left";
            }
        }
        ASSERT_EQ(freeMem(), 0);
    }
}

TEST_F(Module, SameImageGivesTheSameTemplateAndDumps)
{
    ASSERT_EQ(init(300, 300, 0, 256), 0);
    const std::vector<uint8_t> image = fenrax::testing::StripeImage(300, 300, 10, 70);
    // The image processed in between replaces the module's state and the dumps, as the changed
    // dir.dat shows, so the matching third run is computed again and not left over.
    const std::vector<uint8_t> between = fenrax::testing::StripeImage(300, 300, 7, 10);
    std::vector<uint8_t> first(256);
    std::vector<uint8_t> other(256);
    std::vector<uint8_t> again(256);
    ASSERT_EQ(process(image.data(), first.data(), 1), 0);
    const std::string enhanced = work_.Read("enh.raw");
    const std::string directions = work_.Read("dir.dat");
    ASSERT_EQ(process(between.data(), other.data(), 1), 0);
    EXPECT_NE(work_.Read("dir.dat"), directions);
    ASSERT_EQ(process(image.data(), again.data(), 1), 0);
    EXPECT_EQ(first, again);
    EXPECT_EQ(work_.Read("enh.raw"), enhanced);
    EXPECT_EQ(work_.Read("dir.dat"), directions);
}

TEST_F(Module, ADumpThatCannotBeWrittenIsSkipped)
{
    // A folder named like a dump cannot be opened for writing, so enh.raw and thn.raw fail while
    // the other dumps are written.
    std::filesystem::create_directory("enh.raw");  // cannot be opened as a file
    std::filesystem::create_directory("thn.raw");
    ASSERT_EQ(init(256, 256, 0, 400), 0);
    const std::vector<uint8_t> image = fenrax::testing::StripeImage(256, 256, 8, 0);
    std::vector<uint8_t> quiet(400);
    std::vector<uint8_t> dumped(400);
    ASSERT_EQ(process(image.data(), quiet.data(), 0), 0);
    EXPECT_EQ(process(image.data(), dumped.data(), 1), 0);
    // A failed dump leaves the result alone: the template equals the one from the run without
    // dumps.
    EXPECT_EQ(quiet, dumped);
    EXPECT_EQ(std::filesystem::file_size("dir.dat"), 34u * 34u);
    EXPECT_EQ(std::filesystem::file_size("res.raw"), 272u * 272u);
}

TEST_F(Module, RefusesAGeometryItCannotServe)
{
    const std::vector<uint8_t> image(300 * 300, 128);
    std::vector<uint8_t> out(400, kUntouched);
    // Zero, negative and 20000 (above the 16384 limit) are refused with 106, and process then
    // answers 106 too.
    for (const auto& [w, h] : {std::pair{0, 300}, {300, -1}, {20000, 300}}) {
        EXPECT_EQ(init(w, h, 0, 400), 106) << w << " x " << h;
        EXPECT_EQ(process(image.data(), out.data(), 0), 106) << w << " x " << h;
    }
    EXPECT_EQ(out, std::vector<uint8_t>(400, kUntouched));
    // A valid geometry after the refusals works as usual.
    ASSERT_EQ(init(300, 300, 0, 400), 0);
    EXPECT_EQ(process(image.data(), out.data(), 0), 0);
}

TEST_F(Module, RefusesMissingBuffers)
{
    ASSERT_EQ(init(300, 300, 0, 400), 0);
    const std::vector<uint8_t> image(300 * 300, 128);
    std::vector<uint8_t> out(400, kUntouched);
    // A null image or a null output buffer gives 106 even with flag 1; nothing is written and no
    // dump appears.
    EXPECT_EQ(process(nullptr, out.data(), 1), 106);
    EXPECT_EQ(process(image.data(), nullptr, 1), 106);
    EXPECT_EQ(out, std::vector<uint8_t>(400, kUntouched));
    EXPECT_TRUE(Files().empty());
}

}  // namespace
