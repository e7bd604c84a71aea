// The library's process-wide state: the reader connection, the exposure control that
// follows it, the security levels and the lookup tables of the algorithms. One copy per process, no lock: callers
// serialise their calls.
#pragma once

#include "api/security_levels.h"
#include "capture/exposure_state.h"
#include "core/algorithm_tables.h"
#include "device/device_layer.h"
#include "device/reader_connection.h"

namespace kestrix {

struct LibraryState {
    explicit LibraryState(DeviceLayer& devices) : reader(devices, exposure) {}

    ExposureState exposure;  // follows the reader: reset at every connection start
    ReaderConnection reader;
    SecurityLevels levels;
    AlgorithmTables tables;  // built by AlgoInit, or by the first extraction that needs them
};

// The state, created at first use over the process's device layer: when
// KESTRIX_VIRTUAL_READER is "1" the simulated reader of libKestrixVirtualReader.so beside
// this library (no reader at all when it cannot be loaded), otherwise the driver's device
// files in /dev.
LibraryState& Library();

// Puts the state back as at load, over the given device layer, which must outlive its
// use. Any connection held is dropped without a word to its device. For tests.
void ResetLibrary(DeviceLayer& devices);

}  // namespace kestrix
