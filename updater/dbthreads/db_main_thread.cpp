/*
 * Runs database tasks on worker threads. QueueTask lists the task's dataset as pending, appends
 * the task under Lock and resumes the worker. Execute runs the head task through ExecuteTask with
 * the connection marked busy, records the status under Lock and then removes the task. A mode
 * table decides what tmExec does for each dataset kind. Threaded connections own one worker each
 * and register in a unit-wide list, and KoDBThreads starts and ends a pool of workers that have no
 * connection.
 */
#include "dbthreads/db_main_thread.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <thread>

namespace torvik::dbthreads {
namespace {

// The unit-wide lists. The platform kept them without a lock; workers of several
// connections change PendingDatasets at once, so here one lock guards both.
struct UnitLists {
    // Guards both lists; in this code it is never held at the same time as a worker's Lock.
    std::mutex lock;
    std::vector<TDataSet*> pendingDatasets;
    std::vector<db::Connection*> threadedComponents;
};

UnitLists& Lists()
{
    static UnitLists lists;
    return lists;
}

template <typename T>
void Erase(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// What tmExec does for each kind; tmOpen opens every kind.
enum class ExecAction { ExecuteStatement, ExecuteProcedure, NotValid, Nothing };

struct ModeRow {
    DatasetKind kind;
    ExecAction exec;
};

// Each kind has exactly one row. For example, TADODataSet can execute SQL but is refused for
// tmExec, while TSQLTable and unknown kinds finish as done with nothing run.
constexpr std::array<ModeRow, 12> kModeTable{{
    {DatasetKind::BdeQuery, ExecAction::ExecuteStatement},
    {DatasetKind::BdeTable, ExecAction::NotValid},
    {DatasetKind::BdeStoredProc, ExecAction::ExecuteProcedure},
    {DatasetKind::AdoDataSet, ExecAction::NotValid},
    {DatasetKind::AdoTable, ExecAction::NotValid},
    {DatasetKind::ClientDataSet, ExecAction::NotValid},
    {DatasetKind::AdoQuery, ExecAction::ExecuteStatement},
    {DatasetKind::AdoStoredProc, ExecAction::ExecuteProcedure},
    {DatasetKind::SqlQuery, ExecAction::ExecuteStatement},
    {DatasetKind::SqlTable, ExecAction::Nothing},
    {DatasetKind::SqlStoredProc, ExecAction::ExecuteProcedure},
    {DatasetKind::Other, ExecAction::Nothing},
}};

ExecAction ExecActionOf(DatasetKind kind)
{
    for (const ModeRow& row : kModeTable) {
        if (row.kind == kind) {
            return row.exec;
        }
    }
    return ExecAction::Nothing;
}

// The dataset's open and close handlers, detached for the life of the object and put
// back when it goes, also after an error: they must not run on the worker thread.
class DetachedHandlers {
public:
    // Moves each handler out and then nulls the dataset's field, so Open and Close on the worker
    // find none; a moved-from std::function is only valid but unspecified, hence the explicit
    // nulling.
    explicit DetachedHandlers(TDataSet& dataSet)
        : dataSet_(dataSet),
          beforeOpen_(std::move(dataSet.BeforeOpen)),
          afterOpen_(std::move(dataSet.AfterOpen)),
          beforeClose_(std::move(dataSet.BeforeClose)),
          afterClose_(std::move(dataSet.AfterClose))
    {
        dataSet.BeforeOpen = nullptr;
        dataSet.AfterOpen = nullptr;
        dataSet.BeforeClose = nullptr;
        dataSet.AfterClose = nullptr;
    }
    ~DetachedHandlers()
    {
        // Runs during stack unwinding as well, so a task that throws still gets its handlers back.
        dataSet_.BeforeOpen = std::move(beforeOpen_);
        dataSet_.AfterOpen = std::move(afterOpen_);
        dataSet_.BeforeClose = std::move(beforeClose_);
        dataSet_.AfterClose = std::move(afterClose_);
    }
    DetachedHandlers(const DetachedHandlers&) = delete;
    DetachedHandlers& operator=(const DetachedHandlers&) = delete;

private:
    TDataSet& dataSet_;
    TDataSet::Handler beforeOpen_;
    TDataSet::Handler afterOpen_;
    TDataSet::Handler beforeClose_;
    TDataSet::Handler afterClose_;
};

}  // namespace

TDBMainThread::TDBMainThread(db::Connection* connection, bool createSuspended) : Connection(connection)
{
    Launch(createSuspended);
}

// Stop joins the thread first, so no task is using the connection while it closes; pooled workers
// have no connection to close.
TDBMainThread::~TDBMainThread()
{
    Stop();
    if (Connection != nullptr) {
        Connection->Close();
    }
}

void TDBMainThread::QueueTask(std::shared_ptr<TTask> task)
{
    // The dataset is listed before the task is queued, so it is already pending by the time the
    // worker could remove it.
    if (task->Dataset != nullptr) {
        UnitLists& lists = Lists();
        const std::lock_guard<std::mutex> unitLock(lists.lock);
        lists.pendingDatasets.push_back(task->Dataset);
    }
    {
        const std::lock_guard<std::mutex> lock(Lock);
        Tasks.push_back(std::move(task));
    }
    // A resume that arrives before the worker suspends is kept, so the new task is not missed.
    Resume();
}

void TDBMainThread::Execute()
{
    while (!Terminated()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::shared_ptr<TTask> head;
        {
            const std::lock_guard<std::mutex> lock(Lock);
            if (!Tasks.empty()) {
                head = Tasks.front();
            }
        }
        if (head == nullptr) {
            // Idle: suspended until someone queues a task or ends the worker.
            Suspend();
            // Continuing rechecks Terminated, so a Terminate followed by a Resume ends an idle
            // worker.
            continue;
        }
        SetBusy(Connection, true);
        try {
            ExecuteTask(*head);
            const std::lock_guard<std::mutex> lock(Lock);
            // ExecuteTask reports mode-table errors by setting tsError without throwing, and that
            // status must not be overwritten with tsDone.
            if (head->Status != tsError) {
                head->Status = tsDone;
            }
        } catch (const std::exception& error) {
            const std::lock_guard<std::mutex> lock(Lock);
            head->Status = tsError;
            head->ErrorMessage = error.what();
        }
        SetBusy(Connection, false);
        // The head is removed only after it has run, so a running task stays in Tasks, and its
        // dataset stays pending, until it finishes.
        RemoveFirstTask();
    }
    // Once terminated, every task still queued is marked tsCancelled, including any queued after
    // the last check; none of them runs.
    const std::lock_guard<std::mutex> lock(Lock);
    for (const std::shared_ptr<TTask>& task : Tasks) {
        task->Status = tsCancelled;
    }
}

void TDBMainThread::ExecuteTask(TTask& task)
{
    const auto recordError = [this, &task](const std::string& message) {
        const std::lock_guard<std::mutex> lock(Lock);
        task.ErrorMessage = message;
        task.Status = tsError;
    };
    // When both a dataset and a provider are set, only the dataset part runs.
    if (task.Dataset != nullptr) {
        TDataSet& dataSet = *task.Dataset;
        std::optional<DetachedHandlers> detached;
        if (!task.KeepEvents) {
            detached.emplace(dataSet);
        }
        // Open on an already active dataset does nothing. Modes other than tmOpen and tmExec also
        // do nothing, and such a task ends as done.
        if (task.Mode == tmOpen) {
            dataSet.Open();
        } else if (task.Mode == tmExec) {
            switch (ExecActionOf(dataSet.Kind())) {
                case ExecAction::ExecuteStatement:
                    dataSet.ExecSQL();
                    break;
                case ExecAction::ExecuteProcedure:
                    dataSet.ExecProc();
                    break;
                case ExecAction::NotValid:
                    recordError("[TDBMainThread.ExecuteTask]: tmExec not valid for " + dataSet.ClassName() + "!");
                    break;
                case ExecAction::Nothing:
                    break;
            }
        }
    } else if (task.Provider != nullptr) {
        // Only tmGetRecords acts on a provider; a provider task in any other mode finishes as
        // done.
        if (task.Mode == tmGetRecords) {
            TProiverGetRecordsParams& fetch = task.GetRecordsParams;
            // The results and RecsOut are written into the task record itself, which the poster
            // reads once Status leaves tsPending.
            fetch.Result = task.Provider->GetRecords(fetch.Count, fetch.RecsOut, fetch.Options, fetch.CommandText,
                                                     fetch.Params, fetch.OwnerData);
        }
    } else {
        recordError("[TDBMainThread.ExecuteTask]: Task.Dataset and Task.Provider are NIL!");
    }
}

void TDBMainThread::RemoveFirstTask()
{
    std::shared_ptr<TTask> head;
    {
        const std::lock_guard<std::mutex> lock(Lock);
        if (Tasks.empty()) {
            return;
        }
        // Moved out under Lock, the record is released when head goes out of scope, unless the
        // poster still holds it.
        head = std::move(Tasks.front());
        Tasks.pop_front();
    }
    if (head->Dataset != nullptr) {
        UnitLists& lists = Lists();
        const std::lock_guard<std::mutex> unitLock(lists.lock);
        // Only the first matching entry is erased, so a dataset queued twice stays listed once
        // until its second task is removed.
        const auto listed = std::find(lists.pendingDatasets.begin(), lists.pendingDatasets.end(), head->Dataset);
        if (listed != lists.pendingDatasets.end()) {
            lists.pendingDatasets.erase(listed);
        }
    }
    // The queue's hold ends here; a kept record lives on with its poster.
}

void SetBusy(db::Connection* connection, bool value)
{
    // dynamic_cast yields null for a null or non-threaded connection, so pooled workers set
    // nothing.
    if (auto* threaded = dynamic_cast<ThreadedConnection*>(connection)) {
        threaded->Busy = value;
    }
}

ThreadedConnection::ThreadedConnection()
{
    // The worker is created suspended and resumed at once: its body starts, finds no task and
    // suspends until QueueTask resumes it.
    thread_ = std::make_unique<TDBMainThread>(this, true);
    thread_->Resume();
    UnitLists& lists = Lists();
    const std::lock_guard<std::mutex> unitLock(lists.lock);
    lists.threadedComponents.push_back(this);
}

ThreadedConnection::~ThreadedConnection()
{
    StopWorker();
}

void ThreadedConnection::StopWorker()
{
    // Returns at once on a second call, so the derived and the base destructor can both call it;
    // destroying the worker also closes this connection.
    if (thread_ == nullptr) {
        return;
    }
    // An idle worker is suspended: resumed, it sees that it must end.
    thread_->Terminate();
    thread_->Resume();
    thread_->WaitFor();
    thread_.reset();
    UnitLists& lists = Lists();
    const std::lock_guard<std::mutex> unitLock(lists.lock);
    Erase<db::Connection>(lists.threadedComponents, this);
}

TThreadedDatabase::~TThreadedDatabase()
{
    StopWorker();
}

TThreadedSQLConnection::~TThreadedSQLConnection()
{
    StopWorker();
}

std::vector<TDataSet*> PendingDatasets()
{
    UnitLists& lists = Lists();
    const std::lock_guard<std::mutex> unitLock(lists.lock);
    // Returns a copy taken under the lock, a snapshot that may already be out of date when the
    // caller uses it.
    return lists.pendingDatasets;
}

std::vector<db::Connection*> ThreadedComponents()
{
    UnitLists& lists = Lists();
    const std::lock_guard<std::mutex> unitLock(lists.lock);
    return lists.threadedComponents;
}

KoDBThreads::KoDBThreads()
{
    {
        UnitLists& lists = Lists();
        const std::lock_guard<std::mutex> unitLock(lists.lock);
        lists.pendingDatasets.clear();
        lists.threadedComponents.clear();
    }
    for (int i = 0; i < kPooledWorkers; ++i) {
        threadPool_.push_back(std::make_unique<TDBMainThread>(nullptr, true));
    }
}

KoDBThreads::~KoDBThreads()
{
    for (std::unique_ptr<TDBMainThread>& worker : threadPool_) {
        worker->Terminate();
        worker->Resume();
        worker->WaitFor();
        worker.reset();
    }
    threadPool_.clear();
    UnitLists& lists = Lists();
    const std::lock_guard<std::mutex> unitLock(lists.lock);
    // Only the pending datasets are cleared here; threaded components stay listed until their own
    // StopWorker runs.
    lists.pendingDatasets.clear();
}

}  // namespace torvik::dbthreads
