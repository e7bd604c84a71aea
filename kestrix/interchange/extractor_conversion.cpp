// Built with the extractor's folder on the include path and not the reader library's: both
// have a "core/minutia.h", and here it is the extractor's (see CMakeLists.txt).
#include "kestrix/interchange/extractor_conversion.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

#include "core/geometry.h"
#include "core/minutia.h"
#include "kestrix/interchange/angle_units.h"
#include "minutiae/minutia_detection.h"
#include "minutiae/minutia_selection.h"
#include "template/template_cipher.h"
#include "template/template_format.h"
#include "template/template_reader.h"

namespace kestrix::interchange {
namespace {

// The largest half size of an image the extractor takes.
constexpr int32_t kLargestHalfSide = fenrax::kMaximumRawSide / 2;

std::string Where(size_t index)
{
    return "extractor template, minutia " + std::to_string(index + 1);
}

}  // namespace

ExtractorRecordConversion RecordFromExtractorTemplate(std::span<const uint8_t> encrypted, RecordFormat format,
                                                      uint16_t pixelsPerCentimetre, const ViewDescription& description)
{
    ExtractorRecordConversion result;
    const fenrax::TemplateReading reading = fenrax::ReadEncryptedTemplate(encrypted);
    if (!reading.contents) {
        result.error = "extractor template: " + reading.error;
        return result;
    }
    const fenrax::TemplateContents& contents = *reading.contents;
    if (contents.halfWidth > kLargestHalfSide || contents.halfHeight > kLargestHalfSide) {
        result.error = "extractor template: half sizes " + std::to_string(contents.halfWidth) + " x " +
                       std::to_string(contents.halfHeight) + " belong to no image the extractor takes (sides up to " +
                       std::to_string(fenrax::kMaximumRawSide) + ")";
        return result;
    }
    MinutiaeRecord record;
    record.format = format;
    record.imageWidth = static_cast<uint16_t>(2 * contents.halfWidth);
    record.imageHeight = static_cast<uint16_t>(2 * contents.halfHeight);
    record.xResolution = pixelsPerCentimetre;
    record.yResolution = pixelsPerCentimetre;
    FingerView view = DescribedView(description);
    // The extractor's own list gives each minutia's place in the image.
    const std::vector<fenrax::ListedMinutia> listed = fenrax::ToMinutiaList(contents);
    for (size_t k = 0; k < contents.minutiae.size(); ++k) {
        const fenrax::StoredMinutia& stored = contents.minutiae[k];
        if (stored.xBeyond || stored.yBeyond) {
            ++result.unknownPositions;
            continue;
        }
        const int32_t column = listed[k].column;
        const int32_t row = listed[k].row;
        if (column < 0 || row < 0) {
            result.error = Where(k) + " lies at (" + std::to_string(column) + ", " + std::to_string(row) +
                           "), outside the image whose centre the template gives";
            return result;
        }
        record.imageWidth = std::max(record.imageWidth, static_cast<uint16_t>(column + 1));
        record.imageHeight = std::max(record.imageHeight, static_cast<uint16_t>(row + 1));
        view.minutiae.push_back(RecordMinutia{
            stored.minutia.type == fenrax::kRidgeEnding ? MinutiaType::RidgeEnding : MinutiaType::Bifurcation,
            static_cast<uint16_t>(column), static_cast<uint16_t>(row),
            RecordAngleFromExtractorDirection(stored.minutia.direction, format), 0});
    }
    record.views.push_back(std::move(view));
    result.record = std::move(record);
    return result;
}

ExtractorTemplateConversion ExtractorTemplateFromRecord(const MinutiaeRecord& record, size_t viewIndex,
                                                        size_t templateSize)
{
    ExtractorTemplateConversion result;
    if (templateSize != kExtractorLongTemplate && templateSize != kExtractorShortTemplate) {
        result.error = "the extractor's templates have 400 or 256 bytes, not " + std::to_string(templateSize);
        return result;
    }
    if (viewIndex >= record.views.size()) {
        result.error = "the record has " + std::to_string(record.views.size()) + " finger view" +
                       (record.views.size() == 1 ? "" : "s") + ", not a view " + std::to_string(viewIndex + 1);
        return result;
    }
    const std::optional<fenrax::Geometry> geometry = fenrax::MakeGeometry(record.imageWidth, record.imageHeight);
    if (!geometry) {
        result.error = "the record's image of " + std::to_string(record.imageWidth) + " x " +
                       std::to_string(record.imageHeight) + " pixels is not one the extractor takes (sides 1.." +
                       std::to_string(fenrax::kMaximumRawSide) + ")";
        return result;
    }
    const fenrax::TemplateFormat format = fenrax::SelectTemplateFormat(static_cast<int32_t>(templateSize));

    std::vector<fenrax::RankedCandidate> ranked;
    ranked.reserve(record.views[viewIndex].minutiae.size());
    for (const RecordMinutia& m : record.views[viewIndex].minutiae) {
        fenrax::MinutiaCandidate candidate;
        candidate.direction = ExtractorDirectionFromRecordAngle(m.angle, record.format);
        candidate.type = m.type == MinutiaType::Bifurcation ? fenrax::kBifurcation : fenrax::kRidgeEnding;
        candidate.rx = m.x - geometry->rawWidth / 2;
        candidate.ry = m.y - geometry->rawHeight / 2;
        result.othersAsEndings += m.type == MinutiaType::Other ? 1 : 0;
        ranked.push_back({candidate, candidate.rx * candidate.rx + candidate.ry * candidate.ry});
    }
    // A view may hold more minutiae than the extractor's list of candidates; the nearest
    // are the ones its selection would keep anyway.
    if (ranked.size() > static_cast<size_t>(fenrax::kMaximumCandidates)) {
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.squaredDistance < b.squaredDistance; });
        ranked.resize(static_cast<size_t>(fenrax::kMaximumCandidates));
    }
    fenrax::CandidateList candidates;
    std::copy(ranked.begin(), ranked.end(), candidates.entries.begin());
    candidates.count = static_cast<int>(ranked.size());
    std::vector<fenrax::MinutiaCandidate> selected(static_cast<size_t>(format.maxMinutiae));
    const int kept = fenrax::SelectNearest(candidates, format.maxMinutiae, selected);
    result.overLimit = static_cast<int>(record.views[viewIndex].minutiae.size()) - kept;

    result.bytes.assign(static_cast<size_t>(format.size), 0);
    fenrax::AssembleTemplate(result.bytes, format, *geometry,
                             std::span<const fenrax::MinutiaCandidate>(selected).first(static_cast<size_t>(kept)));
    fenrax::EncryptTemplate(result.bytes);
    return result;
}

