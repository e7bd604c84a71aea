// The start-up sandbox with a database that holds the component tables: what the version
// check and the transfer run on, in-process, with the INI file or the registry as the
// store of local versions.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "settings/registry/registry.h"
#include "signing/signature_check.h"
#include "support/startup_sandbox.h"

namespace torvik::testing {

class UpdateSandbox : public StartupSandbox {
protected:
    enum class Store { Ini, Registry };

    // The main database (a SQLite file) with these parameters, components and history;
    // its connection named in Vendas.ini, or in the registry (no INI file then).
    void MainDatabase(const std::vector<ParameterRow>& parameters, const std::vector<ComponentRow>& components,
                      const std::vector<HistoryRow>& history = {}, Store store = Store::Ini)
    {
        const auto [dataSource, file] = Database("vendas.db", parameters);
        mainSource = dataSource;
        mainFile = file;
        db::Connection connection;
        Connect(connection, dataSource, file);
        CreateComponents(connection, components, history);
        if (store == Store::Ini) {
            folder.Write("Vendas.ini", IniSection("Default", dataSource, file));
        } else {
            TRegistry registry;
            Abre_Chave_Registro(registry, RegistryRoot::CurrentUser, "Software\\TORVIK\\Vendas\\Conexao Default", true);
            registry.WriteString("Servidor", dataSource);
            registry.WriteString("Banco de Dados", file);
        }
    }

    // Runs the start-up with the version check as its step (no pause between
    // components), accepting the dialog when accept is set.
    std::unique_ptr<TdtmGlobal> RunCheck(bool accept, std::vector<std::string> afterProgram = {"Vendas", "1"})
    {
        user.answers = {accept};
        return Run(std::move(afterProgram), {[this](TdtmGlobal& module) {
                       module.transferPause = std::chrono::milliseconds(0);
                       if (signatures.has_value()) {
                           module.signatures = *signatures;
                       }
                       module.PostUpdateScript = [this](TdtmGlobal&) { ++postUpdateScripts; };
                       module.Verifica_Versoes();
                   }});
    }

    // A version recorded in the store.
    std::string Recorded(const std::string& name, Store store = Store::Ini) const
    {
        if (store == Store::Ini) {
            return IniFile(folder.Path("Vendas.ini")).ReadString("Componentes", name, "(none)");
        }
        TRegistry registry;
        if (!Abre_Chave_Registro(registry, RegistryRoot::CurrentUser, "Software\\TORVIK\\Vendas\\Componentes", false) ||
            !registry.ValueExists(name)) {
            return "(none)";
        }
        return registry.ReadString(name);
    }

    // The kinds and texts of the boxes shown, in order.
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : user.boxes) {
            texts.push_back(box.kind + ": " + box.text);
        }
        return texts;
    }

    // The signature checks of the run; none: the built-in deployment's.
    std::optional<signing::SignaturePolicy> signatures;
    std::string mainSource;
    std::string mainFile;
    int postUpdateScripts = 0;
};

}  // namespace torvik::testing
