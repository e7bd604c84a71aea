#include "launch/post_update_script.h"

#include <cerrno>
#include <cstdio>

#include "platform/process.h"
#include "platform/process_runner.h"

namespace torvik {

bool RunPostUpdateScript(const std::string& applicationFolder, UserInteraction& user)
{
    const std::string script = applicationFolder + kPostUpdateScript;
    if (!platform::FileExists(script)) {
        return true;
    }
    // Any exit code counts as a run; only a script that could not be started is kept.
    if (Executa_E_Aguarda(QuoteArgument(script), 0) == -1) {
        user.ShowError("Erro ao executar o módulo \"Executar.bat\". Favor contactar os Administradores do Sistema.");
        return false;
    }
    // The script may have deleted itself; what counts is that it is gone.
    if (std::remove(script.c_str()) != 0 && errno != ENOENT) {
        user.ShowError(
            "Não foi possivel apagar o arquivo \"Executar.bat\". Favor contactar os Administradores do Sistema.");
        return false;
    }
    return true;
}

}  // namespace torvik
