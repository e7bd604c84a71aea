/*
 * Wraps std::thread with a suspend-and-resume gate. Resume sets the resumePending_ flag under
 * mutex_ and notifies, while Suspend, called on the worker's own thread, waits for the flag and
 * clears it.
 */
#include "dbthreads/suspendable_thread.h"

#include <unistd.h>

namespace torvik::dbthreads {

SuspendableThread::~SuspendableThread()
{
    // A derived class has stopped the thread already; this is the last guard.
    if (thread_.joinable()) {
        Terminate();
        Resume();
        thread_.join();
    }
}

void SuspendableThread::Launch(bool createSuspended)
{
    thread_ = std::thread([this, createSuspended] {
        // threadId_ is set before any suspend, so it can be read while the thread waits.
        threadId_ = gettid();
        if (createSuspended) {
            Suspend();
        }
        Execute();
        finished_ = true;
    });
}

void SuspendableThread::Resume()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        resumePending_ = true;
    }
    resumed_.notify_all();
}

void SuspendableThread::Suspend()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Several Resume calls before one Suspend collapse into a single wake-up, since the flag is
    // only a bool.
    resumed_.wait(lock, [this] { return resumePending_; });
    resumePending_ = false;
}

void SuspendableThread::WaitFor()
{
    if (thread_.joinable()) {
        thread_.join();
    }
}

void SuspendableThread::Stop()
{
    Terminate();
    Resume();
    WaitFor();
}

}  // namespace torvik::dbthreads
