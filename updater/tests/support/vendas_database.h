// Databases for the updater's tests: SQLite files reachable as ODBC data sources, holding
// the system parameters FW_PARAMETROS, and the INI text that points the updater at them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "odbc_data_sources.h"
#include "platform/database/database.h"

namespace torvik::testing {

struct ParameterRow {
    std::string name;
    std::optional<std::string> value;  // null when absent
    std::optional<long> enciphered;    // CRIPTOGRAFAR; null when absent
};

// A unique data source name: the driver manager keeps what it read of a data source for
// a while, so a name is never defined twice in one test program.
std::string NewDataSourceName();

// The OLE DB string the updater would build for a data source and a catalog.
std::string OleDbString(const std::string& dataSource, const std::string& catalog);

// Creates FW_PARAMETROS in the SQLite file reached through dataSource (an empty file is
// made first when there is none) and fills it.
void CreateParameters(const std::string& dataSource, const std::string& file, const std::vector<ParameterRow>& rows);

struct ComponentRow {
    long code;
    std::string name;
    std::string version;  // Versao_Componente_Desktop_Atual
};

struct HistoryRow {
    long code;
    std::string version;
    std::string date;  // "yyyy-mm-dd"
    std::string description;
};

struct ContentRow {
    long code;
    int kind;                            // 105 for component files
    std::optional<std::string> content;  // null when absent
    int compactado = 0;
};

// Creates FW_COMPONENTES_DESKTOP and FW_Versoes_Componentes_Desktop and fills them.
void CreateComponents(db::Connection& connection, const std::vector<ComponentRow>& components,
                      const std::vector<HistoryRow>& history);

// Creates the table Fw_Conteudos_Binarios and its view VW_Fw_Conteudos_Binarios and
// fills them; postgres selects PostgreSQL's bytea, otherwise SQLite's blob.
void CreateContents(db::Connection& connection, const std::vector<ContentRow>& contents, bool postgres = false);
void AddContent(db::Connection& connection, const ContentRow& row, bool postgres = false);

struct SignatureRow {
    long code;
    std::string version;
    std::optional<std::string> signature;  // as stored: 128 hex digits; null when absent
};

// Creates the table of components' signatures Fw_Assinaturas_Componentes and fills it.
void CreateSignatures(db::Connection& connection, const std::vector<SignatureRow>& rows);

// A connection to the SQLite file reached through dataSource.
void Connect(db::Connection& connection, const std::string& dataSource, const std::string& file);

// A "Conexao <name>" section naming the data source and the catalog.
std::string IniSection(const std::string& connectionName, const std::string& dataSource, const std::string& catalog);

}  // namespace torvik::testing
