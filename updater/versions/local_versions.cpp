#include "versions/local_versions.h"

#include "versions/formata_versao.h"

namespace torvik {
namespace {

constexpr const char* kSection = "Componentes";

}  // namespace

LocalVersions::LocalVersions(IniFile* ini, TRegistry& registry, std::string appName)
    : ini_(ini), registry_(registry), appName_(std::move(appName))
{
}

std::string LocalVersions::ComponentsKey(const std::string& appName)
{
    return "Software\\TORVIK\\" + appName + "\\Componentes";
}

std::optional<std::string> LocalVersions::Read(const std::string& name)
{
    if (ini_ != nullptr) {
        if (!ini_->SectionExists(kSection)) {
            ini_->WriteString(kSection, name, kVersaoNaoRegistrada);
        }
        return ini_->ReadString(kSection, name);
    }
    if (!Abre_Chave_Registro(registry_, RegistryRoot::CurrentUser, ComponentsKey(appName_), true)) {
        return std::nullopt;
    }
    if (registry_.ValueExists(name)) {
        return registry_.ReadString(name);
    }
    try {
        registry_.WriteString(name, kVersaoNaoRegistrada);
    } catch (const std::exception&) {
        // Not written: the component is still new, and is asked for again next time.
    }
    return kVersaoNaoRegistrada;
}

void LocalVersions::Record(const std::string& name, const std::string& version)
{
    if (ini_ != nullptr) {
        ini_->WriteString(kSection, name, version);
    } else {
        registry_.WriteString(name, version);
    }
}

}  // namespace torvik
