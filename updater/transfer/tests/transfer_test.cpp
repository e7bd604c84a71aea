// The component transfer from a shared folder and from a real FTP server on loopback:
// what lands where, which versions are recorded, every message, and that a failure
// never leaves a torn component.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/ftp_server.h"
#include "support/update_sandbox.h"

namespace torvik {
namespace {

namespace fs = std::filesystem;
using testing::ComponentRow;
using testing::ParameterRow;

constexpr const char* kRunError =
    "information: O Sistema não foi totalmente atualizado pois ocorreu o seguinte erro:\r\n";

// Bytes that a text-mode transfer would change: every byte value, and line ends of both
// kinds.
std::string ComponentBytes(size_t size, unsigned seed)
{
    std::string bytes;
    bytes.reserve(size);
    for (size_t i = 0; bytes.size() < size; ++i) {
        bytes += static_cast<char>((i * 131 + seed) & 0xFF);
        if (i % 97 == 0) {
            bytes += i % 2 == 0 ? "\r\n" : "\n";
        }
    }
    bytes.resize(size);
    return bytes;
}

// The files of a folder, without sub-folders: a temporary file left behind shows.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class Transfer : public testing::UpdateSandbox {
protected:
    // Three components: one outdated, one new, and one given by the test.
    void Components(const std::vector<ParameterRow>& parameters, const std::string& third = "Leia-me.txt")
    {
        MainDatabase(
            parameters,
            {{1, "Vendas.exe", "01.000.00002"}, {2, "Estoque.dll", "03.001.00007"}, {3, third, "01.000.00001"}});
        folder.Write("Vendas.ini", folder.Read("Vendas.ini") + "[Componentes]\r\nVendas.exe=01.000.00001\r\n");
        folder.Write("Vendas.exe", "old Vendas.exe");
    }

