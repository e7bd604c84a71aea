/* libnetlinker.so: the PC as polling master of the terminals on a serial cable network
   (57600 baud). Besides the three functions of every serial link (serial_link.h) it
   exports _AtualizaPorta and _ResetRede. The worker waits without limit for the answer to
   each message, acknowledges every message (command 8) and writes the line settings
   again before every pass over the addresses. */
#pragma once

#include <stdint.h>

#include "seriallink/serial_link.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Re-applies the port's line settings. 0, or the errno value (EBADF before _AbrePorta). */
SERIALLINK_API int32_t _AtualizaPorta(void);

/* Kept for hosts that call it; it has no effect on the link. */
SERIALLINK_API void _ResetRede(void);

#ifdef __cplusplus
}
#endif
