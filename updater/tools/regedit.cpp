// regedit: imports a .reg file into the registry stores, without asking.
//
//   regedit /s FILE
//
// Keys under HKEY_CURRENT_USER go to the current-user store, keys under
// HKEY_LOCAL_MACHINE to the local-machine store; key and value deletions apply. Lines
// that cannot be read are reported on standard error with their number and skipped. Each
// store is written once, at the end, in one atomic replacement.
//
// Exit codes: 0 everything was imported; 1 some lines were skipped, the rest was
// imported; 2 wrong command line (regedit --help); 3 the file could not be read or is not a registry file,
// nothing was imported; 4 a store could not be written, nothing of its root was imported
// (the other root's part was).

#include <cstdio>
#include <string>

#include "base/cli/command_line.h"
#include "base/registry/registry_import.h"
#include "base/registry/registry_store.h"
#include "base/registry/registry_text.h"

namespace {

enum ExitCode { kImported = 0, kLinesSkipped = 1, kUnreadable = 3, kNotStored = 4 };

const kit::cli::Program kProgram{
    .name = "regedit",
    .summary =
        "Imports a .reg file into the kit's registry stores, without asking: keys under\n"
        "HKEY_CURRENT_USER go to the current-user store, keys under HKEY_LOCAL_MACHINE to the\n"
        "local-machine store; key and value deletions apply. Lines that cannot be read are reported\n"
        "with their number and skipped. Each store is written once, in one atomic replacement.",
    .arguments = {{"FILE", "the .reg file (UTF-16, UTF-8 or Windows-1252; REGEDIT4 accepted)"}},
    .options = {{"/s", {}, "import silently (regedit imports only so)", {}, {"/S"}, true}},
    .usage = "/s FILE",
    .notes =
        "The stores: TORVIK_REGISTRY_DIR/user.reg and system.reg when that is set, otherwise\n"
        "$XDG_CONFIG_HOME/torvik/user.reg (default ~/.config/torvik/user.reg) and /etc/torvik/system.reg.",
    .exitCodes = {{kImported, "everything was imported"},
                  {kLinesSkipped, "some lines were skipped, the rest was imported"},
                  {kUnreadable, "the file could not be read or is not a registry file; nothing was imported"},
                  {kNotStored, "a store could not be written; nothing of its root was imported"}},
};

}  // namespace

int main(int argc, char** argv)
{
    const kit::cli::CommandLine line(kProgram, argc, argv);
    if (line.Finished()) {
        return line.ExitCode();
    }
    const std::string& file = line.Operands().front();
    std::string bytes;
    std::string error;
    switch (kit::ReadRegistryFile(file, bytes, error)) {
        case kit::FileReadResult::Read:
            break;
        case kit::FileReadResult::Missing:
            std::fprintf(stderr, "regedit: cannot read %s: no such file\n", file.c_str());
            return kUnreadable;
        case kit::FileReadResult::Failed:
            std::fprintf(stderr, "regedit: %s\n", error.c_str());
            return kUnreadable;
    }

    const kit::RegistryText text = kit::ReadRegistryText(bytes);
    for (const kit::RegistryProblem& problem : text.problems) {
        std::fprintf(stderr, "regedit: %s:%zu: %s%s\n", file.c_str(), problem.line, problem.reason.c_str(),
                     text.recognised ? "; line skipped" : "");
    }
    if (!text.recognised) {
        return kUnreadable;
    }
    const auto storeErrors = kit::ImportRegistryChanges(text.changes);
    for (const std::string& storeError : storeErrors) {
        std::fprintf(stderr, "regedit: %s\n", storeError.c_str());
    }
    if (!storeErrors.empty()) {
        return kNotStored;
    }
    return text.problems.empty() ? kImported : kLinesSkipped;
}
