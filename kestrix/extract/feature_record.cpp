#include "extract/feature_record.h"

#include <algorithm>

#include "core/minutia.h"
#include "core/template_words.h"
#include "extract/template_builder.h"

namespace kestrix {

int WriteFeatureRecord(std::span<const uint32_t> entries, const DirectionMap* directions, const AngleScale& angles,
                       std::span<uint8_t, kFeatureRecordSize> record)
{
    std::fill(record.begin(), record.end(), uint8_t{0});
    const int count = static_cast<int>(std::min<size_t>(entries.size(), kMaxListMinutiae - 1));
    if (count < kMinExtractedMinutiae) {
        return 0;
    }
    const std::span<uint8_t, kTemplate404Size> list = record.subspan<kTemplate9052Size, kTemplate404Size>();
    for (int k = 0; k < count; ++k) {
        SetWord(list, 1 + static_cast<size_t>(k), entries[static_cast<size_t>(k)]);
    }
    // Too few for a 9052 template: copies of the first minutiae, one pixel further down and
    // right on each pass through the list.
    int total = count;
    for (int k = 0; total < kMinTemplateMinutiae; ++k, ++total) {
        const int shift = 1 + k / count;
        Minutia copy = UnpackListEntry(entries[static_cast<size_t>(k % count)]);
        copy.row += shift;
        copy.column += shift;
        SetWord(list, 1 + static_cast<size_t>(total), PackListEntry(copy));
    }
    SetWord(list, 0, static_cast<uint32_t>(total));
    BuildTemplate9052(list, directions, angles, record.subspan<0, kTemplate9052Size>());
    return 1;
}

}  // namespace kestrix
