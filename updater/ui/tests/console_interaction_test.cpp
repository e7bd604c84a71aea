#include "ui/console_interaction.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/recording_interaction.h"
#include "ui/console_progress.h"

namespace torvik {
namespace {

// Runs what a test does with a console interaction and returns what it printed.
template <typename Body>
std::string Printed(const std::string& answers, Body body)
{
    FILE* file = std::tmpfile();
    {
        ConsoleInteraction console(answers, file);
        body(console);
    }
    std::rewind(file);
    std::string text;
    char chunk[256];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
        text.append(chunk, n);
    }
    std::fclose(file);
    return text;
}

TEST(ConsoleInteraction, BoxesAreLinesWithTheirKind)
{
    EXPECT_EQ(Printed("",
                      [](UserInteraction& ui) {
                          ui.ShowError("Falha\r\n\r\nsem conexão");
                          ui.ShowInformation("Linha 1\r\nLinha 2\r\n");
                      }),
              "ERROR: Falha\n\nsem conexão\nINFO: Linha 1\nLinha 2\n");
}

TEST(ConsoleInteraction, QuestionsTakeTheListedAnswersThenNo)
{
    std::vector<bool> answers;
    const std::string printed = Printed("no, YES,y,maybe", [&](UserInteraction& ui) {
        for (int i = 0; i < 5; ++i) {
            answers.push_back(ui.AskYesNo("Continuar?"));
        }
    });
    EXPECT_EQ(answers, (std::vector<bool>{false, true, true, false, false}));
    EXPECT_EQ(printed,
              "CONFIRM: Continuar? -> no\nCONFIRM: Continuar? -> yes\nCONFIRM: Continuar? -> yes\n"
              "CONFIRM: Continuar? -> no\nCONFIRM: Continuar? -> no\n");
}

TEST(ConsoleInteraction, RequestsTakeOkOrCancel)
{
    std::vector<bool> answers;
    const std::string printed = Printed("OK,yes", [&](UserInteraction& ui) {
        for (int i = 0; i < 3; ++i) {
            answers.push_back(ui.AskOkCancel("Please insert disk 2 and click OK to continue."));
        }
    });
    EXPECT_EQ(answers, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(printed,
              "CONFIRM: Please insert disk 2 and click OK to continue. -> ok\n"
              "CONFIRM: Please insert disk 2 and click OK to continue. -> cancel\n"
              "CONFIRM: Please insert disk 2 and click OK to continue. -> cancel\n");
}

// A value read from a file may hold any byte: the line carries the whole text, with the
// control characters that would hide or garble it written out.
TEST(ConsoleInteraction, LinesCarryTheWholeTextWithControlCharactersEscaped)
{
    using namespace std::string_literals;
    const struct {
        std::string text;
        std::string printed;
    } cases[] = {
        {"servidor \"SRV\0X\" e motivo"s, "ERROR: servidor \"SRV\\x00X\" e motivo\n"},
        {"a\rb\x1b[2Jc\x7f"s, "ERROR: a\\x0Db\\x1B[2Jc\\x7F\n"},
        {"\tcoluna\r\nlinha\n"s, "ERROR: \tcoluna\nlinha\n"},
        {"\0"s, "ERROR: \\x00\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Printed("", [&](UserInteraction& ui) { ui.ShowError(c.text); }), c.printed);
    }
    EXPECT_EQ(Printed("", [](UserInteraction& ui) { ui.ShowDiagnosis("settings looked for in: x"); }),
              "NOTE: settings looked for in: x\n");
}

// On a terminal the transfer is one line per file, rewritten as the percentage moves; the
// progress window gets every call all the same.
TEST(ConsoleProgress, OneLinePerFileFollowsThePercentage)
{
    testing::RecordingProgress window;
    FILE* file = std::tmpfile();
    {
        ConsoleProgress progress(window, file);
        progress.ShowFile("Vendas.exe", "Atualizando \"Vendas.exe\"");
        for (const uint64_t done : {10, 20, 500, 999, 1000}) {
            progress.ShowBytes(done, 1000);
        }
        progress.ShowBytes(7, 0);  // no size known: the line stays
        progress.ShowFile("Estoque.dll", "Atualizando \"Estoque.dll\"");
        progress.Hide();
    }
    std::rewind(file);
    std::string printed;
    char chunk[256];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
        printed.append(chunk, n);
    }
    std::fclose(file);
    EXPECT_EQ(printed,
              "\rAtualizando \"Vendas.exe\"   0%\rAtualizando \"Vendas.exe\"   1%\rAtualizando \"Vendas.exe\"   2%"
              "\rAtualizando \"Vendas.exe\"  50%\rAtualizando \"Vendas.exe\"  99%\rAtualizando \"Vendas.exe\" 100%\n"
              "\rAtualizando \"Estoque.dll\"   0%\n");
    EXPECT_EQ(window.files, (std::vector<std::string>{"Vendas.exe", "Estoque.dll"}));
    EXPECT_EQ(window.bytes[0].size(), 6u);
    EXPECT_EQ(window.hides, 1);
}

}  // namespace
}  // namespace torvik
