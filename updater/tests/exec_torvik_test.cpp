// ExecTorvik as users start it, on a machine without a display: from the settings to the
// application launched.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "launch/per_user_copy.h"
#include "odbc_data_sources.h"
#include "platform/database/database.h"
#include "postgres_server.h"
#include "run_program.h"
#include "scratch_folder.h"
#include "settings/cipher/deployment.h"
#include "settings/ini_file.h"
#include "support/ftp_server.h"
#include "support/picture_colours.h"
#include "support/started_program.h"
#include "support/vendas_database.h"
#include "support/x_display.h"

namespace torvik {
namespace {

namespace fs = std::filesystem;

// The updater copied into its own application folder, with a home, settings and
// registry folders of its own, all empty.
class InstalledUpdater : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(scratch.Path("app"));
        fs::copy_file(EXEC_TORVIK_PATH, scratch.Path("app/ExecTorvik"));
        fs::copy_file(std::string(REGEDIT_FOLDER) + "regedit", scratch.Path("app/regedit"));
        for (const char* folder : {"home", "config", "registry", "runtime"}) {
            fs::create_directories(scratch.Path(folder));
        }
        fs::permissions(scratch.Path("runtime"), fs::perms::owner_all);
    }

    kit::testing::ProgramRun Run(const std::vector<std::string>& arguments,
                                 std::map<std::string, std::string> environment = {{"TORVIK_UI", "console"}})
    {
        environment.merge(std::map<std::string, std::string>{
            {"PATH", "/usr/bin:/bin"},
            {"HOME", scratch.Path("home")},
            {"XDG_CONFIG_HOME", scratch.Path("config")},
            {"XDG_RUNTIME_DIR", scratch.Path("runtime")},
            {"TORVIK_REGISTRY_DIR", scratch.Path("registry")},
        });
        environment.merge(sources.Environment());
        return kit::testing::RunProgram(scratch.Path("app/ExecTorvik"), arguments, environment);
    }

    // The application the updater launches: a stand-in that writes what it was given.
    void InstallApplication(const std::string& folder = "app")
    {
        chmod(scratch.Write(folder + "/Vendas.exe", testing::kRecordingProgram).c_str(), 0755);
    }

    // What the application was started with ("[argument]" lines and its working folder),
    // once it wrote it; "" when it was not started.
    std::string Launched(const std::string& folder = "app") const
    {
        return testing::WaitForFile(scratch.Path(folder + "/started.txt"));
    }

    // A central database (SQLite) with the parameters, components and history, named in
    // app/Vendas.ini; the versions recorded here go after it.
    void CentralDatabase(const std::vector<testing::ParameterRow>& parameters,
                         const std::vector<testing::ComponentRow>& components,
                         const std::vector<testing::HistoryRow>& history = {}, const std::string& recorded = "")
    {
        const std::string dataSource = testing::NewDataSourceName();
        const std::string file = scratch.Path("vendas.db");
        fs::remove(file);
        sources.AddSqlite(dataSource, file);
        testing::CreateParameters(dataSource, file, parameters);
        db::Connection connection;
        testing::Connect(connection, dataSource, file);
        testing::CreateComponents(connection, components, history);
        scratch.Write("app/Vendas.ini",
                      testing::IniSection("Default", dataSource, file) + "[Componentes]\r\n" + recorded);
    }

    // Every file below the scratch folder, by its path there.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(scratch.Folder())) {
            if (!entry.is_directory()) {
                files.push_back(fs::relative(entry.path(), scratch.Folder()).string());
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    kit::testing::ScratchFolder scratch;
    kit::testing::OdbcDataSources sources;
};

void EmptyComponentTables(const std::string& dataSource, const std::string& file)
{
    db::Connection connection;
    testing::Connect(connection, dataSource, file);
    testing::CreateComponents(connection, {}, {});
}

const std::vector<testing::ParameterRow> kSharedFolder = {{"SALVAR_VERSOES_BINARIOS", "0", 0}, {"USAR_FTP", "0", 0}};

constexpr const char* kNotFound =
    "ERROR: Erro de inicialização. O módulo Vendas.exe não foi encontrado. Favor contactar os Administradores do "
    "Sistema.\n";

TEST_F(InstalledUpdater, WithoutArgumentsShowsTheUsageBoxAndWritesNothing)
{
    const kit::testing::ProgramRun run = Run({});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors,
              "INFO: Não foi passado nenhum Parâmetro.\n"
              "1º -> Nome da Aplicacao no RegEdit (é o mesmo do .exe) (Obrigatório)\n"
              "2º -> Parâmetro de Inicializacao do Sistema Chamado (Obrigatório)\n"
              "3º -> O valor \"P\" Indica se usará FTP Passive(Opcional)\n"
              "-p -> O valor \"MULT\" indica que serão multiplos usuários (um .exe por usuário) (Opcional)\n");
    EXPECT_EQ(Files(), (std::vector<std::string>{"app/ExecTorvik", "app/regedit"}));
}

