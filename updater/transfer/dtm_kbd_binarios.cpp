#include "transfer/dtm_kbd_binarios.h"

#include <cstdio>

#include "common/text.h"
#include "common/updater_error.h"
#include "package/platform/package_files.h"

namespace torvik {
namespace {

constexpr const char* kWhere = "[TdtmBD_Binarios.SaveToFile_Conteudo_Binario] ";
constexpr const char* kCannotSave =
    "Não foi possível salvar o arquivo, verifique se ele não está sendo usado ou se você tem permissão de escrita no "
    "diretório.\r\n";

// The folder part of a path with its trailing "/"; "" for a bare name.
std::string FolderWithSeparator(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

TdtmKBD_Binarios::TdtmKBD_Binarios(UserInteraction& user) : qrySelect_Fw_Conteudos_Binarios(conBinarios), packer(user)
{
    qrySelect_Fw_Conteudos_Binarios.SQL = {
        "SELECT CONTEUDO_BINARIO, NOME_ARQUIVO, Compactado",
        "FROM VW_Fw_Conteudos_Binarios",
        "WHERE Cod_Conteudo_Binario = :COD",
        "AND Tipo_Conteudo_Binario = :TIPO",
    };
}

bool TdtmKBD_Binarios::SaveToFile_Conteudo_Binario(const std::string& target, int kind, long code)
{
    db::Query& query = qrySelect_Fw_Conteudos_Binarios;
    query.Close();
    query.SetParameter("COD", code);
    query.SetByteParameter("TIPO", static_cast<uint8_t>(kind));

    // The content goes to a file beside the target; which name it takes depends on the
    // row's Compactado, read after it.
    const std::string package = target + ".pkg";
    bool packed = false;
    bool found = false;
    try {
        db::Query::StreamOptions options;
        options.finalPath = [&](const db::Query& row) {
            const db::Value compactado = row.Field("Compactado");
            packed = !compactado.IsNull() && Trim(compactado.AsString()) == "1";
            return packed ? package : target;
        };
        options.progress = OnProgress;
        options.received = OnContent;
        if (OnContentComplete) {
            options.beforeCommit = [this](const db::Query&) { OnContentComplete(); };
        }
        found = query.StreamToFile("CONTEUDO_BINARIO", target, options);
    } catch (const db::FileWriteError& error) {
        throw UpdaterError(kCannotSave + std::string(error.what()));
    }
    if (!found) {
        throw UpdaterError(std::string(kWhere) + "Não existe Conteúdo Binário com Cod:" + std::to_string(code) +
                           " e Tipo:" + std::to_string(kind) + ".");
    }
    if (!packed) {
        return true;
    }
    try {
        packer.OnProgress = [this](TCompactador&, const std::string&, TPercentage percent, bool&) {
            if (OnProgress) {
                OnProgress(percent, 100);
            }
        };
        const bool restored = packer.Restore(package, FolderWithSeparator(target), false);
        packer.OnProgress = nullptr;
        if (!restored) {
            throw UpdaterError(std::string(kWhere) + "Não foi possível descompactar o arquivo.");
        }
        if (std::remove(package.c_str()) != 0 && kit::NonFolderExists(package)) {
            throw UpdaterError("Cannot delete \"" + package + "\".");
        }
    } catch (const std::exception& error) {
        packer.OnProgress = nullptr;
        throw UpdaterError(kCannotSave + std::string(error.what()));
    }
    return true;
}

}  // namespace torvik
