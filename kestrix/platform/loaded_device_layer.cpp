#include "platform/loaded_device_layer.h"

#include <dlfcn.h>

#include "device/device_table.h"

namespace kestrix {
namespace {

class LoadedDeviceLayer final : public DeviceLayer {
public:
    LoadedDeviceLayer(void* library, const KestrixDeviceTable& table) : library_(library), table_(table) {}
    ~LoadedDeviceLayer() override
    {
        table_.release(table_.context);
        dlclose(library_);
    }
    LoadedDeviceLayer(const LoadedDeviceLayer&) = delete;
    LoadedDeviceLayer& operator=(const LoadedDeviceLayer&) = delete;

    DeviceHandle Open(const std::string& name) override { return table_.open(table_.context, name.c_str()); }

    bool IoControl(DeviceHandle device, uint32_t code, std::span<const uint8_t> input, std::span<uint8_t> output,
                   uint32_t& returned) override
    {
        returned = 0;
        return table_.io_control(table_.context, device, code, input.data(), input.size(), output.data(), output.size(),
                                 &returned) == 1;
    }

    bool Close(DeviceHandle device) override { return table_.close(table_.context, device) == 1; }

private:
    void* library_;
    KestrixDeviceTable table_;
};

}  // namespace

std::string FolderOfThisLibrary()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&FolderOfThisLibrary), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    const std::string file = info.dli_fname;
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

LoadedDevices LoadDeviceLibrary(const std::string& path)
{
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        return {nullptr, why != nullptr ? why : "cannot load " + path};
    }
    auto* open = reinterpret_cast<KestrixOpenDeviceTable*>(dlsym(library, kOpenDeviceTableSymbol));
    KestrixDeviceTable table{};
    const bool filled = open != nullptr && open(&table) == 1;
    // A table of another layout cannot be trusted even to release itself.
    const bool complete = filled && table.size == sizeof(KestrixDeviceTable) && table.open != nullptr &&
                          table.io_control != nullptr && table.close != nullptr && table.release != nullptr;
    if (!complete) {
        if (filled && table.size == sizeof(KestrixDeviceTable) && table.release != nullptr) {
            table.release(table.context);
        }
        dlclose(library);
        return {nullptr, path + ": not a device library of this version"};
    }
    return {std::make_unique<LoadedDeviceLayer>(library, table), {}};
}

}  // namespace kestrix
