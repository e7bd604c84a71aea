// kestrix-convert: templates of the reader library and of the extractor to and from the
// finger minutiae records other systems read (ISO/IEC 19794-2, ANSI INCITS 378), and a
// readable dump of any of them, with a picture of its minutiae on request.
//
//     kestrix-convert to-iso|to-ansi [--finger N] [--dpi DPI] [--] TEMPLATE OUT
//     kestrix-convert from-iso|from-ansi [--view N] [--as KIND] [--] RECORD OUT
//     kestrix-convert show [--png PICTURE.png] [--view N] [--] FILE...
//
// Exit codes: 0 done; 1 a file cannot be read or written, is not what it must be, or
// cannot be converted (the file and the reason named); 2 a usage mistake.

#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes/byte_order.h"
#include "base/cli/command_line.h"
#include "base/image/image_files.h"
#include "base/platform/files.h"
#include "core/template_words.h"
#include "kestrix/interchange/extractor_conversion.h"
#include "kestrix/interchange/kit_conversion.h"
#include "kestrix/interchange/kit_templates.h"
#include "kestrix/interchange/record_description.h"
#include "kestrix/interchange/record_reader.h"
#include "kestrix/interchange/record_writer.h"
#include "tools/record_picture.h"

namespace {

using namespace kestrix::interchange;
using kit::cli::Arity;
using kit::cli::CommandLine;

// Converts between the reader library's and the extractor's templates and the two finger minutiae
// record formats, and prints what a file holds. main picks the command: to-iso and to-ansi go to
// ToRecord, from-iso and from-ansi to FromRecord, and show to ShowAll. ToRecord tells the input's
// kind by its size and goes through a MinutiaeRecord that WriteMinutiaeRecord serialises.
// FromRecord reads one view and hands it to AsReaderTemplate or AsExtractorTemplate. Every helper
// reports failures through the shared CommandLine and returns its exit code or an empty optional,
// so the caller only passes it on.
constexpr std::string_view kToRecordNotes =
    "TEMPLATE is a template of the reader library (a 404 or 9052 template, or a 9456-byte feature\n"
    "record) or an encrypted template of the extractor (400 or 256 bytes), told apart by its size.\n"
    "The rules of the conversion are in kestrix/interchange/README.md.";
constexpr std::string_view kFromRecordNotes =
    "What was scaled, moved or left out on the way is said on standard error; the output is\n"
    "still written. The rules of the conversion are in kestrix/interchange/README.md.";

// Shared by to-iso and to-ansi. ToRecord reads --finger first and reads --dpi only when --finger
// parsed, so the first bad option is the one reported.
const std::vector<kit::cli::Option> kToRecordOptions = {
    {"--finger", "N",
     "finger position of the view: 0 unknown (the default), 1..5 right thumb to little finger, 6..10 left"},
    {"--dpi", "DPI",
     "resolution of the images an extractor template was made from (default 500; the reader\n"
     "                   library's images are 500 dpi)"},
};
// The --as choices are limited to the listed words, which is why FromRecord can treat anything
// other than "extractor", "extractor-short", "404" or "9052" as the feature record.
const std::vector<kit::cli::Option> kFromRecordOptions = {
    {"--view", "N", "the finger view to convert, from 1 (default 1)"},
    {"--as",
     "KIND",
     "what OUT is: the reader library's feature record (the default), 404 or 9052 template,\n"
     "                   or the extractor's 400-byte or 256-byte template",
     {"record", "404", "9052", "extractor", "extractor-short"}},
};

// The five command names are the only ones main can receive. It tells them apart by the "show"
// name, the "iso" suffix and the "to-" prefix, so a new command must fit that scheme or main must
// change.
const kit::cli::Program kProgram{
    .name = "kestrix-convert",
    .summary =
        "Converts fingerprint templates of the reader library and of the extractor to and from the\n"
        "finger minutiae records of ISO/IEC 19794-2 (2005) and ANSI INCITS 378 (2004), the formats other\n"
        "matchers and public data sets use, and shows any of them in words and as a picture.",
    .commands =
        {
            {.name = "to-iso",
             .summary = "An ISO/IEC 19794-2 record of one finger view from a template.",
             .arguments = {{"TEMPLATE", "the template"}, {"OUT", "the file that receives the record"}},
             .options = kToRecordOptions,
             .notes = kToRecordNotes},
            {.name = "to-ansi",
             .summary = "An ANSI INCITS 378 record of one finger view from a template.",
             .arguments = {{"TEMPLATE", "the template"}, {"OUT", "the file that receives the record"}},
             .options = kToRecordOptions,
             .notes = kToRecordNotes},
            {.name = "from-iso",
             .summary = "A template of one finger view of an ISO/IEC 19794-2 record.",
             .arguments = {{"RECORD", "the record"}, {"OUT", "the file that receives the template"}},
             .options = kFromRecordOptions,
             .notes = kFromRecordNotes},
            {.name = "from-ansi",
             .summary = "A template of one finger view of an ANSI INCITS 378 record.",
             .arguments = {{"RECORD", "the record"}, {"OUT", "the file that receives the template"}},
             .options = kFromRecordOptions,
             .notes = kFromRecordNotes},
            {.name = "show",
             .summary = "What each FILE holds, in words: a record of either format or a template of either library,\n"
                        "found out from its contents.",
             .arguments = {{"FILE", "a record or template", Arity::OneOrMore}},
             .options = {{"--png", "PICTURE.png", "also draw the minutiae of one FILE"},
                         {"--view", "N", "the view to draw (default 1)"}},
             .notes = "The picture shows the view at twice its image's size (at most 2048 pixels a side): ridge\n"
                      "endings as red circles, bifurcations as blue squares, type other (the reader library's\n"
                      "templates keep no type) as green diamonds, each with a stroke pointing in its direction."},
        },
    .exitCodes = {{0, "done"},
                  {1,
                   "a file cannot be read or written, is not a record or template, or cannot be converted\n"
                   "     (the file and the reason are named)"}},
};

// Reads at most kLargestRecordFile bytes, which caps every input, templates included. It reports
// the reason on the command line and returns none, so callers only map that to kExitFailure.
std::optional<std::vector<uint8_t>> ReadInput(const CommandLine& line, const std::string& path)
{
    const kit::FileRead read = kit::ReadWholeFile(path, kLargestRecordFile);
    if (read.status != kit::ReadStatus::Read) {
        line.Failure("cannot read '" + path + "': " + kit::DescribeRead(read, kLargestRecordFile));
        return std::nullopt;
    }
    const std::span<const uint8_t> bytes = kit::AsBytes(read.bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Returns 0 on success, otherwise whatever line.Failure returns after naming the path and the
// errno text. Callers pass any non-zero value straight out as the exit code.
int WriteOutput(const CommandLine& line, const std::string& path, const std::vector<uint8_t>& bytes)
{
    const int error =
        kit::WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return error == 0 ? 0 : line.Failure("cannot write '" + path + "': " + std::strerror(error));
}

void Warning(const CommandLine& line, const std::string& path, const std::string& message)
{
    line.Warning(path + ": " + message);
}

// The extractor's two template sizes are the only way ToRecord and Show recognise an extractor
// template. Such a file is never tried as a reader library template.
bool IsExtractorTemplateSize(size_t size)
{
    return size == kExtractorLongTemplate || size == kExtractorShortTemplate;
}

// Builds the record in memory and writes OUT only after serialising succeeds, so a failing
// conversion leaves OUT untouched. The chained Number calls return none as soon as one option is
// bad, and ExitCode then carries that usage error.
int ToRecord(CommandLine& line, RecordFormat format)
{
    const std::string& in = line.Operands()[0];
    const std::string& out = line.Operands()[1];
    const std::optional<int> finger = line.Number("--finger", 0, kMaxFingerPosition, 0);
    const std::optional<int> dpi = finger ? line.Number("--dpi", 50, 5000, 500) : std::nullopt;
    if (!dpi) {
        return line.ExitCode();
    }
    const std::optional<std::vector<uint8_t>> bytes = ReadInput(line, in);
    if (!bytes) {
        return kit::cli::kExitFailure;
    }
    ViewDescription description;
    // Narrowing is safe because Number already limited the value to 0..kMaxFingerPosition.
    description.fingerPosition = static_cast<uint8_t>(*finger);
    MinutiaeRecord record;
    std::string source;
    if (IsExtractorTemplateSize(bytes->size())) {
        // 500 dpi is 196.85 pixels per centimetre, written 197.
        const auto perCentimetre = static_cast<uint16_t>((*dpi * 100 + 127) / 254);
        const ExtractorRecordConversion converted =
            RecordFromExtractorTemplate(*bytes, format, perCentimetre, description);
        if (!converted.record) {
            return line.Failure(in + ": " + converted.error);
        }
        // Dropped minutiae only warrant a warning; the record is still written with the rest.
        if (converted.unknownPositions > 0) {
            Warning(
                line, in,
                std::to_string(converted.unknownPositions) +
                    " minutiae left out: the template keeps only that they lie more than 255 pixels from the centre");
        }
        record = *converted.record;
        source = "extractor template";
    } else {
        const KitTemplateReading read = ReadKitTemplate(*bytes);
        if (!read.kitTemplate) {
            return line.Failure(in +
                                ": not a template of the reader library (404, 9052 or 9456 bytes) or of the extractor "
                                "(400 or 256 bytes): " +
                                read.error);
        }
        // A usage error rather than a file failure, because the input is fine and only the option
        // contradicts it. It is checked after reading, since only the file's kind shows whether
        // --dpi applies.
        if (*dpi != 500) {
            return line.UsageError("--dpi: '" + in + "' is a template of the reader library, whose images are 500 dpi");
        }
        // An empty template still converts; the warning is all that flags it.
        if (read.kitTemplate->minutiae.empty()) {
            Warning(line, in, "the template holds no minutiae");
        }
        record = RecordFromKitTemplate(*read.kitTemplate, format, description);
        source = "reader library " + std::string(KitTemplateName(read.kitTemplate->kind));
    }
    const RecordWriting written = WriteMinutiaeRecord(record);
    if (!written.error.empty()) {
        return line.Failure(in + ": " + written.error);
    }
    if (const int result = WriteOutput(line, out, written.bytes); result != 0) {
        return result;
    }
    // Reports views[0] because both conversions above build a record from a single view.
    std::cout << out << ": " << FormatName(format) << " record of " << written.bytes.size() << " bytes, "
              << record.views[0].minutiae.size() << " minutiae, from the " << source << " " << in << "\n";
    return 0;
}

// The view as one of the reader library's templates, with what the conversion changed
// said on standard error.
std::optional<std::vector<uint8_t>> AsReaderTemplate(const CommandLine& line, const std::string& in,
                                                     const MinutiaeRecord& record, size_t view, KitTemplateKind kind,
                                                     std::string& what)
{
    // The conversion reports what it changed as counts and flags rather than failing. Each change
    // becomes one warning, and only a missing list or a build error stops the output.
    const KitListConversion converted = ListFromRecord(record, view);
    if (!converted.list) {
        line.Failure(in + ": " + converted.error);
        return std::nullopt;
    }
    if (converted.scaled) {
        Warning(line, in,
                "positions scaled from " + std::to_string(record.xResolution) + " x " +
                    std::to_string(record.yResolution) + " pixels per centimetre to the reader's 197 (500 dpi)");
    }
    // The shifts are negated for the message, so it states the movement applied to the minutiae
    // rather than the stored shift.
    if (converted.rowShift != 0 || converted.columnShift != 0) {
        Warning(line, in,
                "minutiae moved by " + std::to_string(-converted.columnShift) + " columns and " +
                    std::to_string(-converted.rowShift) + " rows to centre them in the reader's image");
    }
    if (converted.outsideImage > 0) {
        Warning(line, in,
                std::to_string(converted.outsideImage) +
                    " minutiae left out: outside the reader's image of 352 x 288 pixels");
    }
    if (converted.overLimit > 0) {
        Warning(line, in, std::to_string(converted.overLimit) + " minutiae left out: a template holds at most 99");
    }
    const KitTemplateBuilding built = BuildKitTemplate(*converted.list, kind);
    if (!built.error.empty()) {
        line.Failure(in + ": " + built.error);
        return std::nullopt;
    }
    // The minutia count shown is the first word of the converted list, taken after the limits
    // above have already dropped minutiae.
    what = "reader library " + std::string(KitTemplateName(kind)) + " of " +
           std::to_string(kestrix::Word(*converted.list, 0)) + " minutiae";
    return built.bytes;
}

// The view as one of the extractor's templates.
std::optional<std::vector<uint8_t>> AsExtractorTemplate(const CommandLine& line, const std::string& in,
                                                        const MinutiaeRecord& record, size_t view, size_t size,
                                                        std::string& what)
{
    // Failure is signalled by a non-empty error string, not by an empty result. The bytes are
    // trusted only after that check.
    const ExtractorTemplateConversion converted = ExtractorTemplateFromRecord(record, view, size);
    if (!converted.error.empty()) {
        line.Failure(in + ": " + converted.error);
        return std::nullopt;
    }
    if (converted.overLimit > 0) {
        Warning(line, in,
                std::to_string(converted.overLimit) + " minutiae left out, farthest from the centre: the " +
                    std::to_string(size) + "-byte template has no room for them");
    }
    if (converted.othersAsEndings > 0) {
        Warning(line, in,
                std::to_string(converted.othersAsEndings) + " minutiae of type other stored as ridge endings");
    }
    what = "extractor template of " + std::to_string(size) + " bytes";
    return converted.bytes;
}

// The view is parsed before the file is read, so a bad --view is a usage error even when RECORD is
// also unreadable.
int FromRecord(CommandLine& line, RecordFormat format)
{
    const std::string& in = line.Operands()[0];
    const std::string& out = line.Operands()[1];
    const std::optional<int> viewNumber = line.Number("--view", 1, static_cast<int>(kMaxViews), 1);
    if (!viewNumber) {
        return line.ExitCode();
    }
    const std::string as = line.ValueOr("--as", "record");
    const std::optional<std::vector<uint8_t>> bytes = ReadInput(line, in);
    if (!bytes) {
        return kit::cli::kExitFailure;
    }
    RecordReading read = ReadMinutiaeRecord(*bytes, format);
    if (!read.record) {
        // When the record fails under the requested format but reads as the other one, the message
        // adds that hint. Reading an ANSI file with from-iso thus points the user at from-ansi.
        const std::optional<RecordFormat> other = DetectRecordFormat(*bytes);
        if (other && *other != format) {
            read.error += " (it reads as an " + std::string(FormatName(*other)) + " record)";
        }
        return line.Failure(in + ": " + read.error);
    }
    // Converts the 1-based --view to an index. Number guarantees it is at least 1, so this never
    // wraps. Whether the record has that many views is left to the conversion, which reports it.
    const size_t view = static_cast<size_t>(*viewNumber - 1);
    std::string what;
    const std::optional<std::vector<uint8_t>> result =
        as == "extractor" || as == "extractor-short"
            ? AsExtractorTemplate(line, in, *read.record, view,
                                  as == "extractor" ? kExtractorLongTemplate : kExtractorShortTemplate, what)
            : AsReaderTemplate(line, in, *read.record, view,
                               as == "404"    ? KitTemplateKind::Template404
                               : as == "9052" ? KitTemplateKind::Template9052
                                              : KitTemplateKind::FeatureRecord,
                               what);
    // The helpers have already reported their failure, so only the exit code is returned here.
    if (!result) {
        return kit::cli::kExitFailure;
    }
    if (const int written = WriteOutput(line, out, *result); written != 0) {
        return written;
    }
    std::cout << out << ": " << what << ", from view " << *viewNumber << " of the " << FormatName(format) << " record "
              << in << "\n";
    return 0;
}

// What one file holds, in words, and its minutiae as a record to draw; none when it is
// none of the records or templates (the reason already said).
std::optional<MinutiaeRecord> Show(const CommandLine& line, const std::string& path)
{
    // The order of the tests matters. Record detection comes first, so a file of an extractor
    // template's size that still reads as a record is shown as a record. The extractor size test
    // comes before the reader library attempt, which serves as the catch-all.
    const std::optional<std::vector<uint8_t>> bytes = ReadInput(line, path);
    if (!bytes) {
        return std::nullopt;
    }
    std::cout << "== " << path << "\n";
    if (const std::optional<RecordFormat> format = DetectRecordFormat(*bytes)) {
        RecordReading read = ReadMinutiaeRecord(*bytes, *format);
        if (!read.record) {
            line.Failure(path + ": " + read.error);
            return std::nullopt;
        }
        std::cout << DescribeRecord(*read.record, bytes->size());
        // Moves the record out so the caller can draw it without another read.
        return std::move(read.record);
    }
    // "FMR" opens a record that DetectRecordFormat rejected. Reporting ISO's reading error here
    // gives a precise reason instead of falling through to the generic "not a template" message.
    if (bytes->size() >= 4 && (*bytes)[0] == 'F' && (*bytes)[1] == 'M' && (*bytes)[2] == 'R') {
        // Begins like a record whose length field fits neither format: say why as ISO reads it.
        line.Failure(path + ": " + ReadMinutiaeRecord(*bytes, RecordFormat::Iso).error);
        return std::nullopt;
    }
    if (IsExtractorTemplateSize(bytes->size())) {
        const ExtractorTemplateText text = DescribeExtractorTemplate(*bytes);
        if (!text.error.empty()) {
            line.Failure(path + ": " + text.error);
            return std::nullopt;
        }
        std::cout << text.text;
        // The extractor template is shown at the reader library's resolution in an ISO record only
        // so that it can be drawn. Its printed description comes from DescribeExtractorTemplate,
        // not from this record.
        return RecordFromExtractorTemplate(*bytes, RecordFormat::Iso, kReaderPixelsPerCentimetre).record;
    }
    const KitTemplateReading read = ReadKitTemplate(*bytes);
    if (!read.kitTemplate) {
        line.Failure(path + ": not a finger minutiae record, nor a template of the reader library or the extractor: " +
                     read.error);
        return std::nullopt;
    }
    std::cout << DescribeKitTemplate(*read.kitTemplate);
    return RecordFromKitTemplate(*read.kitTemplate, RecordFormat::Iso);
}

// The option checks come before any file is read. --png needs exactly one FILE, and --view is
// refused without --png. Each file is still shown after another one fails, and the exit code is 1
// if any failed.
int ShowAll(CommandLine& line)
{
    const std::optional<std::string> png = line.Value("--png");
    const std::vector<std::string>& files = line.Operands();
    if (png && files.size() != 1) {
        return line.UsageError("--png draws one FILE, not " + std::to_string(files.size()));
    }
    if (!png && line.Has("--view")) {
        return line.UsageError("--view chooses the view --png draws");
    }
    const std::optional<int> viewNumber = line.Number("--view", 1, static_cast<int>(kMaxViews), 1);
    if (!viewNumber) {
        return line.ExitCode();
    }
    bool all = true;
    for (size_t i = 0; i < files.size(); ++i) {
        std::cout << (i > 0 ? "\n" : "");
        const std::optional<MinutiaeRecord> shown = Show(line, files[i]);
        // Show runs on its own line before the combination, so a failing file never stops the
        // later ones from being shown.
        all = shown.has_value() && all;
        if (shown && png) {
            const size_t view = static_cast<size_t>(*viewNumber - 1);
            // Only reachable with --png, which allows a single file, so returning at once skips no
            // other file.
            if (view >= shown->views.size()) {
                return line.Failure(files[i] + ": no view " + std::to_string(view + 1) + " to draw, it has " +
                                    std::to_string(shown->views.size()));
            }
            if (const int error = kit::SaveImage(*png, kestrix::tools::DrawRecordView(*shown, view)); error != 0) {
                return line.Failure("cannot write '" + *png + "': " + std::strerror(error));
            }
        }
    }
    return all ? 0 : kit::cli::kExitFailure;
}

}  // namespace

int main(int argc, char** argv)
{
    CommandLine line(kProgram, argc, argv);
    if (line.Finished()) {
        return line.ExitCode();
    }
    const std::string_view command = line.CommandName();
    if (command == "show") {
        return ShowAll(line);
    }
    // Every command other than "show" ends in "iso" or "ansi" and starts with "to-" or "from-", so
    // these two tests cover all four conversions.
    const RecordFormat format = command.ends_with("iso") ? RecordFormat::Iso : RecordFormat::Ansi;
    return command.starts_with("to-") ? ToRecord(line, format) : FromRecord(line, format);
}
