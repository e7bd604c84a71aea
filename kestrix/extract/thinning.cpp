#include <bit>

#include "extract/stages.h"

namespace kestrix {
namespace {

// A trace ends once this many pixels in a row were kept: it has reached the line.
constexpr int kKeptToStop = 40;

// Peels the contour that starts at a pixel just cleared: each pixel the trace steps onto
// stays only when flag A says it is a line pixel.
void TraceContour(uint8_t* plane, int start, const AlgorithmTables& tables)
{
    int current = start;
    int previousMove = 7;
    int kept = 0;
    // Setting a pixel leaves its own neighbour code as it was, so each code is read once.
    NeighbourCode code = CodeAt(plane, current);
    while (kept < kKeptToStop && code != 0) {
        const int move = tables.nextMove[static_cast<size_t>(previousMove)][code];
        current += kNeighbourOffset[static_cast<size_t>(move)];
        previousMove = move;
        code = CodeAt(plane, current);
        const bool line = tables.lineFlagsA[code];
        plane[current] = line ? 1 : 0;
        kept = line ? kept + 1 : 0;
    }
}

}  // namespace

void ThinAndFindEndpoints(Plane plane, const AlgorithmTables& tables, DetectedMinutiae& endpoints)
{
    uint8_t* pixels = plane.Data();
    for (int row = kPlaneFirstRow; row <= kPlaneLastRow; ++row) {
        for (int column = kPlaneLastColumn; column >= kPlaneFirstColumn; --column) {
            const int p = row * kPlaneColumns + column;
            if (pixels[p] == 0) {
                continue;
            }
            const NeighbourCode code = CodeAt(pixels, p);
            if (code == 0) {
                pixels[p] = 0;
            } else if (!tables.lineFlagsA[code]) {
                pixels[p] = 0;
                TraceContour(pixels, p, tables);
            } else if (std::popcount(code) == 1) {
                endpoints.Add(DetectionWord(p, 0));
            }
        }
    }
}

}  // namespace kestrix
