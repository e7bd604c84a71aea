// Publishing into a central database made from nothing, on SQLite and on a PostgreSQL
// server of the test's own; what is published is then read by the updater's own version
// check and transfer.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "postgres_server.h"
#include "publish/central_database.h"
#include "settings/cipher/deployment.h"
#include "support/update_sandbox.h"

namespace torvik {
namespace {

namespace fs = std::filesystem;
using publish::PublishError;

enum class Backend { Sqlite, Postgres };

// Runs each test once per backend, each time with a fresh central database: a new SQLite file, or
// a new database on one PostgreSQL server shared by the whole suite.
class Publishing : public testing::UpdateSandbox, public ::testing::WithParamInterface<Backend> {
protected:
    // The shared server lives for the whole suite and is torn down once, here.
    static void TearDownTestSuite() { postgres.reset(); }

    void SetUp() override
    {
        UpdateSandbox::SetUp();
        const std::string dataSource = testing::NewDataSourceName();
        std::string catalog;
        if (GetParam() == Backend::Postgres) {
            // The server is started on first use, with a role named and passworded by the built-in
            // deployment's deciphered user and password.
            if (postgres == nullptr) {
                postgres = std::make_unique<kit::testing::PostgresServer>();
                postgres->CreateRole(user_, Decifra_Texto(BuiltInDeployment().encipheredPassword));
            }
            // The counter persists across tests, giving each test its own catalog (central_1,
            // central_2, and so on), so no test sees another test's tables.
            static int databases = 0;
            catalog = "central_" + std::to_string(++databases);
            postgres->CreateDatabase(catalog, user_);
            sources.AddPostgres(dataSource, *postgres, catalog);
        } else {
            catalog = folder.Path("central.db");
            sources.AddSqlite(dataSource, catalog);
        }
        testing::Connect(central, dataSource, catalog);
        // The updater finds both of its connections in the same database.
        folder.Write("Vendas.ini", testing::IniSection("Default", dataSource, catalog) +
                                       testing::IniSection("Binarios", dataSource, catalog));
    }

    publish::NewVersion Release(const std::string& name, const std::string& version, const std::string& bytes,
                                bool package = false)
    {
        return {folder.Write("liberar/" + version + "/" + name.substr(name.find_last_of('\\') + 1), bytes),
                name,
                version,
                "Versão " + version + "\r\nsegunda linha",
                "2026-03-0" + version.substr(11, 1),
                package};
    }

    // Flattens ReadListing into text, with enciphered values shown as *, so a whole listing can be
    // compared in one step, including before and after refused releases.
    std::string Listed()
    {
        std::string text;
        const publish::Listing listing = publish::ReadListing(central);
        for (const publish::ComponentEntry& c : listing.components) {
            text += std::to_string(c.code) + " " + c.name + " " + c.version + (c.package ? " package " : " plain ") +
                    std::to_string(c.storedBytes) + "\n";
            for (const publish::HistoryEntry& h : c.history) {
                text += "  " + h.version + " " + h.date + " " + h.notes + "\n";
            }
        }
        for (const publish::ParameterEntry& p : listing.parameters) {
            text += p.name + "=" + (p.enciphered ? "*" : p.value) + "\n";
        }
        return text;
    }

