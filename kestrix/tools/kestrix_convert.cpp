// kestrix-convert: templates of the reader library and of the extractor to and from the
// finger minutiae records other systems read (ISO/IEC 19794-2, ANSI INCITS 378), and a
// readable dump of any of them.
//
//     kestrix-convert to-iso|to-ansi [--finger N] [--dpi DPI] [--] TEMPLATE OUT
//     kestrix-convert from-iso|from-ansi [--view N] [--as KIND] [--] RECORD OUT
//     kestrix-convert show [--png PICTURE.png [--view N]] [--] FILE...
//
// Exit codes: 0 done; 1 a file cannot be read or written, is not what it must be, or
// cannot be converted (the file and the reason named); 2 a usage mistake.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/template_words.h"
#include "interchange/extractor_conversion.h"
#include "interchange/kit_conversion.h"
#include "interchange/kit_templates.h"
#include "interchange/record_description.h"
#include "interchange/record_reader.h"
#include "interchange/record_writer.h"
#include "kestrix/kestrix.h"
#include "tools/record_picture.h"

namespace {

using namespace kestrix::interchange;

constexpr const char* kProgram = "kestrix-convert";
// No record or template is larger: 255 views of 255 minutiae and a full extended data
// block each come to about 17 MB.
constexpr std::uintmax_t kLargestInput = 32u << 20;

constexpr const char* kUsage =
    "Usage: kestrix-convert to-iso|to-ansi [--finger N] [--dpi DPI] [--] TEMPLATE OUT\n"
    "       kestrix-convert from-iso|from-ansi [--view N] [--as KIND] [--] RECORD OUT\n"
    "       kestrix-convert show [--png PICTURE.png [--view N]] [--] FILE...\n";

void PrintHelp()
{
    std::cout << kUsage
              << "\n"
                 "Converts fingerprint templates of the reader library and of the extractor to and from\n"
                 "the finger minutiae records of ISO/IEC 19794-2 (2005) and ANSI INCITS 378 (2004), the\n"
                 "formats other matchers and public data sets use, and shows any of them in words.\n"
                 "\n"
                 "Commands:\n"
                 "  to-iso, to-ansi      TEMPLATE is a template of the reader library (a 404 or 9052\n"
                 "                       template, or a 9456-byte feature record) or an encrypted\n"
                 "                       template of the extractor (400 or 256 bytes); OUT receives\n"
                 "                       a record of one finger view\n"
                 "  from-iso, from-ansi  RECORD is a record of that format; OUT receives one of its\n"
                 "                       views as a template (see --as)\n"
                 "  show                 prints what each FILE holds: a record of either format or a\n"
                 "                       template of either library, found out from its contents\n"
                 "\n"
                 "Options:\n"
                 "  --finger N     to-*: finger position of the view, 0 (unknown, the default) to 10\n"
                 "                 (1..5 right thumb to little finger, 6..10 left)\n"
                 "  --dpi DPI      to-*: resolution of the images an extractor template was made from\n"
                 "                 (default 500); the reader library's images are 500 dpi\n"
                 "  --view N       from-*: the finger view to convert, from 1 (default 1); show: the\n"
                 "                 view to draw\n"
                 "  --as KIND      from-*: what OUT is: record (the reader library's 9456-byte feature\n"
                 "                 record, the default), 404 or 9052 (its templates), extractor (the\n"
                 "                 extractor's 400-byte template) or extractor-short (256 bytes)\n"
                 "  --png PICTURE  show: also draw the minutiae of one FILE (its first view, or --view)\n"
                 "                 at twice the image's size: ridge endings as red circles,\n"
                 "                 bifurcations as blue squares, type other (the reader library's\n"
                 "                 templates keep no type) as green diamonds, each with a stroke\n"
                 "                 pointing in its direction\n"
                 "  --help         show this help and exit\n"
                 "  --version      show the version and exit\n"
                 "  --             end of options: what follows are file names\n"
                 "\n"
                 "The rules of each conversion (coordinates, angle units, types, resolution, the\n"
                 "number of minutiae each template holds) are in kestrix/interchange/README.md.\n"
                 "\n"
                 "Exit codes:\n"
                 "  0  done\n"
                 "  1  a file cannot be read or written, is not a record or template, or cannot be\n"
                 "     converted (the file and the reason are named)\n"
                 "  2  a usage mistake\n";
}

int UsageError(const std::string& message)
{
    std::cerr << kProgram << ": " << message << "\n" << kUsage << "Try '" << kProgram << " --help'.\n";
    return 2;
}

int Failure(const std::string& message)
{
    std::cerr << kProgram << ": " << message << "\n";
    return 1;
}

void Warning(const std::string& path, const std::string& message)
{
    std::cerr << kProgram << ": " << path << ": " << message << "\n";
}

std::optional<std::vector<uint8_t>> ReadFile(const std::string& path, std::string& error)
{
    std::error_code code;
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    if (code) {
        error = "cannot read '" + path + "': " + code.message();
        return std::nullopt;
    }
    if (size > kLargestInput) {
        error = "'" + path + "' has " + std::to_string(size) + " bytes, more than any record or template";
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes;
    if (file) {
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    if (!file || bytes.size() != size) {
        error = "cannot read '" + path + "'";
        return std::nullopt;
    }
    return bytes;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    return static_cast<bool>(file);
}

bool IsExtractorTemplateSize(size_t size)
{
    return size == kExtractorLongTemplate || size == kExtractorShortTemplate;
}

struct Options {
    std::string command;
    std::vector<std::string> files;
    std::optional<int> finger;
    std::optional<int> dpi;
    std::optional<int> view;
    std::optional<std::string> as;
    std::optional<std::string> png;
};

// A whole number from min to max, or none.
std::optional<int> Number(const std::string& text, int min, int max)
{
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int value = std::stoi(text);
    return value >= min && value <= max ? std::optional<int>(value) : std::nullopt;
}

int ToRecord(const Options& options, RecordFormat format)
{
    const std::string& in = options.files[0];
    const std::string& out = options.files[1];
    std::string error;
    const std::optional<std::vector<uint8_t>> bytes = ReadFile(in, error);
    if (!bytes) {
        return Failure(error);
    }
    ViewDescription description;
    description.fingerPosition = static_cast<uint8_t>(options.finger.value_or(0));
    MinutiaeRecord record;
    std::string source;
    if (IsExtractorTemplateSize(bytes->size())) {
        // 500 dpi is 196.85 pixels per centimetre, written 197.
        const auto perCentimetre = static_cast<uint16_t>((options.dpi.value_or(500) * 100 + 127) / 254);
        const ExtractorRecordConversion converted =
            RecordFromExtractorTemplate(*bytes, format, perCentimetre, description);
        if (!converted.record) {
            return Failure(in + ": " + converted.error);
        }
        if (converted.unknownPositions > 0) {
            Warning(in, std::to_string(converted.unknownPositions) +
                            " minutiae left out: the template keeps only that they lie more than 255 pixels from the "
                            "centre");
        }
        record = *converted.record;
        source = "extractor template";
    } else {
        const KitTemplateReading read = ReadKitTemplate(*bytes);
        if (!read.kitTemplate) {
            return Failure(in +
                           ": not a template of the reader library (404, 9052 or 9456 bytes) or of the extractor "
                           "(400 or 256 bytes): " +
                           read.error);
        }
        if (options.dpi && *options.dpi != 500) {
            return UsageError("--dpi: '" + in + "' is a template of the reader library, whose images are 500 dpi");
        }
        if (read.kitTemplate->minutiae.empty()) {
            Warning(in, "the template holds no minutiae");
        }
        record = RecordFromKitTemplate(*read.kitTemplate, format, description);
        source = "reader library " + std::string(KitTemplateName(read.kitTemplate->kind));
    }
    const RecordWriting written = WriteMinutiaeRecord(record);
    if (!written.error.empty()) {
        return Failure(in + ": " + written.error);
    }
    if (!WriteFile(out, written.bytes)) {
        return Failure("cannot write '" + out + "'");
    }
    std::cout << out << ": " << FormatName(format) << " record of " << written.bytes.size() << " bytes, "
              << record.views[0].minutiae.size() << " minutiae, from the " << source << " " << in << "\n";
    return 0;
}

int FromRecord(const Options& options, RecordFormat format)
{
    const std::string& in = options.files[0];
    const std::string& out = options.files[1];
    std::string error;
    const std::optional<std::vector<uint8_t>> bytes = ReadFile(in, error);
    if (!bytes) {
        return Failure(error);
    }
    RecordReading read = ReadMinutiaeRecord(*bytes, format);
    if (!read.record) {
        const std::optional<RecordFormat> other = DetectRecordFormat(*bytes);
        if (other && *other != format) {
            read.error += " (it reads as an " + std::string(FormatName(*other)) + " record)";
        }
        return Failure(in + ": " + read.error);
    }
    const int viewNumber = options.view.value_or(1);
    const size_t view = static_cast<size_t>(viewNumber - 1);
    const std::string as = options.as.value_or("record");
    std::vector<uint8_t> result;
    std::string what;
    if (as == "extractor" || as == "extractor-short") {
        const size_t size = as == "extractor" ? kExtractorLongTemplate : kExtractorShortTemplate;
        const ExtractorTemplateConversion converted = ExtractorTemplateFromRecord(*read.record, view, size);
        if (!converted.error.empty()) {
            return Failure(in + ": " + converted.error);
        }
        if (converted.overLimit > 0) {
            Warning(in, std::to_string(converted.overLimit) + " minutiae left out, farthest from the centre: the " +
                            std::to_string(size) + "-byte template has no room for them");
        }
        if (converted.othersAsEndings > 0) {
            Warning(in, std::to_string(converted.othersAsEndings) + " minutiae of type other stored as ridge endings");
        }
        result = converted.bytes;
        what = "extractor template of " + std::to_string(size) + " bytes";
    } else {
        const KitTemplateKind kind = as == "404"    ? KitTemplateKind::Template404
                                     : as == "9052" ? KitTemplateKind::Template9052
                                                    : KitTemplateKind::FeatureRecord;
        const KitListConversion converted = ListFromRecord(*read.record, view);
        if (!converted.list) {
            return Failure(in + ": " + converted.error);
        }
        if (converted.scaled) {
            Warning(in, "positions scaled from " + std::to_string(read.record->xResolution) + " x " +
                            std::to_string(read.record->yResolution) +
                            " pixels per centimetre to the reader's 197 (500 dpi)");
        }
        if (converted.rowShift != 0 || converted.columnShift != 0) {
            Warning(in, "minutiae moved by " + std::to_string(-converted.columnShift) + " columns and " +
                            std::to_string(-converted.rowShift) + " rows to centre them in the reader's image");
        }
        if (converted.outsideImage > 0) {
            Warning(in, std::to_string(converted.outsideImage) +
                            " minutiae left out: outside the reader's image of 352 x 288 pixels");
        }
        if (converted.overLimit > 0) {
            Warning(in, std::to_string(converted.overLimit) + " minutiae left out: a template holds at most 99");
        }
        const KitTemplateBuilding built = BuildKitTemplate(*converted.list, kind);
        if (!built.error.empty()) {
            return Failure(in + ": " + built.error);
        }
        result = built.bytes;
        what = "reader library " + std::string(KitTemplateName(kind)) + " of " +
               std::to_string(kestrix::Word(*converted.list, 0)) + " minutiae";
    }
    if (!WriteFile(out, result)) {
        return Failure("cannot write '" + out + "'");
    }
    std::cout << out << ": " << what << ", from view " << viewNumber << " of the " << FormatName(format) << " record "
              << in << "\n";
    return 0;
}

// What one file holds, in words, and its minutiae as a record to draw; none when it is
// none of the records or templates (the reason already said).
std::optional<MinutiaeRecord> Show(const std::string& path)
{
    std::string error;
    const std::optional<std::vector<uint8_t>> bytes = ReadFile(path, error);
    if (!bytes) {
        Failure(error);
        return std::nullopt;
    }
    std::cout << "== " << path << "\n";
    if (const std::optional<RecordFormat> format = DetectRecordFormat(*bytes)) {
        RecordReading read = ReadMinutiaeRecord(*bytes, *format);
        if (!read.record) {
            Failure(path + ": " + read.error);
            return std::nullopt;
        }
        std::cout << DescribeRecord(*read.record, bytes->size());
        return std::move(read.record);
    }
    if (bytes->size() >= 4 && (*bytes)[0] == 'F' && (*bytes)[1] == 'M' && (*bytes)[2] == 'R') {
        // Begins like a record whose length field fits neither format: say why as ISO reads it.
        Failure(path + ": " + ReadMinutiaeRecord(*bytes, RecordFormat::Iso).error);
        return std::nullopt;
    }
    if (IsExtractorTemplateSize(bytes->size())) {
        const ExtractorTemplateText text = DescribeExtractorTemplate(*bytes);
        if (!text.error.empty()) {
            Failure(path + ": " + text.error);
            return std::nullopt;
        }
        std::cout << text.text;
        return RecordFromExtractorTemplate(*bytes, RecordFormat::Iso, kReaderPixelsPerCentimetre).record;
    }
    const KitTemplateReading read = ReadKitTemplate(*bytes);
    if (!read.kitTemplate) {
        Failure(path +
                ": not a finger minutiae record, nor a template of the reader library or the extractor: " + read.error);
        return std::nullopt;
    }
    std::cout << DescribeKitTemplate(*read.kitTemplate);
    return RecordFromKitTemplate(*read.kitTemplate, RecordFormat::Iso);
}

int ShowAll(const Options& options)
{
    if (options.png && options.files.size() != 1) {
        return UsageError("--png draws one FILE, not " + std::to_string(options.files.size()));
    }
    bool all = true;
    for (size_t i = 0; i < options.files.size(); ++i) {
        std::cout << (i > 0 ? "\n" : "");
        const std::optional<MinutiaeRecord> shown = Show(options.files[i]);
        all = shown.has_value() && all;
        if (shown && options.png) {
            const size_t view = static_cast<size_t>(options.view.value_or(1) - 1);
            if (view >= shown->views.size()) {
                return Failure(options.files[i] + ": no view " + std::to_string(view + 1) + " to draw, it has " +
                               std::to_string(shown->views.size()));
            }
            if (!kestrix::tools::SavePng(*options.png, kestrix::tools::DrawRecordView(*shown, view))) {
                return Failure("cannot write '" + *options.png + "'");
            }
        }
    }
    return all ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            if (options.command.empty()) {
                options.command = argument;
            } else {
                options.files.push_back(argument);
            }
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            PrintHelp();
            return 0;
        } else if (argument == "--version") {
            const std::string version = GetSDKVersion();
            std::cout << kProgram << " (" << version.substr(0, version.find('\n')) << ")\n";
            return 0;
        } else if (argument == "--finger" || argument == "--dpi" || argument == "--view" || argument == "--as" ||
                   argument == "--png") {
            if (i + 1 >= argc) {
                return UsageError(argument + " needs a value");
            }
            const std::string value = argv[++i];
            if (argument == "--png") {
                options.png = value;
                continue;
            }
            if (argument == "--as") {
                if (value != "record" && value != "404" && value != "9052" && value != "extractor" &&
                    value != "extractor-short") {
                    return UsageError("--as: '" + value + "' is none of record, 404, 9052, extractor, extractor-short");
                }
                options.as = value;
                continue;
            }
            const int max = argument == "--finger" ? 10 : argument == "--dpi" ? 5000 : 255;
            const int min = argument == "--finger" ? 0 : argument == "--dpi" ? 50 : 1;
            const std::optional<int> number = Number(value, min, max);
            if (!number) {
                return UsageError(argument + ": '" + value + "' is not a whole number from " + std::to_string(min) +
                                  " to " + std::to_string(max));
            }
            if (argument == "--finger") {
                options.finger = number;
            } else if (argument == "--dpi") {
                options.dpi = number;
            } else {
                options.view = number;
            }
        } else {
            return UsageError("unknown option '" + argument + "'");
        }
    }
    const std::string& c = options.command;
    const bool toRecord = c == "to-iso" || c == "to-ansi";
    const bool fromRecord = c == "from-iso" || c == "from-ansi";
    if (c.empty()) {
        return UsageError("a command is missing: to-iso, to-ansi, from-iso, from-ansi or show");
    }
    if (!toRecord && !fromRecord && c != "show") {
        return UsageError("unknown command '" + c + "'");
    }
    if ((options.finger || options.dpi) && !toRecord) {
        return UsageError(std::string(options.finger ? "--finger" : "--dpi") + " belongs to to-iso and to-ansi");
    }
    if (options.as && !fromRecord) {
        return UsageError("--as belongs to from-iso and from-ansi");
    }
    if (options.view && !fromRecord && !options.png) {
        return UsageError("--view belongs to from-iso, from-ansi and show --png");
    }
    if (options.png && c != "show") {
        return UsageError("--png belongs to show");
    }
    if (c == "show") {
        if (options.files.empty()) {
            return UsageError("show: FILE is missing");
        }
        return ShowAll(options);
    }
    const char* inName = toRecord ? "TEMPLATE" : "RECORD";
    if (options.files.size() < 2) {
        return UsageError(c + ": " + (options.files.empty() ? std::string(inName) + " and OUT are" : "OUT is") +
                          " missing");
    }
    if (options.files.size() > 2) {
        return UsageError(c + ": '" + options.files[2] + "' is one argument too many");
    }
    const RecordFormat format = c.ends_with("iso") ? RecordFormat::Iso : RecordFormat::Ansi;
    return toRecord ? ToRecord(options, format) : FromRecord(options, format);
}
