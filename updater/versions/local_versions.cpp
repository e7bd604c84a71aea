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
        if (!IniNow().SectionExists(kSection)) {
            iniRead_.reset();
            ini_->WriteString(kSection, name, kVersaoNaoRegistrada);
        }
        return IniNow().ReadString(kSection, name);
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

const kit::IniDocument& LocalVersions::IniNow()
{
    struct stat now {};
    if (stat(ini_->FileName().c_str(), &now) != 0) {
        now = {};  // a missing file reads as empty; it is read again until it exists
        iniRead_.reset();
    }
    const bool same = iniRead_ && now.st_dev == iniIdentity_.st_dev && now.st_ino == iniIdentity_.st_ino &&
                      now.st_size == iniIdentity_.st_size && now.st_ctim.tv_sec == iniIdentity_.st_ctim.tv_sec &&
                      now.st_ctim.tv_nsec == iniIdentity_.st_ctim.tv_nsec;
    if (!same) {
        // Identified before it is read: a change while it is read shows at the next look.
        iniRead_ = ini_->Document();
        iniIdentity_ = now;
    }
    return *iniRead_;
}

void LocalVersions::Record(const std::string& name, const std::string& version)
{
    if (ini_ != nullptr) {
        iniRead_.reset();
        ini_->WriteString(kSection, name, version);
    } else {
        registry_.WriteString(name, version);
    }
}

}  // namespace torvik
