// ExecTorvik as users start it, on a machine without a display.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "odbc_data_sources.h"
#include "platform/database/database.h"
#include "postgres_server.h"
#include "run_program.h"
#include "scratch_folder.h"
#include "settings/cipher/deployment.h"
#include "settings/ini_file.h"
#include "support/ftp_server.h"
#include "support/vendas_database.h"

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

TEST_F(InstalledUpdater, ConnectsToItsSqliteDatabaseAndEndsQuietly)
{
    const std::string dataSource = testing::NewDataSourceName();
    const std::string file = scratch.Path("vendas.db");
    sources.AddSqlite(dataSource, file);
    testing::CreateParameters(dataSource, file, {{"SALVAR_VERSOES_BINARIOS", "0", 0}});
    EmptyComponentTables(dataSource, file);
    const std::string ini = testing::IniSection("Default", dataSource, file) + "[Componentes]\r\nVendas.exe=01\r\n";
    scratch.Write("app/Vendas.ini", ini);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"Vendas", "123", "P"}, {"Vendas", "123", "-p", "MULT"}}) {
        const kit::testing::ProgramRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(scratch.Read("app/Vendas.ini"), ini);
    }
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
}

// A run in console mode lists the outdated components as the dialog's text, fetches them
// from the source the parameters choose and records their versions; a second run then
// has nothing to list.
TEST_F(InstalledUpdater, UpdatesOutdatedComponentsFromEachSourceAndThenListsNothing)
{
    const std::string vendas = std::string(
                                   "\x7f"
                                   "ELF\0\r\n",
                                   7) +
                               std::string(200000, 'v');
    const std::string estoque(70000, 'e');
    scratch.Write("rede/versoes/Vendas.exe", vendas);
    scratch.Write("rede/versoes/Estoque.dll", estoque);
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
        for (const char* file : {"app/Vendas.ini", "app/Vendas.exe", "app/Estoque.dll", "vendas.db", "binarios.db"}) {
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
                                      {{1, "Vendas.exe", "01.002.00345"}, {2, "Estoque.dll", "03.001.00007"}},
                                      {{1, "01.002.00345", "2026-11-10", "Correção no cálculo de descontos."}});
        }
        std::string ini = testing::IniSection("Default", dataSource, file);
        const std::string binaries = testing::NewDataSourceName();
        sources.AddSqlite(binaries, scratch.Path("binarios.db"));
        db::Connection connection;
        testing::Connect(connection, binaries, scratch.Path("binarios.db"));
        testing::CreateContents(connection, {{1, 105, vendas, 0}, {2, 105, estoque, 0}});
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
                  "  Novo Componente! -> yes\n");
        EXPECT_TRUE(scratch.Read("app/Vendas.exe") == vendas);
        EXPECT_TRUE(scratch.Read("app/Estoque.dll") == estoque);
        const IniFile versions(scratch.Path("app/Vendas.ini"));
        EXPECT_EQ(versions.ReadString("Componentes", "Vendas.exe"), "01.002.00345");
        EXPECT_EQ(versions.ReadString("Componentes", "Estoque.dll"), "03.001.00007");

        const kit::testing::ProgramRun second = Run({"Vendas", "1"}, {{"TORVIK_UI", "console"}});
        EXPECT_EQ(second.exitCode, 0);
        EXPECT_EQ(second.errors, "");
    }
    fs::current_path(previous);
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

    const kit::testing::ProgramRun connected = Run({"Vendas", "1"});
    EXPECT_EQ(connected.exitCode, 0);
    EXPECT_EQ(connected.errors, "");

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
