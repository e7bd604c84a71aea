// Writes the constant lookup tables of core/lookup_tables.h as C++ data, each by the rule
// stated there. Run by the build: generate_lookup_tables OUTPUT.cpp
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/lookup_tables.h"

namespace {

using kestrix::Offset;

void Values(std::ostream& out, const std::vector<long>& values, int perLine = 16)
{
    for (size_t i = 0; i < values.size(); ++i) {
        out << values[i] << ',' << ((i + 1) % static_cast<size_t>(perLine) == 0 ? '\n' : ' ');
    }
}

void AngleTable(std::ostream& out, const char* name, double scale, double turnsPerTable, long firstEntry, bool cosine)
{
    std::vector<long> values;
    for (int k = 0; k < kestrix::kAngleSteps; ++k) {
        const double angle = k * std::numbers::pi / (kestrix::kAngleSteps / turnsPerTable);
        values.push_back(static_cast<long>(std::trunc(scale * (cosine ? std::cos(angle) : std::sin(angle)))));
    }
    values[0] = firstEntry;
    out << "const AngleTable " << name << " = {\n";
    Values(out, values);
    out << "};\n\n";
}

int Round(double value)
{
    return static_cast<int>(std::lround(value));
}

std::vector<Offset> Ray(int directionClass)
{
    const double angle = 5.0 * directionClass * std::numbers::pi / 180.0;
    const double dx = std::cos(angle);   // towards larger columns
    const double dy = -std::sin(angle);  // towards larger rows
    std::vector<Offset> ray;
    for (int step = 1; step <= kestrix::kRayLength; ++step) {
        Offset o{};
        if (std::fabs(dx) >= std::fabs(dy)) {
            o.column = static_cast<int8_t>(dx > 0 ? step : -step);
            o.row = static_cast<int8_t>(Round(step * dy / std::fabs(dx)));
        } else {
            o.row = static_cast<int8_t>(dy > 0 ? step : -step);
            o.column = static_cast<int8_t>(Round(step * dx / std::fabs(dy)));
        }
        ray.push_back(o);
    }
    return ray;
}

std::vector<Offset> BorderRectangle(int directionClass)
{
    const double angle = (4.0 * directionClass + 2.0) * std::numbers::pi / 180.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    constexpr double kTolerance = 1e-9;
    std::vector<Offset> points;
    for (int dr = -12; dr <= 12; ++dr) {
        for (int dc = -12; dc <= 12; ++dc) {
            const double along = dc * c - dr * s;
            const double across = dc * s + dr * c;
            if (std::fabs(along) <= 10.0 + kTolerance && std::fabs(across) <= 5.0 + kTolerance) {
                points.push_back(Offset{static_cast<int8_t>(dr), static_cast<int8_t>(dc)});
            }
        }
    }
    return points;
}

void OffsetList(std::ostream& out, const std::vector<Offset>& offsets)
{
    out << '{';
    for (size_t i = 0; i < offsets.size(); ++i) {
        out << (i == 0 ? "" : ", ") << "{" << int{offsets[i].row} << ", " << int{offsets[i].column} << "}";
    }
    out << '}';
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: generate_lookup_tables OUTPUT.cpp\n");
        return 2;
    }
    std::ostringstream out;
    out << "// Written by core/generator/generate_lookup_tables.cpp at build time; do not edit.\n"
           "#include \"core/lookup_tables.h\"\n\nnamespace kestrix {\n\n";

    // Arctangent thresholds.
    std::vector<long> tangents;
    for (int k = 0; k < kestrix::kTangentThresholds - 1; ++k) {
        tangents.push_back(static_cast<long>(std::floor(1000.0 * std::tan((k + 1) * 3.141592 / 256.0))));
    }
    tangents.push_back(2147483647L);
    out << "const std::array<int32_t, kTangentThresholds> kTangentThreshold = {\n";
    Values(out, tangents, 8);
    out << "};\n\n";

    AngleTable(out, "kWindowCosine", 999.99, 1, 1000, true);
    AngleTable(out, "kWindowSine", 999.99, 1, 0, false);
    AngleTable(out, "kStepCosine", 999.99, 1, 999, true);
    AngleTable(out, "kStepSine", -999.99, 1, 0, false);
    AngleTable(out, "kDoubledCosine", 999.99, 2, 1000, true);
    AngleTable(out, "kDoubledSine", 999.99, 2, 0, false);

