// Signed components on each source (the binaries database on SQLite, a real FTP server on
// loopback, a shared folder): a good signature installs, and a tampered file, another
// component's or another version's signature, or a missing one where signatures are
// required leave the old file whole and its version unrecorded, with a message that
// names the component and the reason.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "package/compactador.h"
#include "signing/signature_file.h"
#include "signing/signed_message.h"
#include "support/ftp_server.h"
#include "support/update_sandbox.h"

namespace torvik {
namespace {

namespace fs = std::filesystem;
using signing::SignaturePolicy;

enum class Source { Database, Ftp, SharedFolder };

const char* SourceName(Source source)
{
    switch (source) {
        case Source::Database:
            return "Database";
        case Source::Ftp:
            return "Ftp";
        case Source::SharedFolder:
            return "SharedFolder";
    }
    return "";
}

// What the publisher signed: the component and version named, over the bytes given.
struct Signed {
    std::string component;
    std::string version;
    std::string bytes;
};

class SignedTransfer : public testing::UpdateSandbox, public ::testing::WithParamInterface<Source> {
protected:
    static constexpr const char* kVersion = "01.000.00002";

    // Publishes the bytes of Vendas.exe at kVersion on the test's source, with the
    // signature made as described (none: no signature), and runs the update.
    void PublishAndRun(const std::string& bytes, const std::optional<Signed>& signature, int compactado = 0)
    {
        const std::vector<testing::ComponentRow> components = {{1, "Vendas.exe", kVersion}};
        std::optional<signing::Signature> made;
        if (signature.has_value()) {
            signing::ContentHasher hasher;
            hasher.Update(signature->bytes.data(), signature->bytes.size());
            made =
                signing::Sign(key, signing::SignedMessage(signature->component, signature->version, hasher.Finish()));
        }
        switch (GetParam()) {
            case Source::Database: {
                MainDatabase({{"SALVAR_VERSOES_BINARIOS", "1", 0}, {"USAR_FTP", "nao lido", 0}}, components);
                const std::string dataSource = testing::NewDataSourceName();
                const std::string catalog = folder.Path("binarios.db");
                sources.AddSqlite(dataSource, catalog);
                db::Connection connection;
                testing::Connect(connection, dataSource, catalog);
                testing::CreateContents(connection, {{1, 105, bytes, compactado}});
                std::vector<testing::SignatureRow> rows;
                if (made.has_value()) {
                    rows.push_back({1, kVersion, signing::ToHex(*made)});
                }
                if (signatureTable) {
                    testing::CreateSignatures(connection, rows);
                }
                folder.Write("Vendas.ini",
                             folder.Read("Vendas.ini") + testing::IniSection("Binarios", dataSource, catalog));
                break;
            }
            case Source::Ftp:
                Place("ftp/versoes", bytes, made, signature);
                server = std::make_unique<testing::FtpServer>(
                    std::vector<testing::FtpServer::User>{{"torvik", "s3nha", folder.Path("ftp")}});
                MainDatabase({{"SALVAR_VERSOES_BINARIOS", "0", 0},
                              {"USAR_FTP", "1", 0},
                              {"FTP_ARQUIVOS_COMPARTILHADOS_SERVIDOR", server->Host(), 0},
                              {"FTP_ARQUIVOS_COMPARTILHADOS_LOGIN", "torvik", 0},
                              {"FTP_ARQUIVOS_COMPARTILHADOS_SENHA", "s3nha", 0},
                              {"FTP_DIR_VERSOES_COMPONENTES_DESKTOP", "/versoes", 0}},
                             components);
                break;
            case Source::SharedFolder:
                Place("rede/versoes", bytes, made, signature);
                MainDatabase({{"SALVAR_VERSOES_BINARIOS", "0", 0},
                              {"USAR_FTP", "0", 0},
                              {"RAIZ_DIRETORIO_COMPARTILHADO", folder.Path("rede"), 0},
                              {"DIRETORIO_COMPARTILHADO_VERSOES", "versoes", 0}},
                             components);
                break;
        }
        folder.Write("Vendas.ini", folder.Read("Vendas.ini") + "[Componentes]\r\nVendas.exe=01.000.00001\r\n");
        folder.Write("Vendas.exe", "old Vendas.exe");
        module = RunCheck(true);
    }

