// torvik-pack: builds, lists and restores the compressed packages that deployments store
// in the binaries database.
//
//   torvik-pack create [--level fastest|none|default|max] [--max-size BYTES] [--title TEXT]
//                      PACKAGE FILE|FOLDER...
//   torvik-pack list PACKAGE
//   torvik-pack restore [--full-paths] [--mode all|no-overwrite|newer|existing|existing-newer]
//                       PACKAGE FOLDER
//
// A file is stored as "C:\<name>", a folder's files as "C:\<folder>\<path>\<name>", so
// that a restore with full paths rebuilds the folder and one without puts every file in
// the target folder. Progress goes to standard error as a line that updates.
//
// Exit codes: 0 done; 1 the work failed (the reason is on standard error); 2 wrong
// command line (torvik-pack --help, torvik-pack COMMAND --help).

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/cli/command_line.h"
#include "common/updater_error.h"
#include "package/compactador.h"
#include "package/dos_date.h"
#include "package/entry_paths.h"
#include "package/package_errors.h"
#include "package/package_listing.h"
#include "package/package_reader.h"
#include "package/package_writer.h"
#include "package/platform/package_files.h"

namespace {

namespace fs = std::filesystem;
using torvik::TCompactador;

enum ExitCode { kDone = 0, kFailed = 1 };

const kit::cli::Program kProgram{
    .name = "torvik-pack",
    .summary =
        "Builds, lists and restores the compressed packages that deployments store in the binaries\n"
        "database. A file is stored as \"C:\\<name>\", a folder's files as \"C:\\<folder>\\<path>\\<name>\",\n"
        "so that a restore with full paths rebuilds the folder and one without puts every file in the\n"
        "target folder. Progress goes to standard error as a line that updates.",
    .commands =
        {
            {.name = "create",
             .summary = "Packs files and folders (folders walked in name order) into PACKAGE, in volumes\n"
                        "PACKAGE.002, ... when --max-size is given.",
             .arguments = {{"PACKAGE", "the package to write"},
                           {"FILE|FOLDER", "what to pack", kit::cli::Arity::OneOrMore}},
             .options = {{"--level", "LEVEL", "compression", {"fastest", "none", "default", "max"}},
                         {"--max-size", "BYTES", "largest volume, K and M suffixes allowed, 64K to 2147483647"},
                         {"--title", "TEXT", "the package's title"}}},
            {.name = "list",
             .summary = "Prints date, size and name of each entry, and checks every chunk.",
             .arguments = {{"PACKAGE", "the package (further volumes are taken from beside it)"}}},
            {.name = "restore",
             .summary = "Restores the package's files into FOLDER; further volumes are taken from beside it.",
             .arguments = {{"PACKAGE", "the package"}, {"FOLDER", "the target folder"}},
             .options = {{"--full-paths", {}, "rebuild the stored folders below FOLDER"},
                         {"--mode",
                          "MODE",
                          "which files are written",
                          {"all", "no-overwrite", "newer", "existing", "existing-newer"}}}},
        },
    .exitCodes = {{kDone, "done"}, {kFailed, "the work failed (the reason is on standard error)"}},
};

int Failure(const std::string& message)
{
    std::fprintf(stderr, "torvik-pack: %s\n", message.c_str());
    return kFailed;
}

// Nothing reaches the user through boxes: the tool sets a handler for every event.
class ConsoleUser : public torvik::UserInteraction {
public:
    void ShowError(const std::string& text) override { std::fprintf(stderr, "torvik-pack: %s\n", text.c_str()); }
    void ShowInformation(const std::string& text) override { std::fprintf(stderr, "torvik-pack: %s\n", text.c_str()); }
    bool AskYesNo(const std::string&) override { return false; }
    bool AskOkCancel(const std::string&) override { return false; }
};

// One line on standard error, rewritten as the percentage or the file changes.
class ProgressLine {
public:
    void Show(const std::string& file, int percent)
    {
        if (percent == percent_ && (file.empty() || file == file_)) {
            return;
        }
        percent_ = percent;
        if (!file.empty()) {
            file_ = file;
        }
        std::string shown = file_;
        if (shown.size() > 60) {
            shown = "..." + shown.substr(shown.size() - 57);
        }
        std::fprintf(stderr, "\r%3d%% %-60s", percent, shown.c_str());
        std::fflush(stderr);
        shown_ = true;
    }
    void End()
    {
        if (shown_) {
            std::fputc('\n', stderr);
            shown_ = false;
        }
    }

private:
    int percent_ = -1;
    std::string file_;
    bool shown_ = false;
};

std::optional<int64_t> ParseSize(const std::string& text)
{
    if (text.empty()) {
        return std::nullopt;
    }
    int64_t factor = 1;
    std::string digits = text;
    switch (digits.back()) {
        case 'k':
        case 'K':
            factor = 1024;
            digits.pop_back();
            break;
        case 'm':
        case 'M':
            factor = 1024 * 1024;
            digits.pop_back();
            break;
        default:
            break;
    }
    if (digits.empty() || digits.size() > 10 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) {
        return std::nullopt;
    }
    return std::stoll(digits) * factor;
}

std::string WindowsPath(const fs::path& relative)
{
    std::string name;
    for (const auto& part : relative) {
        if (!name.empty()) {
            name += '\\';
        }
        name += part.string();
    }
    return name;
}

// The files of the arguments with the names they are stored under, folders walked in
// name order.
bool CollectFiles(const std::vector<std::string>& arguments, std::vector<torvik::BackupFile>& files)
{
    std::set<std::string> names;
    const auto add = [&](const fs::path& source, const std::string& name) {
        const std::string stored = "C:\\" + name;
        if (!names.insert(stored).second) {
            std::fprintf(stderr, "torvik-pack: two files would be stored as %s\n", stored.c_str());
            return false;
        }
        files.push_back({source.string(), stored});
        return true;
    };
    for (const std::string& argument : arguments) {
        std::error_code error;
        const fs::file_status status = fs::status(argument, error);
        if (error || !fs::exists(status)) {
            std::fprintf(stderr, "torvik-pack: %s: no such file or folder\n", argument.c_str());
            return false;
        }
        const fs::path base = fs::weakly_canonical(argument, error).filename();
        if (fs::is_regular_file(status)) {
            if (!add(argument, base.string())) {
                return false;
            }
            continue;
        }
        if (!fs::is_directory(status)) {
            std::fprintf(stderr, "torvik-pack: %s: not a file or folder\n", argument.c_str());
            return false;
        }
        std::vector<fs::path> found;
        for (fs::recursive_directory_iterator it(argument, error), end; !error && it != end; it.increment(error)) {
            if (it->is_regular_file(error)) {
                found.push_back(it->path());
            } else if (!it->is_directory(error)) {
                std::fprintf(stderr, "torvik-pack: %s: skipped, not a regular file\n", it->path().c_str());
            }
        }
        if (error) {
            std::fprintf(stderr, "torvik-pack: %s: %s\n", argument.c_str(), error.message().c_str());
            return false;
        }
        std::sort(found.begin(), found.end());
        for (const fs::path& file : found) {
            const fs::path inside = fs::relative(file, argument, error);
            if (!add(file, WindowsPath(base.empty() ? inside : base / inside))) {
                return false;
            }
        }
    }
    return true;
}

void ReportTo(TCompactador& packer, ProgressLine& progress)
{
    packer.OnProgress = [&progress](TCompactador&, const std::string& file, torvik::TPercentage percent, bool&) {
        progress.Show(file, percent);
    };
    packer.OnError = [&progress](TCompactador& sender, int, const std::string& text) {
        progress.End();
        const std::string& detail = sender.ErrorDetail();
        std::fprintf(stderr, "torvik-pack: %s%s%s\n", text.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    };
}

int Create(kit::cli::CommandLine& line)
{
    ConsoleUser user;
    TCompactador packer(user);
    if (const auto level = line.Value("--level")) {
        static const std::map<std::string, torvik::TCompressionLevel> kLevels = {{"fastest", torvik::clFastest},
                                                                                 {"none", torvik::clNone},
                                                                                 {"default", torvik::clDefault},
                                                                                 {"max", torvik::clMax}};
        packer.SetCompressionLevel(kLevels.at(*level));
    }
    if (const auto size = line.Value("--max-size")) {
        const auto bytes = ParseSize(*size);
        if (!bytes || *bytes < torvik::package::kMinVolumeSize || *bytes > INT32_MAX) {
            return line.UsageError("--max-size: '" + *size +
                                   "' is not a number of bytes (K and M suffixes allowed) from 64K to 2147483647");
        }
        packer.SetMaxSize(static_cast<int32_t>(*bytes));
    }
    if (const auto title = line.Value("--title")) {
        packer.SetBackupTitle(*title);
    }
    const std::vector<std::string>& operands = line.Operands();
    const std::string package = operands.front();
    std::vector<torvik::BackupFile> files;
    if (!CollectFiles({operands.begin() + 1, operands.end()}, files)) {
        return kFailed;
    }
    ProgressLine progress;
    ReportTo(packer, progress);
    const bool packed = packer.Backup(package, files);
    progress.End();
    if (!packed) {
        return kFailed;
    }
    std::fprintf(stderr, "torvik-pack: %zu files packed into %s\n", files.size(), package.c_str());
    return kDone;
}

int List(const kit::cli::CommandLine& line)
{
    try {
        const auto listing = torvik::package::ListPackage(line.Operands().front());
        uint64_t size = 0;
        uint64_t packed = 0;
        for (const auto& entry : listing.entries) {
            std::printf("%s %12" PRIu64 "  %s\n", torvik::package::FormatDosDateTime(entry.date).c_str(), entry.size,
                        entry.name.c_str());
            size += entry.size;
            packed += entry.packedSize;
        }
        std::printf("%zu files, %" PRIu64 " bytes, %" PRIu64 " packed, %zu volume%s\n", listing.entries.size(), size,
                    packed, listing.volumes.size(), listing.volumes.size() == 1 ? "" : "s");
    } catch (const torvik::package::PackageError& error) {
        return Failure(std::string(error.what()) + (error.Detail().empty() ? "" : ": " + error.Detail()));
    } catch (const torvik::UpdaterError& error) {
        return Failure(error.what());
    }
    return kDone;
}

int Restore(const kit::cli::CommandLine& line)
{
    ConsoleUser user;
    TCompactador packer(user);
    if (const auto mode = line.Value("--mode")) {
        static const std::map<std::string, torvik::TRestoreMode> kModes = {{"all", torvik::rmAll},
                                                                           {"no-overwrite", torvik::rmNoOverwrite},
                                                                           {"newer", torvik::rmNewer},
                                                                           {"existing", torvik::rmExisting},
                                                                           {"existing-newer", torvik::rmExistingNewer}};
        packer.SetRestoreMode(kModes.at(*mode));
    }
    const std::string package = line.Operands()[0];
    const std::string folder = line.Operands()[1];
    if (!kit::NonFolderExists(package)) {
        return Failure(package + ": no such file");
    }
    ProgressLine progress;
    ReportTo(packer, progress);
    bool volumeMissing = false;
    packer.OnNeedDisk = [&](TCompactador&, uint16_t disk, bool& continueWork) {
        // The volumes lie beside the package; there is nobody to insert a disk.
        const std::string volume = torvik::package::VolumeFileName(package, torvik::package::VolumeDigits(disk));
        if (!kit::NonFolderExists(volume)) {
            progress.End();
            std::fprintf(stderr, "torvik-pack: volume %s is missing\n", volume.c_str());
            volumeMissing = true;
            continueWork = false;
        }
    };
    bool restored = false;
    try {
        restored = packer.Restore(package, folder, line.Has("--full-paths"));
    } catch (const torvik::UpdaterError& error) {
        progress.End();
        return Failure(error.what());
    }
    progress.End();
    if (!restored) {
        if (!volumeMissing && packer.ErrorCode() == 0) {
            std::fprintf(stderr, "torvik-pack: restore stopped\n");
        }
        return kFailed;
    }
    std::fprintf(stderr, "torvik-pack: %d files restored into %s\n", packer.FilesRestored(), folder.c_str());
    return kDone;
}

}  // namespace

int main(int argc, char** argv)
{
    kit::cli::CommandLine line(kProgram, argc, argv);
    if (line.Finished()) {
        return line.ExitCode();
    }
    if (line.CommandName() == "create") {
        return Create(line);
    }
    if (line.CommandName() == "list") {
        return List(line);
    }
    return Restore(line);
}
