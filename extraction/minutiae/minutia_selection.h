// Selection: the candidates nearest the image's centre, as many as the template holds,
// stored from right to left.
#pragma once

#include <cstdint>
#include <span>

#include "minutiae/minutia_detection.h"

namespace fenrax {

// Sorts by squared distance to the centre (nearest first), keeps the first maxMinutiae and
// sorts those by x, largest first; both with the same Shell sort, so equal keys keep the
// order it leaves them in. The kept minutiae go to the front of `selected` (room for
// maxMinutiae); returns how many.
int SelectNearest(CandidateList& candidates, int maxMinutiae, std::span<MinutiaCandidate> selected);

}  // namespace fenrax
