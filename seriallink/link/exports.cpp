// The three functions every variant of the link exports, over the process's one link,
// with the profile of the variant this library is built as.

#include <cerrno>

#include "link/process_link.h"
#include "link/variant.h"
#include "seriallink/serial_link.h"

using seriallink::Link;
using seriallink::OnProcessLink;

extern "C" {

SERIALLINK_API int32_t _AbrePorta(const char* port, uint16_t count, const uint16_t* addresses)
{
    try {
        return seriallink::OpenProcessLink(port, count, addresses, seriallink::kVariant);
    } catch (...) {
        return ENOMEM;
    }
}

SERIALLINK_API int32_t _EscrevePorta(uint16_t address, const uint8_t* data, uint8_t command, int16_t length)
{
    return OnProcessLink(seriallink::kNotDone, seriallink::kNotDone,
                         [&](Link& link) { return link.Write(address, data, command, length); });
}

SERIALLINK_API int32_t _LePorta(uint16_t* address, uint8_t* data, uint8_t* command, int16_t* length, uint32_t timeoutMs)
{
    return OnProcessLink(seriallink::kNotDone, seriallink::kNotDone,
                         [&](Link& link) { return link.Read(address, data, command, length, timeoutMs); });
}

}  // extern "C"
