// torvik-publish as a release manager runs it: a PostgreSQL central database set up from
// nothing, from which ExecTorvik then updates an application folder; and the errors of
// its command line.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "odbc_data_sources.h"
#include "postgres_server.h"
#include "run_program.h"
#include "scratch_folder.h"
#include "settings/cipher/deployment.h"
#include "settings/ini_file.h"
#include "support/started_program.h"
#include "support/vendas_database.h"

namespace torvik {
namespace {

namespace fs = std::filesystem;

class PublishingTool : public ::testing::Test {
protected:
    kit::testing::ProgramRun Publish(std::vector<std::string> arguments)
    {
        return kit::testing::RunProgram(TORVIK_PUBLISH_PATH, arguments, Environment());
    }

    std::map<std::string, std::string> Environment() const
    {
        std::map<std::string, std::string> environment{{"PATH", "/usr/bin:/bin"},
                                                       {"HOME", scratch.Path("")},
                                                       {"TORVIK_REGISTRY_DIR", scratch.Path("registry")},
                                                       {"TORVIK_UI", "console"}};
        environment.merge(sources.Environment());
        return environment;
    }

    kit::testing::ScratchFolder scratch;
    kit::testing::OdbcDataSources sources;
};

TEST_F(PublishingTool, SetsUpAPostgresDatabaseFromNothingThatTheUpdaterUpdatesFrom)
{
    kit::testing::PostgresServer server;
    const Deployment& deployment = BuiltInDeployment();
    const std::string user = Decifra_Texto(deployment.encipheredUserId);
    server.CreateRole(user, Decifra_Texto(deployment.encipheredPassword));
    server.CreateDatabase("central", user);
    const std::string dataSource = testing::NewDataSourceName();
    sources.AddPostgres(dataSource, server, "central");
    const std::vector<std::string> central = {"--server", dataSource, "--database", "central"};
    const auto publish = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin() + 1, central.begin(), central.end());
        const kit::testing::ProgramRun run = Publish(arguments);
        EXPECT_EQ(run.exitCode, 0) << arguments[0] << ": " << run.errors;
        return run.output;
    };
    EXPECT_EQ(publish({"init"}), "Central database ready: central\n");
    chmod(scratch.Write("release/Vendas.exe", testing::kRecordingProgram).c_str(), 0755);
    scratch.Write("release/Estoque.dll", std::string("\0\x01\x02\xff", 4) + std::string(50000, 'e'));
    EXPECT_EQ(publish({"add", scratch.Path("release/Vendas.exe"), "--version", "01.000.00001", "--notes",
                       "Primeira versão.", "--date", "2026-05-04"}),
              "Vendas.exe 01.000.00001 published (code 1, new component, " +
                  std::to_string(std::string(testing::kRecordingProgram).size()) + " bytes stored)\n");
    publish({"add", scratch.Path("release/Estoque.dll"), "--version", "03.001.00007", "--notes", "Estoque novo.",
             "--package", "--date", "2026-05-04"});
    publish({"param", "DIRETORIO_COMPARTILHADO_VERSOES", "versoes", "--encipher"});
    const std::string listing = publish({"list"});
    for (const char* part :
         {"  1  Vendas.exe  01.000.00001  plain, ", "      01.000.00001  2026-05-04  Primeira versão.\n",
          "  2  Estoque.dll  03.001.00007  package, ", "  DIRETORIO_COMPARTILHADO_VERSOES = (enciphered) ",
          "  SALVAR_VERSOES_BINARIOS = 1\n"}) {
        EXPECT_NE(listing.find(part), std::string::npos) << part << "\n---\n" << listing;
    }

