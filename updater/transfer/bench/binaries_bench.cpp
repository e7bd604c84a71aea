// A component from the binaries database to disk: throughput and peak memory of
// SaveToFile_Conteudo_Binario, beside a bare chunked ODBC read of the same column (16 KiB
// SQLGetData calls, bytes dropped) in the same run.
//
//   torvik_binaries_bench [SQLITE_MB...]      (default: 10 200; PostgreSQL: 10 50)
//
// Targets: at least 0.8 x the bare read's throughput, and a peak that does not grow with
// the size beyond what the bare read of the same column needs (within 2 MB). Each phase
// runs twice, alternating, on connections opened beforehand, and the better time counts;
// the peak is the phase's own. SaveToFile also writes the file and flushes it to disk
// before it takes the component's place, which the bare read does not.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "odbc_data_sources.h"
#include "platform/database/connection_handles.h"
#include "platform/database/utf16.h"
#include "postgres_server.h"
#include "scratch_folder.h"
#include "settings/cipher/deployment.h"
#include "support/bench_measure.h"
#include "support/vendas_database.h"
#include "transfer/dtm_kbd_binarios.h"

namespace {

using torvik::testing::MeasurePhase;
using torvik::testing::PhaseFigures;

class NoUser : public torvik::UserInteraction {
public:
    void ShowError(const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
    void ShowInformation(const std::string& text) override { std::fprintf(stderr, "info: %s\n", text.c_str()); }
    bool AskYesNo(const std::string&) override { return false; }
    bool AskOkCancel(const std::string&) override { return false; }
    bool ShowVersions(const torvik::StyledText&) override { return false; }
};

// Reads the column in 16 KiB pieces and drops them: what any reader of it must do.
uint64_t BareRead(torvik::db::Connection& connection, long code)
{
    using namespace torvik::db;
    connection.Open();
    OdbcHandle statement(SQL_HANDLE_STMT, connection.handles().connection);
    std::vector<SQLWCHAR> sql = Utf16FromUtf8(
        "SELECT CONTEUDO_BINARIO FROM VW_Fw_Conteudos_Binarios WHERE Cod_Conteudo_Binario = " + std::to_string(code) +
        " AND Tipo_Conteudo_Binario = 105");
    Check(SQLExecDirectW(statement.get(), sql.data(), SQL_NTS), statement, "SQLExecDirect");
    Check(SQLFetch(statement.get()), statement, "SQLFetch");
    std::vector<unsigned char> chunk(16 * 1024);
    uint64_t total = 0;
    while (true) {
        SQLLEN indicator = 0;
        const SQLRETURN result =
            SQLGetData(statement.get(), 1, SQL_C_BINARY, chunk.data(), static_cast<SQLLEN>(chunk.size()), &indicator);
        if (result == SQL_NO_DATA) {
            break;
        }
        Check(result, statement, "SQLGetData");
        const bool whole = indicator != SQL_NO_TOTAL && indicator <= static_cast<SQLLEN>(chunk.size());
        total += whole ? static_cast<uint64_t>(indicator) : chunk.size();
        if (result == SQL_SUCCESS || whole) {
            break;
        }
    }
    return total;
}

struct Figures {
    PhaseFigures bare;
    PhaseFigures saved;
};

Figures Compare(torvik::TdtmKBD_Binarios& module, torvik::db::Connection& bare, long code, const std::string& target)
{
    Figures best{{1e9, 0}, {1e9, 0}};
    // Both connections are open before the clock starts.
    bare.Open();
    module.conBinarios.Open();
    for (int round = 0; round < 2; ++round) {
        const PhaseFigures b = MeasurePhase([&] { BareRead(bare, code); });
        const PhaseFigures s = MeasurePhase([&] { module.SaveToFile_Conteudo_Binario(target, 105, code); });
        std::filesystem::remove(target);
        best.bare = {std::min(best.bare.seconds, b.seconds), std::max(best.bare.peakMegabytes, b.peakMegabytes)};
        best.saved = {std::min(best.saved.seconds, s.seconds), std::max(best.saved.peakMegabytes, s.peakMegabytes)};
    }
    return best;
}

void Report(const char* backend, int megabytes, const Figures& f)
{
    const double bareRate = megabytes / f.bare.seconds;
    const double savedRate = megabytes / f.saved.seconds;
    std::printf(
        "%-10s %5d MB  bare read %7.1f MB/s peak %7.1f MB | SaveToFile %7.1f MB/s peak %7.1f MB | "
        "ratio %.2f (target >= 0.80), peak beyond the bare read %+.1f MB\n",
        backend, megabytes, bareRate, f.bare.peakMegabytes, savedRate, f.saved.peakMegabytes, savedRate / bareRate,
        f.saved.peakMegabytes - f.bare.peakMegabytes);
    std::fflush(stdout);
}

void RunSqlite(const std::vector<int>& sizes)
{
    kit::testing::ScratchFolder scratch;
    kit::testing::OdbcDataSources sources;
    const std::string file = scratch.Path("binarios.db");
    sources.AddSqlite("TorvikBenchSqlite", file);
    torvik::db::Connection setup;
    torvik::testing::Connect(setup, "TorvikBenchSqlite", file);
    torvik::testing::CreateContents(setup, {});
    for (size_t i = 0; i < sizes.size(); ++i) {
        setup.Execute("INSERT INTO Fw_Conteudos_Binarios VALUES (105, " + std::to_string(i + 1) + ", randomblob(" +
                      std::to_string(sizes[i] * 1024L * 1024L) + "), 'arquivo', 0)");
    }
    setup.Close();
    NoUser user;
    torvik::TdtmKBD_Binarios module(user);
    module.conBinarios.SetConnectionString(torvik::testing::OleDbString("TorvikBenchSqlite", file));
    torvik::db::Connection bare;
    bare.SetConnectionString(torvik::testing::OleDbString("TorvikBenchSqlite", file));
    for (size_t i = 0; i < sizes.size(); ++i) {
        Report("SQLite", sizes[i], Compare(module, bare, static_cast<long>(i + 1), scratch.Path("Vendas.exe")));
    }
}

void RunPostgres(const std::vector<int>& sizes)
{
    kit::testing::ScratchFolder scratch;
    kit::testing::OdbcDataSources sources;
    kit::testing::PostgresServer server;
    const torvik::Deployment& deployment = torvik::BuiltInDeployment();
    const std::string user = torvik::Decifra_Texto(deployment.encipheredUserId);
    server.CreateRole(user, torvik::Decifra_Texto(deployment.encipheredPassword));
    server.CreateDatabase("binarios", user);
    sources.AddPostgres("TorvikBenchPg", server, "binarios");
    {
        torvik::db::Connection setup;
        setup.SetConnectionString(torvik::testing::OleDbString("TorvikBenchPg", "binarios"));
        torvik::testing::CreateContents(setup, {}, true);
    }
    for (size_t i = 0; i < sizes.size(); ++i) {
        // Made by the server itself: 16-byte groups of a counter's digest.
        server.Execute(
            "INSERT INTO Fw_Conteudos_Binarios SELECT 105, " + std::to_string(i + 1) +
                ", string_agg(decode(md5(n::text), 'hex'), ''::bytea), 'arquivo', 0 FROM generate_series(1, " +
                std::to_string(sizes[i] * 1024L * 1024L / 16) + ") n",
            "binarios");
    }
    NoUser noUser;
    torvik::TdtmKBD_Binarios module(noUser);
    module.conBinarios.SetConnectionString(torvik::testing::OleDbString("TorvikBenchPg", "binarios"));
    torvik::db::Connection bare;
    bare.SetConnectionString(torvik::testing::OleDbString("TorvikBenchPg", "binarios"));
    for (size_t i = 0; i < sizes.size(); ++i) {
        Report("PostgreSQL", sizes[i], Compare(module, bare, static_cast<long>(i + 1), scratch.Path("Vendas.exe")));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> sqliteSizes;
    for (int i = 1; i < argc; ++i) {
        sqliteSizes.push_back(std::max(1, std::atoi(argv[i])));
    }
    if (sqliteSizes.empty()) {
        sqliteSizes = {10, 200};
    }
    try {
        RunSqlite(sqliteSizes);
        RunPostgres({10, 50});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "torvik_binaries_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
