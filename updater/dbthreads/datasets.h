// The datasets the worker-thread unit works on, over the updater's own database layer:
// its queries, tables and statements stand for the platform's dataset classes, one class
// for each kind the unit tells apart, under the platform's class names. A dataset has
// the open and close handlers that a worker detaches while it runs a task.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/database/database.h"

namespace torvik::dbthreads {

// The kinds of dataset the unit tells apart; a class belongs to the first kind it is one of.
enum class DatasetKind {
    BdeQuery,
    BdeTable,
    BdeStoredProc,
    AdoDataSet,
    AdoTable,
    ClientDataSet,
    AdoQuery,
    AdoStoredProc,
    SqlQuery,  // dbExpress
    SqlTable,
    SqlStoredProc,
    Other,
};

class TDataSet {
public:
    using Handler = std::function<void(TDataSet&)>;

    virtual ~TDataSet() = default;
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // The class's name, as errors name it ("TADOTable").
    const std::string& ClassName() const { return className_; }
    DatasetKind Kind() const { return kind_; }

    // Opens with its handlers around it: BeforeOpen, the rows, AfterOpen. Open when open
    // does nothing.
    void Open();
    void Close();
    bool Active() const { return active_; }

    // Executes the dataset's statement (kinds with a statement).
    virtual void ExecSQL();
    // Executes the dataset's stored procedure (procedure kinds).
    virtual void ExecProc();

    Handler BeforeOpen;
    Handler AfterOpen;
    Handler BeforeClose;
    Handler AfterClose;

protected:
    TDataSet(std::string className, DatasetKind kind) : className_(std::move(className)), kind_(kind) {}
    virtual void DoOpen() = 0;
    virtual void DoClose() = 0;

private:
    std::string className_;
    DatasetKind kind_;
    bool active_ = false;
};

// A dataset of SQL lines with named parameters: queries (and the ADO dataset's command).
class TQueryDataSet : public TDataSet {
public:
    std::vector<std::string>& SQL() { return query_.SQL; }
    db::Query& Rows() { return query_; }
    void ExecSQL() override { query_.ExecSQL(); }

protected:
    TQueryDataSet(db::Connection& connection, std::string className, DatasetKind kind)
        : TDataSet(std::move(className), kind), query_(connection)
    {
    }
    void DoOpen() override { query_.Open(); }
    void DoClose() override { query_.Close(); }

private:
    db::Query query_;
};

// All rows of one table.
class TTableDataSet : public TDataSet {
public:
    db::Query& Rows() { return table_; }

protected:
    TTableDataSet(db::Connection& connection, const std::string& tableName, std::string className, DatasetKind kind)
        : TDataSet(std::move(className), kind), table_(connection, tableName)
    {
    }
    void DoOpen() override { table_.Open(); }
    void DoClose() override { table_.Close(); }

private:
    db::Table table_;
};

// A stored procedure with its parameters in order, run as the ODBC call
// "{CALL name(?, …)}"; opened, its result rows are read.
class TStoredProcDataSet : public TDataSet {
public:
    void SetParameter(const std::string& name, const std::string& value);
    void SetParameter(const std::string& name, long value);
    db::Query& Rows() { return query_; }
    void ExecProc() override;

protected:
    TStoredProcDataSet(db::Connection& connection, std::string procedureName, std::string className, DatasetKind kind)
        : TDataSet(std::move(className), kind), procedureName_(std::move(procedureName)), query_(connection)
    {
    }
    void DoOpen() override;
    void DoClose() override { query_.Close(); }

private:
    void PrepareCall();

    std::string procedureName_;
    std::vector<std::string> parameterNames_;
    db::Query query_;
};

// Rows handed over in one piece: what a provider's records fetch returns.
struct DataPacket {
    std::vector<std::string> columns;
    std::vector<std::vector<std::optional<std::string>>> rows;  // text or null, in column order
};

// The provider of a query dataset: hands its rows out in packets of a chosen size.
class TDataSetProvider {
public:
    explicit TDataSetProvider(TQueryDataSet& dataSet) : dataSet_(dataSet) {}

    // The next rows of the dataset, at most count (all when negative). A command text
    // replaces the dataset's SQL and starts again from the first row, as does a dataset
    // that is not open; params give the query's parameters. recordsOut is the number of
    // rows returned. options and ownerData are handed back unchanged.
    DataPacket GetRecords(int count, int& recordsOut, int options, const std::string& commandText,
                          std::vector<std::pair<std::string, std::string>>& params, std::string& ownerData);

private:
    TQueryDataSet& dataSet_;
};

// The client dataset: its rows come whole from a provider when it opens.
class TClientDataSet : public TDataSet {
public:
    TClientDataSet() : TDataSet("TClientDataSet", DatasetKind::ClientDataSet) {}
    TDataSetProvider* Provider = nullptr;
    const DataPacket& Data() const { return data_; }

protected:
    void DoOpen() override;
    void DoClose() override { data_ = {}; }

private:
    DataPacket data_;
};

// The classes of each kind.
class TQuery : public TQueryDataSet {
public:
    explicit TQuery(db::Connection& c) : TQueryDataSet(c, "TQuery", DatasetKind::BdeQuery) {}
};
class TTable : public TTableDataSet {
public:
    TTable(db::Connection& c, const std::string& table) : TTableDataSet(c, table, "TTable", DatasetKind::BdeTable) {}
};
class TStoredProc : public TStoredProcDataSet {
public:
    TStoredProc(db::Connection& c, const std::string& procedure)
        : TStoredProcDataSet(c, procedure, "TStoredProc", DatasetKind::BdeStoredProc)
    {
    }
};
class TADODataSet : public TQueryDataSet {
public:
    explicit TADODataSet(db::Connection& c) : TQueryDataSet(c, "TADODataSet", DatasetKind::AdoDataSet) {}
};
class TADOTable : public TTableDataSet {
public:
    TADOTable(db::Connection& c, const std::string& table) : TTableDataSet(c, table, "TADOTable", DatasetKind::AdoTable)
    {
    }
};
class TADOQuery : public TQueryDataSet {
public:
    explicit TADOQuery(db::Connection& c) : TQueryDataSet(c, "TADOQuery", DatasetKind::AdoQuery) {}
};
class TADOStoredProc : public TStoredProcDataSet {
public:
    TADOStoredProc(db::Connection& c, const std::string& procedure)
        : TStoredProcDataSet(c, procedure, "TADOStoredProc", DatasetKind::AdoStoredProc)
    {
    }
};
class TSQLQuery : public TQueryDataSet {
public:
    explicit TSQLQuery(db::Connection& c) : TQueryDataSet(c, "TSQLQuery", DatasetKind::SqlQuery) {}
};
class TSQLTable : public TTableDataSet {
public:
    TSQLTable(db::Connection& c, const std::string& table) : TTableDataSet(c, table, "TSQLTable", DatasetKind::SqlTable)
    {
    }
};
class TSQLStoredProc : public TStoredProcDataSet {
public:
    TSQLStoredProc(db::Connection& c, const std::string& procedure)
        : TStoredProcDataSet(c, procedure, "TSQLStoredProc", DatasetKind::SqlStoredProc)
    {
    }
};

}  // namespace torvik::dbthreads
