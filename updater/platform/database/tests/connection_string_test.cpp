// The system's OLE DB connection string translated for ODBC.

#include "platform/database/connection_string.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <thread>

#include "common/text.h"
#include "odbc_data_sources.h"
#include "platform/database/database.h"
#include "postgres_server.h"
#include "scratch_folder.h"
#include "test_databases.h"

namespace torvik::db {
namespace {

// The string the updater builds, with the run-time values filled in.
std::string UpdaterString(const std::string& server, const std::string& database = "Vendas")
{
    // Only Password, User ID, Initial Catalog, Data Source and Application Name appear in the
    // translations below, as PWD, UID, DATABASE, SERVER and APP. Provider, Persist Security Info
    // and the other keys are dropped, and the empty Workstation ID adds nothing.
    return "Provider=SQLOLEDB.1;Password=p4ss;User ID=sa_torvik;Initial Catalog=" + database +
           ";Data Source=" + server +
           ";Persist Security Info=True;Auto Translate=True;Packet Size=4096;Workstation ID=;"
           "Application Name=Vendas;Tag with column collation when possible=False";
}

// Only "VendasDSN" counts as a known data source, compared without letter case. So "vendasdsn"
// gives DSN=vendasdsn, while SRV01 gives DRIVER={...};SERVER=SRV01, and the server keeps the case
// it was written in.
std::string Translated(const std::string& oleDb, const std::string& driver = "FreeTDS")
{
    return TranslateConnectionString(
        ParseOleDbConnectionString(oleDb), [](const std::string& name) { return SameText(name, "VendasDSN"); }, driver);
}

TEST(ConnectionString, TranslatesTheUpdatersStringForOdbc)
{
    // The translation writes these keys in this order whatever their order in the OLE DB string,
    // where Password comes first.
    const std::string credentials = "DATABASE=Vendas;UID=sa_torvik;PWD=p4ss;APP=Vendas;";
    // A port is split off only when the part after the comma is a number within the port range and
    // the host is not empty. So "srv01,abc", "srv01,70000" and ",1433" pass through whole, and
    // blanks around host and port are trimmed.
    const struct {
        // Values that hold braces, and values with blanks at their ends, come out in braces with
        // each "}" doubled. As in these cases, x}y{z becomes {x}}y{z} and {DSN=Outro} becomes
        // {{DSN=Outro}}}.
        std::string oleDb;
        std::string driver;
        std::string odbc;
    } cases[] = {
        {UpdaterString("SRV01"), "FreeTDS", "DRIVER={FreeTDS};SERVER=SRV01;" + credentials},
        {UpdaterString("vendasdsn"), "FreeTDS", "DSN=vendasdsn;" + credentials},
        {UpdaterString("vendasdsn"), "PostgreSQL Unicode", "DSN=vendasdsn;" + credentials},
        // SQL Server's "host,port": FreeTDS (and psqlODBC) take the port as its own key.
        {UpdaterString("srv01,1433"), "FreeTDS", "DRIVER={FreeTDS};SERVER=srv01;PORT=1433;" + credentials},
        {UpdaterString("srv01\\VENDAS , 1533"), "FreeTDS",
         "DRIVER={FreeTDS};SERVER=srv01\\VENDAS;PORT=1533;" + credentials},
        {UpdaterString("srv01\\VENDAS"), "FreeTDS", "DRIVER={FreeTDS};SERVER=srv01\\VENDAS;" + credentials},
        {UpdaterString("127.0.0.1,5432"), "PostgreSQL Unicode",
         "DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=5432;" + credentials},
        // Microsoft's drivers read "host,port" themselves.
        {UpdaterString("srv01,1433"), "ODBC Driver 18 for SQL Server",
         "DRIVER={ODBC Driver 18 for SQL Server};SERVER=srv01,1433;" + credentials},
        {UpdaterString("srv01,abc"), "FreeTDS", "DRIVER={FreeTDS};SERVER=srv01,abc;" + credentials},
        {UpdaterString("srv01,70000"), "FreeTDS", "DRIVER={FreeTDS};SERVER=srv01,70000;" + credentials},
        {UpdaterString(",1433"), "FreeTDS", "DRIVER={FreeTDS};SERVER=,1433;" + credentials},
        // Missing and empty keys are left to the data source.
        {"Data Source=SRV01", "FreeTDS", "DRIVER={FreeTDS};SERVER=SRV01;"},
        {"Password=;User ID=;Initial Catalog=;Data Source=SRV01;Application Name=", "FreeTDS",
         "DRIVER={FreeTDS};SERVER=SRV01;"},
        {UpdaterString("SRV01", ""), "FreeTDS", "DRIVER={FreeTDS};SERVER=SRV01;UID=sa_torvik;PWD=p4ss;APP=Vendas;"},
        // OLE DB syntax: letter case, blanks, quotes, empty elements.
        {" data source = SRV01 ;; INITIAL CATALOG=Vendas Matriz ;", "FreeTDS",
         "DRIVER={FreeTDS};SERVER=SRV01;DATABASE=Vendas Matriz;"},
        {"Password='a\"b''c';Data Source=\"SRV01\" ", "FreeTDS", "DRIVER={FreeTDS};SERVER=SRV01;PWD=a\"b'c;"},
        {"Data Source=' srv '", "FreeTDS", "DRIVER={FreeTDS};SERVER={ srv };"},
        {"Data Source=srv=1", "FreeTDS", "DRIVER={FreeTDS};SERVER=srv=1;"},
        // The first of a key counts: nothing after the credentials replaces them.
        {"User ID=sa;Data Source=SRV01;User ID=outro;Data Source=SRV02", "FreeTDS",
         "DRIVER={FreeTDS};SERVER=SRV01;UID=sa;"},
        // Braces in values are written so that no driver reads further keys out of them.
        {"Data Source=SRV01;Initial Catalog=x}y{z", "FreeTDS", "DRIVER={FreeTDS};SERVER=SRV01;DATABASE={x}}y{z};"},
        {"Data Source=SRV01;Initial Catalog={DSN=Outro}", "FreeTDS",
         "DRIVER={FreeTDS};SERVER=SRV01;DATABASE={{DSN=Outro}}};"},
        {"Data Source=SRV01", "Odd}Driver", "DRIVER={Odd}}Driver};SERVER=SRV01;"},
        {"Data Source=Açúcar;Initial Catalog=Vendas_Binários", "FreeTDS",
         "DRIVER={FreeTDS};SERVER=Açúcar;DATABASE=Vendas_Binários;"},
    };
    for (const auto& c : cases) {
        // The cases share one EXPECT_EQ, so the trace puts the failing case's input into the
        // message.
        SCOPED_TRACE(c.oleDb + " / " + c.driver);
        EXPECT_EQ(Translated(c.oleDb, c.driver), c.odbc);
    }
}

TEST(ConnectionString, RefusesWhatCannotBeReadOrPassedSafely)
{
    // Each case must throw DatabaseError with exactly this text. A ";" is refused even inside
    // quotes, so a quoted value cannot carry a second key such as UID or LoadExt to the driver.
    const struct {
        std::string oleDb;
        std::string message;
    } cases[] = {
        {"Data Source=SRV01;Password='p4ss",
         "The connection string is not valid: a quoted value has no closing quote."},
        {"Data Source=SRV01;p4ss;User ID=sa", "The connection string is not valid: an element has no \"=\"."},
        {"Data Source='SRV01' x", "The connection string is not valid: text follows a quoted value."},
        {"Initial Catalog=Vendas;User ID=sa", "The connection string names no server (Data Source)."},
        {"Data Source=  ;Initial Catalog=Vendas", "The connection string names no server (Data Source)."},
        {"Data Source=SRV01;Password=\"p;UID=sa\"",
         "The connection string's Password holds \";\", which ODBC drivers do not all read as part of a value."},
        {"Data Source='SRV01;LoadExt=/tmp/x.so'",
         "The connection string's Data Source holds \";\", which ODBC drivers do not all read as part of a value."},
        {std::string("Data Source=SRV01;Initial Catalog=a\0b", 37),
         "The connection string's Initial Catalog holds a NUL character."},
    };
    // The NUL case is built with an explicit length of 37: 12 for "Data Source=", 6 for "SRV01;",
    // 16 for "Initial Catalog=", then a, NUL and b. Built from the plain literal, the string would
    // end at the NUL.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oleDb);
        try {
            Translated(c.oleDb);
            // Reached only when Translated returns normally; an exception of another type escapes
            // the try and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

// Sets an environment variable for one test.
class ScopedVariable {
public:
    // Saves the variable's current value, then sets it, or unsets it when value is nullptr; the
    // destructor puts the saved state back.
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* previous = std::getenv(name)) {
            // Copied, because the pointer getenv returns may not stay valid after a later setenv
            // or unsetenv.
            previous_ = previous;
        }
        value != nullptr ? setenv(name, value, 1) : unsetenv(name);
    }
    // With no saved value the variable was unset before, so it is unset again.
    ~ScopedVariable() { previous_ ? setenv(name_, previous_->c_str(), 1) : unsetenv(name_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; every use here passes a
    // string literal.
    const char* name_;
    std::optional<std::string> previous_;
};

TEST(OdbcConnectionString, NamesAKnownDataSourceOrTheChosenDriver)
{
    kit::testing::ScratchFolder folder;
    // Registers an ODBC data source named TorvikTraducao, backed by a SQLite file in the scratch
    // folder.
    testing::DataSources().AddSqlite("TorvikTraducao", folder.Path("traducao.db"));
    {
        // With the variable unset, the default driver is used: FreeTDS, as the second expectation
        // shows.
        ScopedVariable driver("TORVIK_ODBC_DRIVER", nullptr);
        // The name matches the data source without letter case and is written as given; a SQLite
        // data source also gets NoCreat=1.
        EXPECT_EQ(OdbcConnectionString("Data Source=torviktraducao;Initial Catalog=x"),
                  "DSN=torviktraducao;DATABASE=x;NoCreat=1;");
        EXPECT_EQ(OdbcConnectionString("Data Source=TorvikOutro;Initial Catalog=x"),
                  "DRIVER={FreeTDS};SERVER=TorvikOutro;DATABASE=x;TDS_Version=7.4;");
    }
    {
        ScopedVariable driver("TORVIK_ODBC_DRIVER", "PostgreSQL Unicode");
        EXPECT_EQ(OdbcConnectionString("Data Source=TorvikOutro"), "DRIVER={PostgreSQL Unicode};SERVER=TorvikOutro;");
        EXPECT_EQ(OdbcConnectionString("Data Source=TorvikTraducao"), "DSN=TorvikTraducao;NoCreat=1;");
    }
}

// FreeTDS is told its protocol version, so that its login time-out holds, unless the
// settings name one.
TEST(OdbcConnectionString, FreeTdsGetsAProtocolVersionUnlessTheSettingsNameOne)
{
    testing::DataSources().Add("TorvikTdsSemVersao", {{"Driver", "FreeTDS"}, {"Server", "srv01"}});
    testing::DataSources().Add("TorvikTdsComVersao",
                               {{"Driver", "FreeTDS"}, {"Server", "srv01"}, {"TDS_Version", "7.2"}});
    testing::DataSources().Add("TorvikTdsPorCaminho",
                               {{"Driver", "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so"}, {"Server", "srv01"}});
    // A TDSVER other than "auto" counts as the settings naming a version, for the driver form and
    // for data sources alike. "auto" gets 7.4 like an unset one, and a driver given as a library
    // path is still recognised as FreeTDS. A data source with its own TDS_Version gets nothing
    // added.
    const struct {
        const char* tdsver;  // the environment's TDSVER, nullptr when unset
        const char* driver;  // TORVIK_ODBC_DRIVER
        std::string dataSource;
        std::string odbc;
    } cases[] = {
        {nullptr, nullptr, "srv01", "DRIVER={FreeTDS};SERVER=srv01;TDS_Version=7.4;"},
        {"7.1", nullptr, "srv01", "DRIVER={FreeTDS};SERVER=srv01;"},
        {"auto", nullptr, "srv01", "DRIVER={FreeTDS};SERVER=srv01;TDS_Version=7.4;"},
        {nullptr, "PostgreSQL Unicode", "srv01", "DRIVER={PostgreSQL Unicode};SERVER=srv01;"},
        {nullptr, nullptr, "TorvikTdsSemVersao", "DSN=TorvikTdsSemVersao;TDS_Version=7.4;"},
        {nullptr, nullptr, "TorvikTdsPorCaminho", "DSN=TorvikTdsPorCaminho;TDS_Version=7.4;"},
        {nullptr, nullptr, "TorvikTdsComVersao", "DSN=TorvikTdsComVersao;"},
        {"7.1", nullptr, "TorvikTdsSemVersao", "DSN=TorvikTdsSemVersao;"},
    };
    for (const auto& c : cases) {
        // Both variables are set for each case and restored at the end of each pass, so no case
        // sees the previous one's environment.
        ScopedVariable tdsver("TDSVER", c.tdsver);
        ScopedVariable driver("TORVIK_ODBC_DRIVER", c.driver);
        EXPECT_EQ(OdbcConnectionString("Data Source=" + c.dataSource), c.odbc)
            << c.dataSource << " TDSVER=" << (c.tdsver ? c.tdsver : "(unset)");
    }
}

TEST(OdbcConnectionString, DriverFormReachesPostgresByHostCommaPort)
{
    const testing::TestDatabase& database = testing::Database(testing::Backend::Postgres);
    ScopedVariable driver("TORVIK_ODBC_DRIVER", "PostgreSQL Unicode");
    // Copied so that changing the server here leaves the shared description as it is.
    testing::TestDatabase direct = database;
    // "host,port" instead of a data source name, so the string takes the driver form with SERVER
    // and PORT.
    direct.dataSource = "127.0.0.1," + std::to_string(testing::Postgres().Port());
    Connection connection;
    connection.SetConnectionString(direct.OleDbConnectionString());
    connection.Open();
    Query query(connection);
    query.SQL = {"select current_database() as banco, current_user as usuario"};
    query.Open();
    // Reading back the database and user names shows the connection reached the test server with
    // the given credentials.
    EXPECT_EQ(query.Field("banco").AsString(), "vendas");
    EXPECT_EQ(query.Field("usuario").AsString(), "torvik");
}

// A listener standing in for SQL Server on loopback: FreeTDS, given the updater's string,
// must come to the host and the port written after the comma.
TEST(OdbcConnectionString, FreeTdsFormReachesTheServersHostAndPort)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    // Port 0 in the zeroed address lets the kernel pick a free port, which getsockname then reads
    // back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int port = ntohs(address.sin_port);

    // The thread polls with a 100 ms time-out, so it notices done within about that time and can
    // be joined.
    std::atomic<bool> done{false};
    std::atomic<int> accepted{0};
    std::thread server([&] {
        while (!done) {
            pollfd ready{listener, POLLIN, 0};
            if (poll(&ready, 1, 100) == 1) {
                const int client = accept(listener, nullptr, nullptr);
                if (client >= 0) {
                    ++accepted;
                    close(client);  // no SQL Server here: the login fails
                }
            }
        }
    });
    // Unset, so the driver form uses FreeTDS.
    ScopedVariable driver("TORVIK_ODBC_DRIVER", nullptr);
    Connection connection;
    // Bounds how long Open may wait for the login.
    connection.SetConnectionTimeout(5);
    connection.SetConnectionString(UpdaterString("127.0.0.1," + std::to_string(port)));
    std::string error;
    try {
        connection.Open();
    } catch (const DatabaseError& failure) {
        error = failure.what();
    }
    // Stopped only after Open has returned, so the listener was accepting throughout the attempt.
    done = true;
    server.join();
    close(listener);

    // At least one accepted connection shows that FreeTDS came to this port. The error carries the
    // driver's tag, and the connection stays closed.
    EXPECT_GE(accepted.load(), 1);
    EXPECT_NE(error.find("[FreeTDS]"), std::string::npos) << error;
    EXPECT_FALSE(connection.Connected());
}

}  // namespace
}  // namespace torvik::db
