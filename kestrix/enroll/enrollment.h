// Enrollment: one enrolled feature record from three captures of a finger, or the two
// best of three stored records and three new captures. The decisions are plain functions
// of the figures they take, so that every rule can be checked on its own; the two
// procedures put them together with extraction, quality and pair scoring.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/algorithm_tables.h"
#include "core/image_geometry.h"
#include "core/template_layout.h"

namespace kestrix {

inline constexpr int kCaptures = 3;
using ImageBytes = std::span<const uint8_t, kImageSize>;
using RecordBytes = std::span<uint8_t, kFeatureRecordSize>;
using StoredRecordBytes = std::span<const uint8_t, kFeatureRecordSize>;

// --- Single-template enrollment ---

enum class QualityClass { Good = 0, Fair = 1, Poor = 2 };

// Captures below 25 gain 25; when no capture has more than 20 minutiae, those of 76 and
// above lose 50 and those of 51..75 lose 25.
std::array<int32_t, kCaptures> AdjustQualities(std::array<int32_t, kCaptures> qualities,
                                               const std::array<int32_t, kCaptures>& minutiae);

// The class of the mean of the (adjusted) qualities: 76 and above good, 51..75 fair.
QualityClass ClassOfQualities(const std::array<int32_t, kCaptures>& qualities);

// The score every pair must reach in a class: 3200, 2800, 2400.
int32_t LeastPairScore(QualityClass quality);

// Pair scores in the order 1-2, 1-3, 2-3.
using PairFigures = std::array<int32_t, kCaptures>;

// 0 when some pair falls short of the class's least score, -1 when they agree but the
// class is poor, 1 when the captures are to be merged.
int32_t DecideSingleEnrollment(QualityClass quality, const PairFigures& scores);

// The capture (0..2) with the largest merit, (coverage + quality) times the share of all
// minutiae its pairs matched; the lower index on ties. Coverage is the template's bounding
// box in percent of the image.
int32_t ChooseBaseCapture(const std::array<int32_t, kCaptures>& coverage,
                          const std::array<int32_t, kCaptures>& qualities, const PairFigures& matched,
                          const std::array<int32_t, kCaptures>& minutiae);

// The whole procedure. The three records are written in every case, the enrolled record
// only for a result of 1..3 (the capture the merge was built around).
int32_t EnrollSingleTemplate(const std::array<ImageBytes, kCaptures>& images, const AlgorithmTables& tables,
                             const std::array<RecordBytes, kCaptures>& records, RecordBytes enrolled);

// --- Multi-template enrollment ---

inline constexpr int kCandidates = 6;  // 1..3 stored, 4..6 new
using ScoreTable = std::array<std::array<int32_t, kCandidates>, kCandidates>;

// Two records agree when their score reaches this.
inline constexpr int32_t kAgreementScore = 2000;

// 10 * best + second (numbered 1..6) from the symmetric table of pair scores, or 0 when no
// consistent pair exists.
int32_t ChooseBestTwo(const ScoreTable& scores);

// The whole procedure: stored records and new images in, the two chosen records out
// (untouched when the result is 0). A stored record that is not a valid feature record
// agrees with nothing.
int32_t EnrollMultiTemplate(const std::array<StoredRecordBytes, kCaptures>& stored,
                            const std::array<ImageBytes, kCaptures>& images, const AlgorithmTables& tables,
                            RecordBytes best, RecordBytes second);

}  // namespace kestrix
