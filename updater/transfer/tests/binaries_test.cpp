// Components from the binaries database, on SQLite through its ODBC driver and on a
// PostgreSQL server of the test's own: plain and packaged contents, a missing row, a
// damaged package, a disk that fills half-way and a connection lost in the middle of a
// run.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "package/compactador.h"
#include "postgres_server.h"
#include "settings/cipher/deployment.h"
#include "support/update_sandbox.h"

namespace torvik {
namespace {

namespace fs = std::filesystem;
using testing::ContentRow;

constexpr const char* kRunError =
    "information: O Sistema não foi totalmente atualizado pois ocorreu o seguinte erro:\r\n";
constexpr const char* kCannotSave =
    "Não foi possível salvar o arquivo, verifique se ele não está sendo usado ou se você tem permissão de escrita no "
    "diretório.\r\n";

enum class Backend { Sqlite, Postgres };

std::string RandomBytes(size_t size, uint32_t seed)
{
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        byte = static_cast<char>(seed >> 24);
    }
    return bytes;
}

class BinariesTransfer : public testing::UpdateSandbox, public ::testing::WithParamInterface<Backend> {
protected:
    static void TearDownTestSuite() { postgres.reset(); }

    // The main database chooses the binaries database; the binaries database holds the
    // contents, on the backend of the test.
    void Contents(const std::vector<ContentRow>& contents, const std::vector<testing::ComponentRow>& components)
    {
        MainDatabase({{"SALVAR_VERSOES_BINARIOS", "1", 0}, {"USAR_FTP", "nao lido", 0}}, components);
        std::string dataSource = testing::NewDataSourceName();
        std::string catalog;
        const bool onPostgres = GetParam() == Backend::Postgres;
        if (onPostgres) {
            if (postgres == nullptr) {
                postgres = std::make_unique<kit::testing::PostgresServer>();
                const Deployment& deployment = BuiltInDeployment();
                postgres->CreateRole(Decifra_Texto(deployment.encipheredUserId),
                                     Decifra_Texto(deployment.encipheredPassword));
            }
            static int databases = 0;
            catalog = "binarios_" + std::to_string(++databases);
            postgres->CreateDatabase(catalog, Decifra_Texto(BuiltInDeployment().encipheredUserId));
            sources.AddPostgres(dataSource, *postgres, catalog);
        } else {
            catalog = folder.Path("binarios.db");
            sources.AddSqlite(dataSource, catalog);
        }
        db::Connection connection;
        testing::Connect(connection, dataSource, catalog);
        testing::CreateContents(connection, contents, onPostgres);
        folder.Write("Vendas.ini", folder.Read("Vendas.ini") + testing::IniSection("Binarios", dataSource, catalog) +
                                       "[Componentes]\r\nVendas.exe=01.000.00001\r\n");
    }

    // A package of the named files with their contents.
    std::string Package(const std::vector<std::pair<std::string, std::string>>& files)
    {
        std::vector<BackupFile> packed;
        for (const auto& [name, bytes] : files) {
            packed.push_back({folder.Write("empacotar/" + name, bytes), "C:\\Sistema\\" + name});
        }
        TCompactador packer(user);
        EXPECT_TRUE(packer.Backup(folder.Path("p.pkg"), packed));
        const std::string bytes = folder.Read("p.pkg");
        fs::remove_all(folder.Path("empacotar"));
        fs::remove(folder.Path("p.pkg"));
        return bytes;
    }

