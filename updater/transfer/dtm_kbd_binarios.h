// TdtmKBD_Binarios: the binaries data module, with its connection to the database that
// stores the component files, its query and its package component.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "package/compactador.h"
#include "platform/database/database.h"
#include "run/user_interaction.h"

namespace torvik {

class TdtmKBD_Binarios {
public:
    // The package component reports its errors to user in boxes, as it has no handlers.
    explicit TdtmKBD_Binarios(UserInteraction& user);

    // Writes the stored content of (code, kind) to target: the plain file streamed to
    // disk in chunks, or, when the row says Compactado = 1, the package to target +
    // ".pkg", restored into the target's folder with full paths off and then deleted.
    // Each file takes its place only once complete. Throws UpdaterError with the
    // system's texts: no such row; a package that cannot be restored; and, for anything
    // else that fails on the way, the long message about the file being used or the
    // folder not writable, followed by the reason. Returns true.
    bool SaveToFile_Conteudo_Binario(const std::string& target, int kind, long code);

    // Called with the bytes written so far and the total (0 when not known), as the
    // content or the package's files arrive.
    std::function<void(uint64_t done, uint64_t total)> OnProgress;
    // Called with the stored content's bytes as they arrive (the package itself, for a
    // package), and once it is whole, before it takes its name and before a package is
    // restored: what OnContentComplete throws leaves every file as it was and goes to
    // the caller as it is.
    std::function<void(const void* bytes, size_t count)> OnContent;
    std::function<void()> OnContentComplete;

    db::Connection conBinarios;
    db::Query qrySelect_Fw_Conteudos_Binarios;
    TCompactador packer;
};

}  // namespace torvik
