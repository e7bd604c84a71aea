// torvik-render-windows draws the three windows at their designed sizes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <cstdlib>
#include <map>
#include <string>

#include "run_program.h"
#include "scratch_folder.h"
#include "support/picture_colours.h"
#include "support/x_display.h"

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

// On a real X server (Xvfb) the versions dialog shows its history formatted: navy names,
// blue versions, black history.
TEST(RenderWindows, TheVersionsDialogOnADisplayShowsTheFormattedHistory)
{
    const testing::XDisplay display;
    if (!display.Available()) {
        GTEST_SKIP() << display.Problem();
    }
    kit::testing::ScratchFolder scratch;
    const kit::testing::ProgramRun run =
        kit::testing::RunProgram(RENDER_WINDOWS_PATH, {scratch.Folder()}, display.Environment(scratch.Folder()));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const QImage versions(QString::fromStdString(scratch.Path("versions.png")));
    ASSERT_EQ(versions.size(), QSize(454, 500));
    // The text area, below the captions and above the buttons.
    const QImage text = versions.copy(QRect(2, 45, 440, 410));
    EXPECT_GT(testing::PixelsLike(text, QColor(0, 0, 0x80)), 200) << "navy component names";
    EXPECT_GT(testing::PixelsLike(text, QColor(0, 0, 0xFF)), 200) << "blue versions";
    EXPECT_GT(testing::PixelsLike(text, QColor(0, 0, 0)), 500) << "black history";
}

}  // namespace
}  // namespace torvik
