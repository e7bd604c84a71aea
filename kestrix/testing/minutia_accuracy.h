// Detected minutiae held against the synthetic generator's ground truth: a detection and a
// true minutia pair up when they lie within 8 pixels and their directions within 30
// degrees; each pairs at most once, nearest first.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/minutia.h"
#include "core/template_layout.h"
#include "fpsynth/fingerprint.h"

namespace kestrix::testing {

inline constexpr double kPositionTolerance = 8.0;
inline constexpr int kDirectionTolerance = 30;

struct Accuracy {
    int detected = 0;
    int truth = 0;
    int paired = 0;

    double Precision() const { return detected > 0 ? static_cast<double>(paired) / detected : 0.0; }
    double Recall() const { return truth > 0 ? static_cast<double>(paired) / truth : 0.0; }
    Accuracy& operator+=(const Accuracy& other)
    {
        detected += other.detected;
        truth += other.truth;
        paired += other.paired;
        return *this;
    }
};

// The minutiae of a feature record's 404 template.
std::vector<Minutia> RecordMinutiae(std::span<const uint8_t, kFeatureRecordSize> record);

// The generator's directions run clockwise on screen, the library's counter-clockwise.
Minutia FromGroundTruth(const fpsynth::Minutia& truth);

Accuracy Compare(const std::vector<Minutia>& detected, const std::vector<fpsynth::Minutia>& truth);

}  // namespace kestrix::testing