    out << "const std::array<std::array<uint8_t, 256>, 256> kContrastStretch = {{\n";
    for (int r = 0; r < 256; ++r) {
        std::vector<long> row(256, 0);
        if (r >= kestrix::kMinStretchRange && r <= kestrix::kMaxStretchRange) {
            for (int v = 0; v <= r; ++v) {
                row[static_cast<size_t>(v)] = static_cast<long>(std::floor(v * (255.0 / r)));
            }
        }
        out << "{{\n";
        Values(out, row, 32);
        out << "}},\n";
    }
    out << "}};\n\n";

    // Ring offsets, with pi as the template format defines it.
    constexpr double kRingPi = 3.1416;
    out << "const RingOffsets kRingOffsets = {\n";
    for (int part = 0; part < 4; ++part) {
        const bool inner = part < 2;
        const bool row = part % 2 == 0;
        out << "{{\n";
        for (int d = 0; d < kestrix::kRingDirections; ++d) {
            std::vector<long> values;
            for (int k = 0; k < kestrix::kRingSamples; ++k) {
                const double degrees = inner ? d + 11.25 + 22.5 * k : d + 22.5 * k;
                const double phi = degrees * kRingPi / 180.0;
                const double radius = inner ? 30.0 : 50.0;
                values.push_back(static_cast<long>(std::trunc(radius * (row ? std::sin(phi) : std::cos(phi)))));
            }
            out << "{{";
            Values(out, values, 100);
            out << "}},\n";
        }
        out << "}},\n";
    }
    out << "};\n\n";

    out << "const std::array<std::array<Offset, kRayLength>, kRayClasses> kSmoothingRays = {{\n";
    for (int c = 0; c < kestrix::kRayClasses; ++c) {
        out << "{";
        OffsetList(out, Ray(c));
        out << "},\n";
    }
    out << "}};\n\n";

    out << "const std::array<BorderRectangle, kBorderClasses> kBorderRectangles = {{\n";
    for (int c = 0; c < kestrix::kBorderClasses; ++c) {
        const std::vector<Offset> points = BorderRectangle(c);
        if (points.size() > static_cast<size_t>(kestrix::kMaxBorderPoints)) {
            std::fprintf(stderr, "generate_lookup_tables: border rectangle %d has %zu points\n", c, points.size());
            return 1;
        }
        out << "{" << points.size() << ", {";
        OffsetList(out, points);
        out << "}},\n";
    }
    out << "}};\n\n";

    out << "const std::array<std::array<FilterKernel, kFilterPeriods>, kFilterOrientations> kFilterBank = {{\n";
    for (int o = 0; o < kestrix::kFilterOrientations; ++o) {
        const double normal = o * std::numbers::pi / 64.0;
        out << "{{\n";
        for (int period = kestrix::kMinRidgePeriod; period <= kestrix::kMaxRidgePeriod; ++period) {
            std::vector<long> taps;
            for (int dr = -kestrix::kFilterRadius; dr <= kestrix::kFilterRadius; ++dr) {
                for (int dc = -kestrix::kFilterRadius; dc <= kestrix::kFilterRadius; ++dc) {
                    const double u = dc * std::cos(normal) + dr * std::sin(normal);
                    const double envelope =
                        std::exp(-(dr * dr + dc * dc) / (2.0 * kestrix::kFilterEnvelope * kestrix::kFilterEnvelope));
                    taps.push_back(std::lround(kestrix::kFilterCentreTap * envelope *
                                               std::cos(2.0 * std::numbers::pi * u / period)));
                }
                taps.push_back(0);  // the 16th tap of the row
            }
            out << "{{{";
            Values(out, taps, kestrix::kFilterStride);
            out << "}}},\n";
        }
        out << "}},\n";
    }
    out << "}};\n\n}  // namespace kestrix\n";

    std::ofstream file(argv[1], std::ios::binary);
    file << out.str();
    file.close();
    if (!file) {
        std::fprintf(stderr, "generate_lookup_tables: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
