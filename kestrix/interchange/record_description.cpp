/*
 * Turns a MinutiaeRecord's coded fields into English names and lays the whole record out as text:
 * the general header, then each view's fields, a table of its minutiae and a line per extended
 * data area. The name functions fall back to a fixed phrase for codes outside the ones they know,
 * so any byte value prints.
 */
#include "kestrix/interchange/record_description.h"

#include <array>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "kestrix/interchange/angle_units.h"

namespace kestrix::interchange {

std::string_view FingerName(uint8_t position)
{
    static constexpr std::array<std::string_view, 11> kNames = {
        "unknown finger",     "right thumb",         "right index finger", "right middle finger",
        "right ring finger",  "right little finger", "left thumb",         "left index finger",
        "left middle finger", "left ring finger",    "left little finger"};
    // Positions 0..10 index the table; 11 and above print as no finger.
    return position < kNames.size() ? kNames[position] : "no finger";
}

std::string_view ImpressionName(uint8_t impression)
{
    switch (impression) {
        case 0:
            return "live-scan plain";
        case 1:
            return "live-scan rolled";
        case 2:
            return "non-live-scan plain";
        case 3:
            return "non-live-scan rolled";
        case 8:
            return "swipe";
        default:
            // Codes 4..7 and 9 and above land here.
            return "impression type of no defined meaning";
    }
}

std::string_view ExtendedAreaName(uint16_t type)
{
    if (type == 1) {
        return "ridge counts";
    }
    if (type == 2) {
        return "cores and deltas";
    }
    // Type 0 and types 3..0xFF are reserved; 0x100 and above belong to vendors.
    return type >= 0x100 ? "the vendor's own data" : "a reserved type";
}

std::string_view MinutiaTypeName(MinutiaType type)
{
    switch (type) {
        case MinutiaType::RidgeEnding:
            return "ridge ending";
        case MinutiaType::Bifurcation:
            return "bifurcation";
        case MinutiaType::Other:
            return "other";
    }
    // Reached by a type of 3 or above, which a MinutiaType can hold after a cast.
    return "reserved";
}

std::string DescribeRecord(const MinutiaeRecord& record, size_t size)
{
    std::ostringstream out;
    // Converts pixels per centimetre to dots per inch, rounded: the reader's 197 gives 500.38,
    // printed as 500.
    const auto dpi = [](int perCentimetre) { return static_cast<int>(std::lround(perCentimetre * 2.54)); };
    out << FormatName(record.format) << " finger minutiae record, " << size << " bytes\n";
    if (record.format == RecordFormat::Ansi) {
        // Fill and base go back to ' ' and decimal after the two hex fields, because both stay set
        // on the stream and would otherwise pad with zeros and print every later number in hex.
        out << std::hex << std::uppercase << std::setfill('0') << "product: owner 0x" << std::setw(4)
            << record.productOwner << ", type 0x" << std::setw(4) << record.productType << std::dec << std::setfill(' ')
            << "\n";
    }
    out << "capture equipment: compliance " << int{record.equipmentCompliance} << ", identifier "
        << record.equipmentIdentifier << "\n"
        << "image: " << record.imageWidth << " x " << record.imageHeight << " pixels, " << record.xResolution << " x "
        << record.yResolution << " pixels per centimetre (" << dpi(record.xResolution) << " x "
        << dpi(record.yResolution) << " dpi)\n"
        << "finger views: " << record.views.size() << "\n";
    const char* unit = record.format == RecordFormat::Iso ? "1/256 turn" : "2 degrees";
    for (size_t v = 0; v < record.views.size(); ++v) {
        const FingerView& view = record.views[v];
        out << "\nview " << v + 1 << ": finger position " << int{view.fingerPosition} << " ("
            << FingerName(view.fingerPosition) << "), view number " << int{view.viewNumber} << ", "
            << ImpressionName(view.impressionType) << " (" << int{view.impressionType} << "), finger quality "
            << int{view.fingerQuality} << "\n"
            << "  minutiae: " << view.minutiae.size() << " (angles in units of " << unit << ")\n";
        if (!view.minutiae.empty()) {
            out << "       #      x      y  angle  degrees  type          quality\n";
        }
        for (size_t k = 0; k < view.minutiae.size(); ++k) {
            const RecordMinutia& m = view.minutiae[k];
            // std::left applies only to the type name, and std::right is restored before the
            // quality so the numbers stay aligned; fixed and precision 1 stay set for every later
            // row.
            out << std::setw(8) << k + 1 << std::setw(7) << m.x << std::setw(7) << m.y << std::setw(7) << int{m.angle}
                << std::setw(9) << std::fixed << std::setprecision(1) << RecordAngleDegrees(m.angle, record.format)
                << "  " << std::left << std::setw(12) << MinutiaTypeName(m.type) << std::right << std::setw(9)
                << int{m.quality} << (m.quality == 0 ? " (not reported)" : "") << "\n";
        }
        if (view.extendedData.empty()) {
            out << "  extended data: none\n";
        }
        for (size_t a = 0; a < view.extendedData.size(); ++a) {
            const ExtendedDataArea& area = view.extendedData[a];
            // The same hex and fill switch as in the product line, undone again before the byte
            // count.
            out << "  extended data area " << a + 1 << ": " << ExtendedAreaName(area.type) << " (type 0x" << std::hex
                << std::uppercase << std::setfill('0') << std::setw(4) << area.type << std::dec << std::setfill(' ')
                << "), " << area.data.size() << " bytes\n";
        }
    }
    // This note is printed for every record, even one with no views.
    out << "\nPositions are pixels from the top-left corner; angles count counter-clockwise from the\n"
           "direction of growing x as the image is seen.\n";
    return out.str();
}

}  // namespace kestrix::interchange
