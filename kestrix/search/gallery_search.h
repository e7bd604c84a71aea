// 1:N search: one probe template against a gallery of feature records, every core at
// work, the candidates that reach a threshold ranked by score. Not part of the library's
// interface: kestrix-identify and the matching benchmark use it.
//
// A gallery file is feature records of 9456 bytes one after another, as the library
// writes them (the application's store of enrolled fingers); record k (from 1) is
// candidate k. Every record is read and checked once when the gallery is loaded, so a
// search compares decoded templates only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/template_layout.h"
#include "match/match_template.h"

namespace kestrix {

struct Candidate {
    int32_t record;  // from 1
    int32_t score;
};

class Gallery {
public:
    // Records that are all zero (an extraction that found too little) or invalid stay in
    // the numbering but are never candidates; `Refused` lists the invalid ones.
    explicit Gallery(std::span<const uint8_t> records);

    size_t Size() const { return templates_.size(); }
    const std::vector<MatchTemplate>& Templates() const { return templates_; }
    const std::vector<int32_t>& Refused() const { return refused_; }

    // Every record's score against the probe (a 9052 template), ranked from the highest;
    // records below the threshold are left out. `threads` 0 means one per processor.
    std::vector<Candidate> Search(const MatchTemplate& probe, int32_t threshold, int threads) const;

private:
    std::vector<MatchTemplate> templates_;
    std::vector<uint8_t> usable_;
    std::vector<int32_t> refused_;
};

// Galleries of more records are refused before they are read.
inline constexpr size_t kMostGalleryRecords = 100000;

// The gallery file's bytes, or an error text naming the file: a length that is not a
// whole number of records is refused.
struct GalleryFile {
    std::string bytes;
    std::string error;
};
GalleryFile ReadGalleryFile(const std::string& path);

}  // namespace kestrix
