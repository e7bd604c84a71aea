// ExecTorvik: the component updater that users start instead of the application.
//
//   ExecTorvik AppName InitParam [P] [-p MULT]
//
// Without a display, or with TORVIK_UI=console, message boxes are lines on standard
// error and questions take their answers from TORVIK_ANSWERS.

#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "base/cli/command_line.h"
#include "dbthreads/db_main_thread.h"
#include "platform/process.h"
#include "startup/dtm_global.h"
#include "ui/console_interaction.h"
#include "ui/console_progress.h"
#include "ui/frm_progress_bar.h"
#include "ui/frm_splash.h"
#include "ui/qt_interaction.h"
#include "ui/torvik_application.h"

namespace {

const kit::cli::Program kProgram{
    .name = "ExecTorvik",
    .summary =
        "The component updater that users start instead of the application: it reads its connection\n"
        "settings (AppName.ini beside it, the registry store, or Registro.reg imported with regedit),\n"
        "connects to the central database, brings the application folder's components up to date\n"
        "and starts the application with its parameter.",
    .arguments = {{"AppName", "the application's name: names its INI file, its registry key and its executable"},
                  {"InitParam", "the start-up parameter handed to the application"},
                  {"P", "exactly \"P\": FTP transfers in passive mode", kit::cli::Arity::Optional}},
    .options = {{"-p", "MULT", "exactly \"MULT\": per-user mode, each user with a private copy of the folder"}},
    .usage = "AppName InitParam [P] [-p MULT]",
    .notes =
        "Any other command line is read as the system reads it; without AppName the usage box is shown.\n"
        "Environment: TORVIK_UI=console writes every message box as a line on standard error (also when\n"
        "no display can be reached); TORVIK_ANSWERS answers its questions (yes/no, comma-separated);\n"
        "TORVIK_REGISTRY_DIR moves the registry store; TORVIK_WINDIR is the folder of regedit;\n"
        "TORVIK_ODBC_DRIVER names the ODBC driver for a server that is not a data source;\n"
        "TORVIK_QT_MESSAGES=1 keeps Qt's own diagnostics on the console.",
    .exitCodes = {{0, "the run reached its normal end"},
                  {1, "the critical-error box ended the run"},
                  {2, "no application name was given (the usage box)"},
                  {3, "the main or the binaries connection could not be opened"},
                  {4, "the run reached its end, but a component could not be updated"},
                  {5, "the application, or the updater of the user's copy, could not be started"}},
    .ownCommandLine = true,
};

// Qt's own diagnostics would mix with the console's message lines; on the console they
// are kept only when asked for, or when they are errors.
void ConsoleQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    static const bool wanted = !torvik::platform::Environment("TORVIK_QT_MESSAGES").empty();
    if (wanted || type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "QT: %s\n", message.toLocal8Bit().constData());
    }
}

// The steps of the run after the connections: the version check with its transfer and
// the post-update script (step 14), then the launch of the application (step 15).
std::vector<torvik::TdtmGlobal::Step> LaterSteps()
{
    return {[](torvik::TdtmGlobal& module) { module.Verifica_Versoes(); },
            [](torvik::TdtmGlobal& module) { module.Executa_Aplicacao(); }};
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace torvik;

    // --help and --version alone are answered before anything else happens; every other
    // command line is the updater's own.
    if (const std::optional<int> answered = kit::cli::AnswerHelpOrVersion(kProgram, argc, argv)) {
        return *answered;
    }

    // The database worker-thread unit: its four pooled workers wait, suspended, from here
    // to the program's end, when its shut-down ends them.
    const dbthreads::KoDBThreads dbThreads;

    // The updater's own arguments are read as given; Qt sees none of them, so that an
    // argument such as "-style" is never taken as a Qt option.
    const ProgramArguments arguments(argc, argv);
    // With TORVIK_UI=console the display is never touched. Otherwise Qt tries the display
    // and falls back to drawing off screen when it cannot be opened (over ssh, from
    // cron): that, like no display at all, means console mode, never an abort.
    const bool consoleAsked = platform::Environment("TORVIK_UI") == "console";
    if (consoleAsked || !platform::DisplayAvailable()) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else if (const std::string chosen = platform::Environment("QT_QPA_PLATFORM"); chosen.empty()) {
        setenv("QT_QPA_PLATFORM",
               platform::Environment("WAYLAND_DISPLAY").empty() ? "xcb;offscreen" : "wayland;xcb;offscreen", 1);
    } else if (chosen.find("offscreen") == std::string::npos) {
        setenv("QT_QPA_PLATFORM", (chosen + ";offscreen").c_str(), 1);
    }
    // Until the platform is known, Qt's complaints about a display it could not open stay
    // off the console.
    qInstallMessageHandler(ConsoleQtMessages);
    int qtArgc = 1;
    TorvikApplication application(qtArgc, argv);
    const bool console = consoleAsked || QGuiApplication::platformName() == QStringLiteral("offscreen");
    if (!console) {
        qInstallMessageHandler(nullptr);
    }

    std::unique_ptr<UserInteraction> user;
    if (console) {
        user = std::make_unique<ConsoleInteraction>(platform::Environment("TORVIK_ANSWERS"), stderr);
    } else {
        user = std::make_unique<QtInteraction>();
    }
    GlobalState state;
    std::unique_ptr<TdtmGlobal> dtmGlobal;
    try {
        auto* splash = new TfrmSplash(platform::ApplicationFolder());
        application.SetMainWindow(splash);
        splash->setWindowTitle(QStringLiteral("ExecTorvik"));
        splash->show();
        QCoreApplication::processEvents();

        // The progress window lives exactly as long as the start-up sequence. On a
        // terminal in console mode, a line follows the transfer as well.
        const auto progress = std::make_unique<TfrmProgressBar>(state, *user);
        std::unique_ptr<ConsoleProgress> terminal;
        if (console && isatty(STDERR_FILENO)) {
            terminal = std::make_unique<ConsoleProgress>(*progress, stderr);
        }
        ProgressDisplay* shown = terminal != nullptr ? static_cast<ProgressDisplay*>(terminal.get()) : progress.get();
        const StartupEnvironment environment{
            state, arguments, *user, application, platform::ApplicationFolder(), shown, platform::ProgramFileName()};
        dtmGlobal = std::make_unique<TdtmGlobal>(environment, LaterSteps());
    } catch (...) {
        // Errors that escape the creation of the windows and the module end nothing:
        // the message loop still runs.
    }

    const int result = application.Run();
    // Windows closed during the sequence wait for the loop to be freed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete application.MainWindow();
    return result;
}
