// torvik-publish: publishes releases into the central database that ExecTorvik reads.
//
//   torvik-publish init  CONNECTION
//   torvik-publish add   CONNECTION FILE --version VV.RRR.BBBBB --notes TEXT [--package] [--name NAME] [--date D]
//   torvik-publish param CONNECTION NAME VALUE [--encipher]
//   torvik-publish list  CONNECTION
//
// CONNECTION is --ini FILE (the updater's own settings file, section "Conexao Default")
// or --server SERVER --database DATABASE, read as the updater reads them: an ODBC data
// source (SQLite, PostgreSQL) or a SQL Server host through FreeTDS. The database user is
// the deployment's built-in one unless --user and --password name another.

#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/cli/command_line.h"
#include "platform/database/connection_string.h"
#include "platform/database/data_sources.h"
#include "platform/database/database.h"
#include "platform/process.h"
#include "publish/central_database.h"
#include "settings/cipher/deployment.h"
#include "settings/connection_settings.h"
#include "settings/ini_file.h"

namespace {

namespace fs = std::filesystem;
using namespace torvik;
using kit::cli::Option;

std::vector<Option> WithConnection(std::vector<Option> options)
{
    std::vector<Option> all = {
        {"--ini", "FILE", "the updater's settings file: its section \"Conexao Default\" names the database"},
        {"--server", "SERVER", "an ODBC data source, or a SQL Server host (host or host,port)"},
        {"--database", "DATABASE", "the database (for SQLite, its file)"},
        {"--user", "USER", "the database user (default: the deployment's built-in one)"},
        {"--password", "PASSWORD", "its password"},
    };
    all.insert(all.end(), options.begin(), options.end());
    return all;
}

constexpr std::string_view kConnectionUsage = "(--ini FILE | --server SERVER --database DATABASE)";

const kit::cli::Program kProgram{
    .name = "torvik-publish",
    .summary =
        "Publishes releases into the central database that ExecTorvik reads: the component table, the\n"
        "history of versions, the stored contents (the binaries table and its view) and the system\n"
        "parameters. Works on SQLite, PostgreSQL and SQL Server through ODBC.",
    .notes =
        "The database is named as ExecTorvik names it: --ini with the updater's settings file, or --server\n"
        "(an ODBC data source, or a SQL Server host reached through FreeTDS) and --database (for SQLite,\n"
        "the file). The database user is the deployment's built-in one unless --user and --password are\n"
        "given. Every change is one transaction: a failure leaves the database as it was.",
    .commands =
        {
            {.name = "init",
             .summary = "Creates the tables and the view the updater reads, with SALVAR_VERSOES_BINARIOS = 1\n"
                        "(the updater fetches the contents stored here) and USAR_FTP = 0. A SQLite file that\n"
                        "does not exist is created.",
             .options = WithConnection({}),
             .usage = "(--ini FILE | --server SERVER --database DATABASE) [--user USER --password PASSWORD]"},
            {.name = "add",
             .summary = "Records a new version of a component: its current version, a row of its history and\n"
                        "its content in the binaries table (plain, or as a package with --package). A\n"
                        "component not yet known gets the next free code.",
             .arguments = {{"FILE", "the component's new file"}},
             .options = WithConnection({
                 {"--version", "VV.RRR.BBBBB", "the new version, newer than the current one", {}, {}, true},
                 {"--notes", "TEXT", "what changed (shown by the updater's versions dialog)", {}, {}, true},
                 {"--package", {}, "store the file packed (the updater restores it)"},
                 {"--name", "NAME", "the component's name in the application folder (default: FILE's name)"},
                 {"--date", "YYYY-MM-DD", "the date of the version (default: today)"},
             }),
             .usage = "(--ini FILE | --server SERVER --database DATABASE) FILE --version VV.RRR.BBBBB --notes TEXT\n"
                      "           [--package] [--name NAME] [--date YYYY-MM-DD]"},
            {.name = "param",
             .summary = "Sets a system parameter of FW_PARAMETROS (made when missing).",
             .arguments = {{"NAME", "the parameter"}, {"VALUE", "its value"}},
             .options = WithConnection({{"--encipher", {}, "store the value enciphered (CRIPTOGRAFAR = 1)"}}),
             .usage = "(--ini FILE | --server SERVER --database DATABASE) NAME VALUE [--encipher]"},
            {.name = "list",
             .summary = "Prints the components with their versions, stored contents and history, and the\n"
                        "system parameters.",
             .options = WithConnection({}),
             .usage = "(--ini FILE | --server SERVER --database DATABASE)"},
        },
    .exitCodes = {{0, "done"},
                  {1,
                   "refused or failed: a missing file, a version not newer than the current one, the "
                   "database's own error"}},
};

std::string Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// A SQLite database file that is not there yet: init makes it (the updater itself never
// makes one).
bool NamesSqliteFile(const std::string& server)
{
    const std::string driver = db::IsOdbcDataSource(server) ? db::DataSourceAttribute(server, "Driver")
                                                            : platform::Environment("TORVIK_ODBC_DRIVER");
    return db::IsSqliteDriver(driver);
}

// Opens the connection the options name; the line's usage error or failure otherwise.
struct Target {
    std::string server;
    std::string database;
};

std::optional<Target> ChooseTarget(kit::cli::CommandLine& line, int& exitCode)
{
    const std::optional<std::string> ini = line.Value("--ini");
    const std::optional<std::string> server = line.Value("--server");
    const std::optional<std::string> database = line.Value("--database");
    if (ini.has_value() == (server.has_value() || database.has_value())) {
        exitCode = line.UsageError(std::string("name the database with ") + std::string(kConnectionUsage));
        return std::nullopt;
    }
    if (!ini) {
        if (!server || !database) {
            exitCode = line.UsageError(!server ? "--database needs --server" : "--server needs --database");
            return std::nullopt;
        }
        return Target{*server, *database};
    }
    if (!fs::is_regular_file(*ini)) {
        exitCode = line.Failure("cannot read '" + *ini + "': no such file");
        return std::nullopt;
    }
    const IniFile settings(*ini);
    Target target{settings.ReadString("Conexao Default", "servidor", ""),
                  settings.ReadString("Conexao Default", "banco de dados", "")};
    if (target.server.empty() || target.database.empty()) {
        exitCode = line.Failure("'" + *ini + "' names no \"servidor\" and \"banco de dados\" in [Conexao Default]");
        return std::nullopt;
    }
    return target;
}

void Connect(db::Connection& connection, const Target& target, kit::cli::CommandLine& line)
{
    const Deployment& deployment = BuiltInDeployment();
    const std::string user = line.ValueOr("--user", Decifra_Texto(deployment.encipheredUserId));
    const std::string password = line.ValueOr("--password", Decifra_Texto(deployment.encipheredPassword));
    connection.SetConnectionString(ConnectionString(password, user, target.database, target.server, "torvik-publish"));
    connection.SetConnectionTimeout(30);
    connection.SetCommandTimeout(0);  // a large content may take its time
    connection.Open();
}

void PrintListing(const publish::Listing& listing)
{
    std::cout << "Components (" << listing.components.size() << "):\n";
    for (const publish::ComponentEntry& component : listing.components) {
        std::cout << "  " << component.code << "  " << component.name << "  " << component.version << "  ";
        if (!component.stored) {
            std::cout << "(no content stored)\n";
        } else {
            std::cout << (component.package ? "package" : "plain") << ", " << component.storedBytes << " bytes\n";
        }
        for (const publish::HistoryEntry& entry : component.history) {
            std::string notes = entry.notes;
            for (char& c : notes) {
                if (c == '\r' || c == '\n') {
                    c = ' ';
                }
            }
            std::cout << "      " << entry.version << "  " << entry.date << "  " << notes << "\n";
        }
    }
    std::cout << "Parameters (" << listing.parameters.size() << "):\n";
    for (const publish::ParameterEntry& parameter : listing.parameters) {
        std::cout << "  " << parameter.name << " = " << (parameter.enciphered ? "(enciphered) " : "") << parameter.value
                  << "\n";
    }
}

int Run(kit::cli::CommandLine& line)
{
    const std::string command(line.CommandName());
    int exitCode = 0;
    const std::optional<Target> target = ChooseTarget(line, exitCode);
    if (!target) {
        return exitCode;
    }
    std::optional<std::string> date;
    if (command == "add") {
        const std::string version = *line.Value("--version");
        if (!publish::IsVersionText(version)) {
            return line.UsageError("--version: '" + version + "' is not a version VV.RRR.BBBBB (01.002.00345)");
        }
        date = line.ValueOr("--date", Today());
        if (!publish::IsDateText(*date)) {
            return line.UsageError("--date: '" + *date + "' is not a date YYYY-MM-DD");
        }
        const std::string& file = line.Operands()[0];
        if (!fs::is_regular_file(file)) {
            return line.Failure("cannot read '" + file + "': " + (fs::exists(file) ? "not a file" : "no such file"));
        }
    }
    if (command == "init" && NamesSqliteFile(target->server) && !fs::exists(target->database)) {
        const int error = kit::WriteWholeFile(target->database, "");
        if (error != 0) {
            return line.Failure("cannot create '" + target->database + "': " + std::strerror(error));
        }
    }

    db::Connection connection;
    try {
        Connect(connection, *target, line);
    } catch (const std::exception& error) {
        return line.Failure("cannot connect to '" + target->server + "' (database '" + target->database +
                            "'): " + error.what());
    }
    try {
        if (command == "init") {
            publish::InitCentralDatabase(connection);
            std::cout << "Central database ready: " << target->database << "\n";
        } else if (command == "add") {
            const std::string& file = line.Operands()[0];
            const publish::NewVersion release{file,
                                              line.ValueOr("--name", fs::path(file).filename().string()),
                                              *line.Value("--version"),
                                              *line.Value("--notes"),
                                              *date,
                                              line.Has("--package")};
            const publish::Published published = publish::AddVersion(connection, release);
            std::cout << release.name << " " << release.version << " published (code " << published.code << ", "
                      << (published.newComponent ? "new component" : "was " + published.previousVersion) << ", "
                      << published.storedBytes << " bytes stored" << (release.package ? " as a package" : "") << ")\n";
        } else if (command == "param") {
            publish::SetParameter(connection, line.Operands()[0], line.Operands()[1], line.Has("--encipher"));
        } else {
            PrintListing(publish::ReadListing(connection));
        }
    } catch (const std::exception& error) {
        return line.Failure(error.what());
    }
    if (!std::cout.flush()) {
        return line.Failure("cannot write the output");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    kit::cli::CommandLine line(kProgram, argc, argv);
    if (line.Finished()) {
        return line.ExitCode();
    }
    return Run(line);
}
