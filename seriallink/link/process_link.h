// The process's one link: opened by the first successful _AbrePorta, in use until the
// process ends. The exports of every variant reach it through here; none lets an
// exception escape.
#pragma once

#include <cstdint>

#include "link/link.h"
#include "link/link_profile.h"

namespace seriallink {

// Opens the port and starts polling with profile; 0 or the errno value of the failing step
// (EINVAL for arguments the link cannot take, EBUSY when the link is already open).
int32_t OpenProcessLink(const char* portName, uint16_t count, const uint16_t* addresses, const LinkProfile& profile);

// The open link, or null before a successful OpenProcessLink. The link is never replaced,
// so callers use it without a lock.
Link* ProcessLink();

// Runs call on the open link, or gives closed when there is none; whatever escapes the
// call becomes failed.
template <typename Call>
int32_t OnProcessLink(int32_t closed, int32_t failed, Call call)
{
    try {
        Link* link = ProcessLink();
        return link != nullptr ? call(*link) : closed;
    } catch (...) {
        return failed;
    }
}

}  // namespace seriallink
