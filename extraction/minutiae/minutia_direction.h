// The direction of a minutia, in units of 360/128 degrees from +x towards +y: from an
// ending into its ridge; from a bifurcation away from the ridge that enters the fork.
#pragma once

#include <optional>

#include "core/image_view.h"

namespace fenrax {

// rev(t): the opposite direction.
inline constexpr int ReversedDirection(int t)
{
    return t + 64 < 128 ? t + 64 : t - 64;
}

// The smaller way round between two directions, 0..64.
int CircularDirectionDifference(int a, int b);

// Empty when the ridge cannot be traced far enough. The skeleton is left as it was.
std::optional<int> EndingDirection(const ImageView& skeleton, Point ending);
std::optional<int> BifurcationDirection(const ImageView& skeleton, Point bifurcation);

}  // namespace fenrax
