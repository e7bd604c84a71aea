#include "link/process_link.h"

#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <span>

#include "platform/port_name.h"
#include "platform/termios_port.h"

namespace seriallink {
namespace {

struct Module {
    std::mutex opening;
    std::unique_ptr<Link> owner;
    // Published once the worker runs.
    std::atomic<Link*> link{nullptr};
};

Module& TheModule()
{
    static Module module;
    return module;
}

}  // namespace

int32_t OpenProcessLink(const char* portName, uint16_t count, const uint16_t* addresses, const LinkProfile& profile)
{
    if (portName == nullptr || count == 0 || count > kMaxAddresses || addresses == nullptr) {
        return EINVAL;
    }
    Module& module = TheModule();
    std::lock_guard lock(module.opening);
    if (module.owner) {
        return EBUSY;
    }
    int error = 0;
    auto port = platform::TermiosPort::Open(platform::DevicePath(portName), profile.baudRate, error);
    if (!port) {
        return error;
    }
    auto link = std::make_unique<Link>(std::move(port), std::span(addresses, count), profile, profile.timing);
    error = link->Start(true);
    if (error != 0) {
        return error;
    }
    module.owner = std::move(link);
    module.link.store(module.owner.get(), std::memory_order_release);
    return 0;
}

Link* ProcessLink()
{
    return TheModule().link.load(std::memory_order_acquire);
}

}  // namespace seriallink