ExtractorTemplateText DescribeExtractorTemplate(std::span<const uint8_t> encrypted)
{
    const fenrax::TemplateReading reading = fenrax::ReadEncryptedTemplate(encrypted);
    if (!reading.contents) {
        return {{}, "extractor template: " + reading.error};
    }
    const fenrax::TemplateContents& t = *reading.contents;
    std::ostringstream out;
    out << "extractor template, " << t.size << " bytes (" << (t.size == 400 ? "long" : "short")
        << "), decrypted with the module key\n"
        << "image: " << 2 * t.halfWidth << " x " << 2 * t.halfHeight
        << " pixels, or one more (the template keeps half sizes)\n"
        << "minutiae: " << t.minutiae.size() << "\n";
    if (!t.minutiae.empty()) {
        out << "     #     x     y  column    row  direction  degrees  type\n";
    }
    const std::vector<fenrax::ListedMinutia> listed = fenrax::ToMinutiaList(t);
    for (size_t k = 0; k < t.minutiae.size(); ++k) {
        const fenrax::StoredMinutia& s = t.minutiae[k];
        out << std::setw(6) << k + 1 << std::setw(6) << s.minutia.rx << (s.xBeyond ? "+" : " ") << std::setw(5)
            << s.minutia.ry << (s.yBeyond ? "+" : " ") << std::setw(6) << listed[k].column << std::setw(7)
            << listed[k].row << std::setw(11) << s.minutia.direction << std::setw(9) << listed[k].degrees << "  "
            << (s.minutia.type == fenrax::kRidgeEnding ? "ridge ending" : "bifurcation") << "\n";
    }
    if (!t.minutiae.empty()) {
        out << "x and y count from the image's centre; directions in 1/128 of a turn and in degrees,\n"
               "clockwise as the image is seen (from growing x towards growing y).\n";
    }
    if (std::any_of(t.minutiae.begin(), t.minutiae.end(), [](const auto& s) { return s.xBeyond || s.yBeyond; })) {
        out << "+ stored as 255: the minutia lies further from the centre, where is not known\n";
    }
    return {out.str(), {}};
}

}  // namespace kestrix::interchange
