// The version check on a real database: which components are listed, what the versions
// dialog says about them, in which styles, and what the user's choice leads to.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scratch_folder.h"
#include "settings/registry/registry.h"
#include "support/update_sandbox.h"
#include "versions/formata_versao.h"
#include "versions/local_versions.h"

namespace torvik {
namespace {

using testing::ComponentRow;
using testing::HistoryRow;

// Groups are taken by position, so separators do not matter ("01-002-00345" gives 1.2.345). A
// group with a non-digit counts 0, and a short text leaves its missing groups at 0 ("1" gives
// 1.0.0).
TEST(FormataVersao, ShowsTheGroupsAsNumbers)
{
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"01.002.00345", "1.2.345"},      {"00.000.00000", "0.0.0"},   {"", "0.0.0"},
        {"10.100.10000", "10.100.10000"}, {"01.002", "1.2.0"},         {"1", "1.0.0"},
        {"ab.0c2.00345", "0.0.345"},      {"01-002-00345", "1.2.345"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Formata_Versao(c.stored), c.shown) << c.stored;
    }
}

class VersionCheck : public testing::UpdateSandbox {
protected:
    // Components in every situation the check tells apart; the INI store records some.
    void SetUp() override
    {
        UpdateSandbox::SetUp();
        // Vendas.exe is older locally, Estoque.dll is never recorded, and Relatorio.rpt and
        // Velho.dll match or are newer locally but their files are absent. Atual.dll matches and
        // its file is present. The .tmp and .bat names are absent yet never listed.
        MainDatabase({{"SALVAR_VERSOES_BINARIOS", "0", 0}},
                     {{1, "Vendas.exe", "01.002.00345"},
                      {2, "Estoque.dll", "03.001.00007"},
                      {3, "Relatorio.rpt", "02.000.00001"},
                      {4, "Atual.dll", "01.000.00000"},
                      {5, "ExecTorvik.exe.tmp", "01.000.00001"},
                      {6, "Executar.bat", "01.000.00001"},
                      {7, "Velho.dll", "01.005.00000"}},
                     {{1, "01.002.00340", "2026-10-01", "Correção antiga"},
                      {1, "01.002.00345", "2026-11-10", "Linha 1\r\nLinha 2"},
                      {2, "03.001.00007", "2026-09-15", "Primeira versão"},
                      {7, "01.005.00000", "2025-01-02", "Não listada: mais velha que a local"}});
        // The section is appended to the INI the sandbox already wrote, keeping its connection
        // settings.
        folder.Write("Vendas.ini", folder.Read("Vendas.ini") +
                                       "[Componentes]\r\nVendas.exe=01.002.00340\r\nRelatorio.rpt=02.000.00001\r\n"
                                       "Atual.dll=01.000.00000\r\nExecTorvik.exe.tmp=01.000.00001\r\n"
                                       "Executar.bat=01.000.00001\r\nVelho.dll=02.000.00000\r\n");
        // Only Atual.dll has its file present, so its matching version leaves it unlisted.
        folder.Write("Atual.dll", "em dia");
    }
};

TEST_F(VersionCheck, ListsTheOutdatedComponentsWithTheirHistory)
{
    // Kept to show after the check that the INI file is byte for byte the same.
    const std::string ini = folder.Read("Vendas.ini");
    const auto module = RunCheck(false);
    ASSERT_EQ(user.boxes.size(), 1u) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(user.boxes[0].kind, "versions");
    // For Vendas.exe only the history row newer than the local 01.002.00340 is shown, with its
    // date as day/month/year and each description line indented by a tab and two spaces.
    // Velho.dll's history is older than its local version and is not shown.
    EXPECT_EQ(user.boxes[0].text,
              "  :: Vendas.exe ::\r\n"
              "  Versão Corrente: 1.2.340\r\n"
              "  Nova Versão: 1.2.345\r\n"
              "\r\n"
              "\t10/11/2026\r\n"
              "\tVersão: 1.2.345\r\n"
              "\t  Linha 1\r\n"
              "\t  Linha 2\r\n"
              "\r\n"
              "  :: Estoque.dll ::\r\n"
              "  Versão Corrente: 0.0.0\r\n"
              "  Nova Versão: 3.1.7\r\n"
              "  Novo Componente!\r\n"
              "\r\n"
              "  :: Relatorio.rpt ::\r\n"
              "  Versão Corrente: 2.0.1\r\n"
              "  Nova Versão: 2.0.1\r\n"
              "  Obs.: O arquivo não foi encontrado e será baixado.\r\n"
              "\r\n"
              "  :: Velho.dll ::\r\n"
              "  Versão Corrente: 2.0.0\r\n"
              "  Nova Versão: 2.0.0\r\n"
              "  Obs.: O arquivo não foi encontrado e será baixado.\r\n");
    // Declined: nothing is written, no post-update script; the run goes on.
    EXPECT_EQ(folder.Read("Vendas.ini"), ini);
    EXPECT_EQ(postUpdateScripts, 0);
    EXPECT_TRUE(progress.files.empty());
    EXPECT_EQ(application.exitStatus, ExitStatus::Normal);
    // The main window is closed once even though the user declined.
    EXPECT_EQ(application.mainWindowCloses, 1);
}

