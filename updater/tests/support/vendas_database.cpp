#include "support/vendas_database.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "settings/cipher/deployment.h"
#include "settings/connection_settings.h"

namespace torvik::testing {
namespace {

std::string Literal(const std::optional<std::string>& text)
{
    if (!text) {
        return "NULL";
    }
    std::string quoted = "'";
    for (char c : *text) {
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    }
    return quoted + "'";
}

}  // namespace

std::string NewDataSourceName()
{
    static std::atomic<int> counter{0};
    return "TorvikTest" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

std::string OleDbString(const std::string& dataSource, const std::string& catalog)
{
    const Deployment& deployment = BuiltInDeployment();
    return ConnectionString(Decifra_Texto(deployment.encipheredPassword), Decifra_Texto(deployment.encipheredUserId),
                            catalog, dataSource, "Vendas");
}

void CreateParameters(const std::string& dataSource, const std::string& file, const std::vector<ParameterRow>& rows)
{
    // The updater never makes a database: an empty file is an empty SQLite database.
    if (!std::filesystem::exists(file)) {
        std::ofstream(file, std::ios::binary);
    }
    db::Connection connection;
    connection.SetConnectionString(OleDbString(dataSource, file));
    connection.Execute(
        "CREATE TABLE FW_PARAMETROS (NOME_PARAMETRO VARCHAR(100), VALOR VARCHAR(200), CRIPTOGRAFAR INTEGER)");
    for (const ParameterRow& row : rows) {
        const std::string enciphered = row.enciphered ? std::to_string(*row.enciphered) : "NULL";
        connection.Execute("INSERT INTO FW_PARAMETROS VALUES (" + Literal(row.name) + ", " + Literal(row.value) + ", " +
                           enciphered + ")");
    }
}

std::string IniSection(const std::string& connectionName, const std::string& dataSource, const std::string& catalog)
{
    return "[Conexao " + connectionName + "]\r\nservidor=" + dataSource + "\r\nbanco de dados=" + catalog + "\r\n";
}

void Connect(db::Connection& connection, const std::string& dataSource, const std::string& file)
{
    if (!std::filesystem::exists(file)) {
        std::ofstream(file, std::ios::binary);
    }
    connection.SetConnectionString(OleDbString(dataSource, file));
}

void CreateComponents(db::Connection& connection, const std::vector<ComponentRow>& components,
                      const std::vector<HistoryRow>& history)
{
    connection.Execute(
        "CREATE TABLE FW_COMPONENTES_DESKTOP (Cod_Componente_Desktop INTEGER, Nome_Componente_Desktop VARCHAR(100), "
        "Versao_Componente_Desktop_Atual VARCHAR(20))");
    connection.Execute(
        "CREATE TABLE FW_Versoes_Componentes_Desktop (Cod_Componente_Desktop INTEGER, "
        "Versao_Componente_Desktop VARCHAR(20), Dt_Versao_Componente_Desktop DATE, Desc_Alteracoes TEXT)");
    for (const ComponentRow& row : components) {
        connection.Execute("INSERT INTO FW_COMPONENTES_DESKTOP VALUES (" + std::to_string(row.code) + ", " +
                           Literal(row.name) + ", " + Literal(row.version) + ")");
    }
    for (const HistoryRow& row : history) {
        connection.Execute("INSERT INTO FW_Versoes_Componentes_Desktop VALUES (" + std::to_string(row.code) + ", " +
                           Literal(row.version) + ", " + Literal(row.date) + ", " + Literal(row.description) + ")");
    }
}

void AddContent(db::Connection& connection, const ContentRow& row, bool postgres)
{
    std::string literal = "NULL";
    if (row.content) {
        static const char kHex[] = "0123456789abcdef";
        std::string hex;
        hex.reserve(row.content->size() * 2);
        for (const char c : *row.content) {
            hex += kHex[static_cast<unsigned char>(c) >> 4];
            hex += kHex[static_cast<unsigned char>(c) & 0xF];
        }
        literal = postgres ? "'\\x" + hex + "'::bytea" : "X'" + hex + "'";
    }
    connection.Execute("INSERT INTO Fw_Conteudos_Binarios VALUES (" + std::to_string(row.kind) + ", " +
                       std::to_string(row.code) + ", " + literal + ", 'arquivo', " + std::to_string(row.compactado) +
                       ")");
}

void CreateContents(db::Connection& connection, const std::vector<ContentRow>& contents, bool postgres)
{
    connection.Execute(std::string("CREATE TABLE Fw_Conteudos_Binarios (Tipo_Conteudo_Binario SMALLINT, "
                                   "Cod_Conteudo_Binario INTEGER, Conteudo_Binario ") +
                       (postgres ? "BYTEA" : "BLOB") + ", Nome_Arquivo VARCHAR(100), Compactado SMALLINT)");
    connection.Execute("CREATE VIEW VW_Fw_Conteudos_Binarios AS SELECT * FROM Fw_Conteudos_Binarios");
    for (const ContentRow& row : contents) {
        AddContent(connection, row, postgres);
    }
}

void CreateSignatures(db::Connection& connection, const std::vector<SignatureRow>& rows)
{
    connection.Execute(
        "CREATE TABLE Fw_Assinaturas_Componentes (Cod_Componente_Desktop INTEGER, Versao VARCHAR(20), "
        "Assinatura VARCHAR(200))");
    for (const SignatureRow& row : rows) {
        connection.Execute("INSERT INTO Fw_Assinaturas_Componentes VALUES (" + std::to_string(row.code) + ", " +
                           Literal(row.version) + ", " + Literal(row.signature) + ")");
    }
}

}  // namespace torvik::testing
