// The worker-thread unit on real databases (SQLite and a PostgreSQL server of the test's
// own): tasks queued to workers and to threaded connections, what each kind of dataset
// does in each mode, errors, cancelled tasks, and idle workers that wait without working.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dbthreads/db_main_thread.h"
#include "test_databases.h"

namespace torvik::dbthreads {
namespace {

using db::testing::Backend;

std::string BackendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::Sqlite ? "SQLite" : "PostgreSQL";
}

// Waits (at most ten seconds) until the task has left the pending state; its status.
uint8_t Finished(TDBMainThread& worker, const std::shared_ptr<TTask>& task)
{
    for (int i = 0; i < 10000; ++i) {
        {
            const std::lock_guard<std::mutex> lock(worker.Lock);
            if (task->Status != tsPending) {
                return task->Status;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return tsPending;
}

// The times a thread of this process has given up the processor of its own accord: it
// grows with every wake-up, and stays put while the thread waits.
long VoluntarySwitches(pid_t thread)
{
    std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
            return std::stol(line.substr(line.find(':') + 1));
        }
    }
    return -1;
}

// A dataset of a kind the unit does not know.
class TMemoryDataSet : public TDataSet {
public:
    TMemoryDataSet() : TDataSet("TMemoryDataSet", DatasetKind::Other) {}

protected:
    void DoOpen() override {}
    void DoClose() override {}
};

class WorkerTasks : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        db::testing::OpenConnection(setup, GetParam());
        table = "TAREFAS_" + std::to_string(++tables);
        setup.Execute("CREATE TABLE " + table + " (ID INTEGER)");
        setup.Execute("INSERT INTO " + table + " VALUES (1)");
        connection.SetConnectionString(setup.ConnectionString());
    }

    void TearDown() override { setup.Execute("DROP TABLE " + table); }

    long Rows()
    {
        db::Query count(setup);
        count.SQL = {"SELECT COUNT(*) AS N FROM " + table};
        count.Open();
        return count.Field("N").AsInteger();
    }

    std::shared_ptr<TTask> Run(TDataSet* dataSet, uint8_t mode)
    {
        auto task = std::make_shared<TTask>();
        task->Dataset = dataSet;
        task->Mode = mode;
        connection.Thread().QueueTask(task);
        EXPECT_NE(Finished(connection.Thread(), task), tsPending);
        return task;
    }

    static inline int tables = 0;
    db::Connection setup;
    TThreadedDatabase connection;
    std::string table;
};

TEST_P(WorkerTasks, EachKindOfDatasetExecutesOrOpensAsItsRowSays)
{
    const std::string insert = "INSERT INTO " + table + " VALUES (2)";
    const auto query = [&]<typename Q>(Q* made) {
        made->SQL() = {insert};
        return std::unique_ptr<TDataSet>(made);
    };
    const struct {
        std::unique_ptr<TDataSet> dataSet;
        uint8_t status;
        long rowsAdded;  // by tmExec
    } cases[] = {
        {query(new TQuery(connection)), tsDone, 1},
        {query(new TADOQuery(connection)), tsDone, 1},
        {query(new TSQLQuery(connection)), tsDone, 1},
        {query(new TADODataSet(connection)), tsError, 0},
        {std::make_unique<TTable>(connection, table), tsError, 0},
        {std::make_unique<TADOTable>(connection, table), tsError, 0},
        {std::make_unique<TClientDataSet>(), tsError, 0},
        {std::make_unique<TSQLTable>(connection, table), tsDone, 0},  // nothing to execute
        {std::make_unique<TMemoryDataSet>(), tsDone, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataSet->ClassName());
        const long before = Rows();
        const std::shared_ptr<TTask> task = Run(c.dataSet.get(), tmExec);
        EXPECT_EQ(task->Status, c.status);
        EXPECT_EQ(task->ErrorMessage, c.status == tsError ? "[TDBMainThread.ExecuteTask]: tmExec not valid for " +
                                                                c.dataSet->ClassName() + "!"
                                                          : "");
        EXPECT_EQ(Rows(), before + c.rowsAdded);
        EXPECT_FALSE(c.dataSet->Active());
    }
    // Every kind opens; a mode the unit does not know does nothing.
    TADOTable adoTable(connection, table);
    EXPECT_EQ(Run(&adoTable, tmOpen)->Status, tsDone);
    EXPECT_TRUE(adoTable.Active());
    EXPECT_EQ(adoTable.Rows().RecordCount(), Rows());
    TADOQuery unknownMode(connection);
    unknownMode.SQL() = {insert};
    EXPECT_EQ(Run(&unknownMode, 7)->Status, tsDone);
    EXPECT_EQ(Run(nullptr, tmOpen)->ErrorMessage,
              "[TDBMainThread.ExecuteTask]: Task.Dataset and Task.Provider are NIL!");
    EXPECT_TRUE(PendingDatasets().empty());
}

