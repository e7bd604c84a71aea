// netlinker-host: a small host program of the serial link libraries. It loads
// libnetlinker.so from its own folder (librflinker.so with --radio, any library with
// --library PATH), opens the port with the terminals' addresses, prints every message a
// terminal sends, and answers each with command 3 (which also ends an exchange) and the
// text "ok " followed by the message's data. It ends after --messages N messages (1
// unless given), or with status 1 when none has come for --wait SECONDS (30 unless given).

#include <dlfcn.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "seriallink/serial_link.h"
#include "tools/text_escapes.h"

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: netlinker-host [--radio | --library PATH] PORT ADDR... [--messages N] [--wait SECONDS]\n");
    return 2;
}

// The three functions every serial link library exports, found in the loaded library.
struct LinkFunctions {
    decltype(&_AbrePorta) abre = nullptr;
    decltype(&_EscrevePorta) escreve = nullptr;
    decltype(&_LePorta) le = nullptr;
};

// Loads the library for the rest of the program (its link runs until the process ends).
bool Load(const std::string& path, LinkFunctions& link)
{
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "netlinker-host: cannot load %s: %s\n", path.c_str(), dlerror());
        return false;
    }
    link.abre = reinterpret_cast<decltype(link.abre)>(dlsym(library, "_AbrePorta"));
    link.escreve = reinterpret_cast<decltype(link.escreve)>(dlsym(library, "_EscrevePorta"));
    link.le = reinterpret_cast<decltype(link.le)>(dlsym(library, "_LePorta"));
    if (link.abre == nullptr || link.escreve == nullptr || link.le == nullptr) {
        std::fprintf(stderr, "netlinker-host: %s is not a serial link library\n", path.c_str());
        return false;
    }
    return true;
}

// A library of the kit, beside this program.
std::string Beside(const char* name)
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? name : (self.parent_path() / name).string();
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv)
{
    std::string library = Beside("libnetlinker.so");
    int first = 1;
    if (first < argc && std::string_view(argv[first]) == "--radio") {
        library = Beside("librflinker.so");
        ++first;
    } else if (first + 1 < argc && std::string_view(argv[first]) == "--library") {
        library = argv[first + 1];
        first += 2;
    }
    if (argc - first < 2) {
        return Usage();
    }
    const char* port = argv[first];
    std::vector<uint16_t> addresses;
    unsigned messages = 1;
    unsigned waitSeconds = 30;
    for (int i = first + 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        uint16_t address = 0;
        if (argument == "--messages" && i + 1 < argc && ParseNumber(std::string_view(argv[i + 1]), messages)) {
            ++i;
        } else if (argument == "--wait" && i + 1 < argc && ParseNumber(std::string_view(argv[i + 1]), waitSeconds)) {
            ++i;
        } else if (ParseNumber(argument, address)) {
            addresses.push_back(address);
        } else {
            return Usage();
        }
    }

    LinkFunctions link;
    if (!Load(library, link)) {
        return 1;
    }
    const int32_t opened = link.abre(port, static_cast<uint16_t>(addresses.size()), addresses.data());
    if (opened != 0) {
        std::fprintf(stderr, "netlinker-host: cannot open %s: %s\n", port, std::strerror(opened));
        return 1;
    }
    std::printf("polling %zu terminals on %s\n", addresses.size(), port);
    std::fflush(stdout);

    std::vector<uint8_t> data(4096);
    for (unsigned received = 0; received < messages; ++received) {
        uint16_t from = 0;
        uint8_t command = 0;
        int16_t length = 0;
        if (link.le(&from, data.data(), &command, &length, waitSeconds * 1000u) != 0) {
            std::fprintf(stderr, "netlinker-host: no message within %u seconds\n", waitSeconds);
            return 1;
        }
        const auto count = static_cast<size_t>(length);
        std::printf("message from %u command %u: %s\n", from, command,
                    seriallink::tools::Escape(data.data(), count).c_str());
        std::fflush(stdout);
        std::vector<uint8_t> answer{'o', 'k', ' '};
        answer.insert(answer.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(count));
        answer.resize(std::min<size_t>(answer.size(), 2041));
        if (link.escreve(from, answer.data(), 3, static_cast<int16_t>(answer.size())) != 0) {
            std::fprintf(stderr, "netlinker-host: the answer to %u was not queued\n", from);
            return 1;
        }
    }
    return 0;
}