    std::map<std::string, std::string> contents{
        {"Vendas.exe", ComponentBytes(300000, 1)},
        {"Estoque.dll", ComponentBytes(70000, 2)},
        {"Leia-me.txt", "linha 1\r\nlinha 2\n"},
    };
};

// --- Shared folder ---------------------------------------------------------------------

TEST_F(Transfer, SharedFolderCopiesIntoTheWorkingFolderAndRecordsEachVersion)
{
    Components({{"SALVAR_VERSOES_BINARIOS", "0", 0},
                {"USAR_FTP", "0", 0},
                {"RAIZ_DIRETORIO_COMPARTILHADO", folder.Path("rede"), 0},
                {"DIRETORIO_COMPARTILHADO_VERSOES", "versoes", 0}},
               "Faltando.dll");
    for (const auto& [name, bytes] : contents) {
        folder.Write("rede/versoes/" + name, bytes);
    }
    const auto module = RunCheck(true);
    EXPECT_EQ(BoxTexts().size(), 2u);
    EXPECT_EQ(BoxTexts().back(),
              "information: O Sistema não foi totalmente atualizado. Não foi possivel copiar o arquivo.");
    for (const char* name : {"Vendas.exe", "Estoque.dll"}) {
        EXPECT_TRUE(folder.Read(name) == contents[name]) << name;
    }
    EXPECT_EQ(Recorded("Vendas.exe"), "01.000.00002");
    EXPECT_EQ(Recorded("Estoque.dll"), "03.001.00007");
    EXPECT_EQ(Recorded("Faltando.dll"), "(none)");
    EXPECT_EQ(progress.captions, (std::vector<std::string>{"Atualizando \"Vendas.exe\"", "Atualizando \"Estoque.dll\"",
                                                           "Atualizando \"Faltando.dll\""}));
    EXPECT_EQ(progress.hides, 1);
    EXPECT_EQ(postUpdateScripts, 1);
    EXPECT_EQ(application.exitStatus, ExitStatus::IncompleteUpdate);
    // The bar followed the bytes of each file to its size.
    ASSERT_FALSE(progress.bytes[0].empty());
    EXPECT_EQ(progress.bytes[0].back().done, contents["Vendas.exe"].size());
    EXPECT_EQ(progress.bytes[0].back().total, contents["Vendas.exe"].size());
}

TEST_F(Transfer, SharedFolderCopiesLandInTheWorkingFolderEvenWhenItIsAnother)
{
    Components({{"SALVAR_VERSOES_BINARIOS", "0", 0},
                {"USAR_FTP", "0", 0},
                {"RAIZ_DIRETORIO_COMPARTILHADO", folder.Path("rede"), 0},
                {"DIRETORIO_COMPARTILHADO_VERSOES", "/versoes/", 0}});
    for (const auto& [name, bytes] : contents) {
        folder.Write("rede/versoes/" + name, bytes);
    }
    fs::create_directories(folder.Path("trabalho"));
    fs::current_path(folder.Path("trabalho"));
    const auto module = RunCheck(true);
    EXPECT_EQ(BoxTexts().size(), 1u) << ::testing::PrintToString(BoxTexts());
    EXPECT_TRUE(folder.Read("Vendas.exe") == "old Vendas.exe") << "the old file was replaced";
    EXPECT_TRUE(folder.Read("trabalho/Vendas.exe") == contents["Vendas.exe"]);
    EXPECT_EQ(Recorded("Vendas.exe"), "01.000.00002");
    EXPECT_EQ(application.exitStatus, ExitStatus::Normal);
}

// A parameter that is not set: its box, no transfer, and the run goes on to the script.
TEST_F(Transfer, MissingParametersOfTheSourceStopTheTransferBeforeItStarts)
{
    const std::vector<ParameterRow> ftp = {{"SALVAR_VERSOES_BINARIOS", "0", 0},
                                           {"USAR_FTP", "1", 0},
                                           {"FTP_ARQUIVOS_COMPARTILHADOS_SERVIDOR", "127.0.0.1:1", 0},
                                           {"FTP_ARQUIVOS_COMPARTILHADOS_LOGIN", "torvik", 0},
                                           {"FTP_ARQUIVOS_COMPARTILHADOS_SENHA", "s3nha", 0},
                                           {"FTP_DIR_VERSOES_COMPONENTES_DESKTOP", "/versoes", 0}};
    const std::vector<ParameterRow> shared = {{"SALVAR_VERSOES_BINARIOS", "0", 0},
                                              {"USAR_FTP", "2", 0},
                                              {"RAIZ_DIRETORIO_COMPARTILHADO", "/mnt/rede", 0},
                                              {"DIRETORIO_COMPARTILHADO_VERSOES", "versoes", 0}};
    struct Case {
        std::vector<ParameterRow> parameters;
        size_t left;  // the parameter left out
    };
    std::vector<Case> cases;
    for (size_t i = 2; i < ftp.size(); ++i) {
        cases.push_back({ftp, i});
    }
    for (size_t i = 2; i < shared.size(); ++i) {
        cases.push_back({shared, i});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters[c.left].name);
        std::vector<ParameterRow> parameters = c.parameters;
        parameters.erase(parameters.begin() + static_cast<long>(c.left));
        fs::remove(folder.Path("vendas.db"));
        user.boxes.clear();
        postUpdateScripts = 0;
        Components(parameters);
        const auto module = RunCheck(true);
        EXPECT_EQ(BoxTexts().back(),
                  "information: O Parametro \"" + c.parameters[c.left].name + "\" foi retornado em branco");
        EXPECT_TRUE(progress.files.empty());
        EXPECT_EQ(Recorded("Vendas.exe"), "01.000.00001");
        EXPECT_EQ(postUpdateScripts, 1);
    }
}

TEST_F(Transfer, AComponentNameLeadingOutOfTheApplicationFolderEndsTheRun)
{
    Components({{"SALVAR_VERSOES_BINARIOS", "0", 0},
                {"USAR_FTP", "0", 0},
                {"RAIZ_DIRETORIO_COMPARTILHADO", folder.Path("rede"), 0},
                {"DIRETORIO_COMPARTILHADO_VERSOES", "versoes/sub", 0}},
               "..\\..\\fora.dll");
    for (const auto& [name, bytes] : contents) {
        folder.Write("rede/versoes/sub/" + name, bytes);
    }
    folder.Write("rede/fora.dll", "de fora");
    const auto module = RunCheck(true);
    EXPECT_EQ(BoxTexts().back(),
              std::string(kRunError) + "The component name \"..\\..\\fora.dll\" leads out of the application folder.");
    EXPECT_FALSE(fs::exists(fs::weakly_canonical(folder.Path("../../fora.dll"))));
    EXPECT_EQ(Recorded("Vendas.exe"), "01.000.00002");  // the components before it are in place
}

