// The version check of many components with their histories: milliseconds from reading
// the component table to the versions dialog filled, on SQLite, with the time spent
// filling and showing the dialog (on Qt's offscreen platform) apart.
//
//   torvik_version_check_bench [COMPONENTS] [HISTORY_ROWS]      (default: 1000 10)

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "odbc_data_sources.h"
#include "scratch_folder.h"
#include "settings/ini_file.h"
#include "settings/registry/registry.h"
#include "support/vendas_database.h"
#include "ui/frm_exibe_versoes.h"
#include "versions/version_check.h"

namespace {

using Clock = std::chrono::steady_clock;

// Converts a clock duration to fractional milliseconds.
double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Fills the real dialog with the text, as the screen's dialog does before it is shown.
class DialogFiller : public torvik::UserInteraction {
public:
    void ShowError(const std::string&) override {}
    void ShowInformation(const std::string&) override {}
    bool AskYesNo(const std::string&) override { return false; }
    bool AskOkCancel(const std::string&) override { return false; }
    // Fills and shows the dialog, then declines, so the check finishes right after the dialog; the
    // time and the line count are kept for the report.
    bool ShowVersions(const torvik::StyledText& text) override
    {
        const auto start = Clock::now();
        torvik::TfrmExibe_versoes dialog;
        dialog.SetText(text);
        dialog.show();  // laid out and drawn, as the user sees it
        // Lets the dialog lay itself out and paint before the time is taken.
        QApplication::processEvents();
        lines = dialog.TextLineCount();
        filling = Clock::now() - start;
        return false;
    }
    Clock::duration filling{};
    int lines = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    // Text that is not a number reads as 0 through atoi; at least 1 component and 0 history rows
    // are used.
    const int components = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int historyRows = argc > 2 ? std::max(0, std::atoi(argv[2])) : 10;
    // Set before the QApplication is built, since Qt picks its platform while it is built.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt sees only the program name, so the bench's own arguments never reach Qt's option parsing.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    try {
        kit::testing::ScratchFolder scratch;
        kit::testing::OdbcDataSources sources;
        setenv("TORVIK_REGISTRY_DIR", scratch.Path("registry").c_str(), 1);
        const std::string file = scratch.Path("vendas.db");
        sources.AddSqlite("TorvikBenchVersoes", file);
        torvik::db::Connection connection;
        torvik::testing::Connect(connection, "TorvikBenchVersoes", file);
        torvik::testing::CreateComponents(connection, {}, {});
        // The keys a central database has on these tables.
        connection.Execute("CREATE UNIQUE INDEX componentes_nome ON FW_COMPONENTES_DESKTOP (Nome_Componente_Desktop)");
        connection.Execute(
            "CREATE UNIQUE INDEX versoes_chave ON FW_Versoes_Componentes_Desktop (Cod_Componente_Desktop, "
            "Versao_Componente_Desktop)");
        std::string ini = "[Componentes]\r\n";
        // One transaction around all the inserts, so SQLite commits once rather than once per row.
        connection.Execute("BEGIN");
        for (int c = 1; c <= components; ++c) {
            const std::string name = "Componente" + std::to_string(c) + ".dll";
            // The server version is 01.000.(10000 + history rows), e.g. "01.000.10010" for 10
            // rows, matching the newest history row.
            connection.Execute("INSERT INTO FW_COMPONENTES_DESKTOP VALUES (" + std::to_string(c) + ", '" + name +
                               "', '01.000." + std::to_string(10000 + historyRows) + "')");
            for (int h = 1; h <= historyRows; ++h) {
                // History rows get versions 01.000.10001 up to 01.000.(10000 + rows). The day in
                // the date is 10 + h % 18, always between 10 and 27, and each description has two
                // lines.
                connection.Execute("INSERT INTO FW_Versoes_Componentes_Desktop VALUES (" + std::to_string(c) +
                                   ", '01.000." + std::to_string(10000 + h) + "', '2026-11-" +
                                   std::to_string(10 + h % 18) + "', 'Alteração " + std::to_string(h) +
                                   " do componente.\r\nSegunda linha da descrição.')");
            }
            // Every component is recorded locally as 01.000.10000, lower as text than all its
            // history versions, so each is outdated.
            ini += name + "=01.000.10000\r\n";
        }
        connection.Execute("COMMIT");
        scratch.Write("Vendas.ini", ini);

        // A non-null IniFile makes LocalVersions use the INI file as the store, not the registry.
        torvik::IniFile store(scratch.Path("Vendas.ini"));
        torvik::TRegistry registry;
        torvik::LocalVersions versions(&store, registry, "Vendas");
        torvik::db::Table table(connection, "FW_COMPONENTES_DESKTOP");
        DialogFiller user;
        torvik::UpdateList list;
        // The timed span is the whole check; DialogFiller measures its own part inside it.
        const auto start = Clock::now();
        torvik::CheckVersions(table, connection, versions, scratch.Folder(), user, list);
        const auto total = Clock::now() - start;
        std::printf(
            "version check of %d components x %d history rows: %.0f ms from the first row read to the dialog "
            "filled (%d lines), of which %.0f ms filling and showing the dialog; %zu listed\n",
            components, historyRows, Milliseconds(total), user.lines, Milliseconds(user.filling), list.names.size());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "torvik_version_check_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
