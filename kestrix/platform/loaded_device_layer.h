// Device layers that are not compiled into the library: the virtual reader, loaded with
// dlopen from its own shared library beside libKestrixDLL.so, and the empty layer that
// stands in when it cannot be loaded.
#pragma once

#include <memory>
#include <string>

#include "device/device_layer.h"

namespace kestrix {

inline constexpr const char* kVirtualReaderLibrary = "libKestrixVirtualReader.so";

// The folder of the file this code was loaded from (libKestrixDLL.so, or the program it
// is linked into), with a trailing '/'; empty when it cannot be told.
std::string FolderOfThisLibrary();

struct LoadedDevices {
    std::unique_ptr<DeviceLayer> devices;  // null when the library could not be used
    std::string error;                     // why, naming the file
};

// Loads a library that exports the device table (device/device_table.h) and returns its
// devices; the library stays loaded as long as they live.
LoadedDevices LoadDeviceLibrary(const std::string& path);

// No device object at all: every open fails. What the library uses when the virtual
// reader was asked for but cannot be loaded, so the host sees "no reader" rather than a
// real reader it did not ask for.
class NoDevices final : public DeviceLayer {
public:
    DeviceHandle Open(const std::string&) override { return kNoDevice; }
    bool IoControl(DeviceHandle, uint32_t, std::span<const uint8_t>, std::span<uint8_t>, uint32_t& returned) override
    {
        returned = 0;
        return false;
    }
    bool Close(DeviceHandle) override { return false; }
};

}  // namespace kestrix