    // The component and its signature file in a folder of the test's.
    void Place(const std::string& where, const std::string& bytes, const std::optional<signing::Signature>& made,
               const std::optional<Signed>& signature)
    {
        folder.Write(where + "/Vendas.exe", bytes);
        if (made.has_value()) {
            folder.Write(where + "/Vendas.exe.sig",
                         signing::FormatSignatureFile({signature->component, signature->version, *made}));
        }
    }

    void ExpectInstalled(const std::string& bytes)
    {
        EXPECT_EQ(BoxTexts().size(), 1u) << ::testing::PrintToString(BoxTexts());
        EXPECT_TRUE(folder.Read("Vendas.exe") == bytes) << "the new file is not in place";
        EXPECT_EQ(Recorded("Vendas.exe"), kVersion);
        EXPECT_EQ(application.exitStatus, ExitStatus::Normal);
    }

    void ExpectRefused(const std::string& reason)
    {
        const std::vector<std::string> boxes = BoxTexts();
        ASSERT_GE(boxes.size(), 2u);
        const std::string& last = boxes.back();
        EXPECT_NE(last.find("The component \"Vendas.exe\" (version 01.000.00002) was not installed"), std::string::npos)
            << last;
        EXPECT_NE(last.find(reason), std::string::npos) << last;
        // Each source's own failure box.
        switch (GetParam()) {
            case Source::Database:
                EXPECT_EQ(
                    last.rfind("information: O Sistema não foi totalmente atualizado pois ocorreu o seguinte erro:\r\n",
                               0),
                    0u);
                break;
            case Source::Ftp:
                EXPECT_EQ(boxes[boxes.size() - 2], "information: O Sistema não foi totalmente atualizado.");
                break;
            case Source::SharedFolder:
                EXPECT_EQ(
                    last.rfind(
                        "information: O Sistema não foi totalmente atualizado. Não foi possivel copiar o arquivo.\r\n",
                        0),
                    0u);
                break;
        }
        EXPECT_TRUE(folder.Read("Vendas.exe") == "old Vendas.exe") << "the old file was replaced";
        EXPECT_EQ(Recorded("Vendas.exe"), "01.000.00001");
        EXPECT_EQ(application.exitStatus, ExitStatus::IncompleteUpdate);
        // Nothing was left beside the component either.
        for (const auto& entry : fs::directory_iterator(folder.Folder())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "Vendas.exe" || name == "Vendas.ini" || name.ends_with(".db") || entry.is_directory())
                << name;
        }
    }

