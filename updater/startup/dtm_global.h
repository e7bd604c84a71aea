// TdtmGlobal: the start-up data module. Creating it runs the whole update
// (dtmGlobalCreate); destroying it frees what it owns (dtmGlobalDestroy).
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/database/database.h"
#include "run/application_control.h"
#include "run/global_state.h"
#include "run/progress_display.h"
#include "run/user_interaction.h"
#include "settings/ini_file.h"
#include "settings/registry/registry.h"
#include "settings/system_parameters.h"
#include "signing/signature_check.h"
#include "startup/command_line_reader.h"
#include "startup/program_arguments.h"
#include "transfer/component_source.h"
#include "transfer/dtm_kbd_binarios.h"
#include "versions/local_versions.h"
#include "versions/version_check.h"

namespace torvik {

// What the sequence works with: the run's state and arguments, the user, the
// application object, the folder of the updater (with a trailing '/') and the progress
// window (none: transfers show no progress).
struct StartupEnvironment {
    GlobalState& state;
    const ProgramArguments& arguments;
    UserInteraction& user;
    ApplicationControl& application;
    std::string applicationFolder;
    ProgressDisplay* progress = nullptr;
    // The updater's own file name, which a per-user copy's updater has too.
    std::string programFileName = "ExecTorvik";
};

class TdtmGlobal {
public:
    // A step of the sequence after the error handler is installed.
    using Step = std::function<void(TdtmGlobal&)>;

    // Runs the sequence: the command line, the settings source, the error handler, the
    // connections and the system parameters they need, then each of laterSteps in order.
    // An error once the handler is installed goes to Trata_Excecao and creation
    // completes; an error before it leaves the constructor.
    TdtmGlobal(const StartupEnvironment& environment, std::vector<Step> laterSteps);
    ~TdtmGlobal();
    TdtmGlobal(const TdtmGlobal&) = delete;
    TdtmGlobal& operator=(const TdtmGlobal&) = delete;

    // The application-wide error handler: one critical-error box, then the splash
    // window closes, which ends the program.
    void Trata_Excecao(const std::exception& error);

    // The value of a system parameter, or a marker (system_parameters.h). The rows are
    // those of the first read in this run.
    std::string Retorna_Parametro(db::Connection& connection, const std::string& name);

    // Step 14: the version check, the versions dialog, the transfer of the accepted
    // list and the post-update script step.
    void Verifica_Versoes();
    // The transfer of a list from the source the system parameters choose. True when
    // every component was put in place and recorded; otherwise the run's exit status
    // says the update is incomplete.
    bool Transfere_Componentes(const UpdateList& list);

    // Step 15: starts AppName.exe with InitParam (fetched first when it is missing and
    // the component table lists it), then closes the splash window.
    void Executa_Aplicacao();
    // Step 5, per-user mode: makes the user's copy of the application folder on the
    // first run and starts its updater.
    void Executa_Perfil_Usuario();

    // The post-update script step ("Executar.bat"), run after a transfer and when nothing
    // was outdated; tests may put another step in its place.
    std::function<void(TdtmGlobal&)> PostUpdateScript = [](TdtmGlobal& module) { module.RunPostUpdateScript(); };
    void RunPostUpdateScript();
    // The pause after each transferred component.
    std::chrono::milliseconds transferPause{300};
    // Whether and how fetched components' signatures are checked: the deployment's
    // public key and require_signatures.
    signing::SignaturePolicy signatures;

    static const char* const kUsageText;
    static const char* const kCriticalErrorText;
    static const char* const kServerUnreachableText;
    static const char* const kBinariesUnreachableText;
    static const char* const kEndingText;

    // Components and run-time fields, owned by the module.
    db::Connection con;  // the main connection ("Default")
    db::Table tblcomponentes{con, "FW_COMPONENTES_DESKTOP"};
    std::unique_ptr<TRegistry> registry;
    std::unique_ptr<IniFile> iniReader;            // the INI file at IniPath when it existed at start-up
    db::Connection* binariesConnection = nullptr;  // the binaries module's connection
    std::unique_ptr<TdtmKBD_Binarios> binariesModule;
    bool UsarBinarios = false;  // SALVAR_VERSOES_BINARIOS is 1: files come from the binaries database
    std::unique_ptr<TLeitor_Linha_Comando> commandLineReader;
    std::string CurrentName;                       // the component being transferred
    std::string CurrentVersion;                    // its server version
    std::unique_ptr<LocalVersions> localVersions;  // made by the version check

private:
    void dtmGlobalCreate();
    void dtmGlobalDestroy();
    // False when the run ended because the connection could not be opened.
    bool ConnectMain();
    bool ConnectBinaries();

    StartupEnvironment environment_;
    std::vector<Step> laterSteps_;
    bool errorHandlerInstalled_ = false;
    std::unique_ptr<ComponentSource> transferSource_;  // the last transfer's source
    // Declared after the connections: its query goes before they do.
    ParameterReader parameterReader_;
};

}  // namespace torvik