TEST_P(WorkerTasks, AFailingTaskCarriesTheServersTextAndGetsItsHandlersBack)
{
    TADOQuery failing(connection);
    failing.SQL() = {"INSERT INTO NAO_EXISTE VALUES (1)"};
    std::vector<std::string> calls;
    failing.BeforeOpen = [&](TDataSet&) { calls.push_back("BeforeOpen"); };
    failing.AfterClose = [&](TDataSet&) { calls.push_back("AfterClose"); };
    const std::shared_ptr<TTask> task = Run(&failing, tmExec);
    EXPECT_EQ(task->Status, tsError);
    EXPECT_NE(task->ErrorMessage.find(GetParam() == Backend::Sqlite ? "no such table" : "does not exist"),
              std::string::npos)
        << task->ErrorMessage;
    ASSERT_TRUE(failing.BeforeOpen) << "attached again";
    ASSERT_TRUE(failing.AfterClose);

    // Opened on the worker, the handlers do not run there; with KeepEvents they do.
    TADOQuery rows(connection);
    rows.SQL() = {"SELECT ID FROM " + table};
    rows.BeforeOpen = failing.BeforeOpen;
    EXPECT_EQ(Run(&rows, tmOpen)->Status, tsDone);
    EXPECT_TRUE(calls.empty());
    rows.Close();
    auto kept = std::make_shared<TTask>();
    kept->Dataset = &rows;
    kept->KeepEvents = true;
    connection.Thread().QueueTask(kept);
    EXPECT_EQ(Finished(connection.Thread(), kept), tsDone);
    EXPECT_EQ(calls, std::vector<std::string>{"BeforeOpen"});
}

TEST_P(WorkerTasks, StoredProceduresRunThroughTheDriversCall)
{
    TADOStoredProc procedure(connection, "ACRESCENTA_" + table);
    procedure.SetParameter("ID", 9L);
    if (GetParam() == Backend::Postgres) {
        setup.Execute("CREATE FUNCTION ACRESCENTA_" + table + " (novo INTEGER) RETURNS INTEGER AS $$ INSERT INTO " +
                      table + " VALUES (novo) RETURNING novo $$ LANGUAGE SQL");
        EXPECT_EQ(Run(&procedure, tmExec)->Status, tsDone);
        EXPECT_EQ(Rows(), 2);
        setup.Execute("DROP FUNCTION ACRESCENTA_" + table + " (INTEGER)");
    } else {
        // SQLite has no stored procedures: the task fails with the driver's words.
        const std::shared_ptr<TTask> task = Run(&procedure, tmExec);
        EXPECT_EQ(task->Status, tsError);
        EXPECT_FALSE(task->ErrorMessage.empty());
        EXPECT_EQ(Rows(), 1);
    }
}

