// The kit's registry store: where its two files live, and imports that change each root's
// file in one replacement and read back the same.
#include "base/registry/registry_store.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/registry/registry_import.h"
#include "base/registry/registry_text.h"
#include "scoped_environment.h"
#include "scratch_folder.h"

namespace kit {
namespace {

using kit::testing::ScopedEnvironment;
using kit::testing::ScratchFolder;

TEST(RegistryStorePath, FollowsTheEnvironment)
{
    struct Case {
        const char* name;
        std::optional<std::string> registryDir, configHome, home;
        std::string user, machine;
    };
    const Case cases[] = {
        {"TORVIK_REGISTRY_DIR moves both", "/tmp/sandbox", "/cfg", "/home/u", "/tmp/sandbox/user.reg",
         "/tmp/sandbox/system.reg"},
        {"XDG_CONFIG_HOME", std::nullopt, "/cfg", "/home/u", "/cfg/torvik/user.reg", "/etc/torvik/system.reg"},
        {"a relative XDG_CONFIG_HOME is ignored", std::nullopt, "cfg", "/home/u", "/home/u/.config/torvik/user.reg",
         "/etc/torvik/system.reg"},
        {"HOME", "", std::nullopt, "/home/u", "/home/u/.config/torvik/user.reg", "/etc/torvik/system.reg"},
        {"nowhere", std::nullopt, std::nullopt, std::nullopt, "", "/etc/torvik/system.reg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedEnvironment registryDir("TORVIK_REGISTRY_DIR", c.registryDir);
        const ScopedEnvironment configHome("XDG_CONFIG_HOME", c.configHome);
        const ScopedEnvironment home("HOME", c.home);
        EXPECT_EQ(RegistryStorePath(RegistryRoot::CurrentUser), c.user);
        EXPECT_EQ(RegistryStorePath(RegistryRoot::LocalMachine), c.machine);
    }
}

TEST(RegistryStore, AnImportWritesEachRootsStoreAndReadsBack)
{
    const ScratchFolder folder;
    const ScopedEnvironment registryDir("TORVIK_REGISTRY_DIR", folder.Path("stores"));
    const RegistryText text = ReadRegistryText(
        "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\TORVIK\\Lexora]\r\n\"Versão\"=\"1\"\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Classes\\LXRA101.LxraCtrl.1]\r\n@=\"Lexora control\"\r\n");
    ASSERT_TRUE(text.problems.empty());
    EXPECT_TRUE(ImportRegistryChanges(text.changes).empty());

    RegistryKey user;
    std::string error;
    ASSERT_TRUE(ReadRegistryStore(RegistryRoot::CurrentUser, user, error)) << error;
    const RegistryKey* lexora = user.Find({"software", "torvik", "LEXORA"});
    ASSERT_NE(lexora, nullptr);
    EXPECT_EQ(lexora->Value("versão")->data, "1");
    RegistryKey machine;
    ASSERT_TRUE(ReadRegistryStore(RegistryRoot::LocalMachine, machine, error)) << error;
    EXPECT_EQ(machine.Find({"Software", "Classes", "LXRA101.LxraCtrl.1"})->Value("")->data, "Lexora control");
    EXPECT_EQ(folder.Read("stores/user.reg").substr(0, 38), "Windows Registry Editor Version 5.00\r\n");
}

TEST(RegistryStore, AStoreThatCannotBeWrittenIsReportedAndLeftAsItWas)
{
    const ScratchFolder folder;
    folder.Write("not-a-folder", "x");
    const ScopedEnvironment registryDir("TORVIK_REGISTRY_DIR", folder.Path("not-a-folder"));
    const RegistryText text = ReadRegistryText("REGEDIT4\r\n[HKEY_CURRENT_USER\\A]\r\n\"b\"=\"c\"\r\n");
    const std::vector<std::string> errors = ImportRegistryChanges(text.changes);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("nothing of HKEY_CURRENT_USER was imported"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("not-a-folder"), std::string::npos) << errors[0];
    EXPECT_EQ(folder.Read("not-a-folder"), "x");
}

}  // namespace
}  // namespace kit
