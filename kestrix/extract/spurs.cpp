#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "extract/stages.h"

namespace kestrix {
namespace {

constexpr int kShortestSpur = 3;
constexpr int kLongestSpur = 13;

// Endpoints are recorded in scan order: rows downwards, each row from right to left.
bool ScansBefore(int a, int b)
{
    const int rowA = PlaneRowOf(a);
    const int rowB = PlaneRowOf(b);
    return rowA != rowB ? rowA < rowB : PlaneColumnOf(a) > PlaneColumnOf(b);
}

// Index of the live endpoint at plane position p, or -1.
int FindEndpoint(const DetectedMinutiae& endpoints, int p)
{
    int low = 0;
    int high = endpoints.count;
    // Dropped entries keep their place but not their position: look around them.
    while (low < high) {
        const int middle = (low + high) / 2;
        int probe = middle;
        while (probe < high && endpoints.IsDropped(probe)) {
            ++probe;
        }
        if (probe == high) {
            high = middle;
            continue;
        }
        const int at = PositionOf(endpoints.words[static_cast<size_t>(probe)]);
        if (at == p) {
            return probe;
        }
        if (ScansBefore(at, p)) {
            low = probe + 1;
        } else {
            high = middle;
        }
    }
    return -1;
}

// The direction from an endpoint (r0, c0) into its line, by the pixel 13 steps along it:
// degrees 1..359, counter-clockwise from +column.
int32_t LineDirection(int p0, int p13)
{
    const double angle = std::atan2(static_cast<double>(PlaneRowOf(p13) - PlaneRowOf(p0)),
                                    static_cast<double>(PlaneColumnOf(p0) - PlaneColumnOf(p13)));
    return 180 - static_cast<int32_t>(std::trunc(-180.0 * angle * 0.31830987732601135));
}

}  // namespace

void RemoveSpursAndDirect(Plane plane, const AlgorithmTables& tables, DetectedMinutiae& endpoints)
{
    uint8_t* pixels = plane.Data();
    std::array<int, kLongestSpur + 1> path{};
    for (int length = kShortestSpur; length <= kLongestSpur; ++length) {
        for (int e = 0; e < endpoints.count; ++e) {
            if (endpoints.IsDropped(e)) {
                continue;
            }
            const int start = PositionOf(endpoints.words[static_cast<size_t>(e)]);
            // Neighbours only ever go: a pixel left alone is a dot, gone with its endpoint.
            if (pixels[start] == 0 || CodeAt(pixels, start) == 0) {
                pixels[start] = 0;
                endpoints.Drop(e);
                continue;
            }
            // Follow the line while each pixel has exactly two neighbours.
            int steps = 0;
            int current = start;
            int previousMove = 7;
            int end = -1;
            int endNeighbours = 0;
            path[0] = start;
            while (steps < length) {
                const int move = tables.nextMove[static_cast<size_t>(previousMove)][CodeAt(pixels, current)];
                const int next = current + kNeighbourOffset[static_cast<size_t>(move)];
                previousMove = move;
                const int neighbours = std::popcount(CodeAt(pixels, next));
                if (neighbours != 2) {
                    end = next;
                    endNeighbours = neighbours;
                    break;
                }
                path[static_cast<size_t>(++steps)] = next;
                current = next;
            }
            if (end < 0) {
                // A line of at least this length.
                if (length == kLongestSpur) {
                    endpoints.words[static_cast<size_t>(e)] =
                        DetectionWord(start, LineDirection(start, path[kLongestSpur]));
                }
                continue;
            }
            // A spur or a short segment: gone with its endpoint.
            for (int k = 0; k <= steps; ++k) {
                pixels[path[static_cast<size_t>(k)]] = 0;
            }
            endpoints.Drop(e);
            if (endNeighbours == 1) {
                pixels[end] = 0;
                const int other = FindEndpoint(endpoints, end);
                if (other >= 0) {
                    endpoints.Drop(other);
                }
            } else {
                pixels[end] = tables.lineFlagsB[CodeAt(pixels, end)] ? 1 : 0;
            }
        }
    }
}

}  // namespace kestrix
