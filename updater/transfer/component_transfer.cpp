#include "transfer/component_transfer.h"

#include <sys/stat.h>

#include <thread>

#include "common/paths.h"
#include "common/updater_error.h"
#include "platform/process_runner.h"

namespace torvik {
namespace {

// "Clear every attribute": the owner may write the file again, so that a read-only copy
// can be replaced. A missing file is not an error.
void ClearAttributes(const std::string& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        chmod(path.c_str(), (status.st_mode & 07777) | S_IWUSR);
    }
}

}  // namespace

bool Transfere_Componentes(ComponentSource& source, const UpdateList& list, TransferContext& context)
{
    if (!source.Prepare()) {
        return false;
    }
    if (context.state.CancelRequested) {
        return false;
    }
    bool complete = true;
    for (size_t i = 0; i < list.names.size(); ++i) {
        const std::string& name = list.names[i];
        context.progress.ShowFile(name, "Atualizando \"" + name + "\"");
        try {
            context.currentName = name;
            context.currentVersion = list.versions[i];
            if (!StaysInsideFolder(name)) {
                // A name from the table that would lead out of the application folder is
                // never fetched, whatever the source.
                throw UpdaterError("The component name \"" + name + "\" leads out of the application folder.");
            }
            const ComponentJob job{list.codes[i], name, list.versions[i], LocalPath(context.applicationFolder, name)};
            ClearAttributes(job.target);
            if (source.Fetch(job, context.progress) == FetchResult::InPlace) {
                if (context.startable && context.startable(name)) {
                    GiveExecutePermission(job.target);  // when it cannot, the start says so
                }
                context.versions.Record(context.currentName, context.currentVersion);
            } else {
                complete = false;
            }
            std::this_thread::sleep_for(context.pause);
        } catch (const std::exception& error) {
            context.progress.Close();
            context.user.ShowInformation("O Sistema não foi totalmente atualizado pois ocorreu o seguinte erro:\r\n" +
                                         std::string(error.what()));
            return false;
        }
    }
    return complete;
}

}  // namespace torvik
