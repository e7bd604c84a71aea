// Publishing releases into the central database that the updater reads: its tables and
// the binaries view, a new version of a component with its history row and its stored
// content, and the system parameters. On SQLite, PostgreSQL and SQL Server, through the
// updater's own database layer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/updater_error.h"
#include "platform/database/database.h"
#include "signing/ed25519.h"

namespace torvik::publish {

// Refused work: the message says what and names the component, file or parameter.
class PublishError : public UpdaterError {
public:
    using UpdaterError::UpdaterError;
};

// The kind of the stored content of component files in Fw_Conteudos_Binarios.
inline constexpr long kComponentContent = 105;

enum class Dialect { Sqlite, Postgres, SqlServer };

// The dialect of the connection's server; throws PublishError for another server.
Dialect DialectOf(db::Connection& connection);

// Whether the text is a version VV.RRR.BBBBB: twelve characters, three groups of 2, 3
// and 5 decimal digits separated by ".".
bool IsVersionText(std::string_view text);

// Whether the text is a date yyyy-mm-dd of the calendar.
bool IsDateText(std::string_view text);

// Creates FW_PARAMETROS, FW_COMPONENTES_DESKTOP, FW_Versoes_Componentes_Desktop,
// Fw_Conteudos_Binarios and the view VW_Fw_Conteudos_Binarios, the table of the
// components' signatures Fw_Assinaturas_Componentes, all or none, and the
// parameters a fresh deployment needs (SALVAR_VERSOES_BINARIOS = 1: the updater fetches
// the components stored here; USAR_FTP = 0). Throws PublishError when the tables are
// already there.
void InitCentralDatabase(db::Connection& connection);

struct NewVersion {
    std::string file;      // the file to publish
    std::string name;      // the component's name (Nome_Componente_Desktop)
    std::string version;   // VV.RRR.BBBBB, newer than the current one
    std::string notes;     // Desc_Alteracoes
    std::string date;      // yyyy-mm-dd of the history row
    bool package = false;  // stored as a package of the kit's package writer
    // Signs the stored content (the package itself, for a package) as the component's
    // name and version, into Fw_Assinaturas_Componentes; none: no signature.
    const signing::PrivateKey* signingKey = nullptr;
};

struct Published {
    long code = 0;
    bool newComponent = false;
    std::string previousVersion;  // "" for a new component
    uint64_t storedBytes = 0;     // what the binaries table holds for it
    std::string name;             // the component's name as the table spells it
};

// Records a new version of the component: its current version, a history row and its
// content (the file, or a package holding it under the component's file name), all in
// one transaction, so that a failure changes nothing. A component not yet known gets the
// next free code. Throws PublishError for a missing file, a malformed version or date, or
// a version not newer than the current one; db::DatabaseError for the server's refusals.
// With a signing key, a database made before the signature table existed gets it first.
Published AddVersion(db::Connection& connection, const NewVersion& release);

// Sets a system parameter (name compared without letter case; the row is made when
// missing), enciphered under the deployment's pass phrase with CRIPTOGRAFAR = 1 when
// asked, plain with CRIPTOGRAFAR = 0 otherwise.
void SetParameter(db::Connection& connection, const std::string& name, const std::string& value, bool encipher);

struct HistoryEntry {
    std::string version;
    std::string date;
    std::string notes;
};

struct ComponentEntry {
    long code = 0;
    std::string name;
    std::string version;
    bool stored = false;  // a content row exists
    bool package = false;
    uint64_t storedBytes = 0;
    std::vector<HistoryEntry> history;  // newest first
};

struct ParameterEntry {
    std::string name;
    std::string value;  // as stored
    bool enciphered = false;
};

struct Listing {
    std::vector<ComponentEntry> components;  // by code
    std::vector<ParameterEntry> parameters;  // by name
};

Listing ReadListing(db::Connection& connection);

}  // namespace torvik::publish
