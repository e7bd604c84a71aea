#include "enroll/enrollment_merge.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "core/image_geometry.h"
#include "core/minutia.h"
#include "core/template_words.h"
#include "extract/template_builder.h"

namespace kestrix {
namespace {

constexpr int kHistogramBins = 720;  // direction differences -360..359
constexpr int kHalfBins = kHistogramBins / 2;
// Triangular smoothing over +-2 degrees; a difference and the same one a turn away count
// together.
constexpr std::array<int32_t, 5> kSmoothing = {1, 2, 3, 2, 1};
// Pairs whose direction difference strays further from the rotation do not set the shift.
constexpr int32_t kShiftAgreement = 15;
// A carried minutia this close to one of the list in both row and column adds nothing.
constexpr int32_t kSamePlace = 10;
// Comparisons refuse a count of 100, so an enrolled record holds at most 99.
constexpr uint32_t kMostEnrolled = kMaxTemplateMinutiae - 1;

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

int32_t Direction(const MatchTemplate& t, size_t i)
{
    return (360 - t.d[i]) % 360;
}

int32_t Fold(int32_t angle)
{
    const int32_t wrapped = ((angle % 360) + 360) % 360;
    return wrapped >= 180 ? wrapped - 360 : wrapped;
}

}  // namespace

bool AlignCapture(const MatchTemplate& base, const MatchTemplate& other, std::span<const int16_t> partner,
                  CaptureAlignment& alignment)
{
    std::array<int32_t, kHistogramBins> histogram{};
    int pairs = 0;
    for (size_t i = 0; i < static_cast<size_t>(base.count); ++i) {
        if (partner[i] <= 0) {
            continue;
        }
        const auto j = static_cast<size_t>(partner[i] - 1);
        ++histogram[static_cast<size_t>(Direction(base, i) - Direction(other, j) + kHalfBins)];
        ++pairs;
    }
    if (pairs == 0) {
        return false;
    }
    int32_t bestBin = 0;
    int32_t bestCount = -1;
    for (int32_t bin = 0; bin < kHistogramBins; ++bin) {
        int32_t smoothed = 0;
        for (int32_t t = -2; t <= 2; ++t) {
            const auto near = static_cast<size_t>((bin + t + kHistogramBins) % kHistogramBins);
            const auto turnAway = static_cast<size_t>((bin + t + kHalfBins + kHistogramBins) % kHistogramBins);
            smoothed += kSmoothing[static_cast<size_t>(t + 2)] * (histogram[near] + histogram[turnAway]);
        }
        if (smoothed > bestCount) {
            bestCount = smoothed;
            bestBin = bin;
        }
    }
    alignment.rotation = Fold(bestBin - kHalfBins);

    const double c = std::cos(alignment.rotation * kRadiansPerDegree);
    const double s = std::sin(alignment.rotation * kRadiansPerDegree);
    double rows = 0;
    double columns = 0;
    int agreeing = 0;
    for (size_t i = 0; i < static_cast<size_t>(base.count); ++i) {
        if (partner[i] <= 0) {
            continue;
        }
        const auto j = static_cast<size_t>(partner[i] - 1);
        if (std::abs(Fold(Direction(base, i) - Direction(other, j) - alignment.rotation)) > kShiftAgreement) {
            continue;
        }
        rows += base.row[i] - (other.row[j] * c - other.column[j] * s);
        columns += base.column[i] - (other.row[j] * s + other.column[j] * c);
        ++agreeing;
    }
    // The peak always has a pair within the agreement.
    alignment.rowShift = rows / std::max(agreeing, 1);
    alignment.columnShift = columns / std::max(agreeing, 1);
    return true;
}

void AddAlignedMinutiae(std::span<const uint8_t, kTemplate404Size> other, const CaptureAlignment& alignment,
                        std::span<uint8_t, kTemplate404Size> list)
{
    const double c = std::cos(alignment.rotation * kRadiansPerDegree);
    const double s = std::sin(alignment.rotation * kRadiansPerDegree);
    const uint32_t otherCount = std::min<uint32_t>(Word(other, 0), kMostEnrolled);
    uint32_t count = Word(list, 0);
    for (uint32_t k = 0; k < otherCount && count < kMostEnrolled; ++k) {
        const Minutia m = UnpackListEntry(Word(other, 1 + k));
        const auto row = static_cast<int32_t>(std::lround(m.row * c - m.column * s + alignment.rowShift));
        const auto column = static_cast<int32_t>(std::lround(m.row * s + m.column * c + alignment.columnShift));
        if (row < 0 || row >= kImageHeight || column < 0 || column >= kImageWidth) {
            continue;
        }
        bool taken = false;
        for (uint32_t e = 0; e < count && !taken; ++e) {
            const Minutia there = UnpackListEntry(Word(list, 1 + e));
            taken = std::abs(there.row - row) <= kSamePlace && std::abs(there.column - column) <= kSamePlace;
        }
        if (taken) {
            continue;
        }
        // A direction of a whole turn is written as 360, which the template builder reads as 0.
        const int32_t direction = ((m.direction + alignment.rotation) % 360 + 360) % 360;
        SetWord(list, 1 + count, PackListEntry(Minutia{row, column, direction == 0 ? 360 : direction}));
        SetWord(list, 0, ++count);
    }
}

void WriteEnrolledRecord(std::span<const uint8_t, kTemplate404Size> list, const DirectionMap& baseDirections,
                         const AngleScale& angles, std::span<uint8_t, kFeatureRecordSize> enrolled)
{
    std::fill(enrolled.begin(), enrolled.end(), uint8_t{0});
    BuildTemplate9052(list, &baseDirections, angles, enrolled.first<kTemplate9052Size>());
    std::copy(list.begin(), list.end(), enrolled.begin() + kTemplate9052Size);
}

}  // namespace kestrix