    static std::unique_ptr<kit::testing::PostgresServer> postgres;
    std::string user_ = Decifra_Texto(BuiltInDeployment().encipheredUserId);
    db::Connection central;
};

std::unique_ptr<kit::testing::PostgresServer> Publishing::postgres;

TEST_P(Publishing, WhatIsPublishedTheUpdaterFetchesAndRecords)
{
    const std::string first = "primeira versão\r\n";
    // The leading bytes 0, 1 and 255 check that the content is kept as binary, not as text.
    const std::string second = std::string("\0\x01\xff", 3) + std::string(100000, 'v');
    const std::string report = "relatório";
    publish::InitCentralDatabase(central);
    EXPECT_TRUE(publish::AddVersion(central, Release("Vendas.exe", "01.000.00001", first)).newComponent);
    const publish::Published packed = publish::AddVersion(central, Release("Vendas.exe", "01.000.00002", second, true));
    EXPECT_FALSE(packed.newComponent);
    EXPECT_EQ(packed.previousVersion, "01.000.00001");
    // A second component gets the next code, 2.
    EXPECT_EQ(publish::AddVersion(central, Release("Relatorios\\vendas.rpt", "02.000.00001", report)).code, 2);
    // Stored enciphered and in lower case; it is listed before SALVAR_VERSOES_BINARIOS because the
    // sort ignores letter case.
    publish::SetParameter(central, "ftp_arquivos_compartilhados_senha", "s3nha", true);
    publish::SetParameter(central, "USAR_FTP", "0", false);
    // The package's size comes from the result. The plain report takes 10 bytes, because relatório
    // is 10 bytes in UTF-8.
    EXPECT_EQ(Listed(), "1 Vendas.exe 01.000.00002 package " + std::to_string(packed.storedBytes) +
                            "\n"
                            "  01.000.00002 2026-03-02 Versão 01.000.00002\r\nsegunda linha\n"
                            "  01.000.00001 2026-03-01 Versão 01.000.00001\r\nsegunda linha\n"
                            "2 Relatorios\\vendas.rpt 02.000.00001 plain 10\n"
                            "  02.000.00001 2026-03-01 Versão 02.000.00001\r\nsegunda linha\n"
                            "ftp_arquivos_compartilhados_senha=*\n"
                            "SALVAR_VERSOES_BINARIOS=1\n"
                            "USAR_FTP=0\n");
    central.Close();

    // The updater: Vendas.exe recorded at the first version, the report never.
    folder.Write("Vendas.ini", folder.Read("Vendas.ini") + "[Componentes]\r\nVendas.exe=01.000.00001\r\n");
    folder.Write("Vendas.exe", first);
    fs::create_directories(folder.Path("Relatorios"));  // the report's folder came with the installation
    const auto module = RunCheck(true);
    EXPECT_TRUE(folder.Read("Vendas.exe") == second) << "the package was restored";
    EXPECT_EQ(folder.Read("Relatorios/vendas.rpt"), report);
    EXPECT_EQ(Recorded("Vendas.exe"), "01.000.00002");
    EXPECT_EQ(Recorded("Relatorios\\vendas.rpt"), "02.000.00001");
    const std::string dialog = user.versions.PlainText();
    // The dialog shows the date as dd/mm/yyyy and the version without leading zeros, so
    // 01.000.00002 appears as 1.0.2.
    EXPECT_NE(dialog.find("\t02/03/2026\r\n\tVersão: 1.0.2\r\n\t  Versão 01.000.00002\r\n\t  segunda linha"),
              std::string::npos)
        << dialog;
    // Looked up in upper case, the parameter that was stored in lower case and enciphered comes
    // back deciphered.
    EXPECT_EQ(module->Retorna_Parametro(module->con, "FTP_ARQUIVOS_COMPARTILHADOS_SENHA"), "s3nha");
    // No package file is left beside the restored executable.
    EXPECT_FALSE(fs::exists(folder.Path("Vendas.exe.pkg")));
}

// Signed releases: the updater with the public key installs what was published and
// refuses content that someone changed in the binaries table afterwards. The signature
// table is made by init, and by a signed release in a database made before it existed.
TEST_P(Publishing, SignedReleasesAreInstalledAndContentChangedAfterwardsIsRefused)
{
    const signing::PrivateKey key = signing::NewPrivateKey();
    const std::string vendas = std::string("\0\x01\xff", 3) + std::string(50000, 'v');
    publish::InitCentralDatabase(central);
    // Dropping the table imitates a database made before signatures existed, so the first signed
    // release must create the table itself.
    central.Execute("DROP TABLE Fw_Assinaturas_Componentes");
    publish::NewVersion release = Release("Vendas.exe", "01.000.00002", vendas, true);
    release.signingKey = &key;
    publish::AddVersion(central, release);
    release = Release("Estoque.dll", "03.000.00001", "estoque publicado");
    release.signingKey = &key;
    const long estoque = publish::AddVersion(central, release).code;
    // Someone who can write the binaries table replaces the stored Estoque.dll.
    central.Execute("DELETE FROM Fw_Conteudos_Binarios WHERE Cod_Conteudo_Binario = " + std::to_string(estoque));
    // The replacement keeps kind 105 and plain storage, so only the bytes differ from what was
    // signed.
    testing::AddContent(central, {estoque, 105, std::string("estoque trocado"), 0}, GetParam() == Backend::Postgres);
    central.Close();

    folder.Write("Vendas.ini", folder.Read("Vendas.ini") + "[Componentes]\r\nVendas.exe=01.000.00001\r\n");
    folder.Write("Vendas.exe", "old");
    // The updater is given the public key that belongs to the signing key.
    signatures = signing::SignaturePolicy{signing::PublicKeyOf(key), true};
    const auto module = RunCheck(true);
    EXPECT_TRUE(folder.Read("Vendas.exe") == vendas) << "the signed package was not restored";
    EXPECT_EQ(Recorded("Vendas.exe"), "01.000.00002");
    EXPECT_FALSE(fs::exists(folder.Path("Estoque.dll")));
    // Estoque.dll is neither written to disk nor recorded.
    EXPECT_EQ(Recorded("Estoque.dll"), "(none)");
    ASSERT_FALSE(user.boxes.empty());
    EXPECT_NE(user.boxes.back().text.find("\"Estoque.dll\" (version 03.000.00001) was not installed: its signature "
                                          "does not match the file"),
              std::string::npos)
        << user.boxes.back().text;
}

TEST_P(Publishing, RefusedReleasesChangeNothing)
{
    publish::InitCentralDatabase(central);
    publish::AddVersion(central, Release("Vendas.exe", "01.002.00345", "atual"));
    const std::string before = Listed();
    // missing.file points at a file that was never written.
    publish::NewVersion missing = Release("Vendas.exe", "01.002.00346", "x");
    missing.file = folder.Path("nenhum.exe");
    publish::NewVersion badDate = Release("Vendas.exe", "01.002.00346", "x");
    // February 30 passes the pattern check but not the calendar check.
    badDate.date = "2026-02-30";
    // An empty message only requires that the error name the missing file.
    const struct {
        publish::NewVersion release;
        const char* message;
    } cases[] = {
        {Release("Vendas.exe", "01.002.00345", "x"),
         "The version 01.002.00345 of \"Vendas.exe\" is not newer than its current version 01.002.00345."},
        {Release("VENDAS.EXE", "01.002.00299", "x"),
         "The version 01.002.00299 of \"Vendas.exe\" is not newer than its current version 01.002.00345."},
        {Release("Vendas.exe", "1.2.346000000", "x"),
         "The version \"1.2.346000000\" is not of the form VV.RRR.BBBBB (01.002.00345)."},
        {missing, ""},
        {badDate, "The date \"2026-02-30\" is not a date yyyy-mm-dd."},
    };
    // Each case must throw PublishError; any other exception escapes the loop and fails the test.
    for (const auto& c : cases) {
        try {
            publish::AddVersion(central, c.release);
            ADD_FAILURE() << "published " << c.release.version;
        } catch (const PublishError& error) {
            if (c.message[0] != '\0') {
                EXPECT_EQ(std::string(error.what()), c.message);
            } else {
                EXPECT_NE(std::string(error.what()).find("nenhum.exe"), std::string::npos) << error.what();
            }
        }
    }
    // None of the refused releases changed the listing, and a second init, which is also refused,
    // leaves it unchanged.
    EXPECT_EQ(Listed(), before);
    EXPECT_THROW(publish::InitCentralDatabase(central), PublishError) << "the tables are there";
    EXPECT_EQ(Listed(), before);
}

// The backend's name becomes the suffix of each test's name.
INSTANTIATE_TEST_SUITE_P(Backends, Publishing, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                             return info.param == Backend::Sqlite ? "SQLite" : "PostgreSQL";
                         });

// 01.002.003456 has 13 characters and fails on length alone.
TEST(VersionTexts, AreTwelveCharactersOfThreeDigitGroups)
{
    const struct {
        const char* text;
        bool version;
    } cases[] = {
        {"01.002.00345", true},  {"00.000.00000", true},  {"1.2.345", false},       {"01.002.0034", false},
        {"01-002-00345", false}, {"01.002.0034a", false}, {"01.002.003456", false}, {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(publish::IsVersionText(c.text), c.version) << c.text;
    }
    // 2000 is a leap year under the 400 rule, while 1900 below is not, under the 100 rule.
    for (const char* date : {"2026-01-31", "2024-02-29", "2000-02-29"}) {
        EXPECT_TRUE(publish::IsDateText(date)) << date;
    }
    for (const char* date : {"2026-02-29", "1900-02-29", "2026-13-01", "2026-00-10", "2026-1-01", "26-01-01"}) {
        EXPECT_FALSE(publish::IsDateText(date)) << date;
    }
}

}  // namespace
}  // namespace torvik
