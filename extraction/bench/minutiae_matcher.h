// A simple minutiae matcher, to tell what the templates are worth for recognition until the
// reader library's matcher can take their minutia lists: every pairing of a minutia of one
// list with one of the other proposes an alignment (rotation from their directions,
// translation from their positions); the score is the best alignment's count of paired
// minutiae, squared, over the product of the list sizes (0..1).
#pragma once

#include <span>
#include <vector>

#include "template/template_reader.h"

namespace fenrax::bench {

double MatchScore(std::span<const ListedMinutia> a, std::span<const ListedMinutia> b);

// The rate at which impostor pairs are accepted equals the rate at which genuine pairs are
// refused, at the threshold where the two cross (the mean of both rates there).
double EqualErrorRate(std::vector<double> genuine, std::vector<double> impostor);

}  // namespace fenrax::bench
