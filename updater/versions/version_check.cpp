#include "versions/version_check.h"

#include "common/paths.h"
#include "common/text.h"
#include "platform/process.h"
#include "versions/formata_versao.h"

namespace torvik {
namespace {

constexpr TextStyle kPlain{};
constexpr TextStyle kBold{true, false, false};
constexpr TextStyle kItalic{false, true, false};
constexpr TextStyle kBoldItalic{true, true, false};
constexpr TextStyle kBoldUnderline{true, false, true};

// "yyyy-mm-dd…" as the database layer reads dates, shown "dd/mm/yyyy"; anything else as
// it stands.
std::string DisplayDate(const std::string& stored)
{
    const bool isoDate = stored.size() >= 10 && stored[4] == '-' && stored[7] == '-';
    return isoDate ? stored.substr(8, 2) + "/" + stored.substr(5, 2) + "/" + stored.substr(0, 4) : stored;
}

// The description with "\t  " before each line, so that continuation lines are
// indented like the first.
std::string IndentedDescription(const std::string& description)
{
    std::string indented = "\t  ";
    for (size_t i = 0; i < description.size(); ++i) {
        const char c = description[i];
        indented += c;
        const bool lineBreak = c == '\n' || (c == '\r' && (i + 1 >= description.size() || description[i + 1] != '\n'));
        if (lineBreak && i + 1 < description.size()) {
            indented += "\t  ";
        }
    }
    return indented;
}

}  // namespace

void UpdateList::Add(std::string code, std::string name, std::string version)
{
    codes.push_back(std::move(code));
    names.push_back(std::move(name));
    versions.push_back(std::move(version));
}

bool Componente_Desatualizado(LocalVersions& store, const std::string& applicationFolder, const std::string& name,
                              const std::string& serverVersion, std::string& local)
{
    const std::optional<std::string> recorded = store.Read(name);
    if (!recorded) {
        local.clear();
        return true;
    }
    local = *recorded;
    if (local != serverVersion) {
        return true;
    }
    if (SameText(name, "ExecTorvik.exe.tmp") || SameText(name, "Executar.bat")) {
        return false;
    }
    return !platform::FileExists(LocalPath(applicationFolder, name));
}

void PrepareVersionsQuery(db::Query& qryversoes)
{
    qryversoes.SQL = {
        "Select V.*, C.Versao_Componente_Desktop_Atual",
        "from FW_Versoes_Componentes_Desktop V, FW_Componentes_Desktop C",
        "where V.Cod_Componente_Desktop = C.Cod_Componente_Desktop",
        "and C.Nome_Componente_Desktop = :Nome_Componente_Desktop",
        "and V.Versao_Componente_Desktop > :Versao_Atual",
        "",
        "order by V.Versao_Componente_Desktop desc",
    };
}

void AddComponentSection(StyledText& text, const std::string& name, const std::string& local,
                         const std::vector<HistoryEntry>& newer)
{
    const std::string current = Formata_Versao(local);
    const std::string newest = newer.empty() ? current : Formata_Versao(newer.front().version);
    text.AddLine("  :: " + name + " ::", kBoldUnderline, TextColor::Navy);
    text.AddLine("  Versão Corrente: ", kBold, TextColor::Blue);
    text.Append(current, kItalic, TextColor::Blue);
    text.AddLine("  Nova Versão: ", kBold, TextColor::Blue);
    text.Append(newest + "\r\n", kItalic, TextColor::Blue);
    if (current == "0.0.0") {
        text.Append("  Novo Componente!\r\n", kBoldItalic, TextColor::Black);
        return;
    }
    for (const HistoryEntry& row : newer) {
        text.AddLine("\t", kBold, TextColor::Black);
        text.Append(DisplayDate(row.date), kBoldUnderline, TextColor::Black);
        text.AddLine("\tVersão: ", kBoldItalic, TextColor::Black);
        text.Append(Formata_Versao(row.version), kItalic, TextColor::Black);
        text.AddLine(IndentedDescription(row.description) + "\r\n", kPlain, TextColor::Black);
    }
    if (newer.empty() && current == newest) {
        text.Append("  Obs.: O arquivo não foi encontrado e será baixado.\r\n", kPlain, TextColor::Black);
    }
}

void Adiciona_Componente(db::Query& qryversoes, StyledText& text, const std::string& name, const std::string& local)
{
    qryversoes.Close();
    qryversoes.SetParameter("Nome_Componente_Desktop", name);
    qryversoes.SetParameter("Versao_Atual", local);
    qryversoes.Open();
    std::vector<HistoryEntry> newer;
    for (qryversoes.First(); !qryversoes.Eof(); qryversoes.Next()) {
        newer.push_back({qryversoes.Field("Versao_Componente_Desktop").AsString(),
                         qryversoes.Field("Dt_Versao_Componente_Desktop").AsString(),
                         qryversoes.Field("Desc_Alteracoes").AsString()});
    }
    AddComponentSection(text, name, local, newer);
}

UpdateChoice CheckVersions(db::Table& tblcomponentes, db::Connection& con, LocalVersions& store,
                           const std::string& applicationFolder, UserInteraction& user, UpdateList& list)
{
    tblcomponentes.Open();
    db::Query qryversoes(con);
    PrepareVersionsQuery(qryversoes);
    StyledText text;
    for (tblcomponentes.First(); !tblcomponentes.Eof(); tblcomponentes.Next()) {
        const std::string code = tblcomponentes.Field("Cod_Componente_Desktop").AsString();
        const std::string name = tblcomponentes.Field("Nome_Componente_Desktop").AsString();
        const std::string serverVersion = tblcomponentes.Field("Versao_Componente_Desktop_Atual").AsString();
        std::string local;
        if (Componente_Desatualizado(store, applicationFolder, name, serverVersion, local)) {
            Adiciona_Componente(qryversoes, text, name, local);
            list.Add(code, name, serverVersion);
        }
    }
    if (list.Empty()) {
        return UpdateChoice::NothingOutdated;
    }
    return user.ShowVersions(text) ? UpdateChoice::Accepted : UpdateChoice::Declined;
}

}  // namespace torvik
