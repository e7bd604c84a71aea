// A serial link library as a host program meets it: loaded with dlopen and its functions
// found by name. It stays loaded for the whole process, as a host keeps it, since its link
// runs until the process ends.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <vector>

namespace seriallink::testing {

using AbrePorta = int32_t (*)(const char*, uint16_t, const uint16_t*);
using EscrevePorta = int32_t (*)(uint16_t, const uint8_t*, uint8_t, int16_t);
using LePorta = int32_t (*)(uint16_t*, uint8_t*, uint8_t*, int16_t*, uint32_t);

struct LinkLibrary {
    explicit LinkLibrary(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL), dlclose)
    {
        if (handle) {
            abre = reinterpret_cast<AbrePorta>(dlsym(handle.get(), "_AbrePorta"));
            escreve = reinterpret_cast<EscrevePorta>(dlsym(handle.get(), "_EscrevePorta"));
            le = reinterpret_cast<LePorta>(dlsym(handle.get(), "_LePorta"));
        }
    }
    // The three functions every serial link exports.
    bool Complete() const { return abre && escreve && le; }

    std::unique_ptr<void, int (*)(void*)> handle;
    AbrePorta abre = nullptr;
    EscrevePorta escreve = nullptr;
    LePorta le = nullptr;
};

// What every serial link refuses to open, and its answers before any open.
inline void ExpectRefusalsBeforeAnyOpen(const LinkLibrary& lib)
{
    ASSERT_TRUE(lib.Complete());
    const std::vector<uint16_t> addresses(33, 5);
    EXPECT_EQ(lib.abre(nullptr, 1, addresses.data()), EINVAL);
    EXPECT_EQ(lib.abre("/dev/ptmx", 0, addresses.data()), EINVAL);
    EXPECT_EQ(lib.abre("/dev/ptmx", 1, nullptr), EINVAL);
    EXPECT_EQ(lib.abre("/dev/ptmx", 33, addresses.data()), EINVAL);
    EXPECT_EQ(lib.abre("/dev/no-such-serial-port", 32, addresses.data()), ENOENT);
    EXPECT_EQ(lib.abre("/dev/null", 1, addresses.data()), ENOTTY);

    const uint8_t data[1] = {'x'};
    EXPECT_EQ(lib.escreve(5, data, 3, 1), 1);
    uint16_t address = 77;
    uint8_t command = 77;
    int16_t length = 77;
    uint8_t buffer[8] = {};
    EXPECT_EQ(lib.le(&address, buffer, &command, &length, 0), 1);
    EXPECT_EQ(lib.le(&address, buffer, &command, &length, 50), 1);
    EXPECT_EQ(address, 77);
    EXPECT_EQ(command, 77);
    EXPECT_EQ(length, 77);
}

}  // namespace seriallink::testing