// Over ssh or from cron DISPLAY often names a display that cannot be opened: the run
// goes on in console mode, and with TORVIK_UI=console the display is never tried.
TEST_F(InstalledUpdater, ADisplayThatCannotBeOpenedMeansConsoleMode)
{
    const std::map<std::string, std::string> environments[] = {
        {{"DISPLAY", ":97"}},
        {{"DISPLAY", ":97"}, {"QT_QPA_PLATFORM", "xcb"}},
        {{"DISPLAY", ":97"}, {"TORVIK_UI", "console"}, {"QT_QPA_PLATFORM", "xcb"}},
        {{"WAYLAND_DISPLAY", "wayland-97"}},
    };
    for (const auto& environment : environments) {
        const kit::testing::ProgramRun run = Run({}, environment);
        EXPECT_EQ(run.exitCode, 2) << environment.begin()->second;
        EXPECT_EQ(run.errors.rfind("INFO: Não foi passado nenhum Parâmetro.\n", 0), 0u) << run.errors;
        EXPECT_EQ(run.errors.find("QT:"), std::string::npos) << run.errors;
    }
}

TEST_F(InstalledUpdater, AnswersHelpAndVersionAloneBeforeAnythingElseHappens)
{
    for (const char* question : {"--help", "--version"}) {
        SCOPED_TRACE(question);
        const kit::testing::ProgramRun run = Run({question});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.errors, "") << "no message box";
        EXPECT_EQ(
            run.output.rfind(question == std::string("--help") ? "usage: ExecTorvik AppName InitParam [P] [-p MULT]\n"
                                                               : "ExecTorvik (Torvik kit) ",
                             0),
            0u)
            << run.output;
        if (question == std::string("--help")) {
            EXPECT_NE(run.output.find("4  the run reached its end, but a component could not be updated"),
                      std::string::npos)
                << "the exit statuses of a run are listed";
        }
        EXPECT_EQ(Files(), (std::vector<std::string>{"app/ExecTorvik", "app/regedit"})) << "no registry key written";
    }
    // Anywhere else, or with more arguments, they are what the updater's command line makes
    // of them: here an application name.
    const kit::testing::ProgramRun asName = Run({"--help", "123"});
    EXPECT_EQ(asName.output, "");
    EXPECT_NE(asName.errors, "");
}

