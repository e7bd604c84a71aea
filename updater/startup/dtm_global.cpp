#include "startup/dtm_global.h"

#include <filesystem>

#include "common/text.h"
#include "launch/application_launch.h"
#include "launch/per_user_copy.h"
#include "launch/post_update_script.h"
#include "platform/process.h"
#include "settings/cipher/deployment.h"
#include "settings/connection_settings.h"
#include "transfer/binaries_source.h"
#include "transfer/component_signatures.h"
#include "transfer/component_transfer.h"
#include "transfer/ftp_source.h"
#include "transfer/shared_folder_source.h"

namespace torvik {
namespace {

// Progress for a run without a progress window.
class NoProgress : public ProgressDisplay {
public:
    void ShowFile(const std::string&, const std::string&) override {}
    void ShowBytes(uint64_t, uint64_t) override {}
    void Hide() override {}
    void Close() override {}
};

}  // namespace

const char* const TdtmGlobal::kUsageText =
    "Não foi passado nenhum Parâmetro.\r\n"
    "1º -> Nome da Aplicacao no RegEdit (é o mesmo do .exe) (Obrigatório)\r\n"
    "2º -> Parâmetro de Inicializacao do Sistema Chamado (Obrigatório)\r\n"
    "3º -> O valor \"P\" Indica se usará FTP Passive(Opcional)\r\n"
    "-p -> O valor \"MULT\" indica que serão multiplos usuários (um .exe por usuário) (Opcional)\r\n";

const char* const TdtmGlobal::kCriticalErrorText =
    "Ocorreu um erro crítico e o sistema não poderá ser executado. Favor Contactar o Suporte Técnico.\r\n\r\n";

const char* const TdtmGlobal::kServerUnreachableText =
    "Não foi possível conectar-se ao servidor \"%1\". Verifique suas configurações de rede. Se sua máquina estiver "
    "corretamente configurada é provável que o servidor tenha sido desligado para algum tipo de manutenção. Neste "
    "caso, tente novamente mais tarde.\r\nMensagem de erro:";

const char* const TdtmGlobal::kBinariesUnreachableText = "Não foi possível conectar-se ao banco de dados Binários.\r\n";

const char* const TdtmGlobal::kEndingText = "A aplicação será finalizada.";

TdtmGlobal::TdtmGlobal(const StartupEnvironment& environment, std::vector<Step> laterSteps)
    : signatures(SignaturePolicyOf(BuiltInDeployment())), environment_(environment), laterSteps_(std::move(laterSteps))
{
    try {
        dtmGlobalCreate();
    } catch (const std::exception& error) {
        if (!errorHandlerInstalled_) {
            throw;
        }
        Trata_Excecao(error);
    }
}

TdtmGlobal::~TdtmGlobal()
{
    dtmGlobalDestroy();
}

void TdtmGlobal::dtmGlobalCreate()
{
    GlobalState& state = environment_.state;
    const ProgramArguments& arguments = environment_.arguments;

    // 1. Without an application name there is nothing to update: show how to call.
    if (arguments.ParamStr(1).empty()) {
        environment_.user.ShowInformation(kUsageText);
        environment_.application.SetExitStatus(ExitStatus::Usage);
        environment_.application.Terminate();
        return;
    }

    // 2 to 4. The switches, the positional arguments and the per-user switch. Argument 3
    // is read as it stands, so "-p" there is argument 3 and not passive mode.
    commandLineReader = std::make_unique<TLeitor_Linha_Comando>(arguments);
    commandLineReader->Ler_Parametros();
    state.AppName = arguments.ParamStr(1);
    state.InitParam = arguments.ParamStr(2);
    state.PassiveFtp = arguments.ParamStr(3) == "P";
    state.MultiUser = commandLineReader->Valor_Parametro("p") == "MULT";

    // 5. Per-user mode runs nothing else of this sequence: the user's copy does the work.
    if (state.MultiUser) {
        Executa_Perfil_Usuario();
        environment_.application.CloseMainWindow();
        environment_.application.Terminate();
        return;
    }

    // 6. The INI file beside the updater, when there is one, is the settings source.
    registry = std::make_unique<TRegistry>();
    state.IniPath = environment_.applicationFolder + state.AppName + ".ini";
    if (platform::FileExists(state.IniPath)) {
        iniReader = std::make_unique<IniFile>(state.IniPath);
    }

    // 7. From here on every error that no step catches ends the run with one box.
    environment_.application.SetErrorHandler([this](const std::exception& error) { Trata_Excecao(error); });
    errorHandlerInstalled_ = true;

    // 8. The binaries module exists from here on, connected or not.
    binariesModule = std::make_unique<TdtmKBD_Binarios>(environment_.user);
    binariesConnection = &binariesModule->conBinarios;

    // 9 to 11. The main connection.
    if (!ConnectMain()) {
        return;
    }

    // 12 and 13. The binaries database, when it is the source of the files. A value that
    // is not an integer (a missing parameter among them) is an error of the run.
    UsarBinarios = StrToInt(Retorna_Parametro(con, "SALVAR_VERSOES_BINARIOS")) == 1;
    if (UsarBinarios && !ConnectBinaries()) {
        return;
    }

    for (const Step& step : laterSteps_) {
        step(*this);
    }
    // The last step of a complete run closes the splash window; when the run gets here
    // without one, it ends the same way.
    environment_.application.CloseMainWindow();
}

bool TdtmGlobal::ConnectMain()
{
    const GlobalState& state = environment_.state;
    const Deployment& deployment = BuiltInDeployment();
    std::string server;
    std::string database;
    // Settings found nowhere are not yet an error: the deployment's registry file may
    // bring them; only the second try's errors end the run.
    try {
        Atualizar_Parametros_Registro(con, "Default", server, database, state.AppName, deployment.encipheredUserId,
                                      deployment.encipheredPassword, state.IniPath);
    } catch (const SettingsNotFoundError&) {
    }
    if (server.empty() || database.empty()) {
        const bool imported = platform::FileExists("Registro.reg");
        Registra_Aplicacao(platform::WindowsFolder());
        try {
            Atualizar_Parametros_Registro(con, "Default", server, database, state.AppName, deployment.encipheredUserId,
                                          deployment.encipheredPassword, state.IniPath);
        } catch (const SettingsNotFoundError& error) {
            std::error_code ignored;
            throw SettingsNotFoundError(error.what(), error.LookedAt() + "; \"Registro.reg\" in the working folder \"" +
                                                          std::filesystem::current_path(ignored).string() + "\" (" +
                                                          (imported ? "imported" : "not found") + ")");
        }
    }

    try {
        con.Open();
    } catch (const std::exception& error) {
        environment_.application.HideMainWindow();
        std::string text = kServerUnreachableText;
        text.replace(text.find("%1"), 2, server);
        environment_.user.ShowError(text + error.what());
        environment_.user.ShowInformation(kEndingText);
        environment_.application.SetExitStatus(ExitStatus::ConnectionFailure);
        environment_.application.Terminate();
        return false;
    }
    return true;
}

bool TdtmGlobal::ConnectBinaries()
{
    const GlobalState& state = environment_.state;
    const Deployment& deployment = BuiltInDeployment();
    std::string server;
    std::string database;
    Atualizar_Parametros_Registro(*binariesConnection, "Binarios", server, database, state.AppName,
                                  deployment.encipheredUserId, deployment.encipheredPassword, state.IniPath);
    try {
        binariesConnection->Open();
    } catch (const std::exception& error) {
        // The splash window stays up until the process ends.
        environment_.user.ShowError(std::string(kBinariesUnreachableText) + error.what());
        environment_.user.ShowInformation(kEndingText);
        environment_.application.SetExitStatus(ExitStatus::ConnectionFailure);
        environment_.application.Terminate();
        return false;
    }
    return true;
}

std::string TdtmGlobal::Retorna_Parametro(db::Connection& connection, const std::string& name)
{
    return parameterReader_.Read(connection, name);
}

void TdtmGlobal::Verifica_Versoes()
{
    localVersions = std::make_unique<LocalVersions>(iniReader.get(), *registry, environment_.state.AppName);
    UpdateList list;
    const UpdateChoice choice =
        CheckVersions(tblcomponentes, con, *localVersions, environment_.applicationFolder, environment_.user, list);
    if (choice == UpdateChoice::Declined) {
        return;  // nothing transferred, and no post-update script
    }
    if (choice == UpdateChoice::Accepted && !Transfere_Componentes(list)) {
        environment_.application.SetExitStatus(ExitStatus::IncompleteUpdate);
    }
    if (PostUpdateScript) {
        PostUpdateScript(*this);
    }
}

bool TdtmGlobal::Transfere_Componentes(const UpdateList& list)
{
    if (localVersions == nullptr) {
        localVersions = std::make_unique<LocalVersions>(iniReader.get(), *registry, environment_.state.AppName);
    }
    // USAR_FTP is read in any case, but as a number only when it chooses the source.
    const std::string usarFtp = Retorna_Parametro(con, "USAR_FTP");
    const auto parameter = [this](const std::string& name) { return Retorna_Parametro(con, name); };
    const signing::SignaturePolicy& policy = signatures;
    std::unique_ptr<ComponentSource> source;
    if (UsarBinarios) {
        source = std::make_unique<BinariesSource>(*binariesModule, policy);
    } else if (StrToInt(usarFtp) == 1) {
        source = std::make_unique<FtpSource>(parameter, environment_.state.PassiveFtp, environment_.user, policy);
    } else {
        source = std::make_unique<SharedFolderSource>(parameter, environment_.user, policy);
    }
    NoProgress noProgress;
    const std::string appName = environment_.state.AppName;
    TransferContext context{environment_.state,
                            environment_.user,
                            environment_.progress != nullptr ? *environment_.progress : noProgress,
                            *localVersions,
                            environment_.applicationFolder,
                            CurrentName,
                            CurrentVersion,
                            transferPause,
                            [appName](const std::string& name) { return IsStartedComponent(name, appName); }};
    const bool complete = torvik::Transfere_Componentes(*source, list, context);
    // The source, and with it an FTP connection, stays until the module goes.
    transferSource_ = std::move(source);
    return complete;
}

void TdtmGlobal::RunPostUpdateScript()
{
    torvik::RunPostUpdateScript(environment_.applicationFolder, environment_.user);
}

void TdtmGlobal::Executa_Aplicacao()
{
    const GlobalState& state = environment_.state;
    const std::string& folder = environment_.applicationFolder;
    const std::string program = ApplicationFileName(state.AppName);
    const std::string notFound = "Erro de inicialização. O módulo " + program +
                                 " não foi encontrado. Favor contactar os Administradores do Sistema.";
    if (platform::FileExists(folder + program)) {
        if (!StartInFolder(folder, program, state.InitParam)) {
            environment_.user.ShowError("Erro de inicialização ao executar o módulo " + program +
                                        ". Favor contactar os Administradores do Sistema.");
            environment_.application.SetExitStatus(ExitStatus::LaunchFailure);
        }
    } else if (tblcomponentes.Active() && tblcomponentes.Locate("Nome_Componente_Desktop", program)) {
        // Missing but listed: fetched alone, whatever the user chose in the versions dialog.
        UpdateList list;
        list.codes.push_back(tblcomponentes.Field("Cod_Componente_Desktop").AsString());
        list.names.push_back(tblcomponentes.Field("Nome_Componente_Desktop").AsString());
        list.versions.push_back(tblcomponentes.Field("Versao_Componente_Desktop_Atual").AsString());
        if (!Transfere_Componentes(list)) {
            environment_.application.SetExitStatus(ExitStatus::IncompleteUpdate);
        }
        if (!StartInFolder(folder, program, state.InitParam)) {
            environment_.user.ShowError(notFound);
            environment_.application.SetExitStatus(ExitStatus::LaunchFailure);
        }
    } else {
        environment_.user.ShowError(notFound);
        environment_.application.SetExitStatus(ExitStatus::LaunchFailure);
    }
    environment_.application.CloseMainWindow();
}

void TdtmGlobal::Executa_Perfil_Usuario()
{
    const ProgramArguments& arguments = environment_.arguments;
    const std::string profile = environment_.applicationFolder + "Perfis/" + Usuario_Windows() + "/";
    std::error_code error;
    if (!std::filesystem::exists(profile, error)) {
        // Made once per user; the copy's own updater keeps it current afterwards.
        std::filesystem::create_directories(profile, error);
        Copia_Diretorio(environment_.applicationFolder, profile, true);
    }
    // The first three arguments joined by single blanks, as the copy's command line.
    const std::string parameters = arguments.ParamStr(1) + " " + arguments.ParamStr(2) + " " + arguments.ParamStr(3);
    if (!StartInFolder(profile, environment_.programFileName, parameters)) {
        environment_.user.ShowError(
            "Erro de inicialização ao executar o módulo ExecTorvik.exe. Favor contactar os Administradores do "
            "Sistema.");
        environment_.application.SetExitStatus(ExitStatus::LaunchFailure);
    }
}

void TdtmGlobal::dtmGlobalDestroy()
{
    // The handler reports through this module; it must not outlive it.
    if (errorHandlerInstalled_) {
        environment_.application.SetErrorHandler(nullptr);
    }
    iniReader.reset();
    registry.reset();
    commandLineReader.reset();
}

void TdtmGlobal::Trata_Excecao(const std::exception& error)
{
    environment_.user.ShowError(std::string(kCriticalErrorText) + error.what());
    if (const auto* notFound = dynamic_cast<const SettingsNotFoundError*>(&error)) {
        environment_.user.ShowDiagnosis(notFound->LookedAt());
    }
    environment_.application.SetExitStatus(ExitStatus::CriticalError);
    environment_.application.CloseMainWindow();
}

}  // namespace torvik
