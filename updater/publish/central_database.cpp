/*
 * Writes releases into the central database that the updater reads, choosing column types by the
 * connected server's dialect. InitCentralDatabase creates the tables, the view and the default
 * parameters in one transaction. AddVersion first validates a release and may build a package in a
 * temporary folder. It then, in one transaction, updates or inserts the component row, adds a
 * history row, replaces the stored content and, when given a key, records a signature.
 * SetParameter writes one parameter, enciphered on request, and ReadListing collects components
 * with their history and stored sizes, plus the parameters. Every function except SetParameter
 * asks DialectOf first, so an unknown server is refused before anything is written.
 */
#include "publish/central_database.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "common/text.h"
#include "package/compactador.h"
#include "settings/cipher/deployment.h"
#include "signing/file_signature.h"

namespace torvik::publish {
namespace {

namespace fs = std::filesystem;

// The types and expressions that differ between the servers.
struct Types {
    // Column type for codes and for the CRIPTOGRAFAR flag.
    const char* integer;
    const char* smallUnsigned;  // kinds and flags
    // Column type of the history notes, Desc_Alteracoes.
    const char* longText;
    // Column type of Conteudo_Binario, which holds the stored content.
    const char* binary;
    // This text is placed into the history INSERT where the date value goes, so every variant must
    // contain the parameter name DATA that AddVersion binds.
    const char* dateParameter;  // a yyyy-mm-dd text as a date
    // The name of a function that ReadListing applies to Conteudo_Binario to get the stored size.
    const char* byteLength;     // of a binary column
};

// Returns the text that is placed into the CREATE TABLE and query statements. The return after the
// switch is reached only by a value outside the three enumerators.
Types TypesOf(Dialect dialect)
{
    switch (dialect) {
        case Dialect::Sqlite:
            // A date is kept as its text, as the updater reads it.
            return {"INTEGER", "SMALLINT", "TEXT", "BLOB", ":DATA", "LENGTH"};
        case Dialect::Postgres:
            return {"INTEGER", "SMALLINT", "TEXT", "BYTEA", "CAST(:DATA AS DATE)", "LENGTH"};
        case Dialect::SqlServer:
            return {"INT", "TINYINT", "VARCHAR(MAX)", "VARBINARY(MAX)", "CAST(:DATA AS DATE)", "DATALENGTH"};
    }
    return {};
}

bool AllDigits(std::string_view text)
{
    // An empty text does not count as digits, so a group of length zero fails. The cast to
    // unsigned char keeps isdigit defined for bytes above 127.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Fw_Assinaturas_Componentes: the signature of each published version, as 128 hexadecimal
// digits, found by the updater by code and version.
void CreateSignatureTable(db::Connection& connection, const Types& types)
{
    // The key is code plus version, so a second signature for the same version of a component
    // fails on the primary key.
    connection.Execute(std::string("CREATE TABLE Fw_Assinaturas_Componentes (Cod_Componente_Desktop ") + types.integer +
                       " NOT NULL, Versao VARCHAR(20) NOT NULL, Assinatura VARCHAR(128) NOT NULL, "
                       "PRIMARY KEY (Cod_Componente_Desktop, Versao))");
}

// The condition 1 = 0 returns no rows, so the probe reads nothing, yet it still fails when the
// table is missing. Any db::DatabaseError is taken to mean the table is absent.
bool SignatureTableExists(db::Connection& connection)
{
    db::Query probe(connection);
    probe.SQL = {"SELECT COUNT(*) FROM Fw_Assinaturas_Componentes WHERE 1 = 0"};
    try {
        probe.Open();
        return true;
    } catch (const db::DatabaseError&) {
        return false;
    }
}

// The part of a component's name after its last folder ("\" in the table, or "/").
std::string FileNameOf(const std::string& componentName)
{
    // With no separator, find_last_of returns npos, and npos + 1 wraps to 0, so the whole name is
    // kept. "Relatorios\vendas.rpt" gives "vendas.rpt", and "Vendas.exe" stays as it is.
    return componentName.substr(componentName.find_last_of("\\/") + 1);
}

// A folder of its own for the package being built, removed with the object.
class ScratchFolder {
public:
    // mkdtemp replaces the six X in the string with a unique suffix and creates the folder with
    // access for its owner only, so afterwards the pattern string holds the folder's path.
    ScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "torvik-publish-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw PublishError("Cannot create a temporary folder in \"" + fs::temp_directory_path().string() + "\".");
        }
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        // The error_code overload keeps the destructor from throwing; if removal fails, what
        // remains is left in place without any report.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // Copying is refused, so only one object ever removes the folder.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string Path(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// The package writer reports through a user; here its reports become the error.
class PackerReports : public UserInteraction {
public:
    // Both kinds of report overwrite last, so only the final message is available for the error
    // text.
    void ShowError(const std::string& text) override { last = text; }
    void ShowInformation(const std::string& text) override { last = text; }
    // Every question is answered false, so packing never waits for a person.
    bool AskYesNo(const std::string&) override { return false; }
    bool AskOkCancel(const std::string&) override { return false; }
    bool ShowVersions(const StyledText&) override { return false; }
    std::string last;
};

// Packs the file under the component's file name, as the updater restores it.
void BuildPackage(const std::string& file, const std::string& componentName, const std::string& package)
{
    PackerReports reports;
    TCompactador packer(reports);
    packer.SetMessagePump([] {});
    std::string detail;
    // A message passed to OnError is preferred in the thrown error; the last report made through
    // the user is used only when OnError gave none.
    packer.OnError = [&detail](TCompactador&, int, const std::string& text) { detail = text; };
    if (!packer.Backup(package, {{file, "C:\\" + FileNameOf(componentName)}})) {
        throw PublishError("Cannot pack \"" + file + "\": " + (detail.empty() ? reports.last : detail));
    }
}

uint64_t FileSize(const std::string& path)
{
    std::error_code error;
    // A file whose size cannot be read counts as 0 bytes. AddVersion calls this after its commit,
    // so this case does not undo a publication.
    const uintmax_t size = fs::file_size(path, error);
    return error ? 0 : static_cast<uint64_t>(size);
}

// One row of FW_COMPONENTES_DESKTOP, as read by ReadComponents.
struct KnownComponent {
    long code;
    std::string name;
    std::string version;
};

std::vector<KnownComponent> ReadComponents(db::Connection& connection)
{
    db::Query query(connection);
    query.SQL = {"SELECT Cod_Componente_Desktop, Nome_Componente_Desktop, Versao_Componente_Desktop_Atual",
                 "FROM FW_COMPONENTES_DESKTOP"};
    query.Open();
    std::vector<KnownComponent> components;
    for (query.First(); !query.Eof(); query.Next()) {
        components.push_back({query.Field("Cod_Componente_Desktop").AsInteger(),
                              query.Field("Nome_Componente_Desktop").AsString(),
                              query.Field("Versao_Componente_Desktop_Atual").AsString()});
    }
    // The rows are sorted by code in memory, whatever order the server returns them in. AddVersion
    // relies on back() being the highest code, and ReadListing lists components by code.
    std::sort(components.begin(), components.end(),
              [](const KnownComponent& a, const KnownComponent& b) { return a.code < b.code; });
    return components;
}

// Upper-cases each byte on its own, producing a sort key under which names that differ only in
// letter case are equal, such as USAR_FTP and usar_ftp.
std::string FoldedName(std::string name)
{
    for (char& c : name) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

// Only FW_COMPONENTES_DESKTOP is probed; a query that fails is taken to mean the database has no
// tables yet.
bool TablesExist(db::Connection& connection)
{
    db::Query probe(connection);
    probe.SQL = {"SELECT COUNT(*) AS N FROM FW_COMPONENTES_DESKTOP"};
    try {
        probe.Open();
        return true;
    } catch (const db::DatabaseError&) {
        return false;
    }
}

}  // namespace

// "SQLite" and "PostgreSQL" must equal the reported name, ignoring letter case. "SQL Server" only
// has to occur somewhere in the name, with exact case.
Dialect DialectOf(db::Connection& connection)
{
    const std::string name = connection.DbmsName();
    if (SameText(name, "SQLite")) {
        return Dialect::Sqlite;
    }
    if (SameText(name, "PostgreSQL")) {
        return Dialect::Postgres;
    }
    if (name.find("SQL Server") != std::string::npos) {
        return Dialect::SqlServer;
    }
    throw PublishError("The server \"" + name + "\" is not one of SQLite, PostgreSQL or SQL Server.");
}

// The fixed positions make plain string order equal version order, which AddVersion relies on:
// 01.002.00299 sorts before 01.002.00345.
bool IsVersionText(std::string_view text)
{
    return text.size() == 12 && text[2] == '.' && text[6] == '.' && AllDigits(text.substr(0, 2)) &&
           AllDigits(text.substr(3, 3)) && AllDigits(text.substr(7, 5));
}

bool IsDateText(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !AllDigits(text.substr(0, 4)) ||
        !AllDigits(text.substr(5, 2)) || !AllDigits(text.substr(8, 2))) {
        return false;
    }
    // The pattern check has already passed, so atoi reads exactly the digit groups.
    const int year = std::atoi(std::string(text.substr(0, 4)).c_str());
    const int month = std::atoi(std::string(text.substr(5, 2)).c_str());
    const int day = std::atoi(std::string(text.substr(8, 2)).c_str());
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before kDays is indexed, so 00 and 13 never reach the table.
    if (month < 1 || month > 12 || day < 1) {
        return false;
    }
    // Under the Gregorian rule, 2024 and 2000 are leap years and 1900 and 2026 are not, so
    // 2026-02-29 is refused and 2000-02-29 is accepted.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

void InitCentralDatabase(db::Connection& connection)
{
    // The dialect is fixed first, so an unknown server is refused before the probe or any
    // statement runs.
    const Types types = TypesOf(DialectOf(connection));
    // On an empty database this probe fails, and it runs before the transaction opens, for the
    // same reason that AddVersion probes the signature table outside its transaction.
    if (TablesExist(connection)) {
        throw PublishError("The central database already holds its tables (FW_COMPONENTES_DESKTOP is there).");
    }
    const std::string integer = types.integer;
    const std::string small = types.smallUnsigned;
    // Commit is reached only when every statement below has succeeded; an exception skips it.
    db::Transaction transaction(connection);
    connection.Execute(
        "CREATE TABLE FW_PARAMETROS (NOME_PARAMETRO VARCHAR(100) NOT NULL PRIMARY KEY, "
        "VALOR VARCHAR(2000), CRIPTOGRAFAR " +
        integer + ")");
    connection.Execute("CREATE TABLE FW_COMPONENTES_DESKTOP (Cod_Componente_Desktop " + integer +
                       " NOT NULL PRIMARY KEY, Nome_Componente_Desktop VARCHAR(100) NOT NULL UNIQUE, "
                       "Versao_Componente_Desktop_Atual VARCHAR(20) NOT NULL)");
    // The foreign key ties each history row to a known component, so AddVersion must write the
    // component row before its history row.
    connection.Execute("CREATE TABLE FW_Versoes_Componentes_Desktop (Cod_Componente_Desktop " + integer +
                       " NOT NULL REFERENCES FW_COMPONENTES_DESKTOP (Cod_Componente_Desktop), "
                       "Versao_Componente_Desktop VARCHAR(20) NOT NULL, Dt_Versao_Componente_Desktop DATE, "
                       "Desc_Alteracoes " +
                       types.longText + ", PRIMARY KEY (Cod_Componente_Desktop, Versao_Componente_Desktop))");
    // The key is kind plus code, so a component has one content row of each kind. AddVersion
    // therefore deletes the old row before inserting the new one.
    connection.Execute("CREATE TABLE Fw_Conteudos_Binarios (Tipo_Conteudo_Binario " + small +
                       " NOT NULL, Cod_Conteudo_Binario " + integer + " NOT NULL, Conteudo_Binario " + types.binary +
                       ", Nome_Arquivo VARCHAR(100), Compactado " + small +
                       ", PRIMARY KEY (Tipo_Conteudo_Binario, Cod_Conteudo_Binario))");
    connection.Execute(
        "CREATE VIEW VW_Fw_Conteudos_Binarios AS SELECT Tipo_Conteudo_Binario, Cod_Conteudo_Binario, "
        "Conteudo_Binario, Nome_Arquivo, Compactado FROM Fw_Conteudos_Binarios");
    CreateSignatureTable(connection, types);
    // The default parameters are written in plain text, with CRIPTOGRAFAR set to 0.
    connection.Execute(
        "INSERT INTO FW_PARAMETROS (NOME_PARAMETRO, VALOR, CRIPTOGRAFAR) VALUES ('SALVAR_VERSOES_BINARIOS', '1', 0)");
    connection.Execute("INSERT INTO FW_PARAMETROS (NOME_PARAMETRO, VALOR, CRIPTOGRAFAR) VALUES ('USAR_FTP', '0', 0)");
    transaction.Commit();
}

Published AddVersion(db::Connection& connection, const NewVersion& release)
{
    // Every check on the release comes before the scratch folder, the package or any database
    // write, so a malformed release changes nothing.
    if (!IsVersionText(release.version)) {
        throw PublishError("The version \"" + release.version + "\" is not of the form VV.RRR.BBBBB (01.002.00345).");
    }
    if (!IsDateText(release.date)) {
        throw PublishError("The date \"" + release.date + "\" is not a date yyyy-mm-dd.");
    }
    // The limit of 100 matches the VARCHAR(100) of Nome_Componente_Desktop.
    if (release.name.empty() || release.name.size() > 100) {
        throw PublishError("The component name \"" + release.name + "\" must have 1 to 100 characters.");
    }
    // stat follows links, so a link to a regular file is accepted while folders and devices are
    // refused. The message distinguishes a missing path from one that exists but is not a regular
    // file.
    struct stat status {};
    if (stat(release.file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        throw PublishError("Cannot read \"" + release.file +
                           "\": " + (fs::exists(release.file) ? "not a regular file" : "no such file") + ".");
    }
    const Types types = TypesOf(DialectOf(connection));

    // The content goes in as it is, or as a package built beside it: what is stored is
    // final before anything of the database changes.
    ScratchFolder scratch;
    // content names the file that is stored, signed and measured. The scratch folder lives until
    // the function returns, so a package is still there when its size is read after the commit.
    std::string content = release.file;
    if (release.package) {
        content = scratch.Path("content.pkg");
        BuildPackage(release.file, release.name, content);
    }

    // Outside the transaction: a failed statement would end one on PostgreSQL.
    if (release.signingKey != nullptr && !SignatureTableExists(connection)) {
        // This runs without a transaction, so the created table stays even when the publication
        // below fails.
        CreateSignatureTable(connection, types);
    }

    Published published;
    // Every change from here to Commit belongs to this one transaction.
    db::Transaction transaction(connection);
    // The component list is read inside the transaction, so the next free code is computed from
    // what this transaction sees.
    const std::vector<KnownComponent> components = ReadComponents(connection);
    // Names match without letter case: a release named VENDAS.EXE finds the row Vendas.exe.
    const auto known = std::find_if(components.begin(), components.end(),
                                    [&](const KnownComponent& c) { return SameText(c.name, release.name); });
    std::string name = release.name;
    if (known != components.end()) {
        // String comparison gives version order because IsVersionText fixed the layout. An equal
        // version is refused, and so is an older one such as 01.002.00299 against 01.002.00345.
        if (release.version <= known->version) {
            throw PublishError("The version " + release.version + " of \"" + known->name +
                               "\" is not newer than its current version " + known->version + ".");
        }
        published.code = known->code;
        published.previousVersion = known->version;
        name = known->name;  // the table's own spelling
        db::Query update(connection);
        update.SQL = {"UPDATE FW_COMPONENTES_DESKTOP SET Versao_Componente_Desktop_Atual = :VERSAO",
                      "WHERE Cod_Componente_Desktop = :COD"};
        update.SetParameter("VERSAO", release.version);
        update.SetParameter("COD", published.code);
        update.ExecSQL();
    } else {
        published.newComponent = true;
        // The next code is one past the highest: existing codes 1 and 2 give 3, and an empty table
        // starts at 1. Codes below the highest that are free are never reused.
        published.code = components.empty() ? 1 : components.back().code + 1;
        db::Query insert(connection);
        insert.SQL = {"INSERT INTO FW_COMPONENTES_DESKTOP",
                      "(Cod_Componente_Desktop, Nome_Componente_Desktop, Versao_Componente_Desktop_Atual)",
                      "VALUES (:COD, :NOME, :VERSAO)"};
        insert.SetParameter("COD", published.code);
        // A new component keeps the spelling that the release gives.
        insert.SetParameter("NOME", release.name);
        insert.SetParameter("VERSAO", release.version);
        insert.ExecSQL();
    }

    db::Query history(connection);
    // types.dateParameter contains :DATA on every dialect, so the DATA value set below always
    // reaches the statement.
    history.SQL = {"INSERT INTO FW_Versoes_Componentes_Desktop",
                   "(Cod_Componente_Desktop, Versao_Componente_Desktop, Dt_Versao_Componente_Desktop, Desc_Alteracoes)",
                   std::string("VALUES (:COD, :VERSAO, ") + types.dateParameter + ", :NOTAS)"};
    history.SetParameter("COD", published.code);
    history.SetParameter("VERSAO", release.version);
    history.SetParameter("DATA", release.date);
    history.SetParameter("NOTAS", release.notes);
    history.ExecSQL();

    // Any earlier content row of this component is removed first, so the insert does not collide
    // with the primary key of kind and code.
    db::Query remove(connection);
    remove.SQL = {"DELETE FROM Fw_Conteudos_Binarios WHERE Tipo_Conteudo_Binario = :TIPO",
                  "AND Cod_Conteudo_Binario = :COD"};
    remove.SetParameter("TIPO", kComponentContent);
    remove.SetParameter("COD", published.code);
    remove.ExecSQL();
    db::Query store(connection);
    store.SQL = {"INSERT INTO Fw_Conteudos_Binarios",
                 "(Tipo_Conteudo_Binario, Cod_Conteudo_Binario, Conteudo_Binario, Nome_Arquivo, Compactado)",
                 "VALUES (:TIPO, :COD, :CONTEUDO, :ARQUIVO, :COMPACTADO)"};
    store.SetParameter("TIPO", kComponentContent);
    store.SetParameter("COD", published.code);
    // The content is read from the file named by content: the package in the scratch folder, or
    // the release's own file.
    store.SetFileParameter("CONTEUDO", content);
    // The stored file name uses the table's spelling of the component name, cut to 100 characters,
    // the width of Nome_Arquivo.
    store.SetParameter("ARQUIVO", FileNameOf(name).substr(0, 100));
    store.SetParameter("COMPACTADO", release.package ? 1L : 0L);
    store.ExecSQL();
    if (release.signingKey != nullptr) {
        // The signature is made over the stored content under this name and version, so content
        // replaced in the binaries table later no longer matches this row.
        const signing::SignatureFile signature = signing::SignFile(*release.signingKey, content, name, release.version);
        db::Query sign(connection);
        sign.SQL = {"INSERT INTO Fw_Assinaturas_Componentes (Cod_Componente_Desktop, Versao, Assinatura)",
                    "VALUES (:COD, :VERSAO, :ASSINATURA)"};
        sign.SetParameter("COD", published.code);
        sign.SetParameter("VERSAO", release.version);
        sign.SetParameter("ASSINATURA", signing::ToHex(signature.signature));
        sign.ExecSQL();
    }
    // The result's name and storedBytes are set only after the commit has succeeded.
    transaction.Commit();
    published.name = name;
    // This is the size of what was stored: for a package, the size of the package, not of the
    // source file.
    published.storedBytes = FileSize(content);
    return published;
}

void SetParameter(db::Connection& connection, const std::string& name, const std::string& value, bool encipher)
{
    // Blanks around the name are dropped before both the length check and the lookup.
    const std::string trimmed(Trim(name));
    if (trimmed.empty() || trimmed.size() > 100) {
        throw PublishError("The parameter name \"" + name + "\" must have 1 to 100 characters.");
    }
    // The 2000-character limit of VALOR is applied to the stored text, so enciphering counts
    // toward it.
    const std::string stored =
        encipher ? EncipherText(BuiltInDeployment().cipher, DeploymentPassPhrase(), value) : value;
    if (stored.size() > 2000) {
        throw PublishError("The value of \"" + trimmed + "\" is longer than the 2000 characters stored.");
    }
    db::Transaction transaction(connection);
    // All names are read and compared here rather than in a WHERE clause, so on every server the
    // match ignores letter case and surrounding blanks.
    db::Query rows(connection);
    rows.SQL = {"SELECT NOME_PARAMETRO FROM FW_PARAMETROS"};
    rows.Open();
    std::optional<std::string> existing;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const std::string candidate = rows.Field("NOME_PARAMETRO").AsString();
        if (SameText(std::string(Trim(candidate)), trimmed)) {
            // The row's own spelling is kept, so the UPDATE's exact WHERE finds that row.
            existing = candidate;
            break;
        }
    }
    db::Query change(connection);
    change.SQL = existing ? std::vector<std::string>{"UPDATE FW_PARAMETROS SET VALOR = :VALOR, CRIPTOGRAFAR = :CRIPTO",
                                                     "WHERE NOME_PARAMETRO = :NOME"}
                          : std::vector<std::string>{"INSERT INTO FW_PARAMETROS (NOME_PARAMETRO, VALOR, CRIPTOGRAFAR)",
                                                     "VALUES (:NOME, :VALOR, :CRIPTO)"};
    // The row's spelling is used when one was found, and the trimmed name otherwise. For example,
    // " usar_ftp " updates the row USAR_FTP when it exists, and otherwise inserts usar_ftp.
    change.SetParameter("NOME", existing.value_or(trimmed));
    change.SetParameter("VALOR", stored);
    change.SetParameter("CRIPTO", encipher ? 1L : 0L);
    change.ExecSQL();
    transaction.Commit();
}

Listing ReadListing(db::Connection& connection)
{
    const Types types = TypesOf(DialectOf(connection));
    Listing listing;
    for (const KnownComponent& component : ReadComponents(connection)) {
        // Each entry starts as not stored, plain, 0 bytes and with no history; the queries below
        // fill these in.
        listing.components.push_back({component.code, component.name, component.version, false, false, 0, {}});
    }
    // Finds an entry by a linear search on code. Rows whose code has no component are skipped by
    // the loops below.
    const auto find = [&listing](long code) -> ComponentEntry* {
        for (ComponentEntry& entry : listing.components) {
            if (entry.code == code) {
                return &entry;
            }
        }
        return nullptr;
    };

    db::Query history(connection);
    // Ordering by version, descending, within each code puts the newest version first; the fixed
    // version layout makes string order correct here.
    history.SQL = {"SELECT Cod_Componente_Desktop, Versao_Componente_Desktop, Dt_Versao_Componente_Desktop,",
                   "Desc_Alteracoes FROM FW_Versoes_Componentes_Desktop",
                   "ORDER BY Cod_Componente_Desktop, Versao_Componente_Desktop DESC"};
    history.Open();
    for (history.First(); !history.Eof(); history.Next()) {
        if (ComponentEntry* entry = find(history.Field("Cod_Componente_Desktop").AsInteger())) {
            // Only the first 10 characters of the date text are kept, the yyyy-mm-dd part of a
            // longer text such as one that includes a time.
            entry->history.push_back({history.Field("Versao_Componente_Desktop").AsString(),
                                      history.Field("Dt_Versao_Componente_Desktop").AsString().substr(0, 10),
                                      history.Field("Desc_Alteracoes").AsString()});
        }
    }

    db::Query contents(connection);
    contents.SQL = {
        std::string("SELECT Cod_Conteudo_Binario, Compactado, ") + types.byteLength + "(Conteudo_Binario) AS Tamanho",
        "FROM Fw_Conteudos_Binarios WHERE Tipo_Conteudo_Binario = :TIPO"};
    contents.SetParameter("TIPO", kComponentContent);
    contents.Open();
    for (contents.First(); !contents.Eof(); contents.Next()) {
        if (ComponentEntry* entry = find(contents.Field("Cod_Conteudo_Binario").AsInteger())) {
            entry->stored = true;
            // Only Compactado = 1 counts as a package; null or any other value reads as plain.
            entry->package = !contents.Field("Compactado").IsNull() && contents.Field("Compactado").AsInteger() == 1;
            const db::Value size = contents.Field("Tamanho");
            // A null size, as for a row whose content is null, reads as 0.
            entry->storedBytes = size.IsNull() ? 0 : static_cast<uint64_t>(size.AsInteger());
        }
    }

    db::Query parameters(connection);
    parameters.SQL = {"SELECT NOME_PARAMETRO, VALOR, CRIPTOGRAFAR FROM FW_PARAMETROS"};
    parameters.Open();
    for (parameters.First(); !parameters.Eof(); parameters.Next()) {
        // Values are listed as stored, so they stay enciphered wherever CRIPTOGRAFAR is 1.
        const db::Value enciphered = parameters.Field("CRIPTOGRAFAR");
        listing.parameters.push_back({parameters.Field("NOME_PARAMETRO").AsString(),
                                      parameters.Field("VALOR").AsString(),
                                      !enciphered.IsNull() && enciphered.AsInteger() == 1});
    }
    // By name without letter case, as the updater looks them up, whatever the server's
    // collation.
    std::sort(listing.parameters.begin(), listing.parameters.end(),
              [](const ParameterEntry& a, const ParameterEntry& b) { return FoldedName(a.name) < FoldedName(b.name); });
    return listing;
}

}  // namespace torvik::publish
