#include <algorithm>
#include <array>

#include "core/lookup_tables.h"
#include "extract/stages.h"

namespace kestrix {
namespace {

constexpr int kBlockRows = 23;     // blocks with a period: rows 0..22
constexpr int kBlockColumns = 19;  // columns 0..18
constexpr int kPositions = 40;     // window positions across the ridges, one pixel apart
constexpr int kAlong = 7;          // each position averages 15 pixels along the ridge: -7..7
constexpr int kFirstLag = 2;
constexpr int kLastMinimumLag = 37;
constexpr int kLargePeriod = 10;  // the clean-up replaces periods above this

struct Point {
    int row;
    int column;
};

// Position p across the ridges and q along them, from the block's centre. The ridge
// normal is (cos, sin) in (column, row); offsets are truncated after the division.
Point WindowPoint(int centreRow, int centreColumn, int32_t cosine, int32_t sine, int p, int q)
{
    return Point{centreRow + (p * sine + q * cosine) / 1000, centreColumn + (p * cosine - q * sine) / 1000};
}

bool InsideImage(Point point)
{
    return point.row >= kWorkFirstRow && point.row <= kWorkLastRow && point.column >= kWorkFirstColumn &&
           point.column <= kWorkLastColumn;
}

// A corner of the window must lie in the foreground, within W rows 16..368 and columns
// 16..304.
bool CornerFits(const CellMap& foreground, Point point)
{
    return point.row >= kWorkFirstRow && point.row <= kWorkLastRow + 1 && point.column >= kWorkFirstColumn &&
           point.column <= kWorkLastColumn + 1 &&
           foreground(point.row / kCellSize, point.column / kCellSize) == kForegroundCell;
}

// The first position of the window: centred when its corners fit, otherwise moved wholly
// to the side whose end fits.
int WindowStart(const CellMap& foreground, int centreRow, int centreColumn, int32_t cosine, int32_t sine)
{
    auto endFits = [&](int p) {
        return CornerFits(foreground, WindowPoint(centreRow, centreColumn, cosine, sine, p, -kAlong)) &&
               CornerFits(foreground, WindowPoint(centreRow, centreColumn, cosine, sine, p, kAlong));
    };
    const bool lowEnd = endFits(-kPositions / 2);
    const bool highEnd = endFits(kPositions / 2 - 1);
    if (!lowEnd && highEnd) {
        return 0;
    }
    if (lowEnd && !highEnd) {
        return -kPositions;
    }
    return -kPositions / 2;
}

// The period at the first peak after the first trough of the window's autocorrelation,
// or 0 when the signal is too weak, too irregular or outside 4..16 pixels.
int32_t PeriodOfSignal(const std::array<int32_t, kPositions>& signal)
{
    std::array<int32_t, kPositions> r{};
    for (int lag = 0; lag < kPositions; ++lag) {
        int32_t sum = 0;
        for (int i = 0; i + lag < kPositions; ++i) {
            sum += signal[static_cast<size_t>(i)] * signal[static_cast<size_t>(i + lag)];
        }
        r[static_cast<size_t>(lag)] = sum / (kPositions - lag);
    }
    auto R = [&r](int lag) { return r[static_cast<size_t>(lag)]; };
    int minimum = -1;
    for (int lag = kFirstLag; lag <= kLastMinimumLag && minimum < 0; ++lag) {
        if (R(lag) < R(lag - 1) && R(lag) <= R(lag + 1)) {
            minimum = lag;
        }
    }
    if (minimum < 0) {
        return 0;
    }
    int peak = -1;
    for (int lag = minimum + 1; lag < kPositions - 1 && peak < 0; ++lag) {
        if (R(lag) > R(lag - 1) && R(lag) >= R(lag + 1)) {
            peak = lag;
        }
    }
    if (peak < 0) {
        return 0;
    }
    const int32_t a = R(peak) - R(minimum);
    const int32_t b = R(0) - R(minimum);
    if (a == 0 || b == 0) {
        return 0;
    }
    const int32_t larger = a > b ? a : b;
    const int32_t c = (a > b ? a - b : b - a) * 100 / larger;
    if ((a < 500 && b < 500 && c > 40) || peak - minimum < 2 || c > 70 || a < 200 || b < 200 ||
        peak < kMinRidgePeriod || peak > kMaxRidgePeriod) {
        return 0;
    }
    return peak;
}

// One clean-up pass: each value that `applies` picks becomes the mean of the nonzero
// values around it (3 x 3, centre included), read from the map as it was.
template <typename Applies>
void CleanUp(PeriodMap periods, Applies applies)
{
    std::array<int32_t, PeriodMap::kSize> before;
    std::copy_n(periods.Data(), PeriodMap::kSize, before.begin());
    const PeriodMap previous(before.data());
    for (int i = 0; i < kPeriodRows; ++i) {
        for (int j = 0; j < kPeriodColumns; ++j) {
            if (!applies(previous(i, j))) {
                continue;
            }
            int32_t sum = 0;
            int32_t count = 0;
            for (int di = -1; di <= 1; ++di) {
                for (int dj = -1; dj <= 1; ++dj) {
                    const int ni = i + di;
                    const int nj = j + dj;
                    if (ni < 0 || nj < 0 || ni >= kPeriodRows || nj >= kPeriodColumns || previous(ni, nj) == 0) {
                        continue;
                    }
                    sum += previous(ni, nj);
                    ++count;
                }
            }
            if (count > 0) {
                periods(i, j) = sum / count;
            }
        }
    }
}

}  // namespace

void EstimateRidgePeriod(const WorkImage& work, const CellMap& foreground, const CellMap& orientation,
                         PeriodMap periods)
{
    std::fill_n(periods.Data(), PeriodMap::kSize, 0);
    std::array<int32_t, kPositions> signal{};
    for (int i = 0; i < kBlockRows; ++i) {
        for (int j = 0; j < kBlockColumns; ++j) {
            const int centreRow = kPeriodBlock * i + kPeriodBlock / 2;
            const int centreColumn = kPeriodBlock * j + kPeriodBlock / 2;
            if (foreground(centreRow / kCellSize, centreColumn / kCellSize) != kForegroundCell) {
                continue;
            }
            const auto theta = static_cast<size_t>(orientation(centreRow / kCellSize, centreColumn / kCellSize));
            const int32_t cosine = kWindowCosine[theta];
            const int32_t sine = kWindowSine[theta];
            const int start = WindowStart(foreground, centreRow, centreColumn, cosine, sine);
            // Every sample lies within a pixel of the window's corners: when they are well
            // inside the image, no sample needs its own test.
            bool inside = true;
            for (const int p : {start, start + kPositions - 1}) {
                for (const int q : {-kAlong, kAlong}) {
                    const Point corner = WindowPoint(centreRow, centreColumn, cosine, sine, p, q);
                    inside = inside && InsideImage(Point{corner.row - 1, corner.column - 1}) &&
                             InsideImage(Point{corner.row + 1, corner.column + 1});
                }
            }
            for (int k = 0; k < kPositions; ++k) {
                int32_t sum = 0;
                int32_t count = 0;
                for (int q = -kAlong; q <= kAlong; ++q) {
                    const Point point = WindowPoint(centreRow, centreColumn, cosine, sine, start + k, q);
                    if (inside || InsideImage(point)) {
                        sum += work(point.row, point.column);
                        ++count;
                    }
                }
                signal[static_cast<size_t>(k)] = count > 0 ? sum / count : 0;
            }
            periods(i, j) = PeriodOfSignal(signal);
        }
    }

    CleanUp(periods, [](int32_t v) { return v > kLargePeriod; });
    CleanUp(periods, [](int32_t v) { return v == 0; });
    CleanUp(periods, [](int32_t v) { return v == 0; });
    CleanUp(periods, [](int32_t v) { return v != 0; });
    CleanUp(periods, [](int32_t v) { return v > kLargePeriod; });

    int32_t sum = 0;
    int32_t count = 0;
    for (size_t k = 0; k < PeriodMap::kSize; ++k) {
        if (periods[k] >= kMinRidgePeriod && periods[k] <= kMaxRidgePeriod) {
            sum += periods[k];
            ++count;
        }
    }
    const int32_t typical = count > 0 ? sum / count : 9;
    for (size_t k = 0; k < PeriodMap::kSize; ++k) {
        if (periods[k] < kMinRidgePeriod || periods[k] > kMaxRidgePeriod) {
            periods[k] = typical;
        }
    }
}

}  // namespace kestrix
