/*
 * Tests ParameterReader::Read against a FW_PARAMETROS table in a database file reached through a
 * data source registered for the test. SetUp enciphers one value with the deployment cipher and
 * pass phrase and creates rows carrying a cipher flag of 1, 0 or none. It then points the
 * connection at the file. Read matches trimmed names without case, deciphers flagged values and
 * returns marker strings for missing or blank names. A reader keeps the table as it was at its
 * first call.
 */
#include "settings/system_parameters.h"

#include <gtest/gtest.h>

#include <string>

#include "odbc_data_sources.h"
#include "scratch_folder.h"
#include "settings/cipher/deployment.h"
#include "support/vendas_database.h"

namespace torvik {
namespace {

class SystemParameters : public ::testing::Test {
protected:
    void SetUp() override
    {
        const Deployment& deployment = BuiltInDeployment();
        // The plain text enciphered here must come back from Read in the cases below.
        const std::string enciphered = EncipherText(deployment.cipher, DeploymentPassPhrase(), "ftp.senha#1");
        file = folder.Path("vendas.db");
        sources.AddSqlite(dataSource, file);
        // The third field is the flag. Rows with 1 are deciphered on read, while 0 and no flag are
        // returned as stored. A NULL value reads as "".
        testing::CreateParameters(dataSource, file,
                                  {{"USAR_FTP", "1", 0},
                                   {"FTP_ARQUIVOS_COMPARTILHADOS_SENHA", enciphered, 1},
                                   {"VAZIO_CIFRADO", "", 1},
                                   {"BRANCOS_CIFRADOS", "   ", 1},
                                   {"COM_BRANCOS", " valor ", 0},
                                   {"SEM_CRIPTOGRAFAR", "texto", std::nullopt},
                                   {"NULO", std::nullopt, 0}});
        connection.SetConnectionString(testing::OleDbString(dataSource, file));
    }

    kit::testing::ScratchFolder folder;
    kit::testing::OdbcDataSources sources;
    std::string dataSource = testing::NewDataSourceName();
    std::string file;
    db::Connection connection;
    ParameterReader reader;
};

TEST_F(SystemParameters, ReadsValuesByNameWithoutCase)
{
    struct Case {
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"USAR_FTP", "1"},
        {"usar_ftp", "1"},
        {"  Usar_Ftp  ", "1"},                                 // the name is trimmed
        {"FTP_ARQUIVOS_COMPARTILHADOS_SENHA", "ftp.senha#1"},  // deciphered
        {"VAZIO_CIFRADO", ""},                                 // nothing to decipher
        {"BRANCOS_CIFRADOS", "   "},
        {"COM_BRANCOS", " valor "},  // the value is not trimmed
        {"SEM_CRIPTOGRAFAR", "texto"},
        {"NULO", ""},
        {"USAR", "<parametro não-existente>"},  // whole names only
        {"INEXISTENTE", "<parametro não-existente>"},
        {"", "<parametro em branco>"},
        {"   ", "<parametro em branco>"},
    };
    for (const Case& c : cases) {
        // The name is printed in brackets so that blank and padded names stay visible in a
        // failure.
        EXPECT_EQ(reader.Read(connection, c.name), c.value) << "[" << c.name << "]";
    }
}

// The first Read loads the table into the reader. Later changes made through another connection
// stay invisible to it, and only a fresh reader sees them.
TEST_F(SystemParameters, ARunSeesTheTableAsItWasAtItsFirstRead)
{
    EXPECT_EQ(reader.Read(connection, "USAR_FTP"), "1");
    db::Connection other;
    other.SetConnectionString(testing::OleDbString(dataSource, file));
    other.Execute("UPDATE FW_PARAMETROS SET VALOR = '0' WHERE NOME_PARAMETRO = 'USAR_FTP'");
    other.Execute("INSERT INTO FW_PARAMETROS VALUES ('NOVO', 'x', 0)");
    EXPECT_EQ(reader.Read(connection, "USAR_FTP"), "1");
    EXPECT_EQ(reader.Read(connection, "NOVO"), "<parametro não-existente>");
    // A fresh reader loads the table again and sees the updated value.
    EXPECT_EQ(ParameterReader().Read(connection, "USAR_FTP"), "0");
}

TEST_F(SystemParameters, AValueThatDoesNotDecipherIsAnError)
{
    db::Connection other;
    other.SetConnectionString(testing::OleDbString(dataSource, file));
    // A flagged value that is not valid cipher text throws CipherError instead of being returned
    // as stored.
    other.Execute("INSERT INTO FW_PARAMETROS VALUES ('ESTRAGADO', 'not base64!', 1)");
    EXPECT_THROW(reader.Read(connection, "ESTRAGADO"), CipherError);
}

}  // namespace
}  // namespace torvik
