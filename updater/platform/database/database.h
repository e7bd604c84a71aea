// The updater's database access, over unixODBC: a connection built from the system's
// OLE DB connection string, and queries with named ":PARAM" parameters whose rows are
// read as text, or whose long binary column is streamed to a file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/updater_error.h"

namespace torvik::db {

// A failure reported by the driver or the driver manager; the message is the driver's
// own diagnostic text.
class DatabaseError : public UpdaterError {
public:
    using UpdaterError::UpdaterError;
};

// A file that a column is streamed to cannot be written (the disk is full, the folder
// is not writable): the message names the file and the system's reason.
class FileWriteError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The ODBC connection string for the system's OLE DB connection string
// ("Provider=SQLOLEDB.1;Password=…;User ID=…;Initial Catalog=…;Data Source=…;…"):
// "DSN=<Data Source>" when that names an ODBC data source, otherwise
// "DRIVER={<driver>};SERVER=<Data Source>", the driver being FreeTDS unless
// TORVIK_ODBC_DRIVER names another ("host,port" becomes SERVER=host;PORT=port except for
// Microsoft's SQL Server drivers); then the catalog, user, password and application
// name, each when not empty. Throws DatabaseError for a string that cannot be read or
// passed safely (see connection_string.h).
std::string OdbcConnectionString(const std::string& oleDbConnectionString);

class Connection {
public:
    Connection();
    virtual ~Connection();  // threaded connections are connections too
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The OLE DB form; it takes effect at the next Open.
    void SetConnectionString(const std::string& connectionString);
    const std::string& ConnectionString() const;
    void SetConnectionTimeout(int seconds);  // default 15
    void SetCommandTimeout(long seconds);    // default 30; applies to every query's execution
    int ConnectionTimeout() const;
    long CommandTimeout() const;

    // Throws DatabaseError with the driver's message when the connection cannot be made.
    // Does nothing when the connection is open.
    void Open();
    void Close();
    bool Connected() const;
    // Runs a statement that returns no rows (table definitions, inserts), opening the
    // connection when needed; throws DatabaseError with the driver's message.
    void Execute(const std::string& sql);

    // The database server's product name as the driver reports it ("SQLite",
    // "PostgreSQL", "Microsoft SQL Server"), opening the connection when needed.
    std::string DbmsName();

    // Statements run between StartTransaction and Commit take effect together: Rollback,
    // or a connection that closes first, undoes them. Each throws DatabaseError.
    void StartTransaction();
    void Commit();
    void Rollback();

    struct Handles;
    Handles& handles();

private:
    std::unique_ptr<Handles> handles_;
    std::string connectionString_;
    int connectionTimeout_ = 15;
    long commandTimeout_ = 30;
};

// Undoes the connection's statements unless Commit is called first.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();

private:
    Connection& connection_;
    bool finished_ = false;
};

// One column value of a row: null, or its text.
class Value {
public:
    Value() = default;
    explicit Value(std::string text) : text_(std::move(text)) {}
    bool IsNull() const { return !text_.has_value(); }
    // "" for null.
    std::string AsString() const { return text_.value_or(std::string()); }
    // The text as a decimal integer (blanks around it allowed); throws UpdaterError
    // "'<text>' is not a valid integer value" otherwise, null included.
    long AsInteger() const;

private:
    std::optional<std::string> text_;
};

// A parameter's value: text, an integer, a one-byte integer, or a file's content.
struct FileContent {
    std::string path;
};
using ParameterValue = std::variant<std::string, long, uint8_t, FileContent>;

// A query with SQL lines and named parameters. Open executes it and keeps every row
// (as text; long binary columns are not kept) for First/Next/Locate; StreamToFile
// executes it and writes one long binary column of its first row to a file in chunks.
// Running a query opens its connection when it is closed.
class Query {
public:
    explicit Query(Connection& connection);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    std::vector<std::string> SQL;  // joined with line breaks

    // ":NAME" in the SQL; names compare without letter case.
    void SetParameter(const std::string& name, const std::string& value);
    void SetParameter(const std::string& name, long value);
    // A one-byte unsigned parameter (SQL Server's tinyint).
    void SetByteParameter(const std::string& name, uint8_t value);
    // A long binary parameter whose value is the file's content, sent to the driver in
    // 16 KiB pieces when the statement runs (the file is never read whole into memory).
    void SetFileParameter(const std::string& name, const std::string& path);

    // Executes a statement that returns no rows (with its parameters); returns the number
    // of rows it changed (-1 when the driver does not tell). Throws DatabaseError.
    long ExecSQL();

    // Throws DatabaseError, also for a parameter without a value and a statement that
    // returns no rows to read. An open query is not executed again.
    void Open();
    void Close();
    bool Active() const;

    long RecordCount() const;
    // The columns of the open query, in order.
    std::vector<std::string> FieldNames() const;
    void First();
    void Next();
    bool Eof() const;
    // A column of the current row by name, without letter case; throws UpdaterError
    // "Field '<name>' not found" for an unknown column, DatabaseError for a long binary
    // column, a closed query or no current row.
    Value Field(const std::string& name) const;
    // Moves to the first row whose column equals value without letter case (whole
    // value; a null matches nothing); false, with the position unchanged, when none does.
    bool Locate(const std::string& column, const std::string& value);

    // Executes the query; when it returns a row, writes that row's column binaryColumn
    // to path (bounded memory, whatever its size), keeps the row's other columns for
    // Field, and returns true; false, with no file made, when it returns no row. A null
    // column gives an empty file. The file replaces path only once complete (a file
    // already there keeps its permissions); on a failure path is left as it was and
    // DatabaseError is thrown.
    bool StreamToFile(const std::string& binaryColumn, const std::string& path);

    struct StreamOptions {
        // Chooses, once the row's other columns are read (Field works), the path the file
        // takes in place of `path`, in the same folder; none: `path` itself.
        std::function<std::string(const Query& row)> finalPath;
        // Called after each chunk with the bytes written and the column's length (0 when
        // the driver does not tell it).
        std::function<void(uint64_t written, uint64_t total)> progress;
        // Called with each chunk's bytes as they are written.
        std::function<void(const void* bytes, size_t count)> received;
        // Called once the file is complete and the row read, before the file takes its
        // place: what it throws leaves the path as it was and the file is removed.
        std::function<void(const Query& row)> beforeCommit;
    };
    bool StreamToFile(const std::string& binaryColumn, const std::string& path, const StreamOptions& options);

private:
    struct Result;
    // Gives the parameter (named without letter case) its value, once per name.
    void SetParameterValue(const std::string& name, ParameterValue value);

    Connection& connection_;
    std::vector<std::pair<std::string, ParameterValue>> parameters_;
    std::unique_ptr<Result> result_;
};

// All rows of a table, as "SELECT * FROM <name>".
class Table : public Query {
public:
    Table(Connection& connection, std::string tableName);
    const std::string& TableName() const { return tableName_; }

private:
    std::string tableName_;
};

}  // namespace torvik::db