TEST_P(WorkerTasks, AProviderHandsOutItsRowsInPacketsWhileTheConnectionIsBusy)
{
    setup.Execute("INSERT INTO " + table + " VALUES (2)");
    setup.Execute("INSERT INTO " + table + " VALUES (3)");
    TADOQuery rows(connection);
    rows.SQL() = {"SELECT ID FROM " + table + " WHERE ID >= :MENOR ORDER BY ID"};
    bool busyWhileRunning = false;
    rows.AfterOpen = [&](TDataSet&) { busyWhileRunning = connection.Busy; };
    TDataSetProvider provider(rows);
    auto task = std::make_shared<TTask>();
    task->Provider = &provider;
    task->Mode = tmGetRecords;
    task->GetRecordsParams.Count = 2;
    task->GetRecordsParams.Params = {{"MENOR", "1"}};
    task->GetRecordsParams.OwnerData = "dono";
    task->KeepTask = true;
    connection.Thread().QueueTask(task);
    ASSERT_EQ(Finished(connection.Thread(), task), tsDone) << task->ErrorMessage;
    EXPECT_EQ(task->GetRecordsParams.RecsOut, 2);
    EXPECT_EQ(task->GetRecordsParams.Result.rows, (std::vector<std::vector<std::optional<std::string>>>{{"1"}, {"2"}}));
    EXPECT_EQ(task->GetRecordsParams.OwnerData, "dono");
    EXPECT_TRUE(busyWhileRunning);
    EXPECT_FALSE(connection.Busy);

    // The next packet goes on from there.
    task->Status = tsPending;
    connection.Thread().QueueTask(task);
    ASSERT_EQ(Finished(connection.Thread(), task), tsDone);
    EXPECT_EQ(task->GetRecordsParams.Result.rows, (std::vector<std::vector<std::optional<std::string>>>{{"3"}}));
}

INSTANTIATE_TEST_SUITE_P(Drivers, WorkerTasks, ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

// A worker created suspended and never resumed: the tasks queued meanwhile are cancelled
// when it is ended, and a record nobody keeps goes with the worker.
TEST(WorkerLife, TasksStillQueuedAtTheEndAreCancelled)
{
    TMemoryDataSet dataSet;
    auto kept = std::make_shared<TTask>();
    kept->Dataset = &dataSet;
    kept->KeepTask = true;
    auto dropped = std::make_shared<TTask>();
    std::weak_ptr<TTask> droppedRecord = dropped;
    {
        TDBMainThread worker(nullptr, true);
        {
            const std::lock_guard<std::mutex> lock(worker.Lock);
            worker.Tasks.push_back(kept);
            worker.Tasks.push_back(std::move(dropped));
        }
        worker.Terminate();
        worker.Resume();
        worker.WaitFor();
        EXPECT_TRUE(worker.Finished());
        EXPECT_EQ(kept->Status, tsCancelled);
        EXPECT_EQ(worker.Tasks.back()->Status, tsCancelled);
    }
    EXPECT_TRUE(droppedRecord.expired());
    EXPECT_EQ(kept->Status, tsCancelled);
}

// The unit's start-up: four pooled workers, suspended before they ever run, waiting
// without waking; a threaded connection's idle worker waits the same way, and the
// connection goes at once. Shut-down ends every worker.
TEST(WorkerLife, IdleWorkersWaitWithoutWorkingAndEndPromptly)
{
    std::vector<pid_t> threads;
    {
        const KoDBThreads unit;
        ASSERT_EQ(unit.ThreadPool().size(), 4u);
        auto connection = std::make_unique<TThreadedSQLConnection>();
        EXPECT_EQ(ThreadedComponents(), std::vector<db::Connection*>{connection.get()});
        std::vector<SuspendableThread*> workers;
        for (const auto& worker : unit.ThreadPool()) {
            workers.push_back(worker.get());
        }
        workers.push_back(&connection->Thread());
        for (SuspendableThread* worker : workers) {
            for (int i = 0; i < 1000 && worker->ThreadId() == 0; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            threads.push_back(worker->ThreadId());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the connection's worker settles
        std::vector<long> before;
        for (const pid_t thread : threads) {
            ASSERT_NE(thread, 0);
            before.push_back(VoluntarySwitches(thread));
        }
        // A worker that polled would wake about a hundred times here.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (size_t i = 0; i < threads.size(); ++i) {
            EXPECT_LE(VoluntarySwitches(threads[i]) - before[i], 1) << "worker " << i;
        }
        connection.reset();
        EXPECT_TRUE(ThreadedComponents().empty());
        for (const auto& worker : unit.ThreadPool()) {
            EXPECT_FALSE(worker->Finished());
        }
    }
    for (const pid_t thread : threads) {
        EXPECT_EQ(VoluntarySwitches(thread), -1) << "thread " << thread << " is gone";
    }
}

}  // namespace
}  // namespace torvik::dbthreads