    // An application folder that has never been updated: the updater lists both, fetches
    // them from the binaries table and starts the application it fetched.
    fs::create_directories(scratch.Path("app"));
    fs::copy_file(EXEC_TORVIK_PATH, scratch.Path("app/ExecTorvik"));
    scratch.Write("app/Vendas.ini", testing::IniSection("Default", dataSource, "central") +
                                        testing::IniSection("Binarios", dataSource, "central"));
    std::map<std::string, std::string> environment = Environment();
    environment["TORVIK_ANSWERS"] = "yes";
    const kit::testing::ProgramRun run =
        kit::testing::RunProgram(scratch.Path("app/ExecTorvik"), {"Vendas", "42"}, environment);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.rfind("CONFIRM:   :: Vendas.exe ::\n  Versão Corrente: 0.0.0\n  Nova Versão: 1.0.1\n", 0), 0u)
        << run.errors;
    EXPECT_NE(run.errors.find("  :: Estoque.dll ::\n  Versão Corrente: 0.0.0\n  Nova Versão: 3.1.7\n"),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(testing::WaitForFile(scratch.Path("app/started.txt")), "[42]\n" + scratch.Path("app") + "\n");
    EXPECT_EQ(scratch.Read("app/Estoque.dll"), scratch.Read("release/Estoque.dll"));
    const IniFile versions(scratch.Path("app/Vendas.ini"));
    EXPECT_EQ(versions.ReadString("Componentes", "Vendas.exe"), "01.000.00001");
    EXPECT_EQ(versions.ReadString("Componentes", "Estoque.dll"), "03.001.00007");
}

TEST_F(PublishingTool, MistakesAreNamedAndRefusalsFail)
{
    const std::string dataSource = testing::NewDataSourceName();
    const std::string file = scratch.Path("central.db");
    sources.AddSqlite(dataSource, file);
    scratch.Write("Vendas.exe", "v");
    scratch.Write("Vendas.ini", testing::IniSection("Default", dataSource, file));
    const std::string ini = scratch.Path("Vendas.ini");
    ASSERT_EQ(Publish({"init", "--ini", ini}).exitCode, 0) << "a SQLite file is made";
    ASSERT_EQ(Publish({"add", "--ini", ini, scratch.Path("Vendas.exe"), "--version", "01.000.00002", "--notes", "n"})
                  .exitCode,
              0);
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        const char* said;
    } cases[] = {
        {{"list"}, 2, "torvik-publish: name the database with (--ini FILE | --server SERVER --database DATABASE)"},
        {{"list", "--server", dataSource}, 2, "torvik-publish: --server needs --database"},
        {{"add", "--ini", ini, scratch.Path("Vendas.exe"), "--version", "1.0.3", "--notes", "n"},
         2,
         "torvik-publish: --version: '1.0.3' is not a version VV.RRR.BBBBB"},
        {{"add", "--ini", ini, scratch.Path("Vendas.exe"), "--notes", "n"}, 2, "torvik-publish: --version is required"},
        {{"add", "--ini", ini, scratch.Path("nenhum.exe"), "--version", "01.000.00003", "--notes", "n"},
         1,
         "torvik-publish: cannot read '"},
        {{"add", "--ini", ini, scratch.Path("Vendas.exe"), "--version", "01.000.00001", "--notes", "n"},
         1,
         "torvik-publish: The version 01.000.00001 of \"Vendas.exe\" is not newer than its current version "
         "01.000.00002.\n"},
        {{"init", "--ini", ini}, 1, "torvik-publish: The central database already holds its tables"},
        {{"list", "--ini", scratch.Path("nenhum.ini")}, 1, "torvik-publish: cannot read '"},
        {{"list", "--server", "NoSuchSource", "--database", "x"},
         1,
         "torvik-publish: cannot connect to 'NoSuchSource'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + (c.arguments.size() > 1 ? c.arguments[1] : ""));
        const kit::testing::ProgramRun run = Publish(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.errors.rfind(c.said, 0), 0u) << run.errors;
    }
    EXPECT_NE(Publish({"list", "--ini", ini}).output.find("  1  Vendas.exe  01.000.00002  plain, 1 bytes\n"),
              std::string::npos)
        << "nothing changed";
}

}  // namespace
}  // namespace torvik
