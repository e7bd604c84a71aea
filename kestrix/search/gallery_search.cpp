#include "search/gallery_search.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

#include "base/platform/files.h"
#include "match/match_parameters.h"
#include "match/match_scratch.h"
#include "match/matcher.h"

namespace kestrix {
namespace {

// Records a worker takes at a time: small enough to share the work evenly.
constexpr size_t kChunk = 64;

}  // namespace

Gallery::Gallery(std::span<const uint8_t> records)
{
    const size_t count = records.size() / kFeatureRecordSize;
    templates_.resize(count);
    usable_.resize(count);
    for (size_t k = 0; k < count; ++k) {
        const std::span<const uint8_t, kTemplate9052Size> block(records.data() + k * kFeatureRecordSize,
                                                                kTemplate9052Size);
        const TemplateState state = DecodeTemplate9052(block, templates_[k]);
        usable_[k] = state == TemplateState::Valid ? 1 : 0;
        if (state == TemplateState::Invalid) {
            refused_.push_back(static_cast<int32_t>(k + 1));
        }
    }
}

std::vector<Candidate> Gallery::Search(const MatchTemplate& probe, int32_t threshold, int threads) const
{
    const size_t workers =
        threads > 0 ? static_cast<size_t>(threads) : std::max<size_t>(1, std::thread::hardware_concurrency());
    std::vector<int32_t> scores(templates_.size(), 0);
    std::atomic<size_t> next{0};
    const auto work = [&] {
        MatchScratch& scratch = ThreadMatchScratch();
        for (size_t start = next.fetch_add(kChunk); start < templates_.size(); start = next.fetch_add(kChunk)) {
            const size_t end = std::min(start + kChunk, templates_.size());
            for (size_t k = start; k < end; ++k) {
                if (usable_[k] != 0) {
                    scores[k] = MatchTemplates(probe, templates_[k], kCompareParameters, RingGates::On, scratch).score;
                }
            }
        }
    };
    std::vector<std::thread> pool;
    for (size_t w = 1; w < workers; ++w) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& t : pool) {
        t.join();
    }
    std::vector<Candidate> candidates;
    for (size_t k = 0; k < scores.size(); ++k) {
        if (scores[k] >= threshold && scores[k] > 0) {
            candidates.push_back(Candidate{static_cast<int32_t>(k + 1), scores[k]});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    return candidates;
}

GalleryFile ReadGalleryFile(const std::string& path)
{
    GalleryFile file;
    constexpr size_t kLargestFile = kMostGalleryRecords * kFeatureRecordSize;
    kit::FileRead read = kit::ReadWholeFile(path, kLargestFile);
    if (read.status != kit::ReadStatus::Read) {
        file.error = path + ": cannot be read: " + kit::DescribeRead(read, kLargestFile);
    } else if (read.bytes.empty() || read.bytes.size() % kFeatureRecordSize != 0) {
        file.error = path + ": " + std::to_string(read.bytes.size()) + " bytes is not a whole number of " +
                     std::to_string(kFeatureRecordSize) + "-byte feature records";
    } else {
        file.bytes = std::move(read.bytes);
    }
    return file;
}

}  // namespace kestrix
