// The version check: which components of the application folder need a new copy, and
// the versions dialog that tells the user what changed since the installed versions.
#pragma once

#include <string>
#include <vector>

#include "platform/database/database.h"
#include "run/styled_text.h"
#include "run/user_interaction.h"
#include "versions/local_versions.h"

namespace torvik {

// The components that need a new copy: codes, names and server versions, in table order.
struct UpdateList {
    std::vector<std::string> codes;
    std::vector<std::string> names;
    std::vector<std::string> versions;

    bool Empty() const { return names.empty(); }
    void Add(std::string code, std::string name, std::string version);
};

// True when the component needs a new copy; local receives the recorded version. The
// versions differ (exactly, as text; a newer local version counts too), or they are equal
// and the component's file in applicationFolder is missing, except for "ExecTorvik.exe.tmp" and
// "Executar.bat", which are not fetched again. A registry key that cannot be opened
// counts as outdated with an empty local version.
bool Componente_Desatualizado(LocalVersions& store, const std::string& applicationFolder, const std::string& name,
                              const std::string& serverVersion, std::string& local);

// One row of a component's history, as the query reads it.
struct HistoryEntry {
    std::string version;      // Versao_Componente_Desktop
    std::string date;         // Dt_Versao_Componente_Desktop, "yyyy-mm-dd…"
    std::string description;  // Desc_Alteracoes, of any number of lines
};

// The component's section of the versions text from its history rows newer than the
// local version, newest first: its name, the installed and the newest version, and the
// changes since, or the note for a new component or a missing file.
void AddComponentSection(StyledText& text, const std::string& name, const std::string& local,
                         const std::vector<HistoryEntry>& newer);

// The query behind the dialog (qryversoes): the history rows of a component newer than a
// version, newest first.
void PrepareVersionsQuery(db::Query& qryversoes);

// Appends the component's section to the versions text (AddComponentSection), running
// the query with the name and the local version as stored.
void Adiciona_Componente(db::Query& qryversoes, StyledText& text, const std::string& name, const std::string& local);

enum class UpdateChoice {
    NothingOutdated,  // no dialog was shown
    Declined,         // "Não Atualizar Agora" or the close box
    Accepted,         // "Atualizar Sistema"
};

// Reads every row of FW_COMPONENTES_DESKTOP (the open table tblcomponentes), collects the
// outdated components into list with their sections of the versions text, and shows the
// dialog when there is one.
UpdateChoice CheckVersions(db::Table& tblcomponentes, db::Connection& con, LocalVersions& store,
                           const std::string& applicationFolder, UserInteraction& user, UpdateList& list);

}  // namespace torvik
