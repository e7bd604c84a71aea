#include <dlfcn.h>
#include <locale.h>

#include <algorithm>
#include <cstdlib>

#include "platform/database/connection_handles.h"
#include "platform/database/connection_string.h"
#include "platform/database/data_sources.h"
#include "platform/database/database.h"
#include "platform/database/utf16.h"
#include "platform/process.h"

namespace torvik::db {
namespace {

// SQL Server, the system's database, through FreeTDS unless the deployment names another
// ODBC driver.
std::string OdbcDriver()
{
    const char* chosen = std::getenv("TORVIK_ODBC_DRIVER");
    return chosen != nullptr && chosen[0] != '\0' ? std::string(chosen) : std::string("FreeTDS");
}

// unixODBC converts between the wide calls and a driver that has only narrow ones (the
// SQLite driver) in the character set of the locale current when the connection handle
// is made, and keeps that choice for the connection. Made under a UTF-8 locale, such
// drivers get UTF-8, which SQLite stores, whatever the process's own locale is.
class Utf8LocaleOfThisThread {
public:
    Utf8LocaleOfThisThread() : utf8_(newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr)))
    {
        if (utf8_ != nullptr) {
            previous_ = uselocale(utf8_);
        }
    }
    ~Utf8LocaleOfThisThread()
    {
        if (utf8_ != nullptr) {
            uselocale(previous_);
            freelocale(utf8_);
        }
    }
    Utf8LocaleOfThisThread(const Utf8LocaleOfThisThread&) = delete;
    Utf8LocaleOfThisThread& operator=(const Utf8LocaleOfThisThread&) = delete;

private:
    locale_t utf8_;
    locale_t previous_ = nullptr;
};

// The SQLite driver loads the ODBC installer library at every connect and unloads it at
// disconnect, and with it unixODBC's cache of the odbc.ini entries it read: memory lost
// on every connection. Held loaded for the whole process, the library keeps its cache.
void KeepOdbcInstallerLoaded()
{
    static void* const installer = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
    (void)installer;
}

// What a connection string reaches: the ODBC string and the driver that serves it.
struct OdbcTarget {
    std::string connectionString;
    std::string driver;  // as odbcinst.ini or the data source names it
};

OdbcTarget Target(const std::string& oleDbConnectionString)
{
    const OleDbSettings settings = ParseOleDbConnectionString(oleDbConnectionString);
    const std::string chosenDriver = OdbcDriver();
    bool viaDataSource = false;
    std::string odbc = TranslateConnectionString(
        settings,
        [&](const std::string& name) {
            viaDataSource = IsOdbcDataSource(name);
            return viaDataSource;
        },
        chosenDriver);
    const auto named = [&](const char* attribute) {
        return viaDataSource ? DataSourceAttribute(*settings.dataSource, attribute) : std::string();
    };
    const std::string driver = viaDataSource ? named("Driver") : chosenDriver;
    // FreeTDS also takes its protocol version from TDSVER.
    const std::string tdsver = platform::Environment("TDSVER");
    odbc = WithTdsProtocolVersion(std::move(odbc), driver, tdsver.empty() ? named("TDS_Version") : tdsver);
    odbc = WithSqliteNoCreate(std::move(odbc), driver, named("NoCreat"));
    return {std::move(odbc), driver};
}

// Whether the driver has the wide (UTF-16) calls. For one that has only narrow calls the
// driver manager narrows a wide connection string by dropping each character's high
// byte, so a file name "vendasção.db" would reach it in Latin-1; such a driver is given
// the string's UTF-8 bytes through the narrow call instead.
bool DriverHasWideCalls(const std::string& driver)
{
    const std::string library = DriverLibrary(driver);
    if (library.empty()) {
        return true;  // unknown: the driver manager reports it
    }
    void* handle = dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr && library.find('/') == std::string::npos) {
        // A bare library name is looked for where the driver manager installs drivers:
        // the folder "odbc" beside its own library.
        Dl_info manager{};
        if (dladdr(reinterpret_cast<void*>(&SQLDriverConnectW), &manager) != 0 && manager.dli_fname != nullptr) {
            const std::string own = manager.dli_fname;
            handle = dlopen((own.substr(0, own.rfind('/') + 1) + "odbc/" + library).c_str(), RTLD_LAZY | RTLD_LOCAL);
        }
    }
    if (handle == nullptr) {
        return true;
    }
    const bool wide = dlsym(handle, "SQLDriverConnectW") != nullptr;
    dlclose(handle);
    return wide;
}

}  // namespace

