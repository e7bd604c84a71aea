// The versions recorded on this computer, one per component, keyed by the component's
// file name: the INI file's section "Componentes" when the INI file existed at start-up,
// otherwise the current user's registry key "Software\TORVIK\<AppName>\Componentes".
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "settings/ini_file.h"
#include "settings/registry/registry.h"

namespace torvik {

class LocalVersions {
public:
    // ini: the INI reader of the run, or nullptr when the registry is the store. The
    // registry accessor is the run's: the component key stays open in it after a read,
    // and a recorded version goes into the key it has open.
    LocalVersions(IniFile* ini, TRegistry& registry, std::string appName);

    // The recorded version of a component, writing what a first look writes: with the
    // INI store, "00.000.00000" for this name when the file has no section "Componentes"
    // yet (which creates it), then the key's value or "" when absent; with the registry,
    // the key is opened (created when missing) and a value that does not exist is written
    // as "00.000.00000" (a failure to write is ignored) and read as that. Nothing when the
    // registry key cannot be opened.
    std::optional<std::string> Read(const std::string& name);

    // Writes the version of a component that is in place. Throws UpdaterError when the
    // store cannot be written.
    void Record(const std::string& name, const std::string& version);

    static std::string ComponentsKey(const std::string& appName);

private:
    // The INI file as last read, kept while the file on disk is the same one (device,
    // inode, size and time of change): a check of many components reads the file once
    // instead of twice per component, yet sees a file replaced or edited by others. Our
    // own writes drop it. (An edit in place that keeps the size within one tick of the
    // file system's clock shows at the next change.)
    const kit::IniDocument& IniNow();

    IniFile* ini_;
    std::optional<kit::IniDocument> iniRead_;
    struct stat iniIdentity_ {};
    TRegistry& registry_;
    std::string appName_;
};

}  // namespace torvik