TEST_F(VersionCheck, EachPieceHasItsStyleAndColour)
{
    const auto module = RunCheck(false);
    struct Expected {
        std::string text;
        TextStyle style;
        TextColor color;
    };
    // Each piece after the first carries the line break before it; "1.2.345\r\n" also carries the
    // end of its line, which leaves the blank line to the next piece.
    const Expected expected[] = {
        {"  :: Vendas.exe ::", {true, false, true}, TextColor::Navy},
        {"\r\n  Versão Corrente: ", {true, false, false}, TextColor::Blue},
        {"1.2.340", {false, true, false}, TextColor::Blue},
        {"\r\n  Nova Versão: ", {true, false, false}, TextColor::Blue},
        {"1.2.345\r\n", {false, true, false}, TextColor::Blue},
        {"\r\n\t", {true, false, false}, TextColor::Black},
        {"10/11/2026", {true, false, true}, TextColor::Black},
        {"\r\n\tVersão: ", {true, true, false}, TextColor::Black},
        {"1.2.345", {false, true, false}, TextColor::Black},
        {"\r\n\t  Linha 1\r\n\t  Linha 2\r\n", {false, false, false}, TextColor::Black},
    };
    const auto& pieces = user.versions.Pieces();
    // Only the first pieces (Vendas.exe's section) are checked in order; the rest only have to
    // exist.
    ASSERT_GE(pieces.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(pieces[i].text, expected[i].text);
        EXPECT_EQ(pieces[i].style.bold, expected[i].style.bold);
        EXPECT_EQ(pieces[i].style.italic, expected[i].style.italic);
        EXPECT_EQ(pieces[i].style.underline, expected[i].style.underline);
        EXPECT_EQ(pieces[i].color, expected[i].color);
    }
    // The new-component note is looked up anywhere in the text, since its place depends on the
    // sections before it.
    const auto newComponent = std::find_if(
        pieces.begin(), pieces.end(), [](const TextPiece& piece) { return piece.text == "  Novo Componente!\r\n"; });
    ASSERT_NE(newComponent, pieces.end());
    EXPECT_TRUE(newComponent->style.bold && newComponent->style.italic && !newComponent->style.underline);
}

TEST_F(VersionCheck, NothingOutdatedShowsNoDialogAndStillRunsThePostUpdateScript)
{
    // This INI replaces the sandbox's, so the connection keys are written again along with a
    // section matching every server version.
    folder.Write("Vendas.ini", "[Conexao Default]\r\nservidor=" + mainSource + "\r\nbanco de dados=" + mainFile +
                                   "\r\n[Componentes]\r\nVendas.exe=01.002.00345\r\nEstoque.dll=03.001.00007\r\n"
                                   "Relatorio.rpt=02.000.00001\r\nAtual.dll=01.000.00000\r\nVelho.dll=01.005.00000\r\n"
                                   "ExecTorvik.exe.tmp=01.000.00001\r\nExecutar.bat=01.000.00001\r\n");
    // The .tmp and .bat files stay absent yet are not listed, as in the declined case.
    for (const char* present : {"Vendas.exe", "Estoque.dll", "Relatorio.rpt", "Velho.dll"}) {
        folder.Write(present, "presente");
    }
    // With nothing outdated the check shows no box, transfers no file and still runs the
    // post-update script once.
    const auto module = RunCheck(true);
    EXPECT_TRUE(user.boxes.empty()) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(postUpdateScripts, 1);
    EXPECT_TRUE(progress.files.empty());
}

