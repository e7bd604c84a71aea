#include "settings/connection_settings.h"

#include <sys/stat.h>

#include <QString>
#include <cstdint>
#include <vector>

#include "base/registry/registry_store.h"
#include "common/text.h"
#include "common/updater_error.h"
#include "platform/process.h"
#include "platform/process_runner.h"
#include "settings/cipher/deployment.h"
#include "settings/ini_file.h"
#include "settings/registry/registry.h"

namespace torvik {
namespace {

std::string KeyPath(const std::string& appName, const std::string& connectionName)
{
    return "Software\\TORVIK\\" + appName + "\\Conexao " + connectionName;
}

// What one place looked at held, for the diagnosis of settings found nowhere.
std::string Outcome(bool opened, const std::string& server, const std::string& database)
{
    if (!opened) {
        return "key not found or not readable";
    }
    return server.empty() && database.empty() ? "no values" : "one value missing";
}

std::string RegistryPlace(RegistryRoot root, const std::string& path)
{
    return "registry store \"" + RegistryStorePath(root) + "\" key " + path;
}

// Reads both values of a key, when it opens; notes what was found there.
void ReadKey(TRegistry& registry, RegistryRoot root, const std::string& path, bool create, std::string& server,
             std::string& database, std::vector<std::string>& lookedAt)
{
    const bool opened = Abre_Chave_Registro(registry, root, path, create);
    if (opened) {
        server = registry.ReadString("Servidor");
        database = registry.ReadString("Banco de Dados");
    }
    lookedAt.push_back(RegistryPlace(root, path) + " (" +
                       (opened || !create ? Outcome(opened, server, database) : "cannot be opened or created") + ")");
}

std::string IniPlace(const std::string& iniPath, const std::string& section)
{
    std::string place = "INI file \"" + iniPath + "\" (";
    struct stat status {};
    if (stat(iniPath.c_str(), &status) != 0) {
        return place + "not found)";
    }
    if (static_cast<uint64_t>(status.st_size) > IniFile::kMaxFileSize) {
        return place + "larger than 16 MiB, not read)";
    }
    const IniFile ini(iniPath);
    return place + (ini.SectionExists(section) ? "section [" + section + "] without the values)"
                                               : "no section [" + section + "])");
}

void WriteBack(TRegistry& registry, const std::string& path, const std::string& server, const std::string& database)
{
    if (Abre_Chave_Registro(registry, RegistryRoot::CurrentUser, path, true)) {
        registry.WriteString("Servidor", server);
        registry.WriteString("Banco de Dados", database);
    }
}

bool IsBinarios(const std::string& name)
{
    return QString::fromStdString(name).toUpper() == QStringLiteral("BINARIOS");
}

}  // namespace

std::string ConnectionString(const std::string& password, const std::string& userId, const std::string& database,
                             const std::string& server, const std::string& appName)
{
    return "Provider=SQLOLEDB.1;Password=" + password + ";" + "User ID=" + userId + ";" +
           "Initial Catalog=" + database + ";" + "Data Source=" + server + ";" + "Persist Security Info=True;" +
           "Auto Translate=True;" + "Packet Size=4096;" + "Workstation ID=;" + "Application Name=" + appName + ";" +
           "Tag with column collation when possible=False";
}

int ConnectionTimeoutSeconds()
{
    // A test hook only: a test of a server that never answers need not wait two minutes.
    const std::string shortened = platform::Environment("TORVIK_TEST_CONNECTION_TIMEOUT");
    if (!shortened.empty()) {
        try {
            const long seconds = StrToInt(shortened);
            if (seconds > 0 && seconds < 120) {
                return static_cast<int>(seconds);
            }
        } catch (const UpdaterError&) {
        }
    }
    return 120;
}

void Atualizar_Parametros_Registro(db::Connection& connection, const std::string& name, std::string& server,
                                   std::string& database, const std::string& appName,
                                   const std::string& encipheredUserId, const std::string& encipheredPassword,
                                   const std::string& iniPath)
{
    connection.SetCommandTimeout(2147483647);
    connection.SetConnectionTimeout(ConnectionTimeoutSeconds());

    std::vector<std::string> lookedAt;
    if (server.empty() && database.empty() && platform::FileExists(iniPath)) {
        const IniFile ini(iniPath);
        server = ini.ReadString("Conexao " + name, "servidor");
        database = ini.ReadString("Conexao " + name, "banco de dados");
    }

    // Only when the INI file gave neither value is the registry consulted: one value
    // from the INI file is used as it is.
    if (server.empty() && database.empty()) {
        TRegistry registry;
        const std::string path = KeyPath(appName, name);
        lookedAt.push_back(IniPlace(iniPath, "Conexao " + name));
        ReadKey(registry, RegistryRoot::CurrentUser, path, true, server, database, lookedAt);
        if (server.empty() || database.empty()) {
            if (IsBinarios(name)) {
                const std::string defaultPath = KeyPath(appName, "default");
                const bool opened = Abre_Chave_Registro(registry, RegistryRoot::CurrentUser, defaultPath, false);
                if (opened) {
                    server = registry.ReadString("Servidor");
                    database = registry.ReadString("Banco de Dados") + "_Binarios";
                }
                lookedAt.push_back(RegistryPlace(RegistryRoot::CurrentUser, defaultPath) + " (" +
                                   Outcome(opened, server, database) + ")");
            } else {
                ReadKey(registry, RegistryRoot::LocalMachine, path, false, server, database, lookedAt);
            }
            if (!server.empty() && !database.empty()) {
                WriteBack(registry, path, server, database);
            }
        }
        if (server.empty() || database.empty()) {
            std::string where;
            for (const std::string& place : lookedAt) {
                where += (where.empty() ? "" : "; ") + place;
            }
            throw SettingsNotFoundError(
                "Erro em Atualizar_Parametros_Registro(). Valores \"Servidor\" e \"Banco de Dados\" não encontrados "
                "para a conexão \"" +
                    name + "\".",
                "settings looked for in: " + where);
        }
    }

    connection.Close();
    const std::string userId = Decifra_Texto(encipheredUserId);
    const std::string password = Decifra_Texto(encipheredPassword);
    connection.SetConnectionString(ConnectionString(password, userId, database, server, appName));
}

bool Registra_Aplicacao(const std::string& windowsFolder)
{
    if (platform::FileExists("Registro.reg")) {
        // Quoted, so that a folder with blanks in its name still names one program.
        if (Executa_E_Aguarda("\"" + windowsFolder + "regedit\" /s Registro.reg", 0) == -1) {
            throw UpdaterError("[TdtmGlobal.Registra_Aplicacao] Não foi possível executar \"Registro.reg\"");
        }
    }
    return true;
}

}  // namespace torvik
