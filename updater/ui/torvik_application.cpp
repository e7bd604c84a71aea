/*
 * Wraps QApplication so that the splash window is the main window and the loop ends only through
 * Terminate. It is driven by that window's Closed signal or by a direct call, and an exception
 * escaping an event goes to one installed handler.
 */
#include "ui/torvik_application.h"

#include "ui/frm_splash.h"

namespace torvik {

TorvikApplication::TorvikApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("ExecTorvik"));
    // Closing the last window must not quit by itself; only Terminate, reached through the main
    // window's Closed signal, ends the loop.
    setQuitOnLastWindowClosed(false);
}

void TorvikApplication::SetMainWindow(TfrmSplash* window)
{
    mainWindow_ = window;
    connect(window, &TfrmSplash::Closed, this, [this] { Terminate(); });
}

void TorvikApplication::Terminate()
{
    terminated_ = true;
    quit();
}

void TorvikApplication::CloseMainWindow()
{
    if (mainWindow_ != nullptr) {
        mainWindow_->close();
    }
}

void TorvikApplication::HideMainWindow()
{
    if (mainWindow_ != nullptr) {
        mainWindow_->hide();
    }
}

void TorvikApplication::SetErrorHandler(ErrorHandler handler)
{
    errorHandler_ = std::move(handler);
}

int TorvikApplication::Run()
{
    // Termination already requested, or a main window already deleted (the QPointer is null),
    // skips exec entirely.
    if (!terminated_ && mainWindow_ != nullptr) {
        exec();
    }
    return static_cast<int>(exitStatus_);
}

bool TorvikApplication::notify(QObject* receiver, QEvent* event)
{
    // Errors must not cross Qt's event dispatch; they go to the installed handler.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        if (errorHandler_) {
            errorHandler_(error);
        }
    } catch (...) {
    }
    return false;
}

}  // namespace torvik
