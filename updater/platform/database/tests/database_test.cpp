// The database layer on real drivers: the same behaviour through the SQLite 3 ODBC driver
// and through psqlODBC on a PostgreSQL server of the test's own.

#include "platform/database/database.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "odbc_data_sources.h"
#include "postgres_server.h"
#include "scratch_folder.h"
#include "test_databases.h"

namespace torvik::db {
namespace {

using kit::testing::ScratchFolder;
using testing::Backend;
using testing::Database;
using testing::OpenConnection;

// Runs action and returns the message of the std::exception it throws, or "(no error)" when it
// returns normally; other exception types pass through.
std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

class DatabaseSuite : public ::testing::TestWithParam<Backend> {
protected:
    // Each test gets its own connection, opened on the backend the suite was instantiated with.
    void SetUp() override { OpenConnection(connection, GetParam()); }

    Connection connection;
};

TEST_P(DatabaseSuite, OpensClosesAndOpensAgain)
{
    EXPECT_TRUE(connection.Connected());
    connection.Close();
    EXPECT_FALSE(connection.Connected());
    connection.Open();
    EXPECT_TRUE(connection.Connected());
    connection.Open();  // already open: nothing happens
    EXPECT_TRUE(connection.Connected());
}

TEST_P(DatabaseSuite, NamedParametersBindInOrderOfAppearance)
{
    Query query(connection);
    // The quoted 'hora:minuto' is text, not a parameter named minuto. :Nome and :nome are the same
    // parameter, so three values cover four placeholders.
    query.SQL = {"select NOME_PARAMETRO, VALOR, CRIPTOGRAFAR from FW_PARAMETROS",
                 "where (NOME_PARAMETRO in (:Nome, :OUTRO) or VALOR = :nome or VALOR = 'hora:minuto')",
                 "  and CRIPTOGRAFAR = :Cripto",  // integer; USAR_FTP has none and drops out
                 "order by NOME_PARAMETRO"};
    // Parameter names match without letter case: "NOME" fills :Nome and :nome, "outro" fills
    // :OUTRO and "cripto" fills :Cripto.
    query.SetParameter("NOME", "USAR_FTP");
    query.SetParameter("outro", "FTP_DIR_VERSOES_COMPONENTES_DESKTOP");
    // Passed as a long, so it binds as an integer for the integer column.
    query.SetParameter("cripto", 0L);
    query.Open();
    std::vector<std::string> names;
    for (query.First(); !query.Eof(); query.Next()) {
        names.push_back(query.Field("nome_parametro").AsString());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ESPELHO", "FTP_DIR_VERSOES_COMPONENTES_DESKTOP", "RELOGIO"}));
}

TEST_P(DatabaseSuite, RowsAreTextOrNull)
{
    Query query(connection);
    query.SQL = {"select VALOR, CRIPTOGRAFAR from FW_PARAMETROS where NOME_PARAMETRO = :n"};
    const struct {
        const char* name;
        bool valueNull;
        const char* value;
        bool encipheredNull;
        const char* enciphered;
    } cases[] = {
        {"USAR_FTP", false, " 1 ", true, ""},
        {"VAZIO", true, "", false, "1"},
        {"AÇÚCAR", false, "café com açúcar", false, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Close comes first because an open query is not run again; a new parameter applies only
        // to an Open after Close.
        query.Close();
        query.SetParameter("N", c.name);
        query.Open();
        ASSERT_EQ(query.RecordCount(), 1);
        // Blanks in stored values are kept (" 1 "), and a null reads as empty text, so only IsNull
        // tells the two apart.
        EXPECT_EQ(query.Field("VALOR").IsNull(), c.valueNull);
        EXPECT_EQ(query.Field("VALOR").AsString(), c.value);
        EXPECT_EQ(query.Field("CRIPTOGRAFAR").IsNull(), c.encipheredNull);
        EXPECT_EQ(query.Field("CRIPTOGRAFAR").AsString(), c.enciphered);
    }
}

TEST_P(DatabaseSuite, LongTextIsReadWhole)
{
    Query query(connection);
    query.SQL = {"select TEXTO from TEXTOS where ID = 1"};
    query.Open();
    // Compared with == instead of EXPECT_EQ, so a mismatch does not print the whole long text.
    EXPECT_TRUE(query.Field("TEXTO").AsString() == testing::LongText()) << "the text differs";
}

TEST_P(DatabaseSuite, OpenQueryIsNotFetchedAgainUntilClosed)
{
    Query query(connection);
    query.SQL = {"select NOME_PARAMETRO from FW_PARAMETROS where NOME_PARAMETRO = :n"};
    query.SetParameter("n", "RELOGIO");
    query.Open();
    query.SetParameter("n", "VAZIO");
    // Does nothing, because the query is already active, so its row stays RELOGIO.
    query.Open();
    EXPECT_EQ(query.Field("NOME_PARAMETRO").AsString(), "RELOGIO");
    query.Close();
    EXPECT_FALSE(query.Active());
    query.Open();
    EXPECT_EQ(query.Field("NOME_PARAMETRO").AsString(), "VAZIO");
}

TEST_P(DatabaseSuite, LocateMatchesWholeValuesWithoutLetterCase)
{
    Query query(connection);
    query.SQL = {" select NOME_PARAMETRO, VALOR, CRIPTOGRAFAR  ", " from FW_PARAMETROS "};
    query.Open();
    // The whole value must match, with letter case ignored for plain and accented letters alike.
    ASSERT_TRUE(query.Locate("nome_parametro", "usar_ftp"));
    EXPECT_EQ(query.Field("VALOR").AsString(), " 1 ");
    ASSERT_TRUE(query.Locate("NOME_PARAMETRO", "açúcar"));
    EXPECT_EQ(query.Field("VALOR").AsString(), "café com açúcar");

    // Prefixes, a trailing blank, absent names and empty text never match, and a failed Locate
    // leaves the current row where it was.
    for (const char* absent : {"USAR", "USAR_FTP ", "NAO_EXISTE", ""}) {
        SCOPED_TRACE(absent);
        EXPECT_FALSE(query.Locate("NOME_PARAMETRO", absent));
        EXPECT_EQ(query.Field("NOME_PARAMETRO").AsString(), "AÇÚCAR");  // position unchanged
    }
    EXPECT_FALSE(query.Locate("VALOR", ""));  // a null value is no empty text
    // An unknown field name throws, from Locate and from Field alike.
    EXPECT_EQ(ErrorOf([&] { query.Locate("NOME", "x"); }), "Field 'NOME' not found");
    EXPECT_EQ(ErrorOf([&] { query.Field("NOME"); }), "Field 'NOME' not found");
}

TEST_P(DatabaseSuite, ValuesReadAsIntegers)
{
    Query query(connection);
    query.SQL = {"select NOME_PARAMETRO, VALOR from FW_PARAMETROS"};
    query.Open();
    ASSERT_TRUE(query.Locate("NOME_PARAMETRO", "USAR_FTP"));
    // Blanks around the digits are accepted, so " 1 " gives 1.
    EXPECT_EQ(query.Field("VALOR").AsInteger(), 1);
    ASSERT_TRUE(query.Locate("NOME_PARAMETRO", "CODIGO_INVALIDO"));
    // Trailing letters and empty text are refused rather than read as a number.
    EXPECT_EQ(ErrorOf([&] { query.Field("VALOR").AsInteger(); }), "'1a' is not a valid integer value");
    ASSERT_TRUE(query.Locate("NOME_PARAMETRO", "VAZIO"));
    EXPECT_EQ(ErrorOf([&] { query.Field("VALOR").AsInteger(); }), "'' is not a valid integer value");
}

TEST_P(DatabaseSuite, TableReadsEveryRow)
{
    // Table reads every row of the named table with no order promised, so both lists are sorted
    // before they are compared.
    Table table(connection, "FW_PARAMETROS");
    table.Open();
    EXPECT_EQ(table.RecordCount(), static_cast<long>(testing::kParameterRows.size()));
    std::vector<std::string> names;
    for (table.First(); !table.Eof(); table.Next()) {
        names.push_back(table.Field("NOME_PARAMETRO").AsString());
    }
    std::vector<std::string> expected;
    for (const auto& row : testing::kParameterRows) {
        expected.push_back(row.name);
    }
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

TEST_P(DatabaseSuite, TheUpdatersCommandTimeoutDoesNotPreventQueries)
{
    // 2147483647 is the largest 32-bit signed value; even with it, the query must still run and
    // return its row.
    connection.SetCommandTimeout(2147483647);
    Query query(connection);
    query.SQL = {"select VALOR from FW_PARAMETROS where NOME_PARAMETRO = :n"};
    query.SetParameter("n", "RELOGIO");
    query.Open();
    EXPECT_EQ(query.Field("VALOR").AsString(), "hora:minuto");
}

class StreamToFileTest : public DatabaseSuite {
protected:
    void SetUp() override
    {
        // The base class opens the connection here. The query member was already built on that
        // connection during construction, before it was open.
        DatabaseSuite::SetUp();
        query.SQL = {"SELECT CONTEUDO, NOME_ARQUIVO, COMPACTADO", "FROM CONTEUDOS", "WHERE COD = :COD",
                     "AND TIPO = :TIPO"};
        // TIPO is the same for every test; each test sets only COD.
        query.SetParameter("TIPO", 105L);
    }

    Query query{connection};
    ScratchFolder folder;
};

TEST_P(StreamToFileTest, WritesTheBinaryColumnWholeAndKeepsTheOtherColumns)
{
    query.SetParameter("COD", 7L);
    // The column name matches without letter case.
    ASSERT_TRUE(query.StreamToFile("conteudo", folder.Path("Vendas.exe")));
    EXPECT_TRUE(folder.Read("Vendas.exe") == testing::BinaryContent()) << "the file differs from the stored content";
    EXPECT_EQ(query.Field("NOME_ARQUIVO").AsString(), "Vendas.exe");
    EXPECT_EQ(query.Field("Compactado").AsInteger(), 0);
    // The streamed column is not among the readable fields afterwards.
    EXPECT_NE(ErrorOf([&] { query.Field("CONTEUDO"); }), "(no error)");
    // Only the target is in the folder, so no temporary file was left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Folder()), {}), 1);
}

TEST_P(StreamToFileTest, NullContentGivesAnEmptyFile)
{
    query.SetParameter("COD", 8L);
    // A null value still produces the file, empty.
    ASSERT_TRUE(query.StreamToFile("CONTEUDO", folder.Path("vazio.bin")));
    EXPECT_TRUE(std::filesystem::exists(folder.Path("vazio.bin")));
    EXPECT_EQ(folder.Read("vazio.bin"), "");
    EXPECT_EQ(query.Field("COMPACTADO").AsInteger(), 1);
}

TEST_P(StreamToFileTest, NoRowGivesFalseAndNoFile)
{
    query.SetParameter("COD", 999L);
    // With no row there is no file, StreamToFile gives false and RecordCount reads 0.
    EXPECT_FALSE(query.StreamToFile("CONTEUDO", folder.Path("nada.dll")));
    EXPECT_TRUE(std::filesystem::is_empty(folder.Folder()));
    EXPECT_EQ(query.RecordCount(), 0);
}

TEST_P(StreamToFileTest, ReplacesAFileAndKeepsItsPermissions)
{
    const std::string target = folder.Write("Vendas.exe", "old copy");
    ASSERT_EQ(chmod(target.c_str(), 0751), 0);
    query.SetParameter("COD", 7L);
    ASSERT_TRUE(query.StreamToFile("CONTEUDO", target));
    EXPECT_TRUE(folder.Read("Vendas.exe") == testing::BinaryContent());
    struct stat status {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type.
    EXPECT_EQ(status.st_mode & 07777, 0751u);
}

TEST_P(StreamToFileTest, FailurePartWayLeavesThePreviousFileAndNoPartialOne)
{
    const std::string target = folder.Write("Vendas.exe", "old copy");
    query.SetParameter("COD", 7L);
    // Files of this process may not grow past 1 MiB: the write fails a third of the way.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // When the size limit is passed, SIGXFSZ would end the process; with the signal ignored, the
    // write fails with an error instead.
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered; the hard limit stays, so the saved soft limit can be set
    // back.
    limited.rlim_cur = 1024 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string error = ErrorOf([&] { query.StreamToFile("CONTEUDO", target); });
    // Limit and handler are restored before any check, so a failing expectation leaves the process
    // as it was.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);

    // The message comes from StreamedFile's failed Write.
    EXPECT_NE(error.find("Cannot write \"" + target + "\""), std::string::npos) << error;
    // The old file keeps its content and is the only file, so the temporary one is gone.
    EXPECT_EQ(folder.Read("Vendas.exe"), "old copy");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Folder()), {}), 1);
}

// A file as a parameter reaches the column whole, in pieces, and reads back the same.
TEST_P(StreamToFileTest, AFileParameterIsStoredWholeAndStatementsCountTheirRows)
{
    // The stored binary content and an empty file are written to the folder to be inserted.
    const std::string source = folder.Write("entrada.bin", testing::BinaryContent());
    const std::string empty = folder.Write("vazio.bin", "");
    Query insert(connection);
    insert.SQL = {"INSERT INTO CONTEUDOS (COD, TIPO, NOME_ARQUIVO, COMPACTADO, CONTEUDO)",
                  "VALUES (:COD, 105, :NOME, 0, :CONTEUDO)"};
    // Codes 20 and 21 are used for the two files, and the same query then streams each one back to
    // saida.bin, replacing the previous copy.
    for (const auto& [code, path] : {std::pair{20L, source}, std::pair{21L, empty}}) {
        insert.SetParameter("COD", code);
        insert.SetParameter("NOME", "arquivo");
        insert.SetFileParameter("CONTEUDO", path);
        EXPECT_EQ(insert.ExecSQL(), 1);
        query.SetParameter("COD", code);
        ASSERT_TRUE(query.StreamToFile("CONTEUDO", folder.Path("saida.bin")));
        // The source is read back by file name, since folder.Read takes names within the folder.
        EXPECT_TRUE(folder.Read("saida.bin") == folder.Read(std::filesystem::path(path).filename())) << "code " << code;
    }
    Query remove(connection);
    remove.SQL = {"DELETE FROM CONTEUDOS WHERE COD IN (20, 21)"};
    // Removes both inserted rows, so the other tests see the table as it was.
    EXPECT_EQ(remove.ExecSQL(), 2);
    // A file that does not exist makes ExecSQL fail, and the message names the file.
    insert.SetFileParameter("CONTEUDO", folder.Path("missing.bin"));
    EXPECT_NE(ErrorOf([&] { insert.ExecSQL(); }).find("missing.bin"), std::string::npos);
}

TEST_P(DatabaseSuite, ATransactionTakesEffectOnlyWhenCommitted)
{
    // A table of its own, dropped at the end, so no other data affects the counts.
    connection.Execute("CREATE TABLE TRANSACOES (ID INTEGER)");
    const auto count = [&] {
        Query rows(connection);
        rows.SQL = {"SELECT COUNT(*) AS N FROM TRANSACOES"};
        rows.Open();
        return rows.Field("N").AsInteger();
    };
    {
        // Left without Commit, so the destructor undoes both inserts.
        Transaction transaction(connection);
        connection.Execute("INSERT INTO TRANSACOES VALUES (1)");
        connection.Execute("INSERT INTO TRANSACOES VALUES (2)");
    }
    EXPECT_EQ(count(), 0) << "not committed: undone";
    {
        Transaction transaction(connection);
        connection.Execute("INSERT INTO TRANSACOES VALUES (3)");
        transaction.Commit();
    }
    // With no transaction open, this insert is committed at once, so rows 3 and 4 are the two
    // counted.
    connection.Execute("INSERT INTO TRANSACOES VALUES (4)");  // one transaction per statement again
    // count() runs a query on the closed connection, which opens it again; row 4 being there shows
    // it was committed without a transaction.
    connection.Close();
    EXPECT_EQ(count(), 2);
    connection.Execute("DROP TABLE TRANSACOES");
    EXPECT_EQ(connection.DbmsName(), GetParam() == Backend::Sqlite ? "SQLite" : "PostgreSQL");
}

TEST_P(DatabaseSuite, FailingStatementsCarryTheDriversMessage)
{
    Query query(connection);
    query.SQL = {"select nao_existe from FW_PARAMETROS"};
    const std::string error = ErrorOf([&] { query.Open(); });
    // The driver's own message, which names the unknown column, reaches the exception.
    EXPECT_NE(error.find("nao_existe"), std::string::npos) << error;
    EXPECT_FALSE(query.Active());

    query.SQL = {"select VALOR from FW_PARAMETROS where NOME_PARAMETRO = :sem_valor"};
    // A parameter that was given no value is refused, and the message names it.
    EXPECT_EQ(ErrorOf([&] { query.Open(); }), "No value given for the parameter 'sem_valor'.");
}

TEST_P(DatabaseSuite, AQueryOpensItsClosedConnection)
{
    // Closed so that Query::Open must open it.
    connection.Close();
    Query query(connection);
    query.SQL = {"select count(*) as N from FW_PARAMETROS"};
    query.Open();
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(query.Field("n").AsInteger(), static_cast<long>(testing::kParameterRows.size()));
}

std::string BackendName(const ::testing::TestParamInfo<Backend>& info)
{
    // Gives the instantiated tests backend names, e.g.
    // Drivers/DatabaseSuite.RowsAreTextOrNull/SQLite.
    return info.param == Backend::Sqlite ? "SQLite" : "PostgreSQL";
}

INSTANTIATE_TEST_SUITE_P(Drivers, DatabaseSuite, ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);
INSTANTIATE_TEST_SUITE_P(Drivers, StreamToFileTest, ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

TEST(ConnectionFailure, StoppedPostgresServerGivesTheDriversMessage)
{
    const testing::TestDatabase& database = Database(Backend::Postgres);
    kit::testing::PostgresServer& server = testing::Postgres();
    Connection connection;
    connection.SetConnectionString(database.OleDbConnectionString());
    connection.SetConnectionTimeout(10);
    // Stopped after the string is set and started again right after Open, so the server is down
    // only for this attempt.
    server.Stop();
    const std::string error = ErrorOf([&] { connection.Open(); });
    server.Start();
    // The driver's message names the port it could not reach.
    EXPECT_NE(error.find(std::to_string(server.Port())), std::string::npos) << error;
    EXPECT_FALSE(connection.Connected());
    // The failed Open left the connection usable; it opens again without new settings.
    connection.Open();  // the same server again, on the same port
    EXPECT_TRUE(connection.Connected());
}

TEST(ConnectionFailure, WrongPasswordGivesTheDriversMessage)
{
    testing::TestDatabase database = Database(Backend::Postgres);
    // Only the password changes; the driver's message names the user, torvik.
    database.password = "wrong";
    Connection connection;
    connection.SetConnectionString(database.OleDbConnectionString());
    const std::string error = ErrorOf([&] { connection.Open(); });
    EXPECT_NE(error.find("torvik"), std::string::npos) << error;
}

TEST(ConnectionFailure, DataSourceWithoutItsDriverGivesTheDriverManagersMessage)
{
    // The data source names a driver library that does not exist, and the driver manager's message
    // names that path.
    testing::DataSources().Add("TorvikSemDriver", {{"Driver", "/nonexistent/libnodriver.so"}});
    Connection connection;
    connection.SetConnectionString("Provider=SQLOLEDB.1;Data Source=TorvikSemDriver;Initial Catalog=x");
    const std::string error = ErrorOf([&] { connection.Open(); });
    EXPECT_NE(error.find("/nonexistent/libnodriver.so"), std::string::npos) << error;
}

TEST(ConnectionFailure, SqliteFileThatCannotBeOpenedGivesTheDriversMessage)
{
    // The data source's file lies in a folder that does not exist, so the SQLite driver reports
    // the failure with its [SQLite] tag.
    testing::DataSources().AddSqlite("TorvikSqliteInacessivel", "/nonexistent/folder/vendas.db");
    Connection connection;
    connection.SetConnectionString("Data Source=TorvikSqliteInacessivel");
    const std::string error = ErrorOf([&] { connection.Open(); });
    EXPECT_NE(error.find("[SQLite]"), std::string::npos) << error;
}

// A database server that accepts connections on loopback and never says a word: the
// kernel completes each handshake into the listen queue, nobody reads.
class SilentServer {
public:
    // Binds to loopback on a port the kernel picks, since the zeroed address has port 0, and
    // listens with room for 16 pending connections; any failed step throws.
    SilentServer()
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd_, 16) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("cannot listen on loopback");
        }
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { close(fd_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Every driver the kit uses gives up when the login time-out has passed, whatever the
// server does; FreeTDS, left to find the protocol version by trying, would wait for ever.
TEST(ConnectionFailure, ASilentServerFailsAfterTheLoginTimeoutWithEveryDriver)
{
    // One listener serves all three cases; each connects and waits in vain for the server's first
    // word.
    const SilentServer server;
    const std::string port = std::to_string(server.Port());
    // Data sources that point FreeTDS and psqlODBC at the silent server's host and port.
    testing::DataSources().Add(
        "TorvikTdsSilencioso",
        {{"Driver", "FreeTDS"}, {"Server", "127.0.0.1"}, {"Port", port}, {"Database", "vendas"}});
    testing::DataSources().Add(
        "TorvikPgSilencioso",
        {{"Driver", "PostgreSQL Unicode"}, {"Servername", "127.0.0.1"}, {"Port", port}, {"Database", "vendas"}});
    const struct {
        const char* how;
        std::string dataSource;
    } cases[] = {
        {"FreeTDS named by the driver", "127.0.0.1," + port},
        {"FreeTDS data source", "TorvikTdsSilencioso"},
        {"PostgreSQL data source", "TorvikPgSilencioso"},
    };
    for (const auto& c : cases) {
        Connection connection;
        connection.SetConnectionString("Provider=SQLOLEDB.1;Password=p;User ID=u;Initial Catalog=vendas;Data Source=" +
                                       c.dataSource);
        // One second; a driver that ignored it would not return from Open, and the test would hang
        // instead of failing.
        connection.SetConnectionTimeout(1);
        EXPECT_THROW(connection.Open(), DatabaseError) << c.how;
        EXPECT_FALSE(connection.Connected()) << c.how;
    }
}

// The SQLite driver has narrow calls only: a file name reaches it as UTF-8, the way it
// names files, whether it comes from the updater's settings or from the data source.
TEST(SqliteFiles, NonAsciiFileNamesReachTheDriverAsUtf8AndNothingIsCreated)
{
    ScratchFolder folder;
    // Non-ASCII names, one given in Initial Catalog and one in the data source's settings.
    const std::string named = folder.Path("vendasção.db");
    const std::string ofDataSource = folder.Path("relatórios €.db");
    testing::DataSources().AddSqlite("TorvikAcentos", ofDataSource);
    const struct {
        const char* how;
        std::string catalog;  // Initial Catalog; empty: the data source's own file
        std::string file;
    } cases[] = {
        {"file named by the settings", named, named},
        {"file named by the data source", "", ofDataSource},
    };
    for (const auto& c : cases) {
        const std::string connectionString =
            "Provider=SQLOLEDB.1;Data Source=TorvikAcentos;Initial Catalog=" + c.catalog;
        {
            // The file does not exist yet, so opening must fail.
            Connection missing;
            missing.SetConnectionString(connectionString);
            EXPECT_THROW(missing.Open(), DatabaseError) << c.how;
        }
        // The failed open must not have created the missing file.
        EXPECT_TRUE(std::filesystem::is_empty(folder.Folder())) << c.how << ": a missing database is not made";

        // Created empty, the file is a valid SQLite database for the driver to open.
        folder.Write(std::filesystem::path(c.file).filename().string(), "");
        Connection connection;
        connection.SetConnectionString(connectionString);
        // Execute opens the connection, which was never opened explicitly.
        connection.Execute("CREATE TABLE FW_PARAMETROS (NOME_PARAMETRO VARCHAR(100))");
        connection.Execute("INSERT INTO FW_PARAMETROS VALUES ('AÇÚCAR')");
        Query query(connection);
        query.SQL = {"SELECT NOME_PARAMETRO FROM FW_PARAMETROS"};
        query.Open();
        EXPECT_EQ(query.Field("NOME_PARAMETRO").AsString(), "AÇÚCAR") << c.how;
        // Closed before the folder is listed, so the check sees what is left after the driver lets
        // go of the file.
        connection.Close();
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Folder())) {
            files.push_back(entry.path().string());
        }
        // The only file is the one named, with its UTF-8 name; no file was created beside it.
        EXPECT_EQ(files, std::vector<std::string>{c.file}) << c.how;
        // Removed so that the next case starts from the empty folder the check above expects.
        std::filesystem::remove(c.file);
    }
}

}  // namespace
}  // namespace torvik::db