    const signing::PrivateKey key = signing::NewPrivateKey();
    const std::string bytes = std::string(
                                  "\x7f"
                                  "ELF new Vendas.exe\r\n",
                                  21) +
                              std::string(40000, '\xA5');
    std::unique_ptr<testing::FtpServer> server;
    std::unique_ptr<TdtmGlobal> module;
    bool signatureTable = true;  // the binaries database has Fw_Assinaturas_Componentes
};

TEST_P(SignedTransfer, SignedComponentIsInstalled)
{
    for (const bool required : {true, false}) {
        SCOPED_TRACE(required);
        signatures = SignaturePolicy{signing::PublicKeyOf(key), required};
        PublishAndRun(bytes, Signed{"Vendas.exe", kVersion, bytes});
        ExpectInstalled(bytes);
        if (required) {
            // Start the second round from nothing.
            module.reset();
            server.reset();
            user.boxes.clear();
            fs::remove(folder.Path("vendas.db"));
            fs::remove(folder.Path("binarios.db"));
            fs::remove_all(folder.Path("ftp"));
            fs::remove_all(folder.Path("rede"));
        }
    }
}

TEST_P(SignedTransfer, TamperedFileIsRefusedAndTheOldOneKept)
{
    signatures = SignaturePolicy{signing::PublicKeyOf(key), false};
    std::string tampered = bytes;
    tampered[30] ^= 0x01;
    PublishAndRun(tampered, Signed{"Vendas.exe", kVersion, bytes});
    ExpectRefused("does not match the file");
}

TEST_P(SignedTransfer, SignatureOfAnotherComponentIsRefused)
{
    signatures = SignaturePolicy{signing::PublicKeyOf(key), true};
    // In the database a row is found by code and version; what it holds is checked.
    PublishAndRun(bytes, Signed{"Estoque.dll", kVersion, bytes});
    ExpectRefused(GetParam() == Source::Database ? "does not match" : "made for the component \"Estoque.dll\"");
}

TEST_P(SignedTransfer, SignatureOfAnotherVersionIsRefused)
{
    signatures = SignaturePolicy{signing::PublicKeyOf(key), true};
    PublishAndRun(bytes, Signed{"Vendas.exe", "01.000.00001", bytes});
    ExpectRefused(GetParam() == Source::Database ? "does not match" : "made for version 01.000.00001");
}

TEST_P(SignedTransfer, MissingSignatureIsRefusedOnlyWhereRequired)
{
    signatures = SignaturePolicy{signing::PublicKeyOf(key), true};
    PublishAndRun(bytes, std::nullopt);
    ExpectRefused("has no signature");
}

TEST_P(SignedTransfer, MissingSignatureInstallsWhereNotRequired)
{
    signatures = SignaturePolicy{signing::PublicKeyOf(key), false};
    PublishAndRun(bytes, std::nullopt);
    ExpectInstalled(bytes);
}

TEST_P(SignedTransfer, SignatureFromAnotherKeyIsRefused)
{
    signatures = SignaturePolicy{signing::PublicKeyOf(signing::NewPrivateKey()), false};
    PublishAndRun(bytes, Signed{"Vendas.exe", kVersion, bytes});
    ExpectRefused("does not match the file");
}

// The binaries database only: a stored package is checked as the package file, before
// anything is restored from it; a database made before the signature table existed.
class SignedBinaries : public SignedTransfer {
protected:
    std::string Package(const std::string& contents)
    {
        const std::string packed = folder.Write("empacotar/Vendas.exe", contents);
        TCompactador packer(user);
        EXPECT_TRUE(packer.Backup(folder.Path("p.pkg"), {{packed, "C:\\Sistema\\Vendas.exe"}}));
        const std::string package = folder.Read("p.pkg");
        fs::remove_all(folder.Path("empacotar"));
        fs::remove(folder.Path("p.pkg"));
        return package;
    }
};

TEST_P(SignedBinaries, SignedPackageIsRestoredAndATamperedOneNeverIs)
{
    signatures = SignaturePolicy{signing::PublicKeyOf(key), true};
    const std::string package = Package(bytes);
    PublishAndRun(package, Signed{"Vendas.exe", kVersion, package}, 1);
    ExpectInstalled(bytes);

    module.reset();
    user.boxes.clear();
    fs::remove(folder.Path("vendas.db"));
    fs::remove(folder.Path("binarios.db"));
    std::string tampered = package;
    tampered[tampered.size() - 3] ^= 0x01;
    PublishAndRun(tampered, Signed{"Vendas.exe", kVersion, package}, 1);
    ExpectRefused("does not match the file");
    EXPECT_FALSE(fs::exists(folder.Path("Vendas.exe.pkg")));
}

TEST_P(SignedBinaries, WithoutTheSignatureTableSignaturesAreMissing)
{
    signatureTable = false;
    for (const bool required : {false, true}) {
        SCOPED_TRACE(required);
        module.reset();
        user.boxes.clear();
        fs::remove(folder.Path("vendas.db"));
        fs::remove(folder.Path("binarios.db"));
        signatures = SignaturePolicy{signing::PublicKeyOf(key), required};
        PublishAndRun(bytes, std::nullopt);
        if (required) {
            ExpectRefused("has no signature (the table Fw_Assinaturas_Componentes cannot be read");
        } else {
            ExpectInstalled(bytes);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Database, SignedBinaries, ::testing::Values(Source::Database),
                         [](const auto& info) { return SourceName(info.param); });

INSTANTIATE_TEST_SUITE_P(Sources, SignedTransfer,
                         ::testing::Values(Source::Database, Source::Ftp, Source::SharedFolder),
                         [](const auto& info) { return SourceName(info.param); });

}  // namespace
}  // namespace torvik