TEST_F(Transfer, ACancelRequestedBeforeTheRunMeansItDoesNotStart)
{
    Components({{"SALVAR_VERSOES_BINARIOS", "0", 0},
                {"USAR_FTP", "0", 0},
                {"RAIZ_DIRETORIO_COMPARTILHADO", folder.Path("rede"), 0},
                {"DIRETORIO_COMPARTILHADO_VERSOES", "versoes", 0}});
    folder.Write("rede/versoes/Vendas.exe", contents["Vendas.exe"]);
    state.CancelRequested = true;
    const auto module = RunCheck(true);
    EXPECT_TRUE(progress.files.empty());
    EXPECT_TRUE(folder.Read("Vendas.exe") == "old Vendas.exe") << "the old file was replaced";
    EXPECT_EQ(Recorded("Vendas.exe"), "01.000.00001");
    EXPECT_EQ(application.exitStatus, ExitStatus::IncompleteUpdate);
}

// --- FTP ---------------------------------------------------------------------------------

class FtpTransfer : public Transfer {
protected:
    void Serve(long readLimit = 0)
    {
        fs::create_directories(folder.Path("ftp/versoes"));
        for (const auto& [name, bytes] : contents) {
            folder.Write("ftp/versoes/" + name, bytes);
        }
        server = std::make_unique<testing::FtpServer>(
            std::vector<testing::FtpServer::User>{{"torvik", "s3nha", folder.Path("ftp")}}, readLimit);
        Components({{"SALVAR_VERSOES_BINARIOS", "0", 0},
                    {"USAR_FTP", "1", 0},
                    {"FTP_ARQUIVOS_COMPARTILHADOS_SERVIDOR", server->Host(), 0},
                    {"FTP_ARQUIVOS_COMPARTILHADOS_LOGIN", "torvik", 0},
                    {"FTP_ARQUIVOS_COMPARTILHADOS_SENHA", "s3nha", 0},
                    {"FTP_DIR_VERSOES_COMPONENTES_DESKTOP", "/versoes", 0}});
    }

    std::unique_ptr<testing::FtpServer> server;
};

TEST_F(FtpTransfer, PassiveAndActiveTransfersBringTheBytesUnchanged)
{
    for (const char* mode : {"P", "-"}) {
        SCOPED_TRACE(mode);
        fs::remove(folder.Path("vendas.db"));
        fs::remove_all(folder.Path("ftp"));
        Serve();
        // A read-only copy is replaced all the same.
        fs::permissions(folder.Path("Vendas.exe"), fs::perms::owner_read);
        user.boxes.clear();
        const auto module = RunCheck(true, {"Vendas", "1", mode});
        EXPECT_EQ(state.PassiveFtp, std::string(mode) == "P");
        EXPECT_EQ(BoxTexts().size(), 1u) << ::testing::PrintToString(BoxTexts());
        for (const auto& [name, bytes] : contents) {
            EXPECT_TRUE(folder.Read(name) == bytes) << name << ": the bytes differ";
        }
        EXPECT_EQ(Recorded("Vendas.exe"), "01.000.00002");
        EXPECT_EQ(Recorded("Estoque.dll"), "03.001.00007");
        EXPECT_EQ(Recorded("Leia-me.txt"), "01.000.00001");
        ASSERT_FALSE(progress.bytes.back().empty());
        EXPECT_EQ(progress.bytes[1].back().done, contents["Estoque.dll"].size());
        EXPECT_EQ(progress.bytes[1].back().total, contents["Estoque.dll"].size());
        EXPECT_EQ(application.exitStatus, ExitStatus::Normal);
        server.reset();
    }
}

TEST_F(FtpTransfer, AFileMissingOnTheServerEndsTheRunAndKeepsTheOldFile)
{
    contents.erase("Vendas.exe");
    Serve();
    const auto module = RunCheck(true);
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 3u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[1], "information: O Sistema não foi totalmente atualizado.");
    EXPECT_EQ(boxes[2].rfind(kRunError, 0), 0u) << boxes[2];
    EXPECT_NE(boxes[2].find("versoes/Vendas.exe"), std::string::npos) << boxes[2];
    EXPECT_TRUE(folder.Read("Vendas.exe") == "old Vendas.exe") << "the old file was replaced";
    EXPECT_EQ(Recorded("Vendas.exe"), "01.000.00001");
    EXPECT_EQ(Recorded("Estoque.dll"), "(none)");  // the run ended before it
    EXPECT_EQ(progress.files.size(), 1u);
    EXPECT_EQ(progress.closes, 1);
    EXPECT_EQ(FilesIn(folder.Folder()), (std::vector<std::string>{"Vendas.exe", "Vendas.ini", "vendas.db"}));
    EXPECT_EQ(application.exitStatus, ExitStatus::IncompleteUpdate);
}

