#include "api/library_state.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/linux_device_layer.h"
#include "platform/loaded_device_layer.h"

namespace kestrix {
namespace {

bool VirtualReaderRequested()
{
    const char* virtualReader = std::getenv("KESTRIX_VIRTUAL_READER");
    return virtualReader != nullptr && std::strcmp(virtualReader, "1") == 0;
}

// Chosen once per process; a reader simulation keeps its finger across connections. The
// simulation is a library of its own beside this one, loaded only when asked for; when it
// cannot be loaded there is no reader at all (never the real one in its place).
DeviceLayer& ProcessDeviceLayer()
{
    static const std::unique_ptr<DeviceLayer> devices = []() -> std::unique_ptr<DeviceLayer> {
        if (VirtualReaderRequested()) {
            LoadedDevices loaded = LoadDeviceLibrary(FolderOfThisLibrary() + kVirtualReaderLibrary);
            if (loaded.devices == nullptr) {
                return std::make_unique<NoDevices>();
            }
            return std::move(loaded.devices);
        }
        return std::make_unique<LinuxDeviceLayer>(kDeviceFolder);
    }();
    return *devices;
}

std::unique_ptr<LibraryState>& StateSlot()
{
    static std::unique_ptr<LibraryState> state;
    return state;
}

}  // namespace

LibraryState& Library()
{
    std::unique_ptr<LibraryState>& state = StateSlot();
    if (state == nullptr) {
        state = std::make_unique<LibraryState>(ProcessDeviceLayer());
    }
    return *state;
}

void ResetLibrary(DeviceLayer& devices)
{
    StateSlot() = std::make_unique<LibraryState>(devices);
}

}  // namespace kestrix