    static std::unique_ptr<kit::testing::PostgresServer> postgres;
    std::string vendas = RandomBytes(1536 * 1024 + 17, 7);
    std::string estoque = RandomBytes(70000, 8);
};

std::unique_ptr<kit::testing::PostgresServer> BinariesTransfer::postgres;

TEST_P(BinariesTransfer, PlainAndPackagedContentsArriveAndTheirVersionsAreRecorded)
{
    const std::string extra = "outro arquivo do pacote\r\n";
    Contents({{1, 105, vendas, 0},
              {2, 105, Package({{"Estoque.dll", estoque}, {"Extra.txt", extra}}), 1},
              {1, 104, std::string("outro tipo"), 0}},
             {{1, "Vendas.exe", "01.000.00002"}, {2, "Estoque.dll", "03.001.00007"}});
    folder.Write("Vendas.exe", "old Vendas.exe");
    fs::permissions(folder.Path("Vendas.exe"), fs::perms::owner_read);  // replaced all the same
    const auto module = RunCheck(true);
    EXPECT_EQ(BoxTexts().size(), 1u) << ::testing::PrintToString(BoxTexts());
    EXPECT_TRUE(folder.Read("Vendas.exe") == vendas) << "plain content differs";
    EXPECT_TRUE(folder.Read("Estoque.dll") == estoque) << "packaged content differs";
    EXPECT_EQ(folder.Read("Extra.txt"), extra);  // a file of the package under another name
    EXPECT_FALSE(fs::exists(folder.Path("Estoque.dll.pkg")));
    EXPECT_EQ(Recorded("Vendas.exe"), "01.000.00002");
    EXPECT_EQ(Recorded("Estoque.dll"), "03.001.00007");
    EXPECT_EQ(application.exitStatus, ExitStatus::Normal);
    // The bar followed the stored bytes, and the package's files.
    ASSERT_EQ(progress.bytes.size(), 2u);
    ASSERT_FALSE(progress.bytes[0].empty());
    EXPECT_GT(progress.bytes[0].size(), 10u);
    EXPECT_EQ(progress.bytes[0].back().done, vendas.size());
    EXPECT_EQ(progress.bytes[0].back().total, vendas.size());
    ASSERT_FALSE(progress.bytes[1].empty());
    EXPECT_EQ(progress.bytes[1].back().done, progress.bytes[1].back().total);
}

TEST_P(BinariesTransfer, AMissingRowEndsTheRunNamingItsCodeAndKind)
{
    Contents({{1, 105, vendas, 0}, {3, 105, estoque, 0}},
             {{1, "Vendas.exe", "01.000.00002"}, {9, "Faltando.dll", "01.000.00000"}, {3, "Estoque.dll", "01.0"}});
    const auto module = RunCheck(true);
    EXPECT_EQ(BoxTexts().back(), std::string(kRunError) +
                                     "[TdtmBD_Binarios.SaveToFile_Conteudo_Binario] Não existe Conteúdo Binário com "
                                     "Cod:9 e Tipo:105.");
    EXPECT_EQ(Recorded("Vendas.exe"), "01.000.00002");
    EXPECT_EQ(Recorded("Faltando.dll"), "(none)");
    EXPECT_EQ(Recorded("Estoque.dll"), "(none)");
    EXPECT_FALSE(fs::exists(folder.Path("Estoque.dll")));
    EXPECT_EQ(progress.closes, 1);
    EXPECT_EQ(application.exitStatus, ExitStatus::IncompleteUpdate);
    EXPECT_EQ(postUpdateScripts, 1);
}

// A package that cannot be restored stays beside the target, and the run stops.
TEST_P(BinariesTransfer, ADamagedPackageIsLeftAndTheRunStops)
{
    std::string compressible;
    while (compressible.size() < 70000) {
        compressible += "registro " + std::to_string(compressible.size()) + "\r\n";
    }
    std::string package = Package({{"Estoque.dll", compressible}});
    // Bytes inside the first compressed chunk: zlib refuses them.
    const size_t chunk = package.find(std::string("EC2\0", 4)) + 8;
    for (size_t i = chunk + 4; i < chunk + 40; ++i) {
        package[i] = static_cast<char>(~package[i]);
    }
    Contents({{2, 105, package, 1}}, {{2, "Estoque.dll", "03.001.00007"}});
    folder.Write("Estoque.dll", "old Estoque.dll");
    const auto module = RunCheck(true);
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 3u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[1], "error: Compression error");
    EXPECT_EQ(boxes[2], std::string(kRunError) + kCannotSave +
                            "[TdtmBD_Binarios.SaveToFile_Conteudo_Binario] Não foi possível descompactar o arquivo.");
    EXPECT_TRUE(fs::exists(folder.Path("Estoque.dll.pkg")));
    EXPECT_EQ(folder.Read("Estoque.dll"), "old Estoque.dll");
    EXPECT_EQ(Recorded("Estoque.dll"), "(none)");
}

// The disk fills two thirds of the way into the file: the old file stays whole, nothing
// half-written is left beside it, and its version is not recorded.
TEST_P(BinariesTransfer, ADiskThatFillsHalfWayLeavesTheOldFileWhole)
{
    Contents({{1, 105, vendas, 0}}, {{1, "Vendas.exe", "01.000.00002"}});
    folder.Write("Vendas.exe", "old Vendas.exe");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    progress.onShowFile = [&saved](const std::string&) {
        rlimit limited = saved;
        limited.rlim_cur = 1024 * 1024;
        setrlimit(RLIMIT_FSIZE, &limited);
    };
    const auto module = RunCheck(true);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[1].rfind(std::string(kRunError) + kCannotSave + "Cannot write \"" + folder.Path("Vendas.exe"), 0),
              0u)
        << boxes[1];
    EXPECT_TRUE(folder.Read("Vendas.exe") == "old Vendas.exe") << "the old file was replaced";
    EXPECT_EQ(Recorded("Vendas.exe"), "01.000.00001");
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder.Folder())) {
        files += entry.path().filename().string().rfind("Vendas.exe", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(files, 1u) << "a temporary file was left beside the component";
}

// The binaries server goes away between two components: the first stays recorded, the
// run ends at the second with the driver's reason.
// A SQLite file has no connection to lose: on PostgreSQL only.
class LostConnection : public BinariesTransfer {};

TEST_P(LostConnection, AConnectionLostInTheMiddleOfTheRunEndsIt)
{
    Contents({{1, 105, vendas, 0}, {2, 105, estoque, 0}},
             {{1, "Vendas.exe", "01.000.00002"}, {2, "Estoque.dll", "03.001.00007"}});
    progress.onShowFile = [](const std::string& name) {
        if (name == "Estoque.dll") {
            postgres->Stop();
        }
    };
    const auto module = RunCheck(true);
    postgres->Start();
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[1].rfind(kRunError, 0), 0u) << boxes[1];
    EXPECT_GT(boxes[1].size(), std::string(kRunError).size()) << "the driver's reason follows";
    EXPECT_TRUE(folder.Read("Vendas.exe") == vendas);
    EXPECT_EQ(Recorded("Vendas.exe"), "01.000.00002");
    EXPECT_EQ(Recorded("Estoque.dll"), "(none)");
    EXPECT_FALSE(fs::exists(folder.Path("Estoque.dll")));
}

INSTANTIATE_TEST_SUITE_P(Backends, BinariesTransfer, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return info.param == Backend::Sqlite ? "SQLite" : "PostgreSQL"; });

INSTANTIATE_TEST_SUITE_P(Backends, LostConnection, ::testing::Values(Backend::Postgres),
                         [](const auto&) { return "PostgreSQL"; });

}  // namespace
}  // namespace torvik
