// The updater's INI files: a file that cannot be written is the updater's error, with
// its message.
#include "settings/ini_file.h"

#include <gtest/gtest.h>

#include <string>

#include "common/updater_error.h"
#include "scratch_folder.h"

namespace torvik {
namespace {

using kit::testing::ScratchFolder;

TEST(IniFile, FailuresToWriteAreErrors)
{
    ScratchFolder folder;
    IniFile nowhere(folder.Path("missing/Vendas.ini"));
    try {
        nowhere.WriteString("A", "k", "v");
        FAIL() << "writing into a missing folder succeeded";
    } catch (const UpdaterError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + folder.Path("missing/Vendas.ini"));
    }
    IniFile ini(folder.Write("Vendas.ini", "[A]\r\n"));
    EXPECT_THROW(ini.WriteString("A", "k=1", "v"), UpdaterError);
    EXPECT_EQ(folder.Read("Vendas.ini"), "[A]\r\n");
}

}  // namespace
}  // namespace torvik
