// Arbitrary bytes as a finger minutiae record of either format and as a template of the
// reader library. Whatever the bytes, reading answers a record or a reason; an accepted
// record writes and reads back unchanged and converts into a reader list within the
// reader's image and into the extractor's templates that read back; an accepted template
// converts into a record that writes and reads back with its minutiae.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/minutia.h"
#include "core/template_words.h"
#include "kestrix/interchange/extractor_conversion.h"
#include "kestrix/interchange/kit_conversion.h"
#include "kestrix/interchange/kit_templates.h"
#include "kestrix/interchange/record_reader.h"
#include "kestrix/interchange/record_writer.h"

namespace {

using namespace kestrix;
using namespace kestrix::interchange;

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

void CheckRecord(std::span<const uint8_t> bytes, RecordFormat format)
{
    const RecordReading read = ReadMinutiaeRecord(bytes, format);
    Check(read.record.has_value() != !read.error.empty(), "a reading is a record or a reason");
    if (!read.record) {
        return;
    }
    const RecordWriting written = WriteMinutiaeRecord(*read.record);
    Check(written.error.empty(), "an accepted record is written");
    const RecordReading again = ReadMinutiaeRecord(written.bytes, format);
    Check(again.record && *again.record == *read.record, "a written record reads back unchanged");
    Check(DetectRecordFormat(written.bytes) == format, "the written record's format is detected");
    for (size_t v = 0; v < read.record->views.size(); ++v) {
        const KitListConversion converted = ListFromRecord(*read.record, v);
        Check(converted.list.has_value(), "every view converts");
        const uint32_t count = Word(*converted.list, 0);
        Check(count <= 99 && count + static_cast<uint32_t>(converted.outsideImage + converted.overLimit) ==
                                 read.record->views[v].minutiae.size(),
              "every minutia is listed or counted as left out");
        for (uint32_t k = 1; k <= count; ++k) {
            const Minutia m = UnpackListEntry(Word(*converted.list, k));
            Check(m.row < 288 && m.column < 352 && m.direction >= 1 && m.direction <= 359,
                  "listed minutiae lie in the reader's image with a direction of 1..359");
        }
        // As the extractor's template: laid out and encrypted, it reads back with what it kept.
        for (const size_t size : {kExtractorLongTemplate, kExtractorShortTemplate}) {
            const ExtractorTemplateConversion laidOut = ExtractorTemplateFromRecord(*read.record, v, size);
            if (!laidOut.error.empty()) {
                Check(read.record->imageWidth == 0 || read.record->imageHeight == 0 ||
                          read.record->imageWidth > 16384 || read.record->imageHeight > 16384,
                      "only an image the extractor cannot take refuses its template");
                continue;
            }
            const ExtractorRecordConversion back = RecordFromExtractorTemplate(laidOut.bytes, format, 197);
            Check(back.record.has_value(), "the extractor's template of a view reads back");
            Check(back.record->views[0].minutiae.size() + static_cast<size_t>(back.unknownPositions) +
                          static_cast<size_t>(laidOut.overLimit) ==
                      read.record->views[v].minutiae.size(),
                  "every minutia is in the extractor's template or counted as left out");
        }
        const KitTemplateBuilding built = BuildKitTemplate(*converted.list, KitTemplateKind::FeatureRecord);
        if (count >= 9) {
            const KitTemplateReading back = ReadKitTemplate(built.bytes);
            Check(back.kitTemplate && back.kitTemplate->minutiae.size() == count, "the built record reads back");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    CheckRecord(bytes, RecordFormat::Iso);
    CheckRecord(bytes, RecordFormat::Ansi);
    (void)DetectRecordFormat(bytes);

    // The same bytes as a template, cut or filled with zeros to the size the remainder of
    // their length by 3 chooses (each template size chooses itself).
    const size_t sizes[] = {kFeatureRecordSize, kTemplate9052Size, kTemplate404Size};
    std::vector<uint8_t> templateBytes(bytes.begin(),
                                       bytes.begin() + static_cast<std::ptrdiff_t>(std::min(size, sizes[size % 3])));
    templateBytes.resize(sizes[size % 3], 0);
    const KitTemplateReading read = ReadKitTemplate(templateBytes);
    Check(read.kitTemplate.has_value() != !read.error.empty(), "a template reading is a template or a reason");
    if (read.kitTemplate) {
        for (const RecordFormat format : {RecordFormat::Iso, RecordFormat::Ansi}) {
            const RecordWriting written = WriteMinutiaeRecord(RecordFromKitTemplate(*read.kitTemplate, format));
            Check(written.error.empty(), "a template's record is written");
            const RecordReading again = ReadMinutiaeRecord(written.bytes, format);
            Check(again.record && again.record->views.size() == 1 &&
                      again.record->views[0].minutiae.size() == read.kitTemplate->minutiae.size(),
                  "a template's record reads back with its minutiae");
        }
    }
    return 0;
}
