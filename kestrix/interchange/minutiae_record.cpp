/*
 * Gives each format's printed name and the size in bytes a record takes when written, summed from
 * the fixed header, view and area sizes.
 */
#include "kestrix/interchange/minutiae_record.h"

#include "kestrix/interchange/record_layout.h"

namespace kestrix::interchange {

std::string_view FormatName(RecordFormat format)
{
    return format == RecordFormat::Iso ? "ISO/IEC 19794-2" : "ANSI INCITS 378";
}

size_t RecordSize(const MinutiaeRecord& record)
{
    size_t views = 0;
    for (const FingerView& view : record.views) {
        views += kViewHeaderSize + kMinutiaSize * view.minutiae.size() + kExtendedBlockLengthSize;
        for (const ExtendedDataArea& area : view.extendedData) {
            views += kExtendedAreaHeaderSize + area.data.size();
        }
    }
    if (record.format == RecordFormat::Iso) {
        return kIsoHeaderSize + views;
    }
    // The ANSI header grows from 26 to 30 bytes once the total passes 0xFFFF. One view of 10
    // minutiae with no areas takes 4 + 60 + 2 = 66 bytes, so ISO 90 and ANSI 92.
    return kAnsiHeaderSize + views <= kAnsiShortLengthLimit ? kAnsiHeaderSize + views : kAnsiLongHeaderSize + views;
}

}  // namespace kestrix::interchange
