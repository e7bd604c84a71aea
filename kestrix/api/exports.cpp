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
#include "extract/extractor.h"
#include "kestrix/kestrix.h"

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
        kestrix::LibraryState& library = Library();
        // An extraction before AlgoInit builds the tables it needs rather than reading
        // empty ones.
        if (!library.tables.built) {
            kestrix::BuildAlgorithmTables(library.tables);
        }
        return kestrix::ExtractFeatures(std::span<const uint8_t, kestrix::kImageSize>(image, kestrix::kImageSize),
                                        library.tables, record);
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
