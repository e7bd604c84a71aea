// The built libKestrixDLL.so exports exactly the library's published entry points: each
// listed name resolves for a program that loads it, and nothing else is visible. It needs
// nothing but the C and C++ runtimes and carries no reader simulation.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "export_table.h"
#include "run_program.h"

namespace {

using Library = std::unique_ptr<void, int (*)(void*)>;

Library Load()
{
    return Library(dlopen(KESTRIX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL), dlclose);
}

template <typename Function>
Function* Resolve(const Library& library, const char* name)
{
    return reinterpret_cast<Function*>(dlsym(library.get(), name));
}

TEST(Exports, EveryPublishedNameResolves)
{
    const std::set<std::string> published = kit::testing::ReadSymbolList(KESTRIX_EXPORT_LIST);
    ASSERT_FALSE(published.empty());
    EXPECT_EQ(kit::testing::UnresolvedSymbols(KESTRIX_LIBRARY_PATH, published), std::set<std::string>{});
}

TEST(Exports, NothingElseIsExported)
{
    const std::set<std::string> published = kit::testing::ReadSymbolList(KESTRIX_EXPORT_LIST);
    const std::set<std::string> exported = kit::testing::ExportedSymbols(KESTRIX_LIBRARY_PATH);
    for (const std::string& symbol : exported) {
        EXPECT_TRUE(published.count(symbol)) << "exported but not published: " << symbol;
    }
    for (const std::string& symbol : published) {
        EXPECT_TRUE(exported.count(symbol)) << "published but not exported: " << symbol;
    }
}

TEST(Exports, GeometryAndVersionAnswerThroughTheLoadedLibrary)
{
    const Library library = Load();
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_EQ(Resolve<short()>(library, "GetImgWidth")(), 352);
    EXPECT_EQ(Resolve<short()>(library, "GetImgHeight")(), 288);
    EXPECT_EQ(Resolve<int()>(library, "GetImgSize")(), 101376);
    EXPECT_EQ(Resolve<short()>(library, "GetFeatSize")(), 9456);
    EXPECT_STREQ(Resolve<const char*()>(library, "GetSDKVersion")(),
                 "DLL ver:040903\nCap ver:040903\nAlgo ver:Algorithm SDK 3.0, Date : 040903");
    EXPECT_EQ(Resolve<short()>(library, "AlgoInit")(), 1);
}

std::set<std::string> NeededLibraries(const std::string& library)
{
    const kit::testing::ProgramRun run = kit::testing::RunProgram("/usr/bin/readelf", {"-d", library}, {});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    std::set<std::string> needed;
    const std::regex entry(R"(\(NEEDED\).*\[(.*)\])");
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, entry)) {
            needed.insert(match[1]);
        }
    }
    return needed;
}

TEST(Exports, TheLibraryNeedsOnlyTheCAndCppRuntimes)
{
    const std::set<std::string> needed = NeededLibraries(KESTRIX_LIBRARY_PATH);
    ASSERT_TRUE(needed.count("libc.so.6")) << "readelf shows the entries";
    std::string runtimes = R"(libc\.so\.6|libm\.so\.6|libstdc\+\+\.so\.6|libgcc_s\.so\.1|ld-linux-x86-64\.so\.2)";
#if defined(__SANITIZE_ADDRESS__)
    runtimes += R"(|libasan\.so\.\d+|libubsan\.so\.\d+)";
#endif
    const std::regex allowed(runtimes);
    for (const std::string& library : needed) {
        EXPECT_TRUE(std::regex_match(library, allowed)) << "needs " << library;
    }
}

TEST(Exports, TheLibraryCarriesNoReaderSimulation)
{
    const kit::testing::ProgramRun run =
        kit::testing::RunProgram("/usr/bin/nm", {"-C", "--defined-only", KESTRIX_LIBRARY_PATH}, {});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_NE(run.output.find("kestrix::ReaderConnection::Open"), std::string::npos) << "nm lists the library's code";
    EXPECT_EQ(run.output.find("fpsynth::"), std::string::npos) << "generator code inside the library";
    EXPECT_EQ(run.output.find("kestrix::VirtualReader"), std::string::npos) << "the simulation inside the library";
}

}  // namespace
