// The worker-thread unit (KoDBThreads): a worker thread that runs queued database tasks
// one after another (open a dataset, execute its statement, fetch records from a
// provider), the task record, the threaded connection components that own a worker
// each, and the pool of four idle workers that the unit keeps for the process.
//
// The updater runs the unit's start-up and shut-down and queues nothing. A poster fills
// a TTask, queues it with QueueTask (under Lock, with its dataset in PendingDatasets, and
// the worker resumed), and reads Status and ErrorMessage under Lock afterwards.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "dbthreads/datasets.h"
#include "dbthreads/suspendable_thread.h"
#include "platform/database/database.h"

namespace torvik::dbthreads {

// Task modes.
inline constexpr uint8_t tmExec = 1;        // execute the dataset's statement or procedure
inline constexpr uint8_t tmOpen = 2;        // open the dataset
inline constexpr uint8_t tmGetRecords = 3;  // fetch records from the provider

// Task statuses.
inline constexpr uint8_t tsPending = 0;
inline constexpr uint8_t tsDone = 1;
inline constexpr uint8_t tsError = 2;
inline constexpr uint8_t tsCancelled = 3;

// The arguments and results of a provider's records fetch. The platform's variants are
// typed here: Params are named text values, OwnerData a text, Result the packet of rows.
struct TProiverGetRecordsParams {
    int Count = -1;  // rows wanted; negative: all
    int RecsOut = 0;
    int Options = 0;
    std::string CommandText;  // UTF-8
    std::vector<std::pair<std::string, std::string>> Params;
    std::string OwnerData;
    DataPacket Result;
};

struct TTask {
    TDataSet* Dataset = nullptr;
    TDataSetProvider* Provider = nullptr;  // used when Dataset is none
    TProiverGetRecordsParams GetRecordsParams;
    uint8_t Mode = tmOpen;
    uint8_t Status = tsPending;
    std::string ErrorMessage;
    // The poster keeps the record and frees it; the queue's hold on it ends either way
    // (records are shared, so one the poster still holds is never freed under it).
    bool KeepTask = false;
    // The dataset's open and close handlers stay attached while the task runs.
    bool KeepEvents = false;
};

class TDBMainThread : public SuspendableThread {
public:
    // A worker serving connection (none for the pooled workers).
    TDBMainThread(db::Connection* connection, bool createSuspended);
    // Ends the thread if it still runs, then closes the connection it serves.
    ~TDBMainThread() override;

    // Queues the task and resumes the worker.
    void QueueTask(std::shared_ptr<TTask> task);

    // Runs one task on this thread: by the dataset's kind and the mode, or the
    // provider's records fetch; errors of the mode table are recorded, not raised.
    void ExecuteTask(TTask& task);
    // Takes the head task off the queue (freeing it unless KeepTask) and its dataset off
    // PendingDatasets.
    void RemoveFirstTask();

    db::Connection* const Connection;
    std::mutex Lock;  // guards Tasks and the queued tasks' Status and ErrorMessage
    std::deque<std::shared_ptr<TTask>> Tasks;

protected:
    void Execute() override;
};

// Sets Busy of a threaded connection component; does nothing for other connections.
void SetBusy(db::Connection* connection, bool value);

// A connection component with a worker of its own that serves it.
class ThreadedConnection : public db::Connection {
public:
    ~ThreadedConnection() override;

    TDBMainThread& Thread() { return *thread_; }
    // True while a task runs on this connection; written by the worker.
    std::atomic<bool> Busy{false};

protected:
    ThreadedConnection();
    // Ends the worker (and closes the connection). The most derived class calls it
    // first, so that no task runs while the object is being taken apart.
    void StopWorker();

private:
    std::unique_ptr<TDBMainThread> thread_;
};

// The threaded connection components standing for the two kinds of the platform.
class TThreadedDatabase final : public ThreadedConnection {
public:
    TThreadedDatabase() = default;
    ~TThreadedDatabase() override;
};

class TThreadedSQLConnection final : public ThreadedConnection {
public:
    TThreadedSQLConnection() = default;
    ~TThreadedSQLConnection() override;
};

// The unit's state for the whole process.
std::vector<TDataSet*> PendingDatasets();
std::vector<db::Connection*> ThreadedComponents();

// The unit's start-up (four pooled workers created suspended) and, when it goes, its
// shut-down (each resumed, ended and freed in order). One at a time in a process.
class KoDBThreads {
public:
    KoDBThreads();
    ~KoDBThreads();
    KoDBThreads(const KoDBThreads&) = delete;
    KoDBThreads& operator=(const KoDBThreads&) = delete;

    const std::vector<std::unique_ptr<TDBMainThread>>& ThreadPool() const { return threadPool_; }

    static constexpr int kPooledWorkers = 4;

private:
    std::vector<std::unique_ptr<TDBMainThread>> threadPool_;
};

}  // namespace torvik::dbthreads
