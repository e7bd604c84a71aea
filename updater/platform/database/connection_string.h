// From the system's OLE DB connection string to an ODBC one. Plain text work: whether a
// name is an ODBC data source and which driver to name are given by the caller.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace torvik::db {

// The keys of the OLE DB string that reach the ODBC driver; the others (Provider,
// Persist Security Info, Packet Size, …) mean nothing to it.
struct OleDbSettings {
    std::optional<std::string> dataSource;
    std::optional<std::string> initialCatalog;
    std::optional<std::string> userId;
    std::optional<std::string> password;
    std::optional<std::string> applicationName;
};

// Reads "key=value;…" by OLE DB rules: keys without letter case, blanks around keys and
// values dropped, a value may be enclosed in ' or " (the quote doubled inside), empty
// elements ignored. A key given twice counts the first time, so nothing written after
// the credentials can replace them. Throws DatabaseError for an element without "=" or
// a quoted value that is not closed; the message never quotes the string, which holds
// the password.
OleDbSettings ParseOleDbConnectionString(std::string_view text);

// The ODBC string: "DSN=<Data Source>;" when isDataSource says the name is an ODBC data
// source, otherwise "DRIVER={<driver>};SERVER=<host>;[PORT=<port>;]"; then DATABASE,
// UID, PWD and APP for the keys that have a value. Throws DatabaseError when there is no
// Data Source, or a value cannot be passed safely (see OdbcValue).
std::string TranslateConnectionString(const OleDbSettings& settings,
                                      const std::function<bool(const std::string&)>& isDataSource,
                                      const std::string& driver);

// FreeTDS, left to find the protocol version by trying one after the other, ignores the
// login time-out while it tries: a server that accepts the connection and stays silent
// holds the connect for ever. Told the version, it gives up when the time-out has passed.
inline constexpr const char* kTdsProtocolVersion = "7.4";

// True for the FreeTDS driver, by its name in odbcinst.ini or by its library's path.
bool IsFreeTdsDriver(std::string_view driver);

// The ODBC string with "TDS_Version=<kTdsProtocolVersion>;" added when the driver that
// serves it (`driver`) is FreeTDS and the settings name no version (`namedVersion` empty
// or "auto": neither the data source nor the environment's TDSVER names one).
std::string WithTdsProtocolVersion(std::string odbc, std::string_view driver, std::string_view namedVersion);

// True for the SQLite ODBC drivers, by name or library path.
bool IsSqliteDriver(std::string_view driver);

// The ODBC string with "NoCreat=1;" added when the driver is SQLite's and the data source
// does not say otherwise (`namedNoCreate` empty): that driver makes a new, empty
// database for a file that is not there, which then fails for want of tables and stays
// behind as a stray file.
std::string WithSqliteNoCreate(std::string odbc, std::string_view driver, std::string_view namedNoCreate);

// One value as a connection-string attribute: in braces, with "}" doubled, when it holds
// "{", "}" or blanks at either end. Throws DatabaseError (naming `key`, never the value)
// for a value holding ";" or a NUL: drivers that split at every ";" whatever the braces
// (the SQLite one does) would read the rest as further keys.
std::string OdbcValue(std::string_view key, std::string_view value);

}  // namespace torvik::db
