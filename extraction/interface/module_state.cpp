/*
 * Drives the module's lifecycle on a ModuleState. InitialiseModule allocates the block maps and
 * template buffer for one geometry and format, ProcessImage runs the extraction into those buffers
 * and copies the template out, and ReleaseModule frees them. The flag initialisedOnce tells a
 * module that was never initialised apart from one whose buffers failed or were released.
 */
#include "interface/module_state.h"

#include <algorithm>
#include <new>

#include "pipeline/extraction_pipeline.h"
#include "platform/dump_files.h"

namespace fenrax {

ModuleResult InitialiseModule(ModuleState& state, int32_t width, int32_t height, int32_t templateSize)
{
    // Set before any check, so a failed call still counts, and ProcessImage then reports NoBuffers
    // rather than NotInitialised.
    state.initialisedOnce = true;
    if (state.buffersReady) {
        // The first geometry stays until the buffers are released.
        return ModuleResult::Ok;
    }
    const std::optional<Geometry> geometry = MakeGeometry(width, height);
    if (!geometry) {
        return ModuleResult::NoBuffers;
    }
    const TemplateFormat format = SelectTemplateFormat(templateSize);
    try {
        state.directionMap.assign(geometry->Blocks(), 0);
        state.periodMap.assign(geometry->Blocks(), 0);
        state.templateBuffer.assign(static_cast<size_t>(format.size), 0);
    } catch (const std::bad_alloc&) {
        // Frees whichever vectors were already assigned. Geometry and format are stored only after
        // all three allocations succeed.
        ReleaseModule(state);
        return ModuleResult::NoBuffers;
    }
    state.geometry = *geometry;
    state.format = format;
    state.buffersReady = true;
    return ModuleResult::Ok;
}

ModuleResult ProcessImage(ModuleState& state, const uint8_t* image, uint8_t* templateOut, int32_t debugFlags)
{
    if (!state.initialisedOnce) {
        return ModuleResult::NotInitialised;
    }
    if (!state.buffersReady || image == nullptr || templateOut == nullptr) {
        return ModuleResult::NoBuffers;
    }
    NoDumps noDumps;
    CurrentFolderDumps files;
    // Both sinks live in this call's frame, and dumps refers to one of them only while the
    // extraction runs.
    DumpSink& dumps = (debugFlags & 1) != 0 ? static_cast<DumpSink&>(files) : noDumps;
    const ExtractionBuffers buffers{state.directionMap, state.periodMap, state.templateBuffer};
    try {
        ExtractTemplate(state.geometry, state.format, image, buffers, dumps);
    } catch (const std::bad_alloc&) {
        // The working image could not be allocated: nothing was extracted.
        return ModuleResult::NoBuffers;
    }
    // templateOut must hold format.size bytes. It is written only after a successful extraction,
    // so a failure leaves it untouched.
    std::copy(state.templateBuffer.begin(), state.templateBuffer.end(), templateOut);
    return ModuleResult::Ok;
}

void ReleaseModule(ModuleState& state)
{
    // Swapping with empty vectors gives the memory back, which clear() would not.
    std::vector<uint8_t>().swap(state.directionMap);
    std::vector<uint8_t>().swap(state.periodMap);
    std::vector<uint8_t>().swap(state.templateBuffer);
    // initialisedOnce stays set, so a later InitialiseModule allocates again for whatever geometry
    // it is given.
    state.buffersReady = false;
}

}  // namespace fenrax
