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
#include "support/ftp_server.h"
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

// Keys, signed releases copied to a folder of the versions, and the check by hand.
TEST_F(PublishingTool, SignsWithANewKeyAndVerifiesByHand)
{
    const std::string key = scratch.Path("chave");
    ASSERT_EQ(Publish({"keygen", key}).exitCode, 0);
    struct stat status {};
    ASSERT_EQ(stat(key.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "the private key is readable by others";
    const kit::testing::ProgramRun again = Publish({"keygen", key});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.errors.find("already exists"), std::string::npos) << again.errors;

    const std::string dataSource = testing::NewDataSourceName();
    const std::string database = scratch.Path("central.db");
    sources.AddSqlite(dataSource, database);
    const std::vector<std::string> central = {"--server", dataSource, "--database", database};
    auto withCentral = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin() + 1, central.begin(), central.end());
        return arguments;
    };
    ASSERT_EQ(Publish(withCentral({"init"})).exitCode, 0);
    const std::string file = scratch.Write("liberar/vendas.rpt", std::string("relat\0rio", 8));
    const std::string versions = scratch.Path("rede/versoes");
    const kit::testing::ProgramRun added =
        Publish(withCentral({"add", file, "--name", "Relatorios\\vendas.rpt", "--version", "01.000.00002", "--notes",
                             "x", "--key", key, "--copy-to", versions}));
    ASSERT_EQ(added.exitCode, 0) << added.errors;
    const std::string copied = versions + "/Relatorios/vendas.rpt";
    EXPECT_EQ(scratch.Read("rede/versoes/Relatorios/vendas.rpt"), std::string("relat\0rio", 8));

    const struct {
        const char* what;
        std::vector<std::string> extra;
        std::string contents;
        int exitCode;
        const char* output;
    } cases[] = {
        {"as published",
         {},
         std::string("relat\0rio", 8),
         0,
         "good signature of \"Relatorios\\vendas.rpt\" version 01.000.00002"},
        {"another version asked for",
         {"--version", "01.000.00003"},
         std::string("relat\0rio", 8),
         1,
         "refused: its signature was made for version 01.000.00002"},
        {"a byte changed", {}, std::string("relat\1rio", 8), 1, "refused: its signature does not match the file"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        scratch.Write("rede/versoes/Relatorios/vendas.rpt", test.contents);
        std::vector<std::string> arguments = {"verify", copied, "--public-key", key + ".pub"};
        arguments.insert(arguments.end(), test.extra.begin(), test.extra.end());
        const kit::testing::ProgramRun run = Publish(arguments);
        EXPECT_EQ(run.exitCode, test.exitCode) << run.errors;
        EXPECT_NE((run.output + run.errors).find(test.output), std::string::npos) << run.output << run.errors;
    }
    // A private key others may read is refused before anything is published.
    chmod(key.c_str(), 0644);
    const kit::testing::ProgramRun exposed = Publish(withCentral(
        {"add", file, "--name", "Relatorios\\vendas.rpt", "--version", "01.000.00003", "--notes", "x", "--key", key}));
    EXPECT_EQ(exposed.exitCode, 1);
    EXPECT_NE(exposed.errors.find("others may read it"), std::string::npos) << exposed.errors;
}

// A signed release sent where the updater's FTP source looks: the server and folder of
// the central database's parameters, the password stored enciphered.
TEST_F(PublishingTool, UploadsASignedReleaseToTheServerTheParametersName)
{
    const std::string key = scratch.Path("chave");
    ASSERT_EQ(Publish({"keygen", key}).exitCode, 0);
    fs::create_directories(scratch.Path("ftp"));
    testing::FtpServer server({{"torvik", "s3nha", scratch.Path("ftp")}}, 0, true);
    const std::string dataSource = testing::NewDataSourceName();
    const std::string database = scratch.Path("central.db");
    sources.AddSqlite(dataSource, database);
    auto withCentral = [&](std::vector<std::string> arguments) {
        const std::vector<std::string> central = {"--server", dataSource, "--database", database};
        arguments.insert(arguments.begin() + 1, central.begin(), central.end());
        return arguments;
    };
    ASSERT_EQ(Publish(withCentral({"init"})).exitCode, 0);
    const std::string file = scratch.Write("liberar/vendas.rpt", std::string(70000, '\xA5') + "\r\n");
    const std::vector<std::string> upload = {
        "add",   file, "--name",  "Relatorios\\vendas.rpt", "--version", "01.000.00002", "--notes", "x",
        "--key", key,  "--upload"};
    // Without the parameters there is nowhere to send it: named, after the release is stored.
    const kit::testing::ProgramRun unnamed = Publish(withCentral(upload));
    EXPECT_EQ(unnamed.exitCode, 1);
    EXPECT_NE(unnamed.errors.find("FTP_ARQUIVOS_COMPARTILHADOS_SERVIDOR is not set"), std::string::npos)
        << unnamed.errors;

    for (const auto& [name, value] :
         std::vector<std::pair<std::string, std::string>>{{"FTP_ARQUIVOS_COMPARTILHADOS_SERVIDOR", server.Host()},
                                                          {"FTP_ARQUIVOS_COMPARTILHADOS_LOGIN", "torvik"},
                                                          {"FTP_DIR_VERSOES_COMPONENTES_DESKTOP", "/versoes"}}) {
        ASSERT_EQ(Publish(withCentral({"param", name, value})).exitCode, 0);
    }
    ASSERT_EQ(Publish(withCentral({"param", "FTP_ARQUIVOS_COMPARTILHADOS_SENHA", "s3nha", "--encipher"})).exitCode, 0);
    std::vector<std::string> next = upload;
    next[5] = "01.000.00003";
    const kit::testing::ProgramRun uploaded = Publish(withCentral(next));
    ASSERT_EQ(uploaded.exitCode, 0) << uploaded.errors;
    EXPECT_EQ(scratch.Read("ftp/versoes/Relatorios/vendas.rpt"), std::string(70000, '\xA5') + "\r\n");
    EXPECT_FALSE(fs::exists(scratch.Path("ftp/versoes/Relatorios/vendas.rpt.part")));
    const kit::testing::ProgramRun verified =
        Publish({"verify", scratch.Path("ftp/versoes/Relatorios/vendas.rpt"), "--public-key", key + ".pub"});
    EXPECT_EQ(verified.exitCode, 0) << verified.errors;
    EXPECT_NE(verified.output.find("good signature of \"Relatorios\\vendas.rpt\" version 01.000.00003"),
              std::string::npos)
        << verified.output;
}

}  // namespace
}  // namespace torvik