// With the registry as the store, a component never recorded gets "00.000.00000" at
// once; with an INI file without the section, the first component read creates it.
class VersionStores : public testing::UpdateSandbox {};

TEST_F(VersionStores, FirstLooksWriteTheUnrecordedVersion)
{
    MainDatabase({{"SALVAR_VERSOES_BINARIOS", "0", 0}},
                 {{1, "Vendas.exe", "01.000.00000"}, {2, "Outro.dll", "01.000.00000"}}, {}, Store::Registry);
    // Each component read through the registry gets 00.000.00000 written at once, so both end up
    // recorded.
    const auto module = RunCheck(false);
    EXPECT_EQ(Recorded("Vendas.exe", Store::Registry), "00.000.00000");
    EXPECT_EQ(Recorded("Outro.dll", Store::Registry), "00.000.00000");
    ASSERT_EQ(user.boxes.size(), 1u);
    EXPECT_NE(user.boxes[0].text.find("  Versão Corrente: 0.0.0\r\n  Nova Versão: 0.0.0\r\n  Novo Componente!"),
              std::string::npos)
        << user.boxes[0].text;
    // After the check the registry accessor still has the components key open.
    EXPECT_EQ(module->registry->CurrentPath(), "Software\\TORVIK\\Vendas\\Componentes");
}

TEST_F(VersionStores, AnIniFileWithoutTheSectionGetsItFromTheFirstComponent)
{
    MainDatabase({{"SALVAR_VERSOES_BINARIOS", "0", 0}},
                 {{1, "Vendas.exe", "01.000.00000"}, {2, "Outro.dll", "01.000.00000"}});
    // The first read finds no section and writes Vendas.exe=00.000.00000, which creates it;
    // Outro.dll is then read from an existing section and nothing is written for it.
    const auto module = RunCheck(false);
    EXPECT_EQ(Recorded("Vendas.exe"), "00.000.00000");
    EXPECT_EQ(Recorded("Outro.dll"), "(none)");  // the section exists now: an absent key reads ""
    ASSERT_EQ(user.boxes.size(), 1u);
    // An empty recorded version still shows as 0.0.0 in the dialog.
    EXPECT_NE(user.boxes[0].text.find(":: Outro.dll ::\r\n  Versão Corrente: 0.0.0"), std::string::npos);
}

// The INI store is read once for many components, yet every read sees the file as it is
// on disk: replaced or edited by someone else, removed, or written by the store itself.
TEST(IniVersionStore, EachReadSeesTheFileAsItIsNow)
{
    struct Change {
        const char* what;
        void (*apply)(const std::string& file);
        const char* expected;  // Vendas.exe's version read after the change
    };
    // Each change defeats the cached identity a different way: a rename gives a new inode, a
    // longer write changes the size, and removal makes stat fail.
    const Change changes[] = {
        {"replaced by another file",
         [](const std::string& file) {
             std::ofstream(file + ".new") << "[Componentes]\r\nVendas.exe=02.000.00002\r\n";
             std::filesystem::rename(file + ".new", file);
         },
         "02.000.00002"},
        {"edited in place, longer",
         [](const std::string& file) {
             // One digit longer than the earlier value, so the size differs even when the change
             // time falls in the same tick.
             std::ofstream(file, std::ios::trunc) << "[Componentes]\r\nVendas.exe=03.000.000003\r\n";
         },
         "03.000.000003"},
        {"removed (the first look writes the unrecorded version)",
         [](const std::string& file) { std::filesystem::remove(file); }, "00.000.00000"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        kit::testing::ScratchFolder folder;
        const std::string file = folder.Write("Vendas.ini", "[Componentes]\r\nVendas.exe=01.000.00001\r\n");
        IniFile ini(file);
        TRegistry registry;
        LocalVersions store(&ini, registry, "Vendas");
        // These two reads fill the cache before the change; the absent Outro.dll reads "" and
        // writes nothing, because the section exists.
        EXPECT_EQ(store.Read("Vendas.exe"), "01.000.00001");
        EXPECT_EQ(store.Read("Outro.dll"), "");
        change.apply(file);
        EXPECT_EQ(store.Read("Vendas.exe"), change.expected);
        // Record drops the cached copy, so the next read sees the store's own write whatever the
        // file's identity.
        store.Record("Vendas.exe", "04.000.00004");
        EXPECT_EQ(store.Read("Vendas.exe"), "04.000.00004");
    }
}

}  // namespace
}  // namespace torvik
