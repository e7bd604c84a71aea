// libKestrixVirtualReader.so as libKestrixDLL.so loads it: through its one export, a
// reader that opens, starts, gives its key and frames; and the loader's answers when the
// file is missing or is not a device library.

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "capture/capture.h"
#include "capture/exposure_state.h"
#include "device/reader_connection.h"
#include "export_table.h"
#include "platform/loaded_device_layer.h"

namespace kestrix {
namespace {

TEST(VirtualReaderLibrary, ExportsOnlyItsDeviceTable)
{
    EXPECT_EQ(kit::testing::ExportedSymbols(KESTRIX_VIRTUAL_READER_PATH),
              std::set<std::string>{"KestrixOpenVirtualReader"});
}

TEST(VirtualReaderLibrary, LoadedItIsAReaderThatStartsAndDeliversAFinger)
{
    LoadedDevices loaded = LoadDeviceLibrary(KESTRIX_VIRTUAL_READER_PATH);
    ASSERT_NE(loaded.devices, nullptr) << loaded.error;
    ExposureState exposure;
    ReaderConnection reader(*loaded.devices, exposure);
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader.DeviceName(), "Tn2Usb-0");
    EXPECT_EQ(reader.ModeByte(), 0);
    std::array<uint8_t, kKeySize> key{};
    ASSERT_TRUE(reader.ReadKey(key));
    EXPECT_EQ(key, (std::array<uint8_t, kKeySize>{0x56, 0x4B, 0x30, 0x31}));

    // Three black frames, then the finger arrives.
    std::vector<uint8_t> image(kImageSize);
    std::vector<int> results;
    for (int frame = 0; frame < 5; ++frame) {
        results.push_back(CaptureImage(reader, exposure, std::span<uint8_t, kImageSize>(image.data(), kImageSize)));
    }
    EXPECT_EQ(results, (std::vector<int>{kNoFinger, kNoFinger, kNoFinger, kNotYetGood, kNotYetGood}));
    EXPECT_TRUE(reader.Close());
}

TEST(VirtualReaderLibrary, AMissingOrForeignLibraryIsRefusedWithItsName)
{
    const LoadedDevices missing = LoadDeviceLibrary("/nonexistent/libKestrixVirtualReader.so");
    EXPECT_EQ(missing.devices, nullptr);
    EXPECT_NE(missing.error.find("/nonexistent/libKestrixVirtualReader.so"), std::string::npos) << missing.error;

    const LoadedDevices foreign = LoadDeviceLibrary(KESTRIX_LIBRARY_PATH);
    EXPECT_EQ(foreign.devices, nullptr);
    EXPECT_NE(foreign.error.find(KESTRIX_LIBRARY_PATH), std::string::npos) << foreign.error;
}

TEST(VirtualReaderLibrary, NoDevicesOpenNothing)
{
    NoDevices none;
    ExposureState exposure;
    ReaderConnection reader(none, exposure);
    EXPECT_FALSE(reader.Open());
    std::vector<uint8_t> image(kImageSize, 7);
    EXPECT_EQ(CaptureImage(reader, exposure, std::span<uint8_t, kImageSize>(image.data(), kImageSize)), kNoFrame);
}

}  // namespace
}  // namespace kestrix
