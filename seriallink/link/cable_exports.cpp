// The two functions only the cable network's library exports.

#include <cerrno>

#include "link/process_link.h"
#include "seriallink/netlinker.h"

extern "C" {

SERIALLINK_API int32_t _AtualizaPorta(void)
{
    return seriallink::OnProcessLink(EBADF, EIO, [](seriallink::Link& link) { return link.ApplySettings(); });
}

SERIALLINK_API void _ResetRede(void) {}

}  // extern "C"
