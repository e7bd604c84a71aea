#include "common/paths.h"

#include <gtest/gtest.h>

#include "transfer/concatena_caminho.h"

namespace torvik {
namespace {

TEST(ConcatenaCaminho, JoinsRemotePathsRelativeToTheLoginFolder)
{
    const struct {
        const char* base;
        const char* name;
        const char* joined;
    } cases[] = {
        {"/versoes", "x.dll", "versoes/x.dll"},
        {"versoes/", "x.dll", "versoes/x.dll"},
        {"\\versoes\\desktop", "\\x.dll", "versoes/desktop/x.dll"},
        {"//srv/sistemas", "/versoes", "//srv/sistemas//versoes"},
        {"\\\\srv\\sistemas", "versoes", "//srv/sistemas/versoes"},
        {"", "x.dll", "/x.dll"},
        {"/", "x.dll", "/x.dll"},
        {"versoes", "", "versoes/"},
        {"versoes", "sub/", "versoes/sub"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Concatena_Caminho(c.base, c.name), c.joined) << c.base << " + " << c.name;
    }
}

TEST(LocalPath, KeepsTheFolderAbsoluteAndReadsWindowsNames)
{
    const struct {
        const char* folder;
        const char* name;
        const char* path;
    } cases[] = {
        {"/opt/app/", "x.dll", "/opt/app/x.dll"},
        {"/opt/app", "x.dll", "/opt/app/x.dll"},
        {"/opt/app/", "Relatorios\\vendas.rpt", "/opt/app/Relatorios/vendas.rpt"},
        {"/opt/app/", "\\x.dll", "/opt/app/x.dll"},
        {"/mnt/srv", "versoes", "/mnt/srv/versoes"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocalPath(c.folder, c.name), c.path) << c.folder << " + " << c.name;
    }
}

TEST(LocalPath, ComponentNamesThatLeaveTheFolderAreTold)
{
    using namespace std::string_literals;
    const struct {
        std::string name;
        bool inside;
    } cases[] = {
        {"Vendas.exe", true},     {"Relatorios\\vendas.rpt", true}, {"a..b.dll", true},   {"..", false},
        {"..\\fora.dll", false},  {"Dados/../../fora.dll", false},  {"Dados\\..", false}, {"", false},
        {"vendas\0.exe"s, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StaysInsideFolder(c.name), c.inside) << c.name;
    }
}

}  // namespace
}  // namespace torvik
