// torvik-publish: publishes releases into the central database that ExecTorvik reads.
//
//   torvik-publish init  CONNECTION
//   torvik-publish add   CONNECTION FILE --version VV.RRR.BBBBB --notes TEXT [--package] [--name NAME] [--date D]
//   torvik-publish param CONNECTION NAME VALUE [--encipher]
//   torvik-publish list  CONNECTION
//   torvik-publish keygen KEYFILE
//   torvik-publish verify FILE --public-key FILE [--name NAME] [--version VV.RRR.BBBBB] [--signature SIGFILE]
//
// CONNECTION is --ini FILE (the updater's own settings file, section "Conexao Default")
// or --server SERVER --database DATABASE, read as the updater reads them: an ODBC data
// source (SQLite, PostgreSQL) or a SQL Server host through FreeTDS. The database user is
// the deployment's built-in one unless --user and --password name another.

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/cli/command_line.h"
#include "base/platform/files.h"
#include "common/paths.h"
#include "package/platform/package_files.h"
#include "platform/database/connection_string.h"
#include "platform/database/data_sources.h"
#include "platform/database/database.h"
#include "platform/process.h"
#include "publish/central_database.h"
#include "settings/cipher/deployment.h"
#include "settings/connection_settings.h"
#include "settings/ini_file.h"
#include "settings/system_parameters.h"
#include "signing/file_signature.h"
#include "signing/key_files.h"
#include "signing/signature_check.h"
#include "transfer/component_signatures.h"
#include "transfer/concatena_caminho.h"
#include "transfer/platform/ftp_client.h"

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
                 {"--key", "KEYFILE", "sign what is stored (and copied) with this private key (from keygen)"},
                 {"--upload",
                  {},
                  "also upload the file, and its NAME.sig when signed, to the FTP server the central database's "
                  "parameters name (FTP_ARQUIVOS_COMPARTILHADOS_*, FTP_DIR_VERSOES_COMPONENTES_DESKTOP)"},
                 {"--copy-to", "FOLDER",
                  "also copy the file, and its NAME.sig when signed, into FOLDER (the shared folder's or the FTP "
                  "server's folder of the versions)"},
             }),
             .usage = "(--ini FILE | --server SERVER --database DATABASE) FILE --version VV.RRR.BBBBB --notes TEXT\n"
                      "           [--package] [--name NAME] [--date YYYY-MM-DD] [--key KEYFILE] [--upload] [--copy-to "
                      "FOLDER]",
             .notes = "With --key the signature covers the exact bytes the updater installs (the package file for\n"
                      "--package), the component's name and the version; it is stored in Fw_Assinaturas_Componentes.\n"
                      "With --copy-to the plain file goes to FOLDER under the component's name, its signature beside\n"
                      "it as NAME.sig; --upload sends both where the updater's FTP source looks for them, each under\n"
                      "a temporary name first and renamed once complete."},
            {.name = "param",
             .summary = "Sets a system parameter of FW_PARAMETROS (made when missing).",
             .arguments = {{"NAME", "the parameter"}, {"VALUE", "its value"}},
             .options = WithConnection({{"--encipher", {}, "store the value enciphered (CRIPTOGRAFAR = 1)"}}),
             .usage = "(--ini FILE | --server SERVER --database DATABASE) NAME VALUE [--encipher]"},
            {.name = "keygen",
             .summary = "Writes a new Ed25519 key pair for signing components: KEYFILE, the private key,\n"
                        "readable by its owner only, and KEYFILE.pub. Prints the line \"public_key = …\" to put\n"
                        "in the deployment file. An existing file is never overwritten.",
             .arguments = {{"KEYFILE", "the private key file to create"}}},
            {.name = "verify",
             .summary = "Checks a component file against its signature file (FILE.sig unless --signature names\n"
                        "another) and a public key, as the updater does before it installs the file.",
             .arguments = {{"FILE", "the component's file"}},
             .options =
                 {
                     {"--public-key", "FILE", "KEYFILE.pub, or a deployment file with public_key", {}, {}, true},
                     {"--name", "NAME", "the component's name (default: the one the signature file names)"},
                     {"--version", "VV.RRR.BBBBB", "the version (default: the one the signature file names)"},
                     {"--signature", "SIGFILE", "the signature file (default: FILE.sig)"},
                 }},
            {.name = "list",
             .summary = "Prints the components with their versions, stored contents and history, and the\n"
                        "system parameters.",
             .options = WithConnection({}),
             .usage = "(--ini FILE | --server SERVER --database DATABASE)"},
        },
    .exitCodes = {{0, "done"},
                  {1,
                   "refused or failed: a missing file, a version not newer than the current one, the "
                   "database's own error, a key file that cannot be read, a signature that does not verify"}},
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

int KeyGen(kit::cli::CommandLine& line)
{
    const std::string& keyFile = line.Operands()[0];
    const signing::PrivateKey key = signing::NewPrivateKey();
    signing::WriteKeyFiles(keyFile, key);
    std::cout << "Private key written to " << keyFile << " (keep it secret), public key to " << keyFile
              << ".pub.\nPut this line in the deployment file:\npublic_key = "
              << signing::ToHex(signing::PublicKeyOf(key)) << "\n";
    return 0;
}

