/*
 * Runs a Query's SQL over ODBC and keeps its results. Execute joins the SQL lines, turns ":NAME"
 * parameters into positional ones and binds each from the Query's parameter list. It then runs the
 * statement, sending file parameters in chunks whenever the driver asks for them. Open describes
 * the columns and fetches every row as text into a Result, which First, Next, Eof, Field and
 * Locate read through its position. StreamToFile fetches one row and writes its chosen binary
 * column to a StreamedFile, committed only after the row is read. ExecSQL and StreamToFile call
 * Close before running, so each run replaces the previous rows.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

#include "common/text.h"
#include "platform/database/connection_handles.h"
#include "platform/database/database.h"
#include "platform/database/sql_parameters.h"
#include "platform/database/streamed_file.h"
#include "platform/database/utf16.h"

namespace torvik::db {

namespace {

struct ResultColumn {
    std::string name;
    bool kept = true;  // false for a long binary column
};

}  // namespace

// A column that is not kept holds nullopt in every row. position runs from 0 to rows.size(), and
// rows.size() means past the last row.
struct Query::Result {
    std::vector<ResultColumn> columns;
    std::vector<std::vector<std::optional<std::string>>> rows;
    size_t position = 0;

    // A linear search that ignores letter case; if two columns share a name, the first one wins.
    std::optional<size_t> ColumnIndex(const std::string& name) const
    {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (SameText(columns[i].name, name)) {
                return i;
            }
        }
        return std::nullopt;
    }
};

namespace {

// Bigger binary columns are streamed, never kept in a row; SQL Server reports its
// "max" types with a size of 0.
constexpr SQLULEN kLongestKeptBinary = 8000;
// Used both for file parameters sent with SQLPutData and for binary columns read with SQLGetData.
constexpr size_t kBinaryChunk = 16 * 1024;
// Counted in SQLWCHAR units; one unit is kept for the final 0 the driver writes.
constexpr size_t kTextChunkUnits = 4096;

using Parameters = std::vector<std::pair<std::string, ParameterValue>>;

// What a bound parameter points at; it lives until the statement has run.
struct ParameterBuffer {
    std::vector<SQLWCHAR> text;
    SQLBIGINT number = 0;
    SQLCHAR byte = 0;
    // Holds the byte length for text, SQL_LEN_DATA_AT_EXEC(size) for a file, and 0 for the integer
    // kinds.
    SQLLEN indicator = 0;
    const FileContent* file = nullptr;  // sent when the driver asks for it
};

void SetQueryTimeout(const OdbcHandle& statement, long seconds)
{
    // A negative number of seconds becomes 0, which ODBC reads as no time-out.
    const SQLRETURN result =
        SQLSetStmtAttrW(statement.get(), SQL_ATTR_QUERY_TIMEOUT,
                        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(std::max(seconds, 0L))), SQL_IS_UINTEGER);
    if (Succeeded(result)) {
        return;  // a driver that lowers the value says so with 01S02
    }
    for (const DiagnosticRecord& record : Diagnostics(statement)) {
        if (record.state == "HYC00" || record.state == "01S02") {
            return;  // no time-out in this driver, or none that large: the query still runs
        }
    }
    // Any other failure throws the driver's diagnostic through Check.
    Check(result, statement, "SQLSetStmtAttr");
}

void BindParameters(const OdbcHandle& statement, const std::vector<std::string>& names, const Parameters& parameters,
                    std::vector<ParameterBuffer>& buffers)
{
    buffers.resize(names.size());  // not resized again: the driver keeps the addresses
    for (size_t i = 0; i < names.size(); ++i) {
        // Each placeholder looks up its value by name without letter case, so a name used twice in
        // the SQL gets two buffers holding the same value.
        const auto given = std::find_if(parameters.begin(), parameters.end(),
                                        [&](const auto& parameter) { return SameText(parameter.first, names[i]); });
        if (given == parameters.end()) {
            throw DatabaseError("No value given for the parameter '" + names[i] + "'.");
        }
        ParameterBuffer& buffer = buffers[i];
        // ODBC parameter numbers start at 1.
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        SQLRETURN result = SQL_ERROR;
        if (const auto* text = std::get_if<std::string>(&given->second)) {
            buffer.text = Utf16FromUtf8(*text);
            // Utf16FromUtf8 ends with a 0 that is not counted: "abc" gives 4 units, so units is 3
            // and the indicator is 3 * sizeof(SQLWCHAR) bytes.
            const size_t units = buffer.text.size() - 1;
            buffer.indicator = static_cast<SQLLEN>(units * sizeof(SQLWCHAR));
            result = SQLBindParameter(statement.get(), number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_VARCHAR,
                                      std::max<SQLULEN>(units, 1), 0, buffer.text.data(),
                                      static_cast<SQLLEN>(buffer.text.size() * sizeof(SQLWCHAR)), &buffer.indicator);
        } else if (const auto* file = std::get_if<FileContent>(&given->second)) {
            // Sent in pieces when the statement runs; the driver gets the parameter's
            // number back to say which one it wants.
            struct stat status {};
            // Only the file's size is read now, for the data-at-execution length; its content is
            // read when the driver asks for it.
            if (stat(file->path.c_str(), &status) != 0) {
                throw DatabaseError("Cannot read \"" + file->path + "\": " + std::strerror(errno) + ".");
            }
            if (!S_ISREG(status.st_mode)) {
                throw DatabaseError("Cannot read \"" + file->path + "\": not a regular file.");
            }
            buffer.file = file;
            // The data pointer is the parameter's number cast to a pointer; SQLParamData hands it
            // back to say which file to send.
            buffer.indicator = SQL_LEN_DATA_AT_EXEC(static_cast<SQLLEN>(status.st_size));
            result =
                SQLBindParameter(statement.get(), number, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                                 static_cast<SQLULEN>(std::max<off_t>(status.st_size, 1)), 0,
                                 reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(number)), 0, &buffer.indicator);
        } else if (const auto* byte = std::get_if<uint8_t>(&given->second)) {
            buffer.byte = *byte;
            buffer.indicator = 0;
            result = SQLBindParameter(statement.get(), number, SQL_PARAM_INPUT, SQL_C_UTINYINT, SQL_TINYINT, 0, 0,
                                      &buffer.byte, 0, &buffer.indicator);
        } else {
            buffer.number = std::get<long>(given->second);
            buffer.indicator = 0;
            // The value always goes over as a 64-bit C integer. The SQL type is INTEGER when the
            // value fits in 32 bits and BIGINT otherwise, so 3000000000 binds as BIGINT.
            const bool fitsInteger = buffer.number >= std::numeric_limits<int32_t>::min() &&
                                     buffer.number <= std::numeric_limits<int32_t>::max();
            result =
                SQLBindParameter(statement.get(), number, SQL_PARAM_INPUT, SQL_C_SBIGINT,
                                 fitsInteger ? SQL_INTEGER : SQL_BIGINT, 0, 0, &buffer.number, 0, &buffer.indicator);
        }
        Check(result, statement, "SQLBindParameter");
    }
}

// Sends the files of data-at-execution parameters as the driver asks for them.
SQLRETURN SendFiles(const OdbcHandle& statement, const std::vector<ParameterBuffer>& buffers)
{
    SQLPOINTER token = nullptr;
    // While parameters remain, SQLParamData returns SQL_NEED_DATA with the token of the next
    // parameter wanted; once all are sent, it returns the statement's own result.
    SQLRETURN result = SQLParamData(statement.get(), &token);
    std::vector<unsigned char> chunk(kBinaryChunk);
    while (result == SQL_NEED_DATA) {
        const auto number = static_cast<size_t>(reinterpret_cast<uintptr_t>(token));
        // The token must be a parameter number whose buffer holds a file.
        if (number == 0 || number > buffers.size() || buffers[number - 1].file == nullptr) {
            throw DatabaseError("The driver asked for a parameter that has no file.");
        }
        const std::string& path = buffers[number - 1].file->path;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            throw DatabaseError("Cannot read \"" + path + "\": " + std::strerror(errno) + ".");
        }
        bool sentAny = false;
        while (true) {
            const ssize_t count = read(fd, chunk.data(), chunk.size());
            // A read interrupted by a signal is simply retried.
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count < 0) {
                const int error = errno;
                close(fd);
                throw DatabaseError("Cannot read \"" + path + "\": " + std::strerror(error) + ".");
            }
            // End of file ends the loop only after a piece has gone out. For an empty file the
            // zero count is sent below as its single piece.
            if (count == 0 && sentAny) {
                break;
            }
            const SQLRETURN put = SQLPutData(statement.get(), chunk.data(), static_cast<SQLLEN>(count));
            if (!Succeeded(put)) {
                // The file is closed before Check throws the driver's error.
                close(fd);
                Check(put, statement, "SQLPutData");
            }
            sentAny = true;
            if (count == 0) {
                break;  // an empty file: one empty piece
            }
        }
        close(fd);
        result = SQLParamData(statement.get(), &token);
    }
    return result;
}

// Runs the query on the connection, opening the connection first when it is closed, as
// a dataset on a closed connection does.
OdbcHandle Execute(Connection& connection, const std::vector<std::string>& lines, const Parameters& parameters)
{
    connection.Open();
    OdbcHandle statement(SQL_HANDLE_STMT, connection.handles().connection);
    SetQueryTimeout(statement, connection.CommandTimeout());

    std::string sql;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Lines are joined with "\n", with no separator before the first line.
        sql += (i == 0 ? "" : "\n") + lines[i];
    }
    // The names come back in marker order, and BindParameters uses that order as the ODBC
    // parameter numbers.
    const PositionalSql positional = ReplaceNamedParameters(sql);
    // buffers must live through SQLExecDirectW and SendFiles, because the driver reads from their
    // addresses until then.
    std::vector<ParameterBuffer> buffers;
    BindParameters(statement, positional.parameters, parameters, buffers);

    std::vector<SQLWCHAR> text = Utf16FromUtf8(positional.sql);
    // The length passed excludes the final 0.
    SQLRETURN result = SQLExecDirectW(statement.get(), text.data(), static_cast<SQLINTEGER>(text.size() - 1));
    if (result == SQL_NEED_DATA) {
        result = SendFiles(statement, buffers);
    }
    // SQL_NO_DATA, as from an UPDATE or DELETE that touches no rows, is not treated as an error.
    if (result != SQL_NO_DATA) {
        Check(result, statement, "SQLExecDirect");
    }
    // Unbinds the parameters before buffers goes out of scope, so the returned statement no longer
    // points at them.
    SQLFreeStmt(statement.get(), SQL_RESET_PARAMS);
    return statement;
}

std::vector<ResultColumn> DescribeColumns(const OdbcHandle& statement)
{
    SQLSMALLINT count = 0;
    Check(SQLNumResultCols(statement.get(), &count), statement, "SQLNumResultCols");
    // No result columns means a statement such as an INSERT, which has no rows to read.
    if (count <= 0) {
        throw DatabaseError("The query returns no rows to read.");
    }
    std::vector<ResultColumn> columns;
    for (SQLUSMALLINT number = 1; number <= count; ++number) {
        std::vector<SQLWCHAR> name(256);
        SQLSMALLINT length = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        Check(SQLDescribeColW(statement.get(), number, name.data(), static_cast<SQLSMALLINT>(name.size()), &length,
                              &type, &size, &digits, &nullable),
              statement, "SQLDescribeCol");
        // length is the full name's length, so a truncated name is read again with room for all of
        // it and its 0.
        if (length >= static_cast<SQLSMALLINT>(name.size())) {
            name.resize(static_cast<size_t>(length) + 1);
            Check(SQLDescribeColW(statement.get(), number, name.data(), static_cast<SQLSMALLINT>(name.size()), &length,
                                  &type, &size, &digits, &nullable),
                  statement, "SQLDescribeCol");
        }
        // A column counts as long binary if it is LONGVARBINARY, or BINARY/VARBINARY with a size
        // of 0 or above 8000. SQL Server's varbinary(max) reports 0 and is not kept, while
        // binary(16) is kept.
        const bool longBinary = type == SQL_LONGVARBINARY || ((type == SQL_VARBINARY || type == SQL_BINARY) &&
                                                              (size == 0 || size > kLongestKeptBinary));
        // A negative length is taken as 0, and a name still longer than the buffer is capped at
        // it.
        const size_t units = std::min(static_cast<size_t>(std::max<SQLSMALLINT>(length, 0)), name.size() - 1);
        columns.push_back({Utf8FromUtf16(name.data(), units), !longBinary});
    }
    return columns;
}

// One column of the current row as text, read in pieces so that long text is whole.
std::optional<std::string> ReadText(const OdbcHandle& statement, SQLUSMALLINT column)
{
    std::vector<SQLWCHAR> text;
    std::array<SQLWCHAR, kTextChunkUnits> chunk{};
    constexpr auto kRoom = static_cast<SQLLEN>((kTextChunkUnits - 1) * sizeof(SQLWCHAR));  // less the final 0
    while (true) {
        SQLLEN indicator = 0;
        const SQLRETURN result = SQLGetData(statement.get(), column, SQL_C_WCHAR, chunk.data(),
                                            static_cast<SQLLEN>(sizeof chunk), &indicator);
        // SQL_NO_DATA after an earlier piece means the column is used up.
        if (result == SQL_NO_DATA) {
            break;
        }
        Check(result, statement, "SQLGetData");
        if (indicator == SQL_NULL_DATA) {
            return std::nullopt;
        }
        // A chunk is whole when the driver reports a remaining length that fits; otherwise it is
        // full, less its 0. With 2-byte SQLWCHAR and 10000 bytes left, the first call gives 8190
        // bytes and the next gives the last 1810.
        const bool whole = indicator != SQL_NO_TOTAL && indicator <= kRoom;
        const SQLLEN bytes = whole ? std::max<SQLLEN>(indicator, 0) : kRoom;
        // Bytes are turned into SQLWCHAR units before appending.
        text.insert(text.end(), chunk.begin(), chunk.begin() + bytes / static_cast<SQLLEN>(sizeof(SQLWCHAR)));
        if (result == SQL_SUCCESS || whole) {
            break;
        }
    }
    // An empty non-null value comes back as an empty string, not nullopt.
    return Utf8FromUtf16(text.data(), text.size());
}

// One column of the current row into the file, a chunk at a time; a null writes nothing.
// The first chunk's indicator tells the column's length, when the driver knows it.
void StreamColumn(const OdbcHandle& statement, SQLUSMALLINT column, StreamedFile& file,
                  const Query::StreamOptions& options)
{
    std::vector<unsigned char> chunk(kBinaryChunk);
    // The whole chunk is usable room, since binary data has no final 0.
    const auto room = static_cast<SQLLEN>(chunk.size());
    uint64_t written = 0;
    uint64_t total = 0;
    while (true) {
        SQLLEN indicator = 0;
        const SQLRETURN result = SQLGetData(statement.get(), column, SQL_C_BINARY, chunk.data(), room, &indicator);
        if (result == SQL_NO_DATA) {
            return;
        }
        Check(result, statement, "SQLGetData");
        if (indicator == SQL_NULL_DATA) {
            return;
        }
        // Only the first call's indicator gives the column's full length; later calls report what
        // remains.
        if (written == 0 && indicator != SQL_NO_TOTAL) {
            total = static_cast<uint64_t>(std::max<SQLLEN>(indicator, 0));
        }
        // Works the same way as in ReadText: SQL_NO_TOTAL, or a length larger than the chunk,
        // means the chunk is full.
        const bool whole = indicator != SQL_NO_TOTAL && indicator <= room;
        const auto count = static_cast<size_t>(whole ? std::max<SQLLEN>(indicator, 0) : room);
        file.Write(chunk.data(), count);
        if (options.received) {
            options.received(chunk.data(), count);
        }
        written += count;
        if (options.progress) {
            options.progress(written, total);
        }
        if (result == SQL_SUCCESS || whole) {
            return;
        }
    }
}

// Reads the next row's kept columns; false after the last row.
bool FetchRow(const OdbcHandle& statement, const std::vector<ResultColumn>& columns,
              std::vector<std::optional<std::string>>& row)
{
    const SQLRETURN result = SQLFetch(statement.get());
    if (result == SQL_NO_DATA) {
        return false;
    }
    Check(result, statement, "SQLFetch");
    // Columns that are not kept stay nullopt.
    row.assign(columns.size(), std::nullopt);
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].kept) {
            row[i] = ReadText(statement, static_cast<SQLUSMALLINT>(i + 1));
        }
    }
    return true;
}

}  // namespace

void Connection::Execute(const std::string& sql)
{
    // Takes the same path as queries, with no parameter values and the result discarded.
    db::Execute(*this, {sql}, {});
}

Query::Query(Connection& connection) : connection_(connection) {}

Query::~Query() = default;

// Setting a name again replaces its value in place; names compare without letter case, so :Id and
// :ID are one parameter.
void Query::SetParameterValue(const std::string& name, ParameterValue value)
{
    for (auto& parameter : parameters_) {
        if (SameText(parameter.first, name)) {
            parameter.second = std::move(value);
            return;
        }
    }
    parameters_.emplace_back(name, std::move(value));
}

void Query::SetParameter(const std::string& name, const std::string& value)
{
    SetParameterValue(name, value);
}

void Query::SetParameter(const std::string& name, long value)
{
    SetParameterValue(name, value);
}

void Query::SetByteParameter(const std::string& name, uint8_t value)
{
    SetParameterValue(name, value);
}

void Query::SetFileParameter(const std::string& name, const std::string& path)
{
    SetParameterValue(name, FileContent{path});
}

long Query::ExecSQL()
{
    // Close drops the rows of an earlier Open, so Field no longer reads them.
    Close();
    const OdbcHandle statement = Execute(connection_, SQL, parameters_);
    SQLLEN rows = -1;
    // A failing SQLRowCount gives -1, the same as a driver that does not tell.
    if (!Succeeded(SQLRowCount(statement.get(), &rows))) {
        return -1;
    }
    return static_cast<long>(rows);
}

void Query::Open()
{
    if (result_ != nullptr) {
        return;  // an open query is not fetched again
    }
    const OdbcHandle statement = Execute(connection_, SQL, parameters_);
    // Rows collect in a local Result that is assigned only after every row is fetched, so a
    // failure mid-fetch leaves the query closed.
    auto result = std::make_unique<Result>();
    result->columns = DescribeColumns(statement);
    std::vector<std::optional<std::string>> row;
    while (FetchRow(statement, result->columns, row)) {
        result->rows.push_back(std::move(row));
    }
    result_ = std::move(result);
}

void Query::Close()
{
    result_.reset();
}

bool Query::Active() const
{
    return result_ != nullptr;
}

long Query::RecordCount() const
{
    return result_ == nullptr ? 0 : static_cast<long>(result_->rows.size());
}

std::vector<std::string> Query::FieldNames() const
{
    std::vector<std::string> names;
    if (result_ != nullptr) {
        for (const ResultColumn& column : result_->columns) {
            names.push_back(column.name);
        }
    }
    return names;
}

void Query::First()
{
    if (result_ != nullptr) {
        result_->position = 0;
    }
}

void Query::Next()
{
    // Next stops at rows.size(), the position past the last row, where Eof is true.
    if (result_ != nullptr && result_->position < result_->rows.size()) {
        ++result_->position;
    }
}

bool Query::Eof() const
{
    // A closed query counts as being at its end.
    return result_ == nullptr || result_->position >= result_->rows.size();
}

Value Query::Field(const std::string& name) const
{
    if (result_ == nullptr) {
        throw DatabaseError("The query is not open.");
    }
    const std::optional<size_t> column = result_->ColumnIndex(name);
    if (!column.has_value()) {
        throw UpdaterError("Field '" + name + "' not found");
    }
    if (!result_->columns[*column].kept) {
        throw DatabaseError("Field '" + name + "' holds long binary data, which is only written to a file.");
    }
    // Checked after the column, so a wrong name is reported even on an empty result.
    if (Eof()) {
        throw DatabaseError("The query has no current row.");
    }
    const std::optional<std::string>& value = result_->rows[result_->position][*column];
    return value.has_value() ? Value(*value) : Value();
}

bool Query::Locate(const std::string& column, const std::string& value)
{
    if (result_ == nullptr) {
        throw DatabaseError("The query is not open.");
    }
    const std::optional<size_t> index = result_->ColumnIndex(column);
    if (!index.has_value()) {
        throw UpdaterError("Field '" + column + "' not found");
    }
    // Searches from the first row whatever the current position, so it finds the first match in
    // the whole result.
    for (size_t row = 0; row < result_->rows.size(); ++row) {
        const std::optional<std::string>& candidate = result_->rows[row][*index];
        if (candidate.has_value() && SameText(*candidate, value)) {
            result_->position = row;
            return true;
        }
    }
    return false;
}

bool Query::StreamToFile(const std::string& binaryColumn, const std::string& path)
{
    return StreamToFile(binaryColumn, path, StreamOptions{});
}

bool Query::StreamToFile(const std::string& binaryColumn, const std::string& path, const StreamOptions& options)
{
    // Closing first means a failure below leaves the query closed rather than showing older rows.
    Close();
    const OdbcHandle statement = Execute(connection_, SQL, parameters_);
    auto result = std::make_unique<Result>();
    result->columns = DescribeColumns(statement);
    const std::optional<size_t> streamed = result->ColumnIndex(binaryColumn);
    if (!streamed.has_value()) {
        throw UpdaterError("Field '" + binaryColumn + "' not found");
    }
    // Marked as not kept so that the loop below streams the column instead of reading it as text,
    // and Field refuses it afterwards, even for a column DescribeColumns would have kept.
    result->columns[*streamed].kept = false;

    // The file is created only once a row has come: no row, no file.
    const SQLRETURN fetched = SQLFetch(statement.get());
    if (fetched == SQL_NO_DATA) {
        // An empty result is still kept, so the query is active with no rows and Eof is true.
        result_ = std::move(result);
        return false;
    }
    Check(fetched, statement, "SQLFetch");
    // Nothing reaches path until the Commit below.
    StreamedFile file(path);
    std::vector<std::optional<std::string>> row(result->columns.size());
    // Columns are read in ascending order, as SQLGetData generally requires, so those before the
    // streamed column are read first and those after it later.
    for (size_t i = 0; i < result->columns.size(); ++i) {
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        if (i == *streamed) {
            StreamColumn(statement, number, file, options);
        } else if (result->columns[i].kept) {
            row[i] = ReadText(statement, number);
        }
    }
    // The row is stored before beforeCommit and finalPath run, so both can read its columns
    // through Field at position 0.
    result->rows.push_back(std::move(row));
    result_ = std::move(result);
    if (options.beforeCommit) {
        options.beforeCommit(*this);
    }
    // finalPath is asked only after beforeCommit has returned without throwing.
    file.Commit(options.finalPath ? options.finalPath(*this) : path);
    return true;
}

Table::Table(Connection& connection, std::string tableName) : Query(connection), tableName_(std::move(tableName))
{
    // The table name goes into the SQL exactly as given.
    SQL = {"SELECT * FROM " + tableName_};
}

}  // namespace torvik::db
