// Where the updater finds the server and database of a named connection, and the
// connection string it builds from them with the built-in credentials.
#pragma once

#include <string>

#include "common/updater_error.h"
#include "platform/database/database.h"

namespace torvik {

// Raised when a connection's settings are found nowhere. The start-up tells it from other
// errors by its type: on the first try it imports the registry file and tries again.
// Its message is the box's text; LookedAt names every place that was searched, for a
// diagnosis beside the box.
class SettingsNotFoundError : public UpdaterError {
public:
    SettingsNotFoundError(const std::string& message, std::string lookedAt)
        : UpdaterError(message), lookedAt_(std::move(lookedAt))
    {
    }
    const std::string& LookedAt() const { return lookedAt_; }

private:
    std::string lookedAt_;
};

// The connection string of the system, byte for byte.
std::string ConnectionString(const std::string& password, const std::string& userId, const std::string& database,
                             const std::string& server, const std::string& appName);

// The connection time-out of both connections: 120 seconds. TORVIK_TEST_CONNECTION_TIMEOUT
// (1 to 119) shortens it, for tests of a server that never answers; nothing else reads it.
int ConnectionTimeoutSeconds();

// Finds server and database for the connection name (in/out: what they hold on entry is
// kept unless both are empty): the INI file at iniPath when it exists, then the
// current-user registry key (created when missing), then for "Binarios" the "Conexao
// default" key with "_Binarios" appended to the database, or for another name the
// local-machine key; values found in the registry elsewhere are written back to the
// current-user key. Then closes the connection and gives it the connection string with
// the deciphered credentials. Throws SettingsNotFoundError when the settings are found
// nowhere.
void Atualizar_Parametros_Registro(db::Connection& connection, const std::string& name, std::string& server,
                                   std::string& database, const std::string& appName,
                                   const std::string& encipheredUserId, const std::string& encipheredPassword,
                                   const std::string& iniPath);

// Imports "Registro.reg" from the current folder, when it is there, with the kit's
// regedit (windowsFolder + "regedit /s Registro.reg") and waits for it. Throws
// UpdaterError when regedit cannot be started. Returns true.
bool Registra_Aplicacao(const std::string& windowsFolder);

}  // namespace torvik
