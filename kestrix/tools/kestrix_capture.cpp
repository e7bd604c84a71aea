// kestrix-capture: opens the reader (KESTRIX_VIRTUAL_READER=1 for the simulated one),
// captures until the library returns a good or an acceptable image, writes that image as
// a PGM file and prints the result of every capture with the finger area and brightness
// the exposure control judged.
//
//     kestrix-capture [--frames N] OUT.pgm
//
// Exit codes: 0 image written; 1 no reader, no usable image within N captures (default
// 100) or the file could not be written; 2 a usage mistake (kestrix-capture --help).

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/cli/command_line.h"
#include "base/image/image_files.h"
#include "base/platform/environment.h"
#include "base/platform/files.h"
#include "capture/image_statistics.h"
#include "kestrix/kestrix.h"

namespace {

const char* Meaning(int result)
{
    switch (result) {
        case -1:
            return "no image";
        case 0:
            return "no finger";
        case 1:
            return "finger, not yet good";
        case 2:
            return "good image";
        case 3:
            return "acceptable image";
        default:
            return "?";
    }
}

const kit::cli::Program kProgram{
    .name = "kestrix-capture",
    .summary =
        "Opens the fingerprint reader (KESTRIX_VIRTUAL_READER=1 for the simulated one), captures until\n"
        "the library returns a good or an acceptable image, writes that image as a PGM file and\n"
        "prints the result of every capture with the finger area and brightness the exposure\n"
        "control judged.",
    .arguments = {{"OUT.pgm", "the file that receives the image"}},
    .options = {{"--frames", "N", "captures to try before giving up (1 to 100000, default 100)"}},
    .exitCodes = {{0, "image written"},
                  {1, "no reader, no usable image within N captures, or the file could not be written"}},
};

// 0 or the errno of the failure.
int WritePgm(const std::string& path, const std::vector<unsigned char>& pixels)
{
    kit::GreyImage image(GetImgWidth(), GetImgHeight());
    image.pixels.assign(pixels.begin(), pixels.end());
    const std::vector<uint8_t> bytes = kit::EncodePgm(image);
    return kit::WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Where the library looks for the virtual reader: beside the libKestrixDLL.so this
// program loaded.
std::string VirtualReaderLibraryPath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&GetImgWidth), &info) == 0 || info.dli_fname == nullptr) {
        return "libKestrixVirtualReader.so";
    }
    const std::string library = info.dli_fname;
    return library.substr(0, library.rfind('/') + 1) + "libKestrixVirtualReader.so";
}

}  // namespace

int main(int argc, char** argv)
{
    kit::cli::CommandLine line(kProgram, argc, argv);
    if (line.Finished()) {
        return line.ExitCode();
    }
    const std::optional<int> framesOption = line.Number<int>("--frames", 1, 100000, 100);
    if (!framesOption) {
        return line.ExitCode();
    }
    const int frames = *framesOption;
    const std::string output = line.Operands().front();

    std::printf("%s\n", GetSDKVersion());
    if (GetDeviceStatus() == 0) {
        if (kit::Environment("KESTRIX_VIRTUAL_READER") == "1") {
            return line.Failure("no reader found: the virtual reader " + VirtualReaderLibraryPath() +
                                " cannot be loaded");
        }
        return line.Failure(
            "no reader found: none of /dev/Tn2Usb-0 to /dev/Tn2Usb-119 opens (KESTRIX_VIRTUAL_READER=1 "
            "uses the simulated reader)");
    }
    const int mode = IsOperatingUsbMode();
    const auto key = static_cast<unsigned>(GetUSBKey());
    std::printf("reader: mode byte %d, key 0x%08X\n", mode, key);
    if (OpenTarnetDevice() == 0) {
        CloseTarnetDevice();
        return line.Failure("the reader was found but does not open");
    }

    std::vector<unsigned char> image(static_cast<size_t>(GetImgSize()));
    std::string results;
    int result = -1;
    for (int frame = 1; frame <= frames && result != 2 && result != 3; ++frame) {
        result = GetTarnetImage(image.data());
        results += (results.empty() ? "" : " ") + std::to_string(result);
        if (result >= 0) {
            const kestrix::ImageStatistics s = kestrix::MeasureImage(image);
            std::printf("frame %d: %d %s (finger area %d, mean brightness %d)\n", frame, result, Meaning(result),
                        s.area, s.mean);
        } else {
            std::printf("frame %d: %d %s\n", frame, result, Meaning(result));
        }
    }
    CloseTarnetDevice();
    std::printf("results: %s\n", results.c_str());

    if (result != 2 && result != 3) {
        return line.Failure("no usable image in " + std::to_string(frames) + " captures");
    }
    if (const int error = WritePgm(output, image); error != 0) {
        return line.Failure("cannot write '" + output + "': " + std::strerror(error));
    }
    std::printf("image written to %s\n", output.c_str());
    return 0;
}
