/*
 * Tests the file-backed registry TRegistry and the Abre_Chave_Registro helper against a per-test
 * store. Each test declares a RegistrySandbox before its registries, so user.reg and system.reg
 * live in a scratch folder, and the raw files are read back to prove what was persisted or left
 * untouched. The checks cover names matched without case that keep their first spelling, rooted
 * and relative key paths, keys created only when allowed, empty reads and refused writes,
 * rereading the store on every access, the read-only local-machine store, damaged stores, the
 * private store folder, and forked processes writing at once.
 */
#include "settings/registry/registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/updater_error.h"
#include "registry_sandbox.h"

namespace torvik {
namespace {

using testing::RegistrySandbox;
using testing::ScopedEnvironment;

// Has no leading backslash; tests use it with nothing open, so it resolves from the root, and it
// matches the section of kMachineStore.
const char* const kConnectionPath = "Software\\TORVIK\\Vendas\\Conexao Default";

// A complete local-machine store with CRLF line ends: header, blank line, one section, two string
// values. Tests write it as system.reg and later compare the file byte for byte to prove nothing
// rewrote it.
const std::string kMachineStore =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\TORVIK\\Vendas\\Conexao Default]\r\n"
    "\"Servidor\"=\"SRV-MAQUINA\"\r\n"
    "\"Banco de Dados\"=\"Vendas\"\r\n";

// Returns the permission bits, setuid, setgid and sticky included, or 0 when stat fails, so a
// missing folder fails a 0700 check. For example, a directory with st_mode 040700 gives 0700.
mode_t ModeOf(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// The spelling used at creation is kept: lookups in any case find it, and writing "SERVIDOR"
// replaces the value of "Servidor" without adding a second entry.
TEST(TRegistry, NamesCompareWithoutCaseAndKeepTheirSpelling)
{
    const RegistrySandbox sandbox;
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software\\TORVIK\\Conexão Default", true));
    registry.WriteString("Servidor", "SRV01");

    // The leading backslash makes the path start at the root, although a key is open. Case is also
    // ignored for the non-ASCII letter, since "CONEXÃO" finds "Conexão".
    ASSERT_TRUE(registry.OpenKey("\\SOFTWARE\\torvik\\CONEXÃO DEFAULT", false));
    EXPECT_EQ(registry.CurrentPath(), "Software\\TORVIK\\Conexão Default");
    EXPECT_TRUE(registry.ValueExists("SERVIDOR"));
    EXPECT_EQ(registry.ReadString("servidor"), "SRV01");
    registry.WriteString("SERVIDOR", "SRV02");

    // The section line must be followed directly by the value in its original spelling with CRLF
    // endings, and no uppercase spelling may appear anywhere in the file.
    const std::string store = sandbox.UserStore();
    EXPECT_NE(store.find("[HKEY_CURRENT_USER\\Software\\TORVIK\\Conexão Default]\r\n\"Servidor\"=\"SRV02\"\r\n"),
              std::string::npos)
        << store;
    EXPECT_EQ(store.find("SERVIDOR"), std::string::npos);
    // KeyExists resolves this path from the root even though a key is open. Relative to the open
    // key, it would name a child that does not exist.
    EXPECT_TRUE(registry.KeyExists("software\\TORVIK\\conexão default"));
}

// A leading backslash starts at the root, and no backslash starts at the open key. With nothing
// open, the root is used. A trailing backslash and the empty path are both accepted.
TEST(TRegistry, OpensKeysRelativeToTheOpenKeyOrFromTheRoot)
{
    const RegistrySandbox sandbox;
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software\\TORVIK\\Vendas", true));
    ASSERT_TRUE(registry.OpenKey("\\Software", false));
    EXPECT_EQ(registry.CurrentPath(), "Software");

    ASSERT_TRUE(registry.OpenKey("torvik", false));  // relative to Software
    EXPECT_EQ(registry.CurrentPath(), "Software\\TORVIK");
    ASSERT_TRUE(registry.OpenKey("Vendas\\", false));
    EXPECT_EQ(registry.CurrentPath(), "Software\\TORVIK\\Vendas");
    // The empty path reopens the current key, not the root.
    ASSERT_TRUE(registry.OpenKey("", false));  // the open key itself
    EXPECT_EQ(registry.CurrentPath(), "Software\\TORVIK\\Vendas");

    // A failed open also closes the key that was open. That is why the next call, with the same
    // path, resolves from the root.
    EXPECT_FALSE(registry.OpenKey("Software", false));  // Software\TORVIK\Vendas\Software
    EXPECT_FALSE(registry.HasOpenKey());
    ASSERT_TRUE(registry.OpenKey("Software", false));  // nothing open: from the root
    EXPECT_EQ(registry.CurrentPath(), "Software");

    // After CloseKey, reads with no key open return an empty string instead of throwing.
    registry.CloseKey();
    EXPECT_FALSE(registry.HasOpenKey());
    EXPECT_EQ(registry.CurrentPath(), "");
    EXPECT_EQ(registry.ReadString("anything"), "");
}

TEST(TRegistry, CreatesKeysOnlyWhenAllowed)
{
    const RegistrySandbox sandbox;
    TRegistry registry;
    // A failed open without create on an empty sandbox must not create the store file either.
    EXPECT_FALSE(registry.OpenKey("Software\\TORVIK", false));
    EXPECT_FALSE(registry.KeyExists("Software"));
    EXPECT_FALSE(std::filesystem::exists(sandbox.Path("user.reg")));

    // With create set, every missing segment is created in one call.
    ASSERT_TRUE(registry.OpenKey("Software\\TORVIK\\Vazia", true));
    EXPECT_EQ(registry.CurrentPath(), "Software\\TORVIK\\Vazia");

    // An empty key exists for everyone who reads the store afterwards.
    const TRegistry other;
    // A fresh accessor with nothing open sees the key, so creation reached the file. The empty
    // path names the root and counts as existing here.
    EXPECT_TRUE(other.KeyExists("Software\\TORVIK\\Vazia"));
    EXPECT_TRUE(other.KeyExists("\\software\\torvik"));
    EXPECT_TRUE(other.KeyExists(""));
    EXPECT_FALSE(other.KeyExists("Software\\TORVIK\\Vazia\\Nada"));
    // A key with no values still gets its own section line in user.reg.
    EXPECT_NE(sandbox.UserStore().find("[HKEY_CURRENT_USER\\Software\\TORVIK\\Vazia]"), std::string::npos);

    // Names a line of the store cannot hold are not created.
    EXPECT_FALSE(registry.OpenKey("\\Software\\Linha\nQuebrada", true));
    // The refused name cannot be found afterwards, so nothing was written for it.
    EXPECT_FALSE(registry.KeyExists("Software\\Linha\nQuebrada"));
}

TEST(TRegistry, ReadsAbsentValuesAsEmptyAndRefusesWritesWithoutAKey)
{
    const RegistrySandbox sandbox;
    TRegistry registry;
    try {
        // Writing with no key open throws UpdaterError, naming the value, instead of returning
        // quietly, and the store file is never created.
        registry.WriteString("Servidor", "SRV01");
        FAIL() << "a value was written with no key open";
    } catch (const UpdaterError& error) {
        EXPECT_STREQ(error.what(), "Failed to set data for 'Servidor'");
    }
    EXPECT_FALSE(std::filesystem::exists(sandbox.Path("user.reg")));

    ASSERT_TRUE(registry.OpenKey(kConnectionPath, true));
    EXPECT_FALSE(registry.ValueExists("Servidor"));
    // An absent value reads as the empty string.
    EXPECT_EQ(registry.ReadString("Servidor"), "");

    // Snapshot of the file, to prove the refused writes below leave it byte-identical.
    const std::string before = sandbox.UserStore();
    // A CR or LF inside a value is refused, because each value is stored as one line.
    EXPECT_THROW(registry.WriteString("Servidor", "linha\r\nquebrada"), UpdaterError);
    EXPECT_THROW(registry.WriteString("Servidor", "Conex\xE3o"), UpdaterError);  // not UTF-8
    EXPECT_EQ(sandbox.UserStore(), before);
}

// Every operation rereads the store file, so two accessors on the same key see each other's writes
// without reopening.
TEST(TRegistry, SeesChangesOfOtherAccessorsAtTheNextRead)
{
    const RegistrySandbox sandbox;
    TRegistry first;
    TRegistry second;
    ASSERT_TRUE(first.OpenKey(kConnectionPath, true));
    // Opening without create succeeds because the first accessor has just created the key.
    ASSERT_TRUE(second.OpenKey(kConnectionPath, false));

    second.WriteString("Servidor", "SRV01");
    EXPECT_EQ(first.ReadString("Servidor"), "SRV01");
    first.WriteString("Banco de Dados", "Vendas");
    // The lowercase name finds the value written as "Banco de Dados".
    EXPECT_EQ(second.ReadString("banco de dados"), "Vendas");
    EXPECT_EQ(second.ReadString("Servidor"), "SRV01");

    // The key is deleted behind the accessor's back: it reads nothing and writes fail.
    sandbox.Folder().Write("user.reg", "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n");
    // The accessor still holds the path, but the store no longer has the key. Reads return
    // nothing, and the write throws instead of recreating the key.
    EXPECT_FALSE(first.ValueExists("Servidor"));
    EXPECT_EQ(first.ReadString("Servidor"), "");
    EXPECT_THROW(first.WriteString("Servidor", "SRV02"), UpdaterError);
    EXPECT_FALSE(first.KeyExists(kConnectionPath));
}

TEST(TRegistry, TheLocalMachineStoreIsReadOnly)
{
    const RegistrySandbox sandbox;
    sandbox.Folder().Write("system.reg", kMachineStore);
    TRegistry registry;
    // This root selects system.reg from the sandbox folder.
    registry.SetRootKey(RegistryRoot::LocalMachine);
    // Create is set, yet this succeeds only because the key already exists. A missing key under
    // this root is refused, as shown below.
    ASSERT_TRUE(registry.OpenKey(kConnectionPath, true));
    EXPECT_EQ(registry.ReadString("Servidor"), "SRV-MAQUINA");
    EXPECT_THROW(registry.WriteString("Servidor", "outro"), UpdaterError);
    EXPECT_FALSE(registry.OpenKey("\\Software\\TORVIK\\Nova", true));
    // The byte comparison proves that neither the refused write nor the refused creation touched
    // system.reg.
    EXPECT_EQ(sandbox.MachineStore(), kMachineStore);

    // The current user's keys are another store.
    registry.SetRootKey(RegistryRoot::CurrentUser);
    // Switching the root closes the open key.
    EXPECT_FALSE(registry.HasOpenKey());
    // The key from the local-machine store is not visible through the current user's store.
    EXPECT_FALSE(registry.KeyExists(kConnectionPath));
}

TEST(TRegistry, AStoreWithUnreadableLinesIsReadButNeverRewritten)
{
    const RegistrySandbox sandbox;
    const std::string damaged =
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\TORVIK]\r\n"
        "\"Servidor\"=\"SRV01\"\r\n"
        "\"Banco de Dados\"=\"Vendas\r\n";
    sandbox.Folder().Write("user.reg", damaged);
    TRegistry registry;
    // The store is parsed even though its last line is damaged, and values on intact lines stay
    // readable.
    ASSERT_TRUE(registry.OpenKey("Software\\TORVIK", false));
    EXPECT_EQ(registry.ReadString("Servidor"), "SRV01");
    // While a line fails to parse, both value writes and key creation are refused, and the file
    // stays byte-identical.
    EXPECT_THROW(registry.WriteString("Servidor", "SRV02"), UpdaterError);
    EXPECT_FALSE(registry.OpenKey("\\Software\\Nova", true));
    EXPECT_EQ(sandbox.UserStore(), damaged);
}

TEST(TRegistry, CreatesTheUserStoreFolderPrivate)
{
    const kit::testing::ScratchFolder scratch;
    // std::nullopt unsets the variable for this scope, so the registry uses the folder under
    // XDG_CONFIG_HOME instead.
    const ScopedEnvironment registryDir("TORVIK_REGISTRY_DIR", std::nullopt);
    const ScopedEnvironment configHome("XDG_CONFIG_HOME", scratch.Path("config"));
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software", true));
    // The store folder is created owner-only (0700), even though its parent "config" did not exist
    // beforehand.
    EXPECT_EQ(ModeOf(scratch.Path("config/torvik")), 0700u);
    EXPECT_NE(scratch.Read("config/torvik/user.reg").find("[HKEY_CURRENT_USER\\Software]"), std::string::npos);
}

// Abre_Chave_Registro switches to the given root and closes the open key. It then opens the whole
// path from the root, matched without case, and reports the stored spelling.
TEST(AbreChaveRegistro, OpensAnExistingPathSegmentBySegment)
{
    const RegistrySandbox sandbox;
    sandbox.Folder().Write("system.reg", kMachineStore);
    TRegistry registry;
    // A user key is left open first, to show that it does not turn the later path into a relative
    // one.
    ASSERT_TRUE(registry.OpenKey("Software\\Outra", true));

    ASSERT_TRUE(
        Abre_Chave_Registro(registry, RegistryRoot::LocalMachine, "software\\torvik\\vendas\\conexao default", false));
    EXPECT_EQ(registry.RootKey(), RegistryRoot::LocalMachine);
    EXPECT_EQ(registry.CurrentPath(), kConnectionPath);
    EXPECT_EQ(registry.ReadString("Banco de Dados"), "Vendas");

    // The key open before does not shift the path: it is closed first.
    ASSERT_TRUE(Abre_Chave_Registro(registry, RegistryRoot::LocalMachine, "Software\\TORVIK", true));
    EXPECT_EQ(registry.CurrentPath(), "Software\\TORVIK");
    // Create set on an existing machine key leaves system.reg untouched.
    EXPECT_EQ(sandbox.MachineStore(), kMachineStore);
}

TEST(AbreChaveRegistro, CreatesMissingKeysOnlyWhenAllowed)
{
    const RegistrySandbox sandbox;
    TRegistry registry;
    // On failure, nothing is left open and not even the first segment, Software, is created.
    EXPECT_FALSE(Abre_Chave_Registro(registry, RegistryRoot::CurrentUser, kConnectionPath, false));
    EXPECT_FALSE(registry.HasOpenKey());
    EXPECT_FALSE(registry.KeyExists("Software"));

    ASSERT_TRUE(Abre_Chave_Registro(registry, RegistryRoot::CurrentUser, kConnectionPath, true));
    EXPECT_EQ(registry.CurrentPath(), kConnectionPath);
    registry.WriteString("Servidor", "SRV01");
    // A separate accessor finds the key, so the creation was written to the file.
    const TRegistry other;
    EXPECT_TRUE(other.KeyExists(kConnectionPath));

    ASSERT_TRUE(
        Abre_Chave_Registro(registry, RegistryRoot::CurrentUser, "SOFTWARE\\TORVIK\\VENDAS\\CONEXAO DEFAULT", false));
    EXPECT_EQ(registry.ReadString("Servidor"), "SRV01");
}

// In every case below the helper returns false instead of throwing: the store is missing, cannot
// be created, or cannot be read.
TEST(AbreChaveRegistro, ReportsFalseWithoutThrowingWhenTheStoreCannotServe)
{
    const RegistrySandbox sandbox;
    TRegistry registry;

    // No local-machine store at all; and the updater never creates keys there.
    EXPECT_FALSE(Abre_Chave_Registro(registry, RegistryRoot::LocalMachine, kConnectionPath, false));
    // Even with create set, nothing is opened and no system.reg is produced.
    EXPECT_FALSE(Abre_Chave_Registro(registry, RegistryRoot::LocalMachine, kConnectionPath, true));
    EXPECT_FALSE(std::filesystem::exists(sandbox.Path("system.reg")));

    // The store's folder is a file: nobody, root included, can create a store there.
    {
        // Write returns the path of the file it wrote, and that file is then used as the store
        // folder.
        const std::string file = sandbox.Folder().Write("not-a-folder", "x");
        const ScopedEnvironment registryDir("TORVIK_REGISTRY_DIR", file);
        // The registry was constructed earlier, yet it follows the changed variable, so the store
        // location is looked up on each call.
        EXPECT_FALSE(Abre_Chave_Registro(registry, RegistryRoot::CurrentUser, kConnectionPath, true));
        EXPECT_FALSE(registry.HasOpenKey());
    }

    // An unreadable store file (a folder in its place) opens nothing.
    {
        const kit::testing::ScratchFolder other;
        std::filesystem::create_directory(other.Path("user.reg"));
        const ScopedEnvironment registryDir("TORVIK_REGISTRY_DIR", other.Folder());
        // The empty path names the root, and even that fails because the store cannot be read.
        EXPECT_FALSE(Abre_Chave_Registro(registry, RegistryRoot::CurrentUser, "", false));
    }
}

TEST(AbreChaveRegistro, OpensExistingKeysOfAStoreItCannotWrite)
{
    // Root ignores permission bits, so the refusals expected below would not happen.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    const RegistrySandbox sandbox;
    TRegistry registry;
    // The store and key are created while the folder is still writable.
    ASSERT_TRUE(Abre_Chave_Registro(registry, RegistryRoot::CurrentUser, "Software\\TORVIK", true));
    const std::string before = sandbox.UserStore();
    // Makes the sandbox folder read-only for this scope and restores 0700 on exit, even when an
    // assertion ends the test early. It is declared after the sandbox, so it is destroyed first
    // and the scratch folder can still delete its contents.
    struct ReadOnlyFolder {
        std::string path;
        explicit ReadOnlyFolder(std::string folder) : path(std::move(folder)) { chmod(path.c_str(), 0500); }
        ~ReadOnlyFolder() { chmod(path.c_str(), 0700); }
    } readOnly(sandbox.Folder().Folder());
    ASSERT_EQ(chmod(sandbox.Path("user.reg").c_str(), 0400), 0);

    // Opening an existing key succeeds without write access, even with create set.
    EXPECT_TRUE(Abre_Chave_Registro(registry, RegistryRoot::CurrentUser, "Software\\TORVIK", true));
    // A missing key would have to be written, so the open fails and leaves nothing open.
    EXPECT_FALSE(Abre_Chave_Registro(registry, RegistryRoot::CurrentUser, kConnectionPath, true));
    EXPECT_FALSE(registry.HasOpenKey());
    ASSERT_TRUE(Abre_Chave_Registro(registry, RegistryRoot::CurrentUser, "Software\\TORVIK", false));
    // The key opened, but the write throws because the store file cannot be replaced.
    EXPECT_THROW(registry.WriteString("Servidor", "SRV01"), UpdaterError);
    EXPECT_EQ(sandbox.UserStore(), before);
}

// Children write at the same time; each writes its own values in its own key and in a
// shared one. Nothing may be lost.
TEST(RegistryStore, ProcessesWritingAtTheSameTimeLoseNothing)
{
    const RegistrySandbox sandbox;
    // Each child writes 25 values into the shared Componentes key and creates 25 keys under its
    // own "Processo p" key. That gives 75 values and 75 keys to check afterwards.
    constexpr int kProcesses = 3;
    constexpr int kValues = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        // The child leaves through _exit, which skips atexit handlers. Its copy of the test
        // framework therefore does not report or clean up a second time.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The exit status tells the parent what happened: 0 is success, 1 is a failed open, 2
            // is an exception.
            int status = 0;
            try {
                TRegistry registry;
                for (int v = 0; v < kValues; ++v) {
                    const std::string name = "P" + std::to_string(p) + "V" + std::to_string(v);
                    // The shared key is reopened on every pass, because the previous pass left the
                    // per-process key open.
                    if (!Abre_Chave_Registro(registry, RegistryRoot::CurrentUser,
                                             "Software\\TORVIK\\Vendas\\Componentes", true)) {
                        status = 1;
                        break;
                    }
                    // The stored version depends on v mod 10. For example, v = 13 gives
                    // "01.000.00003".
                    registry.WriteString(name, "01.000.0000" + std::to_string(v % 10));
                    // Each value name also becomes a key. For example, p = 1 and v = 7 give
                    // Software\TORVIK\Processo 1\P1V7.
                    if (!Abre_Chave_Registro(registry, RegistryRoot::CurrentUser,
                                             "Software\\TORVIK\\Processo " + std::to_string(p) + "\\" + name, true)) {
                        status = 1;
                        break;
                    }
                }
            } catch (...) {
                status = 2;
            }
            _exit(status);
        }
        children.push_back(child);
    }
    // One deadline is shared by all children. A child still running after it is killed, and its
    // status then fails the check.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    for (const pid_t child : children) {
        int status = -1;
        // Polling with WNOHANG every 20 ms lets the deadline be enforced, where a blocking wait
        // could hang forever.
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(child, SIGKILL);
                // Reaping after the kill yields a status for the check and leaves no zombie.
                waitpid(child, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << child << " status " << status;
    }

    // A fresh accessor in the parent reads the final file that all children wrote into.
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software\\TORVIK\\Vendas\\Componentes", false));
    for (int p = 0; p < kProcesses; ++p) {
        for (int v = 0; v < kValues; ++v) {
            const std::string name = "P" + std::to_string(p) + "V" + std::to_string(v);
            EXPECT_EQ(registry.ReadString(name), "01.000.0000" + std::to_string(v % 10)) << name;
            EXPECT_TRUE(registry.KeyExists("Software\\TORVIK\\Processo " + std::to_string(p) + "\\" + name)) << name;
        }
    }
}

}  // namespace
}  // namespace torvik
