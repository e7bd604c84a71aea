// What the updater starts outside itself, on real files and processes: the post-update
// script, programs started detached in their folder, and the per-user copy of the
// application folder.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/updater_error.h"
#include "launch/application_launch.h"
#include "launch/per_user_copy.h"
#include "launch/post_update_script.h"
#include "scratch_folder.h"
#include "support/recording_interaction.h"
#include "support/started_program.h"

namespace torvik {
namespace {

namespace fs = std::filesystem;
using testing::kRecordingProgram;
using testing::WaitForFile;
using Box = testing::RecordingInteraction::Box;

constexpr const char* kScriptNotRun =
    "Erro ao executar o módulo \"Executar.bat\". Favor contactar os Administradores do Sistema.";
constexpr const char* kScriptNotDeleted =
    "Não foi possivel apagar o arquivo \"Executar.bat\". Favor contactar os Administradores do Sistema.";

TEST(PostUpdateScript, RunsToItsEndAndIsDeletedUnlessItCouldNotRun)
{
    // Each case names the script's text, whether the file must be gone afterwards, and the boxes
    // expected. A nullptr script means no file is written.
    const struct {
        const char* what;
        const char* script;  // nullptr: no script
        bool deleted;
        std::vector<Box> boxes;
    } cases[] = {
        {"no script", nullptr, true, {}},
        {"exit code 0", "echo ran >> \"$(dirname \"$0\")/ran.txt\"\n", true, {}},
        {"exit code 1 counts as run", "echo ran >> \"$(dirname \"$0\")/ran.txt\"\nexit 1\n", true, {}},
        {"killed: could not be run to its end",
         "echo ran >> \"$(dirname \"$0\")/ran.txt\"\nkill -9 $$\n",
         false,
         {{"error", kScriptNotRun}}},
        // The script leaves in its place a folder that holds a file: not to be deleted.
        {"cannot be deleted",
         "echo ran >> \"$(dirname \"$0\")/ran.txt\"\nrm \"$0\" && mkdir \"$0\" && touch \"$0/x\"\n",
         false,
         {{"error", kScriptNotDeleted}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const kit::testing::ScratchFolder folder;
        if (c.script != nullptr) {
            folder.Write("Executar.bat", c.script);  // no execute permission: the shell runs it
        }
        testing::RecordingInteraction user;
        // The result must be true exactly when no box was shown.
        EXPECT_EQ(RunPostUpdateScript(folder.Folder(), user), c.boxes.empty());
        EXPECT_EQ(user.boxes, c.boxes);
        // ran.txt shows the script really started, also in the killed and undeletable cases.
        EXPECT_EQ(folder.Read("ran.txt"), c.script != nullptr ? "ran\n" : "");
        EXPECT_EQ(fs::exists(folder.Path("Executar.bat")), !c.deleted);
    }
}

TEST(StartInFolder, StartsTheProgramInItsFolderWithTheParameterSplitAsACommandLine)
{
    const kit::testing::ScratchFolder scratch;
    const std::string folder = scratch.Path("Perfis/ana maria") + "/";  // a user name with a blank
    fs::create_directories(folder);
    const struct {
        const char* what;
        const char* program;
        mode_t mode;
        const char* parameters;
        const char* arguments;
    } cases[] = {
        {"a program", kRecordingProgram, 0755, "123", "[123]\n"},
        {"blanks separate, quotes group", kRecordingProgram, 0755, " a  \"b c\" d\\\"e ", "[a]\n[b c]\n[d\"e]\n"},
        {"no parameter", kRecordingProgram, 0755, "", ""},
        // A script without an interpreter line runs in the shell.
        {"a bare script", kRecordingProgram + 10, 0755, "x", "[x]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(folder + "started.txt");
        const std::string program = scratch.Write("Perfis/ana maria/Vendas.exe", c.program);
        // A fresh Write gives no execute bit, so each case sets the mode itself.
        chmod(program.c_str(), c.mode);
        ASSERT_TRUE(StartInFolder(folder, "Vendas.exe", c.parameters));
        // The recording program writes each argument in brackets and then its working folder. This
        // proves the split, including the quoted "b c" and the escaped quote in d"e, and that it
        // ran in a folder whose name holds a blank.
        EXPECT_EQ(WaitForFile(folder + "started.txt"), std::string(c.arguments) + scratch.Path("Perfis/ana maria\n"));
    }
}

TEST(StartInFolder, AProgramThatCannotStartIsReported)
{
    const kit::testing::ScratchFolder scratch;
    // No Vendas.exe exists yet, so the start fails.
    EXPECT_FALSE(StartInFolder(scratch.Folder(), "Vendas.exe", "1")) << "missing";
    const std::string program = scratch.Write("Vendas.exe", kRecordingProgram);
    chmod(program.c_str(), 0644);
    EXPECT_FALSE(StartInFolder(scratch.Folder(), "Vendas.exe", "1")) << "not executable";
    // A program for another system is not taken for a script.
    const std::string foreign = scratch.Write("Estoque.exe", std::string("MZ\x90\0\x03\0\0\0", 8));
    chmod(foreign.c_str(), 0755);
    EXPECT_FALSE(StartInFolder(scratch.Folder(), "Estoque.exe", "1")) << "foreign";
    // None of the three attempts may have left a started program behind.
    EXPECT_FALSE(fs::exists(scratch.Path("started.txt")));
}

TEST(StartedComponents, TheApplicationTheUpdatersNewCopyAndScriptsMustBeStartable)
{
    // Each name is checked against the application "Vendas". Letter case is ignored, and a name of
    // the application in a sub-folder or with another ending is not startable.
    const struct {
        const char* name;
        bool started;
    } cases[] = {
        {"Vendas.exe", true},       {"VENDAS.EXE", true},
        {"Executar.bat", true},     {"ExecTorvik.exe.tmp", true},
        {"scripts\\fim.cmd", true}, {"instala.sh", true},
        {"Estoque.exe", false},     {"Estoque.dll", false},
        {"Vendas.exe.pkg", false},  {"Relatorios\\Vendas.exe", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsStartedComponent(c.name, "Vendas"), c.started) << c.name;
    }
}

TEST(UsuarioWindows, IsTheAccountsName)
{
    // Compared with the account database's name of the effective user; the 254-byte cut only
    // matters for longer names.
    const struct passwd* account = getpwuid(geteuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(Usuario_Windows(), account->pw_name);
}

// The folder of an application with its own sub-folders, the profiles of others and a
// scratch folder, both spelt in other letter cases.
class FolderCopy : public ::testing::Test {
protected:
    // Builds app/ with a program, settings, nested reports, a relative link, and "PERFIS" and
    // "Temp" in other letter cases. These check that the top-level skip ignores case.
    void SetUp() override
    {
        app = scratch.Path("app") + "/";
        scratch.Write("app/Vendas.exe", "programa");
        chmod((app + "Vendas.exe").c_str(), 0750);
        scratch.Write("app/Vendas.ini", "[Conexao Default]\r\n");
        scratch.Write("app/Relatorios/Mensal/vendas.rpt", "relatorio");
        scratch.Write("app/PERFIS/jose/Vendas.exe", "copia do jose");
        scratch.Write("app/Temp/rascunho", "rascunho");
        // A "temp" below the top level must still be copied.
        scratch.Write("app/Relatorios/temp/guardado", "guardado");  // only the top level is passed over
        // The link's target is relative, so the copy must keep the same text and not a resolved
        // path.
        fs::create_symlink("Vendas.exe", app + "atalho");
        fs::create_directories(scratch.Path("copy"));
    }

    std::vector<std::string> Copied() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(scratch.Path("copy"))) {
            // Paths are relative to copy, with "@" for links and "/" for folders. is_symlink is
            // tested first because is_directory follows links.
            names.push_back(entry.path().lexically_relative(scratch.Path("copy")).string() + (entry.is_symlink() ? "@"
                                                                                              : entry.is_directory()
                                                                                                  ? "/"
                                                                                                  : ""));
        }
        // Sorted, so the result does not depend on the order directory iteration returns.
        std::sort(names.begin(), names.end());
        return names;
    }

    kit::testing::ScratchFolder scratch;
    std::string app;
};

TEST_F(FolderCopy, TheTopLevelCopyLeavesOutProfilesAndTheScratchFolder)
{
    // An older Vendas.ini in the target must be replaced by the source's.
    scratch.Write("copy/Vendas.ini", "older settings");
    ASSERT_TRUE(Copia_Diretorio(app, scratch.Path("copy"), true));
    // PERFIS and Temp are left out, while Relatorios/temp and the link atalho are copied.
    EXPECT_EQ(Copied(), (std::vector<std::string>{"Relatorios/", "Relatorios/Mensal/", "Relatorios/Mensal/vendas.rpt",
                                                  "Relatorios/temp/", "Relatorios/temp/guardado", "Vendas.exe",
                                                  "Vendas.ini", "atalho@"}));
    EXPECT_EQ(scratch.Read("copy/Vendas.ini"), "[Conexao Default]\r\n") << "overwritten";
    EXPECT_EQ(fs::status(scratch.Path("copy/Vendas.exe")).permissions(), fs::perms(0750)) << "still startable";
    EXPECT_EQ(fs::read_symlink(scratch.Path("copy/atalho")), "Vendas.exe");
}

TEST_F(FolderCopy, BelowTheTopLevelTheWholeFolderIsCopiedIntoTheTarget)
{
    // With topLevel false, the source folder itself lands under the target as copy/Relatorios.
    ASSERT_TRUE(Copia_Diretorio(app + "Relatorios", scratch.Path("copy"), false));
    EXPECT_EQ(Copied(), (std::vector<std::string>{"Relatorios/", "Relatorios/Mensal/", "Relatorios/Mensal/vendas.rpt",
                                                  "Relatorios/temp/", "Relatorios/temp/guardado"}));
}

TEST_F(FolderCopy, ACopyThatFailsIsReportedEvenWhenLaterCopiesSucceed)
{
    // A folder of the target stands where a file of the source goes.
    fs::create_directories(scratch.Path("copy/Vendas.ini/x"));
    // A regular file cannot overwrite the folder at copy/Vendas.ini, so the call must return
    // false.
    EXPECT_FALSE(Copia_Diretorio(app, scratch.Path("copy"), true));
    // Copying went on past the failed entry, so the reports were still copied.
    EXPECT_EQ(scratch.Read("copy/Relatorios/Mensal/vendas.rpt"), "relatorio") << "the other copies are made";
}

// Blank means empty after Trim. A path to a file is refused just like a path to nothing.
TEST_F(FolderCopy, CopiaPastaRefusesMissingFolders)
{
    const struct {
        std::string source;
        std::string target;
        const char* message;
    } cases[] = {
        {"  ", scratch.Path("copy"), "Diretório fonte não pode ficar em branco."},
        {app, " ", "Diretório destino não pode ficar em branco."},
        {scratch.Path("nowhere"), scratch.Path("copy"), "Diretório fonte inexistente."},
        {app + "Vendas.exe", scratch.Path("copy"), "Diretório fonte inexistente."},
    };
    for (const auto& c : cases) {
        try {
            Copia_Pasta(c.source, c.target);
            // Reached only when Copia_Pasta returned instead of throwing.
            ADD_FAILURE() << "no error for " << c.source << " -> " << c.target;
        } catch (const UpdaterError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace torvik
