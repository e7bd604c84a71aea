// Runs the body of an exported function so that no C++ exception leaves the library:
// whatever the work below throws (running out of memory above all) becomes the export's
// failure result.
#pragma once

namespace kestrix {

template <class Result, class Body>
Result Guarded(Result failure, Body&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

}  // namespace kestrix