TEST_F(FtpTransfer, AServerThatIsDownIsTriedFiveTimesThenReported)
{
    Serve();
    server->Kill();
    const auto module = RunCheck(true);
    EXPECT_EQ(BoxTexts().back(), "information: Não foi possivel conectar ao servidor FTP! Tente mais tarde.");
    EXPECT_TRUE(progress.files.empty());
    EXPECT_EQ(Recorded("Vendas.exe"), "01.000.00001");
    EXPECT_EQ(postUpdateScripts, 1);
}

// A server that hangs up at once is tried five times, no more.
TEST_F(Transfer, AnFtpServerThatHangsUpIsTriedFiveTimes)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(listen(listener, 16), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::atomic<bool> done{false};
    std::atomic<int> accepted{0};
    std::thread server([&] {
        while (!done) {
            pollfd ready{listener, POLLIN, 0};
            if (poll(&ready, 1, 20) == 1) {
                const int client = accept(listener, nullptr, nullptr);
                if (client >= 0) {
                    ++accepted;
                    close(client);
                }
            }
        }
    });
    Components({{"SALVAR_VERSOES_BINARIOS", "0", 0},
                {"USAR_FTP", "1", 0},
                {"FTP_ARQUIVOS_COMPARTILHADOS_SERVIDOR", "127.0.0.1:" + std::to_string(ntohs(address.sin_port)), 0},
                {"FTP_ARQUIVOS_COMPARTILHADOS_LOGIN", "torvik", 0},
                {"FTP_ARQUIVOS_COMPARTILHADOS_SENHA", "s3nha", 0},
                {"FTP_DIR_VERSOES_COMPONENTES_DESKTOP", "/versoes", 0}});
    const auto module = RunCheck(true);
    done = true;
    server.join();
    close(listener);
    EXPECT_EQ(accepted.load(), 5);
    EXPECT_EQ(BoxTexts().back(), "information: Não foi possivel conectar ao servidor FTP! Tente mais tarde.");
}

// With the registry as the store, the versions go into the key the check left open.
TEST_F(Transfer, WithTheRegistryAsTheStoreTheVersionsGoIntoItsKey)
{
    MainDatabase({{"SALVAR_VERSOES_BINARIOS", "0", 0},
                  {"USAR_FTP", "0", 0},
                  {"RAIZ_DIRETORIO_COMPARTILHADO", folder.Path("rede"), 0},
                  {"DIRETORIO_COMPARTILHADO_VERSOES", "versoes", 0}},
                 {{1, "Vendas.exe", "01.000.00002"}}, {}, Store::Registry);
    folder.Write("rede/versoes/Vendas.exe", contents["Vendas.exe"]);
    const auto module = RunCheck(true);
    EXPECT_FALSE(fs::exists(folder.Path("Vendas.ini")));
    EXPECT_TRUE(folder.Read("Vendas.exe") == contents["Vendas.exe"]);
    EXPECT_EQ(Recorded("Vendas.exe", Store::Registry), "01.000.00002");
}

// The server dies in the middle of a file: the old file stays whole, nothing half-written
// is left beside it, and its version is not recorded.
TEST_F(FtpTransfer, AServerKilledInTheMiddleOfAFileLeavesTheOldOneWhole)
{
    // The server sends a megabyte a second, in bursts; it dies within the first second.
    contents["Vendas.exe"] = ComponentBytes(3 * 1024 * 1024, 3);
    Serve(1024 * 1024);
    progress.onBytes = [this](uint64_t done, uint64_t) {
        if (done > 256 * 1024 && server) {
            server->Kill();
        }
    };
    const auto module = RunCheck(true);
    EXPECT_TRUE(folder.Read("Vendas.exe") == "old Vendas.exe") << "the old file was replaced";
    EXPECT_EQ(Recorded("Vendas.exe"), "01.000.00001");
    EXPECT_EQ(FilesIn(folder.Folder()), (std::vector<std::string>{"Vendas.exe", "Vendas.ini", "vendas.db"}));
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 3u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[1], "information: O Sistema não foi totalmente atualizado.");
    EXPECT_EQ(boxes[2].rfind(kRunError, 0), 0u) << boxes[2];
}

}  // namespace
}  // namespace torvik
