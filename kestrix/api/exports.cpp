// The exported C entry points. Each one that does more than answer a constant runs its
// work under Guarded: nothing crosses the library's boundary.
#include <array>
#include <span>

#include "api/guarded.h"
#include "api/library_state.h"
#include "api/sdk_version.h"
#include "base/bytes/byte_order.h"
#include "capture/capture.h"
#include "core/image_geometry.h"
#include "core/template_layout.h"
#include "enroll/enrollment.h"
#include "extract/extractor.h"
#include "kestrix/kestrix.h"
#include "match/comparisons.h"

namespace kestrix {
namespace {

// Opens the reader for one short exchange; the reader is closed again afterwards, even
// when the open failed half-way with the device object held.
template <typename Exchange>
auto WithReaderOpen(Exchange exchange)
{
    ReaderConnection& reader = Library().reader;
    const bool opened = reader.Open();
    const auto result = exchange(reader, opened);
    if (reader.IsOpen()) {
        reader.Close();
    }
    return result;
}

int ModeOfReader()
{
    return WithReaderOpen([](ReaderConnection& reader, bool) { return static_cast<int>(reader.ModeByte()); });
}

// The library's tables, built on first need when AlgoInit has not run yet.
const AlgorithmTables& Tables()
{
    LibraryState& library = Library();
    if (!library.tables.built) {
        BuildAlgorithmTables(library.tables);
    }
    return library.tables;
}

Template404Bytes As404(const void* bytes)
{
    return Template404Bytes(static_cast<const uint8_t*>(bytes), kTemplate404Size);
}

Template9052Bytes As9052(const void* bytes)
{
    return Template9052Bytes(static_cast<const uint8_t*>(bytes), kTemplate9052Size);
}

ImageBytes AsImage(const unsigned char* image)
{
    return ImageBytes(image, kImageSize);
}

RecordBytes AsRecord(unsigned char* record)
{
    return RecordBytes(record, kFeatureRecordSize);
}

int KeyOfReader()
{
    Library().reader.Close();
    return WithReaderOpen([](ReaderConnection& reader, bool opened) {
        std::array<uint8_t, kKeySize> key{};
        if (!opened || !reader.ReadKey(key)) {
            return 0;
        }
        // The first byte received is the least significant.
        return kit::LoadLe<int32_t>(key, 0);
    });
}

}  // namespace
}  // namespace kestrix

using kestrix::Guarded;
using kestrix::Library;

