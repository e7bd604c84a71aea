// A thread that can be created suspended, suspends itself and is resumed by others, in
// the manner of the platform's thread class that the worker-thread unit builds on. A
// suspended thread waits on a condition variable: it takes no processor time.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace torvik::dbthreads {

class SuspendableThread {
public:
    virtual ~SuspendableThread();
    SuspendableThread(const SuspendableThread&) = delete;
    SuspendableThread& operator=(const SuspendableThread&) = delete;

    // Lets the thread go on: a thread created suspended starts its body, one that
    // suspended itself continues. A resume that comes before the thread suspends is kept
    // for it, so that none is lost.
    void Resume();
    // Asks the body to end; the body looks at Terminated().
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    // Waits until the body has returned. Resume a suspended thread first.
    void WaitFor();
    bool Finished() const { return finished_; }
    // The system's number of the thread (0 until it runs).
    pid_t ThreadId() const { return threadId_; }

protected:
    SuspendableThread() = default;
    // Starts the thread; called by the derived class once it is complete. Created
    // suspended, the body waits for the first Resume.
    void Launch(bool createSuspended);
    // Called by the body on its own thread: waits for the next Resume.
    void Suspend();
    // The thread's work.
    virtual void Execute() = 0;
    // Ends the thread the way shut-down does: terminate, resume, wait. Derived classes
    // call it in their destructor, before their members go.
    void Stop();

private:
    std::mutex mutex_;
    std::condition_variable resumed_;
    bool resumePending_ = false;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::atomic<pid_t> threadId_{0};
    std::thread thread_;
};

}  // namespace torvik::dbthreads
