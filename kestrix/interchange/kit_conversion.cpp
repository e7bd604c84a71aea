#include "kestrix/interchange/kit_conversion.h"

#include <algorithm>
#include <numeric>

#include "core/algorithm_tables.h"
#include "core/image_geometry.h"
#include "core/template_words.h"
#include "extract/template_builder.h"
#include "kestrix/interchange/angle_units.h"

namespace kestrix::interchange {
namespace {

struct Placed {
    int row = 0;
    int column = 0;
    int direction = 0;
    int quality = 0;
};

// value * to / from, nearest (halves up).
int Rescale(int value, int to, int from)
{
    return static_cast<int>((2 * static_cast<int64_t>(value) * to + from) / (2 * static_cast<int64_t>(from)));
}

// What to subtract along one axis so the minutiae fit [0, size): nothing when they do,
// else the shift that centres the span [low, high] on the image.
int Shift(int low, int high, int size)
{
    if (low >= 0 && high < size) {
        return 0;
    }
    return (low + high + 1) / 2 - size / 2;
}

// The 99 of best quality, nearest the centre of mass among equals, in their own order.
void KeepBest(std::vector<Placed>& minutiae, int limit)
{
    double rows = 0;
    double columns = 0;
    for (const Placed& m : minutiae) {
        rows += m.row;
        columns += m.column;
    }
    const double centreRow = rows / static_cast<double>(minutiae.size());
    const double centreColumn = columns / static_cast<double>(minutiae.size());
    const auto distance = [&](const Placed& m) {
        return (m.row - centreRow) * (m.row - centreRow) + (m.column - centreColumn) * (m.column - centreColumn);
    };
    std::vector<size_t> order(minutiae.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (minutiae[a].quality != minutiae[b].quality) {
            return minutiae[a].quality > minutiae[b].quality;
        }
        return distance(minutiae[a]) < distance(minutiae[b]);
    });
    order.resize(static_cast<size_t>(limit));
    std::sort(order.begin(), order.end());
    std::vector<Placed> kept;
    kept.reserve(order.size());
    for (const size_t i : order) {
        kept.push_back(minutiae[i]);
    }
    minutiae = std::move(kept);
}

const AngleScale& Angles()
{
    static const AlgorithmTables tables = [] {
        AlgorithmTables built;
        BuildAlgorithmTables(built);
        return built;
    }();
    return tables.angles;
}

}  // namespace

MinutiaeRecord RecordFromKitTemplate(const KitTemplate& kitTemplate, RecordFormat format,
                                     const ViewDescription& description)
{
    MinutiaeRecord record;
    record.format = format;
    record.imageWidth = kImageWidth;
    record.imageHeight = kImageHeight;
    record.xResolution = kReaderPixelsPerCentimetre;
    record.yResolution = kReaderPixelsPerCentimetre;
    FingerView view = DescribedView(description);
    for (const Minutia& m : kitTemplate.minutiae) {
        record.imageWidth = std::max(record.imageWidth, static_cast<uint16_t>(m.column + 1));
        record.imageHeight = std::max(record.imageHeight, static_cast<uint16_t>(m.row + 1));
        view.minutiae.push_back(RecordMinutia{MinutiaType::Other, static_cast<uint16_t>(m.column),
                                              static_cast<uint16_t>(m.row), RecordAngleFromDegrees(m.direction, format),
                                              0});
    }
    record.views.push_back(std::move(view));
    return record;
}

KitListConversion ListFromRecord(const MinutiaeRecord& record, size_t viewIndex)
{
    KitListConversion result;
    if (viewIndex >= record.views.size()) {
        result.error = "the record has " + std::to_string(record.views.size()) + " finger view" +
                       (record.views.size() == 1 ? "" : "s") + ", not a view " + std::to_string(viewIndex + 1);
        return result;
    }
    const FingerView& view = record.views[viewIndex];
    // A resolution of 0 says nothing; the positions are then taken as they are.
    const int xResolution = record.xResolution != 0 ? record.xResolution : kReaderPixelsPerCentimetre;
    const int yResolution = record.yResolution != 0 ? record.yResolution : kReaderPixelsPerCentimetre;
    result.scaled = xResolution != kReaderPixelsPerCentimetre || yResolution != kReaderPixelsPerCentimetre;

    std::vector<Placed> placed;
    placed.reserve(view.minutiae.size());
    for (const RecordMinutia& m : view.minutiae) {
        placed.push_back(Placed{Rescale(m.y, kReaderPixelsPerCentimetre, yResolution),
                                Rescale(m.x, kReaderPixelsPerCentimetre, xResolution),
                                DegreesFromRecordAngle(m.angle, record.format), m.quality});
    }
    if (!placed.empty()) {
        const auto [lowRow, highRow] = std::minmax_element(
            placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.row < b.row; });
        const auto [lowColumn, highColumn] = std::minmax_element(
            placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.column < b.column; });
        result.rowShift = Shift(lowRow->row, highRow->row, kImageHeight);
        result.columnShift = Shift(lowColumn->column, highColumn->column, kImageWidth);
    }
    std::vector<Placed> inside;
    inside.reserve(placed.size());
    for (Placed m : placed) {
        m.row -= result.rowShift;
        m.column -= result.columnShift;
        if (m.row >= 0 && m.row < kImageHeight && m.column >= 0 && m.column < kImageWidth) {
            inside.push_back(m);
        } else {
            ++result.outsideImage;
        }
    }
    if (inside.size() > static_cast<size_t>(kListLimit)) {
        result.overLimit = static_cast<int>(inside.size()) - kListLimit;
        KeepBest(inside, kListLimit);
    }
    std::array<uint8_t, kTemplate404Size> list{};
    SetWord(list, 0, static_cast<uint32_t>(inside.size()));
    for (size_t k = 0; k < inside.size(); ++k) {
        SetWord(list, 1 + k, PackListEntry(Minutia{inside[k].row, inside[k].column, inside[k].direction}));
    }
    result.list = list;
    return result;
}

KitTemplateBuilding BuildKitTemplate(std::span<const uint8_t, kTemplate404Size> list, KitTemplateKind kind)
{
    if (kind == KitTemplateKind::Template404) {
        return {std::vector<uint8_t>(list.begin(), list.end()), {}};
    }
    const uint32_t count = Word(list, 0);
    if (count < static_cast<uint32_t>(kMinTemplateMinutiae) || count > static_cast<uint32_t>(kMaxTemplateMinutiae)) {
        return {{},
                "a " + std::string(KitTemplateName(kind)) + " needs 9..100 minutiae for its 9052 template, not " +
                    std::to_string(count)};
    }
    std::vector<uint8_t> bytes(kind == KitTemplateKind::FeatureRecord ? kFeatureRecordSize : kTemplate9052Size);
    BuildTemplate9052(list, nullptr, Angles(), std::span<uint8_t, kTemplate9052Size>(bytes.data(), kTemplate9052Size));
    if (kind == KitTemplateKind::FeatureRecord) {
        std::copy(list.begin(), list.end(), bytes.begin() + static_cast<std::ptrdiff_t>(kTemplate9052Size));
    }
    return {std::move(bytes), {}};
}

}  // namespace kestrix::interchange
