// Transfere_Componentes: every listed component fetched from one source, in list order,
// its new version recorded once the file is in place.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "run/global_state.h"
#include "run/progress_display.h"
#include "run/user_interaction.h"
#include "transfer/component_source.h"
#include "versions/local_versions.h"
#include "versions/version_check.h"

namespace torvik {

struct TransferContext {
    GlobalState& state;  // CancelRequested is read once, before the first component
    UserInteraction& user;
    ProgressDisplay& progress;
    LocalVersions& versions;  // where a new version is recorded
    std::string applicationFolder;
    std::string& currentName;              // the component being transferred (CurrentName)
    std::string& currentVersion;           // its server version (CurrentVersion)
    std::chrono::milliseconds pause{300};  // after each component
    // Components that must be startable once in place (the application, scripts): they
    // keep or get execute permission.
    std::function<bool(const std::string& name)> startable;
};

// Runs the transfer of the list from the source. True when every listed component was
// put in place and recorded; false when the run did not start (the source could not be
// prepared, or cancel was requested), when a copy was not made, or when an error ended
// the run ("O Sistema não foi totalmente atualizado pois ocorreu o seguinte erro:" and
// its message; the components after it keep their old versions).
bool Transfere_Componentes(ComponentSource& source, const UpdateList& list, TransferContext& context);

}  // namespace torvik