std::string OdbcConnectionString(const std::string& oleDbConnectionString)
{
    return Target(oleDbConnectionString).connectionString;
}

Connection::Connection() : handles_(std::make_unique<Handles>()) {}

Connection::~Connection() = default;

void Connection::SetConnectionString(const std::string& connectionString)
{
    connectionString_ = connectionString;
}

const std::string& Connection::ConnectionString() const
{
    return connectionString_;
}

void Connection::SetConnectionTimeout(int seconds)
{
    connectionTimeout_ = seconds;
}

void Connection::SetCommandTimeout(long seconds)
{
    commandTimeout_ = seconds;
}

int Connection::ConnectionTimeout() const
{
    return connectionTimeout_;
}

long Connection::CommandTimeout() const
{
    return commandTimeout_;
}

void Connection::Open()
{
    if (handles_->connected) {
        return;
    }
    const OdbcTarget target = Target(connectionString_);
    const std::vector<SQLWCHAR> odbc = Utf16FromUtf8(target.connectionString);
    if (odbc.size() - 1 > 32767 || target.connectionString.size() > 32767) {
        throw DatabaseError("The connection string is too long for ODBC.");
    }
    const bool wide = DriverHasWideCalls(target.driver);
    if (!handles_->environment) {
        handles_->environment = OdbcHandle::Environment();
    }
    KeepOdbcInstallerLoaded();
    const Utf8LocaleOfThisThread utf8;
    OdbcHandle connection(SQL_HANDLE_DBC, handles_->environment);
    // Best effort: a driver without a login time-out still connects.
    SQLSetConnectAttrW(connection.get(), SQL_ATTR_LOGIN_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(std::max(connectionTimeout_, 0))), 0);
    SQLRETURN result = SQL_ERROR;
    if (wide) {
        result = SQLDriverConnectW(connection.get(), nullptr, const_cast<SQLWCHAR*>(odbc.data()),
                                   static_cast<SQLSMALLINT>(odbc.size() - 1), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    } else {
        std::string narrow = target.connectionString;
        result = SQLDriverConnect(connection.get(), nullptr, reinterpret_cast<SQLCHAR*>(narrow.data()),
                                  static_cast<SQLSMALLINT>(narrow.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    }
    Check(result, connection, "SQLDriverConnect");
    handles_->connection = std::move(connection);
    handles_->connected = true;
}

void Connection::Close()
{
    handles_->Disconnect();
}

bool Connection::Connected() const
{
    return handles_->connected;
}

std::string Connection::DbmsName()
{
    Open();
    std::vector<SQLWCHAR> name(256);
    SQLSMALLINT length = 0;
    Check(SQLGetInfoW(handles_->connection.get(), SQL_DBMS_NAME, name.data(),
                      static_cast<SQLSMALLINT>(name.size() * sizeof(SQLWCHAR)), &length),
          handles_->connection, "SQLGetInfo");
    const size_t units =
        std::min(static_cast<size_t>(std::max<SQLSMALLINT>(length, 0)) / sizeof(SQLWCHAR), name.size() - 1);
    return Utf8FromUtf16(name.data(), units);
}

void Connection::StartTransaction()
{
    Open();
    Check(SQLSetConnectAttrW(handles_->connection.get(), SQL_ATTR_AUTOCOMMIT,
                             reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_OFF)), 0),
          handles_->connection, "SQLSetConnectAttr");
}

namespace {

void EndTransaction(Connection::Handles& handles, SQLSMALLINT completion)
{
    if (!handles.connected) {
        throw DatabaseError("The connection is closed: the transaction is lost.");
    }
    const SQLRETURN ended = SQLEndTran(SQL_HANDLE_DBC, handles.connection.get(), completion);
    // Back to one transaction per statement, whatever the end.
    SQLSetConnectAttrW(handles.connection.get(), SQL_ATTR_AUTOCOMMIT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_ON)), 0);
    Check(ended, handles.connection, "SQLEndTran");
}

}  // namespace

void Connection::Commit()
{
    EndTransaction(*handles_, SQL_COMMIT);
}

void Connection::Rollback()
{
    EndTransaction(*handles_, SQL_ROLLBACK);
}

Transaction::Transaction(Connection& connection) : connection_(connection)
{
    connection_.StartTransaction();
}

Transaction::~Transaction()
{
    if (!finished_) {
        try {
            connection_.Rollback();
        } catch (const DatabaseError&) {
            // A lost connection has undone the statements already.
        }
    }
}

void Transaction::Commit()
{
    finished_ = true;
    connection_.Commit();
}

Connection::Handles& Connection::handles()
{
    return *handles_;
}

}  // namespace torvik::db