int Verify(kit::cli::CommandLine& line)
{
    const std::string& file = line.Operands()[0];
    const std::string signatureFile = line.ValueOr("--signature", SignatureFileName(file));
    signing::SignaturePolicy policy;
    policy.publicKey = signing::ReadPublicKeyFile(*line.Value("--public-key"));
    policy.required = true;
    const signing::FoundSignature found = ReadLocalSignatureFile(signatureFile);
    const std::string name = line.ValueOr("--name", found.madeForComponent);
    const std::string version = line.ValueOr("--version", found.madeForVersion);
    try {
        signing::CheckComponentSignature(policy, name, version, signing::DigestOfFile(file), found);
    } catch (const signing::SignatureRefused& refused) {
        return line.Failure(file + ": refused: " + refused.Reason());
    }
    std::cout << file << ": good signature of \"" << name << "\" version " << version << "\n";
    return 0;
}

// The plain file copied under the component's name into folder, with its signature
// beside it when signed; each takes its place only once complete.
void CopyToFolder(const std::string& file, const std::string& folder, const std::string& name,
                  const std::string& version, const signing::PrivateKey* key)
{
    const std::string target = LocalPath(folder, name);
    fs::create_directories(fs::path(target).parent_path());
    {
        package::InputFile input(file);
        package::OutputFile output(target);
        std::vector<char> chunk(256 * 1024);
        size_t count = 0;
        while ((count = input.Read(chunk.data(), chunk.size())) > 0) {
            output.Write(chunk.data(), count);
        }
        if (input.Failed()) {
            throw UpdaterError("Cannot read \"" + file + "\".");
        }
        output.Commit();
    }
    if (key != nullptr) {
        const std::string text = signing::FormatSignatureFile(signing::SignFile(*key, file, name, version));
        const int error = kit::ReplaceFileAtomically(SignatureFileName(target), text);
        if (error != 0) {
            throw UpdaterError("Cannot write \"" + SignatureFileName(target) + "\": " + std::strerror(error) + ".");
        }
    }
}

// The plain file, and its signature when signed, sent to the FTP server and folder the
// central database's parameters name, where the updater fetches them.
void UploadToFtpServer(db::Connection& connection, const std::string& file, const std::string& name,
                       const std::string& version, const signing::PrivateKey* key)
{
    ParameterReader parameters;
    const auto read = [&](const char* parameter) {
        std::string value = parameters.Read(connection, parameter);
        if (value == kParametroNaoExistente || value == kParametroEmBranco) {
            throw UpdaterError(std::string("--upload: the parameter ") + parameter + " is not set");
        }
        return value;
    };
    transfer::FtpClient client({read("FTP_ARQUIVOS_COMPARTILHADOS_SERVIDOR"), read("FTP_ARQUIVOS_COMPARTILHADOS_LOGIN"),
                                read("FTP_ARQUIVOS_COMPARTILHADOS_SENHA"), 21, true});
    const std::string remote = Concatena_Caminho(read("FTP_DIR_VERSOES_COMPONENTES_DESKTOP"), name);
    client.Connect();
    client.Upload(file, remote);
    if (key != nullptr) {
        char temporary[] = "/tmp/torvik-publish-XXXXXX";
        const int fd = mkstemp(temporary);
        if (fd < 0) {
            throw UpdaterError(std::string("Cannot create a temporary file: ") + std::strerror(errno));
        }
        close(fd);
        const int error = kit::ReplaceFileAtomically(
            temporary, signing::FormatSignatureFile(signing::SignFile(*key, file, name, version)));
        try {
            if (error != 0) {
                throw UpdaterError(std::string("Cannot write a temporary file: ") + std::strerror(error));
            }
            client.Upload(temporary, SignatureFileName(remote));
        } catch (...) {
            unlink(temporary);
            throw;
        }
        unlink(temporary);
    }
    std::cout << "Uploaded to " << remote << (key != nullptr ? " with its signature" : "") << "\n";
}

int Run(kit::cli::CommandLine& line)
{
    const std::string command(line.CommandName());
    if (command == "keygen" || command == "verify") {
        try {
            return command == "keygen" ? KeyGen(line) : Verify(line);
        } catch (const std::exception& error) {
            return line.Failure(error.what());
        }
    }
    int exitCode = 0;
    const std::optional<Target> target = ChooseTarget(line, exitCode);
    if (!target) {
        return exitCode;
    }
    std::optional<std::string> date;
    std::optional<signing::PrivateKey> signingKey;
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
        if (line.Value("--key").has_value()) {
            try {
                signingKey = signing::ReadPrivateKeyFile(*line.Value("--key"));
            } catch (const std::exception& error) {
                return line.Failure(error.what());
            }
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
                                              line.Has("--package"),
                                              signingKey ? &*signingKey : nullptr};
            const publish::Published published = publish::AddVersion(connection, release);
            std::cout << release.name << " " << release.version << " published (code " << published.code << ", "
                      << (published.newComponent ? "new component" : "was " + published.previousVersion) << ", "
                      << published.storedBytes << " bytes stored" << (release.package ? " as a package" : "")
                      << (signingKey ? ", signed" : "") << ")\n";
            if (line.Has("--upload")) {
                UploadToFtpServer(connection, file, published.name, release.version,
                                  signingKey ? &*signingKey : nullptr);
            }
            if (const std::optional<std::string> folder = line.Value("--copy-to")) {
                CopyToFolder(file, *folder, published.name, release.version, signingKey ? &*signingKey : nullptr);
                std::cout << "Copied to " << LocalPath(*folder, published.name)
                          << (signingKey ? " with its signature" : "") << "\n";
            }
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
