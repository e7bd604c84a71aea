// From the updater's start to the application launched, when nothing needs updating: the
// real ExecTorvik against a SQLite central database of 10 and of 1,000 components, all
// recorded and present, in console mode and with its windows on a display (Xvfb). Beside
// it, in the same run, the same application started directly: what a user waits for
// without the updater.
//
//   torvik_launch_bench [RUNS]      (default 15; the median of the runs is printed)

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "odbc_data_sources.h"
#include "scratch_folder.h"
#include "support/started_program.h"
#include "support/vendas_database.h"
#include "support/x_display.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Environment = std::map<std::string, std::string>;

// Milliseconds from starting the program in the folder to the application's started.txt
// appearing there; the program's output is dropped. Throws when the application does not
// start within 20 s.
double MillisecondsToLaunch(const std::string& program, const std::vector<std::string>& arguments,
                            const Environment& environment, const std::string& folder)
{
    const std::string started = folder + "/started.txt";
    fs::remove(started);
    std::vector<std::string> argumentTexts = {program};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentTexts;
    for (const auto& [name, value] : environment) {
        environmentTexts.push_back(name + "=" + value);
    }
    std::vector<char*> argv, envp;
    for (std::string& text : argumentTexts) {
        argv.push_back(text.data());
    }
    for (std::string& text : environmentTexts) {
        envp.push_back(text.data());
    }
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());  // as a shortcut starts it
    const auto start = Clock::now();
    pid_t pid = -1;
    const int failure = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0) {
        throw std::runtime_error("cannot start " + program);
    }
    const auto deadline = start + std::chrono::seconds(20);
    while (!fs::exists(started) && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const auto launched = Clock::now();
    waitpid(pid, nullptr, 0);
    if (!fs::exists(started)) {
        throw std::runtime_error(program + " did not launch the application within 20 s");
    }
    return std::chrono::duration<double, std::milli>(launched - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// An application folder with the updater, the stand-in application and the components,
// every one recorded at the central database's version.
class UpToDateFolder {
public:
    UpToDateFolder(int components, kit::testing::OdbcDataSources& sources) : app_(scratch_.Path("app"))
    {
        fs::create_directories(app_);
        fs::copy_file(EXEC_TORVIK_PATH, app_ + "/ExecTorvik");
        for (const char* folder : {"home", "config", "registry", "runtime"}) {
            fs::create_directories(scratch_.Path(folder));
        }
        fs::permissions(scratch_.Path("runtime"), fs::perms::owner_all);
        const std::string dataSource = torvik::testing::NewDataSourceName();
        const std::string file = scratch_.Path("vendas.db");
        sources.AddSqlite(dataSource, file);
        torvik::testing::CreateParameters(dataSource, file,
                                          {{"SALVAR_VERSOES_BINARIOS", "0", 0}, {"USAR_FTP", "0", 0}});
        std::vector<torvik::testing::ComponentRow> rows = {{1, "Vendas.exe", "01.000.00001"}};
        std::string recorded = "Vendas.exe=01.000.00001\r\n";
        for (int c = 2; c <= components; ++c) {
            const std::string name = "Componente" + std::to_string(c) + ".dll";
            rows.push_back({c, name, "01.000.00001"});
            recorded += name + "=01.000.00001\r\n";
            scratch_.Write("app/" + name, "component " + name);
        }
        torvik::db::Connection connection;
        torvik::testing::Connect(connection, dataSource, file);
        torvik::testing::CreateComponents(connection, rows, {});
        scratch_.Write("app/Vendas.ini",
                       torvik::testing::IniSection("Default", dataSource, file) + "[Componentes]\r\n" + recorded);
        scratch_.Write("app/Vendas.exe", torvik::testing::kRecordingProgram);
        fs::permissions(app_ + "/Vendas.exe", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    }

    const std::string& App() const { return app_; }

    // What the updater's own settings need: a home, configuration and registry folders.
    Environment Settings() const
    {
        return {{"HOME", scratch_.Path("home")},
                {"XDG_CONFIG_HOME", scratch_.Path("config")},
                {"XDG_RUNTIME_DIR", scratch_.Path("runtime")},
                {"TORVIK_REGISTRY_DIR", scratch_.Path("registry")},
                {"PATH", "/usr/bin:/bin"}};
    }
    std::string Runtime() const { return scratch_.Path("runtime"); }

private:
    kit::testing::ScratchFolder scratch_;
    std::string app_;
};

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    try {
        kit::testing::OdbcDataSources sources;
        const torvik::testing::XDisplay display;
        if (!display.Available()) {
            std::printf("no display: %s; the runs with windows are left out\n", display.Problem().c_str());
        }
        for (const int components : {10, 1000}) {
            const UpToDateFolder folder(components, sources);
            Environment console = folder.Settings();
            console["TORVIK_UI"] = "console";
            console.merge(sources.Environment());
            Environment windows;
            if (display.Available()) {
                windows = display.Environment(folder.Runtime());
                windows.merge(folder.Settings());
                windows.merge(sources.Environment());
            }
            std::vector<double> direct, updaterConsole, updaterWindows;
            for (int run = 0; run < runs; ++run) {
                // Interleaved, so that the machine's load weighs on each alike.
                direct.push_back(
                    MillisecondsToLaunch(folder.App() + "/Vendas.exe", {"1"}, folder.Settings(), folder.App()));
                updaterConsole.push_back(
                    MillisecondsToLaunch(folder.App() + "/ExecTorvik", {"Vendas", "1"}, console, folder.App()));
                if (display.Available()) {
                    updaterWindows.push_back(
                        MillisecondsToLaunch(folder.App() + "/ExecTorvik", {"Vendas", "1"}, windows, folder.App()));
                }
            }
            std::printf(
                "%4d components, nothing to update (median of %d): the application started directly %.1f ms; "
                "through ExecTorvik %.1f ms in console mode",
                components, runs, Median(direct), Median(updaterConsole));
            if (display.Available()) {
                std::printf(", %.1f ms with its windows on a display (Xvfb)", Median(updaterWindows));
            }
            std::printf("\n");
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "torvik_launch_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
