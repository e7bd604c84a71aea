// torvik-render-windows draws the three windows at their designed sizes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <cstdlib>
#include <map>
#include <string>

#include "run_program.h"
#include "scratch_folder.h"

namespace torvik {
namespace {

TEST(RenderWindows, WritesEachWindowAsAPicture)
{
    kit::testing::ScratchFolder scratch;
    scratch.Write("app/readme.txt", "no splash.jpg here");
    const std::map<std::string, std::string> environment{{"XDG_RUNTIME_DIR", scratch.Folder()}};
    const kit::testing::ProgramRun run =
        kit::testing::RunProgram(RENDER_WINDOWS_PATH, {scratch.Folder(), scratch.Path("app")}, environment);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(QImage(QString::fromStdString(scratch.Path("splash.png"))).size(), QSize(496, 264));
    EXPECT_EQ(QImage(QString::fromStdString(scratch.Path("progress.png"))).size(), QSize(403, 156));
    // The sample history is longer than the dialog's largest shown height.
    EXPECT_EQ(QImage(QString::fromStdString(scratch.Path("versions.png"))).size(), QSize(454, 500));
}

// How many pixels of the picture are close to the colour.
int PixelsLike(const QImage& picture, QColor color)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            count += std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green()) +
                                 std::abs(pixel.blue() - color.blue()) <
                             40
                         ? 1
                         : 0;
        }
    }
    return count;
}

// On a real X server (Xvfb) the versions dialog shows its history formatted: navy names,
// blue versions, black history.
TEST(RenderWindows, TheVersionsDialogOnADisplayShowsTheFormattedHistory)
{
    if (access("/usr/bin/xvfb-run", X_OK) != 0) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    kit::testing::ScratchFolder scratch;
    // Under the sanitizers: the X platform's D-Bus library keeps a buffer to the end, and
    // its keyboard library hands strndup a length-bounded string; both are their affair.
    const std::string suppressions = scratch.Write("lsan.supp", "leak:libdbus-1.so\n");
    const char* const asan = std::getenv("ASAN_OPTIONS");
    const std::map<std::string, std::string> environment{
        {"XDG_RUNTIME_DIR", scratch.Folder()},
        {"QT_QPA_PLATFORM", "xcb"},
        {"PATH", "/usr/bin:/bin"},
        {"LSAN_OPTIONS", "suppressions=" + suppressions},
        {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":strict_string_checks=0"}};
    const kit::testing::ProgramRun run = kit::testing::RunProgram(
        "/usr/bin/xvfb-run", {"-a", "-s", "-screen 0 1024x768x24", RENDER_WINDOWS_PATH, scratch.Folder()}, environment);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const QImage versions(QString::fromStdString(scratch.Path("versions.png")));
    ASSERT_EQ(versions.size(), QSize(454, 500));
    // The text area, below the captions and above the buttons.
    const QImage text = versions.copy(QRect(2, 45, 440, 410));
    EXPECT_GT(PixelsLike(text, QColor(0, 0, 0x80)), 200) << "navy component names";
    EXPECT_GT(PixelsLike(text, QColor(0, 0, 0xFF)), 200) << "blue versions";
    EXPECT_GT(PixelsLike(text, QColor(0, 0, 0)), 500) << "black history";
}

}  // namespace
}  // namespace torvik
