/*
 * Tests Atualizar_Parametros_Registro, which fills server, database and a db::Connection for a
 * named connection, together with ConnectionString and Registra_Aplicacao. The fixture points the
 * registry at a "registry" subfolder of a scratch folder and the INI path at Vendas.ini there.
 * Find calls the function with the built-in deployment's enciphered credentials, and Expected
 * builds the string those credentials should yield. The tests fix the lookup order the code
 * follows: any INI value wins, the user's key comes before the machine's, and machine values are
 * copied to the user. The Binarios connection derives from the default key, and finding nothing is
 * an error.
 */
#include "settings/connection_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/updater_error.h"
#include "scratch_folder.h"
#include "settings/cipher/deployment.h"
#include "settings/registry/registry.h"

namespace torvik {
namespace {

using kit::testing::ScratchFolder;

// Each test has its own registry (TORVIK_REGISTRY_DIR), INI path and working folder.
class ConnectionSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry folder is not created here. Only a registry write creates it, which the
        // INI-only test relies on.
        setenv("TORVIK_REGISTRY_DIR", folder.Path("registry").c_str(), 1);
        iniPath = folder.Path("Vendas.ini");
    }
    // Unsetting keeps later tests in the process from inheriting a path into a deleted scratch
    // folder.
    void TearDown() override { unsetenv("TORVIK_REGISTRY_DIR"); }

    // server and database are the fixture's members. The call reads them on entry, keeping given
    // values, and fills them otherwise.
    void Find(const std::string& name)
    {
        const Deployment& deployment = BuiltInDeployment();
        Atualizar_Parametros_Registro(connection, name, server, database, "Vendas", deployment.encipheredUserId,
                                      deployment.encipheredPassword, iniPath);
    }

    // The updater only reads the machine's keys: the test writes that store's file.
    void PutMachine(const std::string& connectionName, const std::string& server, const std::string& database)
    {
        // Replaces the whole system.reg with a single key. It writes the file directly because the
        // registry refuses writes under LocalMachine.
        folder.Write("registry/system.reg",
                     "Windows Registry Editor Version 5.00\r\n\r\n"
                     "[HKEY_LOCAL_MACHINE\\Software\\TORVIK\\Vendas\\" +
                         connectionName + "]\r\n\"Servidor\"=\"" + server + "\"\r\n\"Banco de Dados\"=\"" + database +
                         "\"\r\n");
    }

    // Inside a void helper, ASSERT_TRUE only returns from the helper; it does not end the test.
    static void Put(RegistryRoot root, const std::string& connectionName, const std::string& server,
                    const std::string& database)
    {
        TRegistry registry;
        ASSERT_TRUE(Abre_Chave_Registro(registry, root, "Software\\TORVIK\\Vendas\\" + connectionName, true));
        registry.WriteString("Servidor", server);
        registry.WriteString("Banco de Dados", database);
    }

    static std::string Read(RegistryRoot root, const std::string& connectionName, const std::string& value)
    {
        TRegistry registry;
        // "(no key)" tells a missing key apart from an empty or absent value.
        return Abre_Chave_Registro(registry, root, "Software\\TORVIK\\Vendas\\" + connectionName, false)
                   ? registry.ReadString(value)
                   : "(no key)";
    }

    std::string Expected(const std::string& expectedDatabase, const std::string& expectedServer) const
    {
        const Deployment& deployment = BuiltInDeployment();
        // The arguments are password, user id, database, server and application name, the same
        // order as in the byte-for-byte test.
        return ConnectionString(Decifra_Texto(deployment.encipheredPassword),
                                Decifra_Texto(deployment.encipheredUserId), expectedDatabase, expectedServer, "Vendas");
    }

    ScratchFolder folder;
    std::string iniPath;
    db::Connection connection;
    std::string server;
    std::string database;
};

TEST(ConnectionString, IsBuiltByteForByte)
{
    EXPECT_EQ(ConnectionString("pw", "usr", "Vendas", "SRV01\\SQL", "Vendas"),
              "Provider=SQLOLEDB.1;Password=pw;User ID=usr;Initial Catalog=Vendas;Data Source=SRV01\\SQL;"
              "Persist Security Info=True;Auto Translate=True;Packet Size=4096;Workstation ID=;"
              "Application Name=Vendas;Tag with column collation when possible=False");
}

TEST_F(ConnectionSettings, AnIniFileWithBothValuesLeavesTheRegistryAlone)
{
    folder.Write("Vendas.ini", "[Conexao Default]\r\nservidor=SRV01\r\nbanco de dados=Vendas\r\n");
    Find("Default");
    EXPECT_EQ(server, "SRV01");
    EXPECT_EQ(database, "Vendas");
    EXPECT_EQ(connection.ConnectionString(), Expected("Vendas", "SRV01"));
    // A connection timeout of 120 and a command timeout of 2147483647, the largest 32-bit signed
    // value.
    EXPECT_EQ(connection.ConnectionTimeout(), 120);
    EXPECT_EQ(connection.CommandTimeout(), 2147483647L);
    // The INI alone was enough, so no registry store was even created.
    EXPECT_FALSE(std::filesystem::exists(folder.Path("registry")));
}