extern "C" {

KESTRIX_API short GetImgWidth(void)
{
    return kestrix::kImageWidth;
}

KESTRIX_API short GetImgHeight(void)
{
    return kestrix::kImageHeight;
}

KESTRIX_API int GetImgSize(void)
{
    return static_cast<int>(kestrix::kImageSize);
}

KESTRIX_API short GetFeatSize(void)
{
    return static_cast<short>(kestrix::kFeatureRecordSize);
}

KESTRIX_API int OpenTarnetDevice(void)
{
    return Guarded<int>(0, [] { return Library().reader.Open() ? 1 : 0; });
}

KESTRIX_API int CloseTarnetDevice(void)
{
    return Guarded<int>(0, [] { return Library().reader.Close() ? 1 : 0; });
}

KESTRIX_API int GetDeviceStatus(void)
{
    return Guarded<int>(0, [] {
        return kestrix::WithReaderOpen([](kestrix::ReaderConnection&, bool opened) { return opened ? 1 : 0; });
    });
}

KESTRIX_API int IsOperatingUsbMode(void)
{
    return Guarded<int>(0, kestrix::ModeOfReader);
}

KESTRIX_API short IsOperatingClockMode(void)
{
    return 0;
}

KESTRIX_API short IsOperatingELVoltageMode(void)
{
    return IsOperatingClockMode();
}

KESTRIX_API int GetUSBKey(void)
{
    return Guarded<int>(0, kestrix::KeyOfReader);
}

KESTRIX_API int GetTarnetImage(unsigned char* image)
{
    // Without a buffer there is nowhere to put a frame: nothing is asked of the reader.
    if (image == nullptr) {
        return kestrix::kNoFrame;
    }
    return Guarded<int>(kestrix::kNoFrame, [image] {
        kestrix::LibraryState& library = Library();
        return kestrix::CaptureImage(library.reader, library.exposure,
                                     std::span<uint8_t, kestrix::kImageSize>(image, kestrix::kImageSize));
    });
}

// A null template is refused like a malformed one.
KESTRIX_API int CompareFt404vs404(const void* first, const void* second)
{
    if (first == nullptr || second == nullptr) {
        return kestrix::kInvalidTemplate;
    }
    return Guarded<int>(kestrix::kInvalidTemplate, [&] {
        const int32_t score = kestrix::Score404vs404(kestrix::As404(first), kestrix::As404(second),
                                                     kestrix::Tables().angles, kestrix::ThreadMatchScratch());
        return kestrix::ApplyThreshold(score, Library().levels.with404.threshold);
    });
}

KESTRIX_API int CompareFt404vs9052(const void* template404, const void* template9052)
{
    if (template404 == nullptr || template9052 == nullptr) {
        return kestrix::kInvalidTemplate;
    }
    return Guarded<int>(kestrix::kInvalidTemplate, [&] {
        const int32_t score = kestrix::Score404vs9052(kestrix::As404(template404), kestrix::As9052(template9052),
                                                      kestrix::Tables().angles, kestrix::ThreadMatchScratch());
        return kestrix::ApplyThreshold(score, Library().levels.with404.threshold);
    });
}

KESTRIX_API int CompareFt9052vs9052(const void* first, const void* second)
{
    if (first == nullptr || second == nullptr) {
        return kestrix::kInvalidTemplate;
    }
    return Guarded<int>(kestrix::kInvalidTemplate, [&] {
        const int32_t score =
            kestrix::Score9052vs9052(kestrix::As9052(first), kestrix::As9052(second), kestrix::ThreadMatchScratch());
        return kestrix::ApplyThreshold(score, Library().levels.with9052.threshold);
    });
}

KESTRIX_API int PutSecurityLevel404vs404(short level)
{
    return Guarded<int>(0, [&] { return Library().levels.with404.Put(level, kestrix::kThresholds404); });
}

KESTRIX_API int PutSecurityLevel404vs9052(short level)
{
    return PutSecurityLevel404vs404(level);
}

KESTRIX_API int PutSecurityLevel9052vs9052(short level)
{
    return Guarded<int>(0, [&] { return Library().levels.with9052.Put(level, kestrix::kThresholds9052); });
}

KESTRIX_API int GetSecurityLevel404vs404(void)
{
    return Guarded<int>(kestrix::kDefaultSecurityLevel, [] { return Library().levels.with404.level; });
}

KESTRIX_API int GetSecurityLevel404vs9052(void)
{
    return GetSecurityLevel404vs404();
}

KESTRIX_API int GetSecurityLevel9052vs9052(void)
{
    return Guarded<int>(kestrix::kDefaultSecurityLevel, [] { return Library().levels.with9052.level; });
}

KESTRIX_API int ExtractFt(const unsigned char* image, unsigned char* feature)
{
    // Without both buffers nothing is touched.
    if (image == nullptr || feature == nullptr) {
        return 0;
    }
    const std::span<uint8_t, kestrix::kFeatureRecordSize> record(feature, kestrix::kFeatureRecordSize);
    return Guarded<int>(0, [image, record] {
        // An extraction before AlgoInit builds the tables it needs rather than reading
        // empty ones.
        return kestrix::ExtractFeatures(std::span<const uint8_t, kestrix::kImageSize>(image, kestrix::kImageSize),
                                        kestrix::Tables(), record);
    });
}

// Null buffers leave everything untouched: enrollment answers 0.
KESTRIX_API int Enroll_SingleTemplate(const unsigned char* image1, const unsigned char* image2,
                                      const unsigned char* image3, unsigned char* record1, unsigned char* record2,
                                      unsigned char* record3, unsigned char* enrolled)
{
    if (image1 == nullptr || image2 == nullptr || image3 == nullptr || record1 == nullptr || record2 == nullptr ||
        record3 == nullptr || enrolled == nullptr) {
        return 0;
    }
    return Guarded<int>(0, [&] {
        using kestrix::AsImage;
        using kestrix::AsRecord;
        return kestrix::EnrollSingleTemplate({AsImage(image1), AsImage(image2), AsImage(image3)}, kestrix::Tables(),
                                             {AsRecord(record1), AsRecord(record2), AsRecord(record3)},
                                             AsRecord(enrolled));
    });
}

KESTRIX_API int Enroll_MultiTemplate(const unsigned char* stored1, const unsigned char* stored2,
                                     const unsigned char* stored3, const unsigned char* image1,
                                     const unsigned char* image2, const unsigned char* image3, unsigned char* best,
                                     unsigned char* second)
{
    if (stored1 == nullptr || stored2 == nullptr || stored3 == nullptr || image1 == nullptr || image2 == nullptr ||
        image3 == nullptr || best == nullptr || second == nullptr) {
        return 0;
    }
    return Guarded<int>(0, [&] {
        using kestrix::AsImage;
        const auto asStored = [](const unsigned char* record) {
            return kestrix::StoredRecordBytes(record, kestrix::kFeatureRecordSize);
        };
        return kestrix::EnrollMultiTemplate({asStored(stored1), asStored(stored2), asStored(stored3)},
                                            {AsImage(image1), AsImage(image2), AsImage(image3)}, kestrix::Tables(),
                                            kestrix::AsRecord(best), kestrix::AsRecord(second));
    });
}

KESTRIX_API short AlgoInit(void)
{
    // Always 1, as the interface promises, even if the state could not be reached.
    return Guarded<short>(1, [] {
        kestrix::LibraryState& library = Library();
        kestrix::BuildAlgorithmTables(library.tables);
        library.levels.Reset();
        return short{1};
    });
}

KESTRIX_API const char* GetSDKVersion(void)
{
    return kestrix::FormatSdkVersion();
}

}  // extern "C"