// Nothing outdated: no question, the post-update script runs (an exit code of 1 counts
// as a run) and is deleted, and the application starts with its parameter in its folder.
TEST_F(InstalledUpdater, NothingOutdatedRunsTheScriptAndLaunchesTheApplication)
{
    CentralDatabase({{"SALVAR_VERSOES_BINARIOS", "0", 0}}, {{1, "Vendas.exe", "01.000.00001"}}, {},
                    "Vendas.exe=01.000.00001\r\n");
    InstallApplication();
    const std::string ini = scratch.Read("app/Vendas.ini");
    scratch.Write("app/Executar.bat", "echo \"$(pwd)\" > \"$(dirname \"$0\")/script.txt\"\nexit 1\n");
    const kit::testing::ProgramRun run = Run({"Vendas", "123 \"um dois\"", "P"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(Launched(), "[123]\n[um dois]\n" + scratch.Path("app") + "\n");
    EXPECT_EQ(scratch.Read("app/script.txt"), fs::current_path().string() + "\n") << "the updater's working folder";
    EXPECT_FALSE(fs::exists(scratch.Path("app/Executar.bat")));
    EXPECT_EQ(scratch.Read("app/Vendas.ini"), ini);
}

TEST_F(InstalledUpdater, AMissingSystemParameterEndsWithTheCriticalBox)
{
    const std::string dataSource = testing::NewDataSourceName();
    const std::string file = scratch.Path("vendas.db");
    sources.AddSqlite(dataSource, file);
    testing::CreateParameters(dataSource, file, {{"USAR_FTP", "1", 0}});
    scratch.Write("app/Vendas.ini", testing::IniSection("Default", dataSource, file));
    const kit::testing::ProgramRun run = Run({"Vendas", "1"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors,
              "ERROR: Ocorreu um erro crítico e o sistema não poderá ser executado. Favor Contactar o Suporte "
              "Técnico.\n\n'<parametro não-existente>' is not a valid integer value\n");
}

TEST_F(InstalledUpdater, ImportsRegistroRegWhenNoSettingsAreFound)
{
    const std::string dataSource = testing::NewDataSourceName();
    const std::string file = scratch.Path("vendas.db");
    sources.AddSqlite(dataSource, file);
    testing::CreateParameters(dataSource, file, {{"SALVAR_VERSOES_BINARIOS", "0", 0}});
    EmptyComponentTables(dataSource, file);
    // The registry file is looked for in the working folder, which is the scratch folder.
    InstallApplication();
    scratch.Write("Registro.reg",
                  "Windows Registry Editor Version 5.00\r\n\r\n"
                  "[HKEY_CURRENT_USER\\Software\\TORVIK\\Vendas\\Conexao Default]\r\n"
                  "\"Servidor\"=\"" +
                      dataSource + "\"\r\n\"Banco de Dados\"=\"" + file + "\"\r\n");
    const std::filesystem::path previous = fs::current_path();
    fs::current_path(scratch.Folder());
    const kit::testing::ProgramRun run = Run({"Vendas", "1"});
    fs::current_path(previous);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(fs::exists(scratch.Path("registry/user.reg")));
    EXPECT_EQ(Launched(), "[1]\n" + scratch.Path("app") + "\n");
}

// A run in console mode lists the outdated components as the dialog's text, fetches them
// from the source the parameters choose and records their versions; a second run then
// has nothing to list.
TEST_F(InstalledUpdater, UpdatesOutdatedComponentsFromEachSourceAndThenListsNothing)
{
    // The application arrives as a plain file and must still start; the script is
    // delivered as a component too.
    const std::string vendas = testing::kRecordingProgram + ("# " + std::string(200000, 'v') + "\n");
    const std::string estoque = std::string("\0\r\n\x1a", 4) + std::string(70000, 'e');
    const std::string script = "echo ok > \"$(dirname \"$0\")/script.txt\"\n";
    scratch.Write("rede/versoes/Vendas.exe", vendas);
    scratch.Write("rede/versoes/Estoque.dll", estoque);
    scratch.Write("rede/versoes/Executar.bat", script);
    testing::FtpServer ftp({{"torvik", "s3nha", scratch.Path("rede")}});
    const struct {
        const char* source;
        std::vector<testing::ParameterRow> parameters;
    } cases[] = {
        {"binaries database", {{"SALVAR_VERSOES_BINARIOS", "1", 0}}},
        {"FTP",
         {{"SALVAR_VERSOES_BINARIOS", "0", 0},
          {"USAR_FTP", "1", 0},
          {"FTP_ARQUIVOS_COMPARTILHADOS_SERVIDOR", ftp.Host(), 0},
          {"FTP_ARQUIVOS_COMPARTILHADOS_LOGIN", "torvik", 0},
          {"FTP_ARQUIVOS_COMPARTILHADOS_SENHA", "s3nha", 0},
          {"FTP_DIR_VERSOES_COMPONENTES_DESKTOP", "/versoes", 0}}},
        {"shared folder",
         {{"SALVAR_VERSOES_BINARIOS", "0", 0},
          {"USAR_FTP", "0", 0},
          {"RAIZ_DIRETORIO_COMPARTILHADO", scratch.Path("rede"), 0},
          {"DIRETORIO_COMPARTILHADO_VERSOES", "versoes", 0}}},
    };
    const fs::path previous = fs::current_path();
    fs::current_path(scratch.Path("app"));  // the shared folder's copies land in the working folder
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        for (const char* file : {"app/Vendas.ini", "app/Vendas.exe", "app/Estoque.dll", "app/script.txt",
                                 "app/started.txt", "vendas.db", "binarios.db"}) {
            fs::remove(scratch.Path(file));
        }
        const std::string dataSource = testing::NewDataSourceName();
        const std::string file = scratch.Path("vendas.db");
        sources.AddSqlite(dataSource, file);
        testing::CreateParameters(dataSource, file, c.parameters);
        {
            db::Connection connection;
            testing::Connect(connection, dataSource, file);
            testing::CreateComponents(connection,
                                      {{1, "Vendas.exe", "01.002.00345"},
                                       {2, "Estoque.dll", "03.001.00007"},
                                       {3, "Executar.bat", "01.000.00001"}},
                                      {{1, "01.002.00345", "2026-11-10", "Correção no cálculo de descontos."}});
        }
        std::string ini = testing::IniSection("Default", dataSource, file);
        const std::string binaries = testing::NewDataSourceName();
        sources.AddSqlite(binaries, scratch.Path("binarios.db"));
        db::Connection connection;
        testing::Connect(connection, binaries, scratch.Path("binarios.db"));
        testing::CreateContents(connection, {{1, 105, vendas, 0}, {2, 105, estoque, 0}, {3, 105, script, 0}});
        ini += testing::IniSection("Binarios", binaries, scratch.Path("binarios.db"));
        scratch.Write("app/Vendas.ini", ini + "[Componentes]\r\nVendas.exe=01.002.00340\r\n");

        const kit::testing::ProgramRun first =
            Run({"Vendas", "1"}, {{"TORVIK_UI", "console"}, {"TORVIK_ANSWERS", "yes"}});
        EXPECT_EQ(first.exitCode, 0) << first.errors;
        EXPECT_EQ(first.errors,
                  "CONFIRM:   :: Vendas.exe ::\n"
                  "  Versão Corrente: 1.2.340\n"
                  "  Nova Versão: 1.2.345\n"
                  "\n"
                  "\t10/11/2026\n"
                  "\tVersão: 1.2.345\n"
                  "\t  Correção no cálculo de descontos.\n"
                  "\n"
                  "  :: Estoque.dll ::\n"
                  "  Versão Corrente: 0.0.0\n"
                  "  Nova Versão: 0.0.0\n"
                  "  Novo Componente!\n"
                  "\n"
                  "  :: Executar.bat ::\n"
                  "  Versão Corrente: 0.0.0\n"
                  "  Nova Versão: 0.0.0\n"
                  "  Novo Componente! -> yes\n");
        EXPECT_TRUE(scratch.Read("app/Vendas.exe") == vendas);
        EXPECT_TRUE(scratch.Read("app/Estoque.dll") == estoque);
        const IniFile versions(scratch.Path("app/Vendas.ini"));
        EXPECT_EQ(versions.ReadString("Componentes", "Vendas.exe"), "01.002.00345");
        EXPECT_EQ(versions.ReadString("Componentes", "Estoque.dll"), "03.001.00007");
        EXPECT_EQ(versions.ReadString("Componentes", "Executar.bat"), "01.000.00001");
        EXPECT_EQ(scratch.Read("app/script.txt"), "ok\n") << "the delivered script ran";
        EXPECT_FALSE(fs::exists(scratch.Path("app/Executar.bat"))) << "and was deleted";
        EXPECT_NE(fs::status(scratch.Path("app/Vendas.exe")).permissions() & fs::perms::owner_exec, fs::perms::none);
        EXPECT_EQ(fs::status(scratch.Path("app/Estoque.dll")).permissions() & fs::perms::owner_exec, fs::perms::none);
        EXPECT_EQ(Launched(), "[1]\n" + scratch.Path("app") + "\n");

        // The script, run and gone, is not fetched again.
        fs::remove(scratch.Path("app/started.txt"));
        const kit::testing::ProgramRun second = Run({"Vendas", "1"}, {{"TORVIK_UI", "console"}});
        EXPECT_EQ(second.exitCode, 0);
        EXPECT_EQ(second.errors, "");
        EXPECT_EQ(Launched(), "[1]\n" + scratch.Path("app") + "\n");
    }
    fs::current_path(previous);
}

// Declining the versions dialog changes nothing and runs no script, and the application
// is launched all the same.
TEST_F(InstalledUpdater, DecliningChangesNothingRunsNoScriptAndStillLaunches)
{
    scratch.Write("rede/versoes/Estoque.dll", "new");
    CentralDatabase({{"SALVAR_VERSOES_BINARIOS", "0", 0},
                     {"USAR_FTP", "0", 0},
                     {"RAIZ_DIRETORIO_COMPARTILHADO", scratch.Path("rede"), 0},
                     {"DIRETORIO_COMPARTILHADO_VERSOES", "versoes", 0}},
                    {{2, "Estoque.dll", "03.001.00007"}}, {}, "Estoque.dll=03.001.00006\r\n");
    InstallApplication();
    scratch.Write("app/Estoque.dll", "old");
    scratch.Write("app/Executar.bat", "echo ran > \"$(dirname \"$0\")/script.txt\"\n");
    const std::string ini = scratch.Read("app/Vendas.ini");
    const kit::testing::ProgramRun run = Run({"Vendas", "7"}, {{"TORVIK_UI", "console"}, {"TORVIK_ANSWERS", "no"}});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.errors.find(":: Estoque.dll ::"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.substr(run.errors.size() - 7), " -> no\n") << "the only line is the question";
    EXPECT_EQ(Launched(), "[7]\n" + scratch.Path("app") + "\n");
    EXPECT_EQ(scratch.Read("app/Estoque.dll"), "old");
    EXPECT_EQ(scratch.Read("app/Vendas.ini"), ini);
    EXPECT_TRUE(fs::exists(scratch.Path("app/Executar.bat")));
    EXPECT_FALSE(fs::exists(scratch.Path("app/script.txt")));
}

// An application that is missing here is fetched when the component table lists it, even
// when the user declined the list, and then started; one that is not listed gives the
// box. Either way the run ends.
TEST_F(InstalledUpdater, AMissingApplicationIsFetchedWhenListedOtherwiseReported)
{
    chmod(scratch.Write("rede/versoes/Vendas.exe", testing::kRecordingProgram).c_str(), 0644);
    const std::vector<testing::ParameterRow> parameters = {{"SALVAR_VERSOES_BINARIOS", "0", 0},
                                                           {"USAR_FTP", "0", 0},
                                                           {"RAIZ_DIRETORIO_COMPARTILHADO", scratch.Path("rede"), 0},
                                                           {"DIRETORIO_COMPARTILHADO_VERSOES", "versoes", 0}};
    // The shared folder's copies land in the working folder.
    const fs::path previous = fs::current_path();
    fs::current_path(scratch.Path("app"));
    CentralDatabase(parameters, {{1, "Vendas.exe", "01.000.00003"}}, {}, "Vendas.exe=01.000.00003\r\n");
    const kit::testing::ProgramRun listed = Run({"Vendas", "5"}, {{"TORVIK_UI", "console"}, {"TORVIK_ANSWERS", "no"}});
    EXPECT_EQ(listed.exitCode, 0) << listed.errors;
    EXPECT_NE(listed.errors.find(" -> no\n"), std::string::npos) << "declined: " << listed.errors;
    EXPECT_EQ(Launched(), "[5]\n" + scratch.Path("app") + "\n");
    EXPECT_NE(fs::status(scratch.Path("app/Vendas.exe")).permissions() & fs::perms::owner_exec, fs::perms::none)
        << "a fetched application can start";

    fs::remove(scratch.Path("app/Vendas.exe"));
    CentralDatabase(parameters, {{2, "Estoque.dll", "03.001.00007"}}, {}, "Estoque.dll=03.001.00007\r\n");
    scratch.Write("app/Estoque.dll", "current");
    const kit::testing::ProgramRun unlisted = Run({"Vendas", "5"});
    fs::current_path(previous);
    EXPECT_EQ(unlisted.exitCode, 5);
    EXPECT_EQ(unlisted.errors, kNotFound);
}

// Per-user mode: the first run of a user copies the application folder to
// "Perfis/<user>/" and starts the copy's updater with the first three arguments, which
// then runs the whole update in the copy and launches the application there. The
// starting updater reads no settings: the database named relative to the working folder
// is found only from the copy.
TEST_F(InstalledUpdater, PerUserModeCopiesTheFolderOnceAndHandsOverToTheCopy)
{
    const std::string dataSource = testing::NewDataSourceName();
    sources.AddSqlite(dataSource, scratch.Path("app/central.db"));
    testing::CreateParameters(dataSource, scratch.Path("app/central.db"), {{"SALVAR_VERSOES_BINARIOS", "0", 0}});
    EmptyComponentTables(dataSource, scratch.Path("app/central.db"));
    scratch.Write("app/Vendas.ini", testing::IniSection("Default", dataSource, "central.db"));
    InstallApplication();
    scratch.Write("app/temp/rascunho.txt", "not copied");
    const std::string profile = "app/Perfis/" + Usuario_Windows();

    const kit::testing::ProgramRun first = Run({"Vendas", "9", "", "-p", "MULT"});
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.errors, "") << "neither updater showed a box";
    EXPECT_EQ(Launched(profile), "[9]\n" + scratch.Path(profile) + "\n");
    EXPECT_FALSE(fs::exists(scratch.Path("app/started.txt")));
    EXPECT_TRUE(fs::exists(scratch.Path(profile + "/ExecTorvik")));
    EXPECT_FALSE(fs::exists(scratch.Path(profile + "/temp")));

    // A later run makes no copy: the copy keeps its settings, and only the start follows.
    fs::remove(scratch.Path(profile + "/started.txt"));
    scratch.Write("app/Vendas.ini", "[Conexao Default]\r\nservidor=nenhum\r\n");
    const kit::testing::ProgramRun later = Run({"Vendas", "10", "", "-p", "MULT"});
    EXPECT_EQ(later.exitCode, 0);
    EXPECT_EQ(later.errors, "");
    EXPECT_EQ(Launched(profile), "[10]\n" + scratch.Path(profile) + "\n");
}

// A server that accepts the connection and then says nothing: the connection time-out
// (shortened here through the test hook) ends the wait with the box of a server that
// cannot be reached.
TEST_F(InstalledUpdater, ASilentServerEndsWithTheConnectionBoxOnceTheTimeOutPasses)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string server = "127.0.0.1," + std::to_string(ntohs(address.sin_port));
    scratch.Write("app/Vendas.ini", testing::IniSection("Default", server, "vendas"));
    InstallApplication();
    const kit::testing::ProgramRun run =
        Run({"Vendas", "1"},
            {{"TORVIK_UI", "console"}, {"TORVIK_TEST_CONNECTION_TIMEOUT", "2"}, {"TORVIK_ODBC_DRIVER", "FreeTDS"}});
    close(listener);
    EXPECT_EQ(run.exitCode, 3);
    const std::string box = "ERROR: Não foi possível conectar-se ao servidor \"" + server + "\". Verifique suas";
    EXPECT_EQ(run.errors.substr(0, box.size()), box) << run.errors;
    EXPECT_NE(run.errors.find("\nINFO: A aplicação será finalizada.\n"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(scratch.Path("app/started.txt"))) << "nothing launched";
}

// With real windows on an X display (Xvfb): the versions dialog shows the history, the
// user's click on "Atualizar Sistema" starts the transfer, whose progress window shows
// each file; the pictures are taken from the display.
TEST_F(InstalledUpdater, OnADisplayTheVersionsDialogAndTheProgressWindowShow)
{
    const testing::XDisplay display;
    if (!display.Available()) {
        GTEST_SKIP() << display.Problem();
    }
    for (const char* name : {"Vendas.exe", "Estoque.dll", "Clientes.dll"}) {
        scratch.Write(std::string("rede/versoes/") + name, name == std::string("Vendas.exe")
                                                               ? std::string(testing::kRecordingProgram)
                                                               : std::string(40000, 'x'));
    }
    CentralDatabase(
        {{"SALVAR_VERSOES_BINARIOS", "0", 0},
         {"USAR_FTP", "0", 0},
         {"RAIZ_DIRETORIO_COMPARTILHADO", scratch.Path("rede"), 0},
         {"DIRETORIO_COMPARTILHADO_VERSOES", "versoes", 0}},
        {{1, "Vendas.exe", "01.002.00345"}, {2, "Estoque.dll", "03.001.00007"}, {3, "Clientes.dll", "01.000.00001"}},
        {{1, "01.002.00345", "2026-11-10", "Correção no cálculo de descontos.\r\nRelatório por região."},
         {1, "01.002.00342", "2026-10-02", "Impressão do cupom em duas vias."}},
        "Vendas.exe=01.002.00340\r\n");
    fs::create_directories(scratch.Path("pictures"));
    fs::create_directories(scratch.Path("runtime"));
    auto environment = display.Environment(scratch.Path("runtime"));
    environment.merge(std::map<std::string, std::string>{{"HOME", scratch.Path("home")},
                                                         {"TORVIK_REGISTRY_DIR", scratch.Path("registry")}});
    environment.merge(sources.Environment());
    // The updater and the user's hands on one display; the user gives up after 30 s, and
    // then, or when the updater does not end, the updater is stopped, so the run is bounded.
    const fs::path previous = fs::current_path();
    fs::current_path(scratch.Path("app"));  // the shared folder's copies land in the working folder
    const kit::testing::ProgramRun run = kit::testing::RunProgram(
        "/bin/sh",
        {"-c",
         "timeout 40 \"$3\" Vendas 8 & updater=$!; \"$1\" \"$2\"; driver=$?; "
         "[ $driver -eq 0 ] || kill $updater; wait $updater; echo \"driver $driver updater $?\"",
         "run", X_WINDOW_DRIVER_PATH, scratch.Path("pictures"), scratch.Path("app/ExecTorvik")},
        environment);
    fs::current_path(previous);
    EXPECT_EQ(run.output, "driver 0 updater 0\n") << run.errors;
    EXPECT_EQ(Launched(), "[8]\n" + scratch.Path("app") + "\n");
    const IniFile versions(scratch.Path("app/Vendas.ini"));
    EXPECT_EQ(versions.ReadString("Componentes", "Vendas.exe"), "01.002.00345");
    EXPECT_EQ(versions.ReadString("Componentes", "Estoque.dll"), "03.001.00007");
    EXPECT_EQ(versions.ReadString("Componentes", "Clientes.dll"), "01.000.00001");
    EXPECT_EQ(fs::file_size(scratch.Path("app/Estoque.dll")), 40000u);

    const QImage dialog(QString::fromStdString(scratch.Path("pictures/versions.png")));
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(dialog.width(), 454);
    const QImage text = dialog.copy(QRect(2, 45, 440, dialog.height() - 45 - 40));
    EXPECT_GT(testing::PixelsLike(text, QColor(0, 0, 0x80)), 200) << "navy component names";
    EXPECT_GT(testing::PixelsLike(text, QColor(0, 0, 0xFF)), 200) << "blue versions";
    EXPECT_GT(testing::PixelsLike(text, QColor(0, 0, 0)), 500) << "black history";
    const QImage progress(QString::fromStdString(scratch.Path("pictures/progress.png")));
    EXPECT_EQ(progress.size(), QSize(403, 156));
}

// The PostgreSQL server of this test, with the deployment's credentials as its role.
TEST_F(InstalledUpdater, ConnectsToPostgresWithTheBuiltInCredentialsAndReportsAStoppedServer)
{
    kit::testing::PostgresServer server;
    const Deployment& deployment = BuiltInDeployment();
    const std::string user = Decifra_Texto(deployment.encipheredUserId);
    server.CreateRole(user, Decifra_Texto(deployment.encipheredPassword));
    server.CreateDatabase("vendas", user);
    const std::string dataSource = testing::NewDataSourceName();
    sources.AddPostgres(dataSource, server, "vendas");
    {
        db::Connection connection;
        connection.SetConnectionString(testing::OleDbString(dataSource, "vendas"));
        connection.Execute(
            "CREATE TABLE FW_PARAMETROS (NOME_PARAMETRO VARCHAR(100), VALOR VARCHAR(200), "
            "CRIPTOGRAFAR INTEGER)");
        connection.Execute("INSERT INTO FW_PARAMETROS VALUES ('SALVAR_VERSOES_BINARIOS', '0', 0)");
        testing::CreateComponents(connection, {}, {});
    }
    scratch.Write("app/Vendas.ini", testing::IniSection("Default", dataSource, "vendas"));
    InstallApplication();

    const kit::testing::ProgramRun connected = Run({"Vendas", "1"});
    EXPECT_EQ(connected.exitCode, 0);
    EXPECT_EQ(connected.errors, "");
    EXPECT_EQ(Launched(), "[1]\n" + scratch.Path("app") + "\n");

    server.Stop();
    const kit::testing::ProgramRun refused = Run({"Vendas", "1"});
    EXPECT_EQ(refused.exitCode, 3);
    const std::string box = "ERROR: Não foi possível conectar-se ao servidor \"" + dataSource +
                            "\". Verifique suas configurações de rede. Se sua máquina estiver corretamente "
                            "configurada é provável que o servidor tenha sido desligado para algum tipo de "
                            "manutenção. Neste caso, tente novamente mais tarde.\nMensagem de erro:";
    EXPECT_EQ(refused.errors.substr(0, box.size()), box);
    const std::string ending = "\nINFO: A aplicação será finalizada.\n";
    ASSERT_GT(refused.errors.size(), box.size() + ending.size()) << refused.errors;
    EXPECT_EQ(refused.errors.substr(refused.errors.size() - ending.size()), ending);
}

}  // namespace
}  // namespace torvik
