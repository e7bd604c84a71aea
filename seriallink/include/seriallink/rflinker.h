/* librflinker.so: the PC as polling master of terminals reached through a radio modem on
   the serial port (19200 baud). It exports the three functions of every serial link
   (serial_link.h) and nothing else. Every transmission of the host is led by a preamble
   (ten 0x55, 0xFF, 0xFF, 0x01); messages are not acknowledged; the worker waits at most 5
   seconds for each answer, then polls on, and the message takes no more answers. */
#pragma once

#include "seriallink/serial_link.h"
