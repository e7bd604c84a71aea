// The exposure control's memory between frames: where it stands in the gain table, how
// many frames with a finger have not been good yet, and the last finger area seen. It
// follows the reader connection: every connection start resets it, and the reader's mode
// byte selects its gain table.
#pragma once

#include <cstdint>

#include "capture/gain_tables.h"
#include "device/connection_events.h"

namespace kestrix {

struct ExposureState final : ConnectionEvents {
    const GainTable* table = &kGainTableA;  // chosen by the reader's mode byte at each connection start
    int32_t gainIndex = kStartGainIndex;
    uint8_t gainByte = kGainTableA[kStartGainIndex];  // sent with the next CaptureFrame
    int32_t tries = 0;
    int32_t previousArea = 0;

    // Back to the middle of the table with no tries counted; the previous area is kept.
    void Reset();
    // Selects the table for this connection; the next frame goes out at its middle gain.
    void SelectTable(const GainTable& selected);
    // Moves the gain index, held within the table, and the gain byte with it.
    void SetGainIndex(int index);

    // A connection start: reset, and no finger seen before.
    void ConnectionStarting() override;
    // Table A for mode byte 0, table B for any other.
    void ModeQueried(int32_t modeByte) override;
};

}  // namespace kestrix
