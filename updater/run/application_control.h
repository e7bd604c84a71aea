// What the start-up sequence asks of the application object that runs it.
#pragma once

#include <exception>
#include <functional>

namespace torvik {

// What the program's exit status tells a script or a scheduler about the run. Nothing in
// the system reads it.
enum class ExitStatus : int {
    Normal = 0,             // the run reached its end
    CriticalError = 1,      // the critical-error box ended the run
    Usage = 2,              // no application name: the usage box
    ConnectionFailure = 3,  // the main or the binaries connection could not be opened
    IncompleteUpdate = 4,   // the run reached its end, but a component was not updated
    LaunchFailure = 5,      // the application (or a per-user copy's updater) could not be started
};

class ApplicationControl {
public:
    using ErrorHandler = std::function<void(const std::exception&)>;

    virtual ~ApplicationControl() = default;

    // Asks the application to leave its message loop: the loop returns at once.
    virtual void Terminate() = 0;
    // Closes the splash window, the main window: that ends the program.
    virtual void CloseMainWindow() = 0;
    // Hides the splash window; the program goes on.
    virtual void HideMainWindow() = 0;
    // The status the program exits with; the last one set holds.
    virtual void SetExitStatus(ExitStatus status) = 0;
    // The application-wide handler of errors that nothing else catches.
    virtual void SetErrorHandler(ErrorHandler handler) = 0;
};

}  // namespace torvik
