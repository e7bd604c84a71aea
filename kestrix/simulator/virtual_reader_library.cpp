// The one export of libKestrixVirtualReader.so: the simulated reader as a table of C
// functions, which libKestrixDLL.so loads when KESTRIX_VIRTUAL_READER=1 asks for it.
#include <new>
#include <span>

#include "device/device_table.h"
#include "simulator/virtual_reader.h"

namespace kestrix {
namespace {

VirtualReader& ReaderOf(void* context)
{
    return *static_cast<VirtualReader*>(context);
}

intptr_t OpenDevice(void* context, const char* name) noexcept
{
    try {
        return ReaderOf(context).Open(name);
    } catch (...) {
        return kNoDevice;
    }
}

int IoControl(void* context, intptr_t device, uint32_t code, const uint8_t* input, size_t inputLength, uint8_t* output,
              size_t outputLength, uint32_t* returned) noexcept
{
    uint32_t count = 0;
    // The reader catches what the generator throws; this guard is for the boundary itself.
    try {
        const bool done = ReaderOf(context).IoControl(device, code, std::span<const uint8_t>(input, inputLength),
                                                      std::span<uint8_t>(output, outputLength), count);
        *returned = count;
        return done ? 1 : 0;
    } catch (...) {
        *returned = 0;
        return 0;
    }
}

int CloseDevice(void* context, intptr_t device) noexcept
{
    return ReaderOf(context).Close(device) ? 1 : 0;
}

void Release(void* context) noexcept
{
    delete static_cast<VirtualReader*>(context);
}

}  // namespace
}  // namespace kestrix

extern "C" __attribute__((visibility("default"))) int KestrixOpenVirtualReader(KestrixDeviceTable* table)
{
    if (table == nullptr) {
        return 0;
    }
    auto* reader = new (std::nothrow) kestrix::VirtualReader(kestrix::VirtualReaderOptions{});
    if (reader == nullptr) {
        return 0;
    }
    *table = KestrixDeviceTable{sizeof(KestrixDeviceTable), reader,          kestrix::OpenDevice, kestrix::IoControl,
                                kestrix::CloseDevice,       kestrix::Release};
    return 1;
}
