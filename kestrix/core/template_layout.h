// Sizes of the template formats the application stores and passes back: a feature record
// is a 9052-byte template followed by a 404-byte one of the same minutiae.
#pragma once

#include <cstddef>

namespace kestrix {

inline constexpr size_t kTemplate9052Size = 9052;
inline constexpr size_t kTemplate404Size = 404;
inline constexpr size_t kFeatureRecordSize = kTemplate9052Size + kTemplate404Size;  // 9456

}  // namespace kestrix
