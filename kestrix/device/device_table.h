/* The device interface in plain C, for a device layer that lives in a shared library of
 * its own (the virtual reader): one table of functions over an opaque context. Nothing
 * but C types crosses between the two libraries, and no exception does.
 *
 * The library exports one function under kOpenDeviceTableSymbol that fills a table and
 * returns 1, or returns 0 when it cannot. The caller hands the context back to release()
 * when it is done; open() returns kNoDevice (-1) when there is no such device object,
 * io_control() and close() return 1 on success and 0 on failure. */
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct KestrixDeviceTable {
    uint32_t size; /* sizeof(KestrixDeviceTable) of the library that filled it */
    void* context;
    intptr_t (*open)(void* context, const char* name);
    int (*io_control)(void* context, intptr_t device, uint32_t code, const uint8_t* input, size_t inputLength,
                      uint8_t* output, size_t outputLength, uint32_t* returned);
    int (*close)(void* context, intptr_t device);
    void (*release)(void* context);
};

typedef int KestrixOpenDeviceTable(KestrixDeviceTable* table);

}  // extern "C"

namespace kestrix {

inline constexpr const char* kOpenDeviceTableSymbol = "KestrixOpenVirtualReader";

}  // namespace kestrix