TEST_F(ConnectionSettings, OneValueFromTheIniFileIsUsedWithoutTheRegistry)
{
    folder.Write("Vendas.ini", "[Conexao Default]\r\nservidor=SRV01\r\n");
    // With one INI value present, this differing user key is never consulted and the database
    // stays empty.
    Put(RegistryRoot::CurrentUser, "Conexao Default", "OTHER", "Other");
    Find("Default");
    EXPECT_EQ(server, "SRV01");
    EXPECT_EQ(database, "");
    EXPECT_EQ(connection.ConnectionString(), Expected("", "SRV01"));
}

TEST_F(ConnectionSettings, MachineValuesAreCopiedToTheUserAndReadThereNextTime)
{
    PutMachine("Conexao Default", "SRV02", "Estoque");
    Find("Default");
    EXPECT_EQ(server, "SRV02");
    EXPECT_EQ(database, "Estoque");
    EXPECT_EQ(Read(RegistryRoot::CurrentUser, "Conexao Default", "Servidor"), "SRV02");
    EXPECT_EQ(Read(RegistryRoot::CurrentUser, "Conexao Default", "Banco de Dados"), "Estoque");

    PutMachine("Conexao Default", "CHANGED", "Changed");
    // Cleared so that the second Find does not keep values given on entry. It then shows the user
    // copy being read instead of the changed machine key.
    server.clear();
    database.clear();
    Find("Default");
    EXPECT_EQ(server, "SRV02");
}

TEST_F(ConnectionSettings, BinariosComesFromTheDefaultKeyWithSuffixAndIsWrittenBack)
{
    // The lowercase "default" key is found without case, and its database gets the suffix: "D"
    // becomes "D_Binarios". The machine's Binarios key is ignored, and the result is written to
    // the user's Binarios key.
    Put(RegistryRoot::CurrentUser, "Conexao default", "S", "D");
    PutMachine("Conexao Binarios", "MACHINE", "Ignored");
    Find("Binarios");
    EXPECT_EQ(server, "S");
    EXPECT_EQ(database, "D_Binarios");
    EXPECT_EQ(Read(RegistryRoot::CurrentUser, "Conexao Binarios", "Servidor"), "S");
    EXPECT_EQ(Read(RegistryRoot::CurrentUser, "Conexao Binarios", "Banco de Dados"), "D_Binarios");
    EXPECT_EQ(connection.ConnectionString(), Expected("D_Binarios", "S"));
}

TEST_F(ConnectionSettings, SettingsFoundNowhereRaiseTheErrorAndLeaveAnEmptyUserKey)
{
    try {
        Find("Default");
        FAIL() << "no error";
    } catch (const SettingsNotFoundError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Erro em Atualizar_Parametros_Registro(). Valores \"Servidor\" e \"Banco de Dados\" não "
                  "encontrados para a conexão \"Default\".");
    }
    // An empty user key is left behind, so Read returns "" and not "(no key)".
    EXPECT_EQ(Read(RegistryRoot::CurrentUser, "Conexao Default", "Servidor"), "");
    EXPECT_EQ(connection.ConnectionString(), "");
}

TEST_F(ConnectionSettings, ValuesGivenOnEntryAreKept)
{
    // Values given on entry win over the INI file.
    server = "GIVEN";
    database = "Given";
    folder.Write("Vendas.ini", "[Conexao Default]\r\nservidor=SRV01\r\nbanco de dados=Vendas\r\n");
    Find("Default");
    EXPECT_EQ(connection.ConnectionString(), Expected("Given", "GIVEN"));
}

// Registra_Aplicacao looks for Registro.reg in the current folder.
class RegistryImport : public ConnectionSettings {
protected:
    void SetUp() override
    {
        // The base runs first, so the registry variable is set before the working folder moves.
        // TearDown restores the folder before the base unsets the variable.
        ConnectionSettings::SetUp();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.Folder());
    }
    void TearDown() override
    {
        std::filesystem::current_path(previous);
        ConnectionSettings::TearDown();
    }
    std::filesystem::path previous;
};

TEST_F(RegistryImport, ImportsRegistroRegWithTheKitsRegedit)
{
    folder.Write("Registro.reg",
                 "Windows Registry Editor Version 5.00\r\n\r\n"
                 "[HKEY_CURRENT_USER\\Software\\TORVIK\\Vendas\\Conexao Default]\r\n"
                 "\"Servidor\"=\"SRV03\"\r\n\"Banco de Dados\"=\"Vendas\"\r\n");
    // REGEDIT_FOLDER names the folder of the regedit tool used to import Registro.reg into the
    // sandboxed user store.
    EXPECT_TRUE(Registra_Aplicacao(REGEDIT_FOLDER));
    EXPECT_EQ(Read(RegistryRoot::CurrentUser, "Conexao Default", "Servidor"), "SRV03");
}

TEST_F(RegistryImport, WithoutTheFileNothingRuns)
{
    // Without Registro.reg the call returns true without trying the nonexistent regedit folder.
    EXPECT_TRUE(Registra_Aplicacao(folder.Path("no-regedit-here/")));
}

TEST_F(RegistryImport, ARegeditThatCannotStartIsAnError)
{
    folder.Write("Registro.reg", "Windows Registry Editor Version 5.00\r\n");
    try {
        // With the file present, a regedit that cannot start throws UpdaterError instead of
        // returning false.
        Registra_Aplicacao(folder.Path("no-regedit-here/"));
        FAIL() << "no error";
    } catch (const UpdaterError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "[TdtmGlobal.Registra_Aplicacao] Não foi possível executar \"Registro.reg\"");
    }
}

}  // namespace
}  // namespace torvik
