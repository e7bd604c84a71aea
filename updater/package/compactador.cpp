/*
 * Restores the entries of a package into files and writes packages from files. Restore reads the
 * header, then RestoreEntries walks the entries: RestoreEntry chooses a path, asks the handlers,
 * and opens the file as the run's pending file; ExtractIntoPending decodes the entry's block into
 * it through ExtractBlock. A pending file is committed by FinishPending only when the next entry
 * start is not a volume change, and ChangeVolume opens the next volume and keeps writing into the
 * same pending file. The members errorCode_, continue_, bytesWritten_ and currentFile_ are shared
 * by every step, and EndRun turns them into the result and the report. Backup feeds the files to a
 * PackageWriter, with a callback that counts bytes and can stop the work.
 */
#include "package/compactador.h"

#include <filesystem>
#include <limits>
#include <optional>

#include "common/text.h"
#include "package/dos_date.h"
#include "package/entry_paths.h"
#include "package/package_errors.h"
#include "package/package_format.h"
#include "package/package_reader.h"
#include "package/package_writer.h"
#include "package/platform/package_files.h"
#include "package/platform/pending_messages.h"

namespace torvik {

using namespace package;

namespace {

constexpr const char* kVolumePrompt = "Please insert disk %s and click OK to continue.";

// Replaces the first "%s" of the prompt with the disk, so disk 2 gives "Please insert disk 2 and
// click OK to continue.".
std::string VolumePrompt(const std::string& disk)
{
    std::string text = kVolumePrompt;
    text.replace(text.find("%s"), 2, disk);
    return text;
}

// clFastest, and any value outside the enum, falls through to level 1.
int ZlibLevel(TCompressionLevel level)
{
    switch (level) {
        case clNone:
            return 0;
        case clDefault:
            return 6;
        case clMax:
            return 9;
        case clFastest:
            break;
    }
    return 1;
}

// Busy from the header's read to the end of the work, whichever way the work ends.
class BusyScope {
public:
    // The destructor clears the flag on every way out of a run, exceptions included, so a throwing
    // header read cannot leave the object busy.
    explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
    ~BusyScope() { busy_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& busy_;
};

}  // namespace

// A restored file whose data is complete so far. It takes its place when the next entry
// shows that no continuation follows in another volume.
struct TCompactador::PendingFile {
    std::unique_ptr<OutputFile> file;
    std::string path;
    int32_t date = 0;
};

struct TCompactador::Run {
    std::string packageFile;
    std::string target;  // "" or ending with '/'
    bool fromStream = false;
    // Not owned: it points either to the stream handed over with SetSourceStream or to volume, and
    // is null after a volume change is cancelled.
    PackageStream* source = nullptr;
    std::unique_ptr<InputFile> volume;
    int disk = 0;  // number of the volume being read; the package file counts as 0
    std::optional<PendingFile> pending;
};

// Until SetMessagePump replaces it, ProcessPendingMessages is called once per chunk read or
// packed.
TCompactador::TCompactador(UserInteraction& user) : user_(user), pump_(ProcessPendingMessages) {}

TCompactador::~TCompactador() = default;

void TCompactador::SetBackupMode(TBackupMode mode)
{
    backupMode_ = mode;
    // Incremental mode turns the archive flag on; going back to bmAll leaves the flag as it was.
    if (mode == bmIncremental) {
        setArchiveFlag_ = true;
    }
}

std::string TCompactador::ErrorText(int code)
{
    return std::string(package::ErrorText(code));
}

void TCompactador::ReportError(int code)
{
    const std::string text = ErrorText(code);
    if (OnError) {
        OnError(*this, code, text);
    } else {
        user_.ShowError(text);
    }
}

TPercentage TCompactador::Percentage() const
{
    // A header without a total gives no measure of progress until the end.
    if (total_ <= 0 || bytesWritten_ <= 0) {
        return 0;
    }
    const auto total = static_cast<uint64_t>(total_);
    const auto done = static_cast<uint64_t>(bytesWritten_);
    if (done >= total) {
        return 100;
    }
    // Rounded to the nearest integer, a half to the even neighbour.
    uint64_t percent = done * 100 / total;
    // Worked example: done 3, total 8 gives 37 with a rest of 4; twice the rest is 8, which equals
    // the total, and 37 is odd, so the result is 38. Done 1 of 8 gives 12 with twice the rest
    // equal to the total, and 12 stays. done stays below total, and total fits in int32, so done *
    // 100 cannot overflow.
    const uint64_t twiceRest = done * 100 % total * 2;
    if (twiceRest > total || (twiceRest == total && percent % 2 == 1)) {
        ++percent;
    }
    return static_cast<TPercentage>(percent);
}

// The end of a restore or backup: the final progress event, the object free again, then
// the error, if any, reported; true when the run succeeded and was not cancelled.
bool TCompactador::EndRun()
{
    // The result is taken before the final event, so a handler that clears continueWork there does
    // not change it.
    const bool result = errorCode_ == 0 && continue_;
    if (OnProgress) {
        OnProgress(*this, std::string(), 100, continue_);
    }
    busy_ = false;
    if (errorCode_ != 0) {
        ReportError(errorCode_);
    }
    return result;
}

bool TCompactador::Restore(const std::string& packageFile, const std::string& targetFolder, bool fullPaths)
{
    if (busy_) {
        return false;
    }
    restoreFullPath_ = fullPaths;
    Run run;
    run.packageFile = packageFile;
    run.target = targetFolder;
    // The trailing '/' lets the entry name be joined straight onto the folder.
    if (!run.target.empty() && run.target.back() != '/') {
        run.target += '/';
    }
    // The counters are reset before the early returns below, so a call that finds no package still
    // clears the last error.
    errorCode_ = 0;
    filesRestored_ = 0;
    continue_ = true;
    errorDetail_.clear();

    if (packageFile == kStreamPackageName) {
        if (sourceStream_ == nullptr) {
            return false;
        }
        run.fromStream = true;
        run.source = sourceStream_;
    } else {
        if (!kit::NonFolderExists(packageFile)) {
            return false;
        }
        run.volume = std::make_unique<InputFile>(packageFile);
        run.source = run.volume.get();
    }

    // Taken after the existence checks, which return without marking the object busy.
    const BusyScope busy(busy_);
    const PackageHeader header = ReadPackageHeader(*run.source);
    headerText_ = header.text;
    total_ = header.total;
    fileCount_ = header.fileCount;
    bytesWritten_ = 0;
    currentFile_.clear();

    RestoreEntries(run);
    // The last volume is closed before the error is reported and the result returned.
    run.volume.reset();

    return EndRun();
}

void TCompactador::RestoreEntries(Run& run)
{
    try {
        while (continue_) {
            EntryStart entry;
            try {
                // An entry start that cannot be read still commits the file before it, since that
                // file's block ended.
                entry = ReadEntryStart(*run.source);
            } catch (const PackageError&) {
                // The file before was complete; only what follows it is lost.
                FinishPending(run);
                throw;
            }
            // A volume change does not finish the pending file: the rest of its data follows in
            // the new volume.
            if (entry.kind == EntryStart::Kind::VolumeChange) {
                ChangeVolume(run, entry.disk);
                continue;
            }
            FinishPending(run);
            // continue_ is checked again because FinishPending clears it when a commit fails.
            if (entry.kind == EntryStart::Kind::End || !continue_) {
                break;
            }
            RestoreEntry(run, entry.name, entry.date);
        }
    } catch (const PackageError& error) {
        errorCode_ = error.Code();
        errorDetail_ = error.Detail();
        continue_ = false;
    }
    // A file still pending here was cut off by a stop: it keeps its old contents.
    run.pending.reset();
}

bool TCompactador::ChooseToRestore(const std::string& path, int32_t date) const
{
    const std::optional<time_t> modified = FileModificationTime(path);
    const bool exists = modified.has_value();
    // Dates are compared as packed DOS date-time integers; a missing file gets -1.
    const int32_t age = exists ? DosDateTimeFromTime(*modified) : -1;
    switch (restoreMode_) {
        case rmAll:
            return true;
        case rmNoOverwrite:
            return !exists;
        case rmNewer:
            return !exists || date > age;
        case rmExisting:
            return exists;
        case rmExistingNewer:
            return exists && date > age;
    }
    return false;
}

void TCompactador::RestoreEntry(Run& run, const std::string& name, int32_t date)
{
    // The stored file list is read past and never written.
    if (name == kFileListName) {
        ExtractBlock(*run.source, nullptr, false);
        return;
    }
    const std::optional<std::string> path = RestorePath(name, run.target, restoreFullPath_);
    if (!path) {
        // A name that leads out of the target folder is never written; the other
        // files are still restored, and the restore fails.
        errorCode_ = kCannotReadFile;
        // continue_ stays set, so the remaining entries are still restored while the error makes
        // the result false.
        errorDetail_ = "Entry name refused: " + DecodeWindowsText(name);
        ExtractBlock(*run.source, nullptr, false);
        return;
    }
    std::string output = *path;
    currentFile_ = output;
    bool restore = ChooseToRestore(output, date);
    if (OnRestoreFile) {
        // The handler takes the path by reference and may change it or clear the choice.
        OnRestoreFile(*this, output, date, restore);
    }
    if (!restore) {
        ExtractBlock(*run.source, nullptr, false);
        return;
    }
    // Set again because the handler may have changed the path.
    currentFile_ = output;
    try {
        if (kit::CreateFolders(FolderOf(output)) != 0) {
            throw UpdaterError("Cannot create folder \"" + FolderOf(output) + "\".");
        }
        // The file becomes pending before its data is read, so a volume change can keep writing
        // into it.
        run.pending = PendingFile{std::make_unique<OutputFile>(output), output, date};
    } catch (const std::exception& error) {
        errorCode_ = kCannotReadFile;
        errorDetail_ = error.what();
        continue_ = false;
        return;
    }
    ExtractIntoPending(run);
}

void TCompactador::ExtractIntoPending(Run& run)
{
    currentFile_ = run.pending->path;
    bool complete = false;
    try {
        complete = ExtractBlock(*run.source, run.pending->file.get(), true);
    } catch (const PackageError& error) {
        errorCode_ = error.Code();
        errorDetail_ = error.Detail();
        continue_ = false;
    } catch (const std::exception& error) {
        errorCode_ = kCannotReadFile;
        errorDetail_ = error.what();
        continue_ = false;
    }
    // A block that stopped early, or any error, drops the file without Commit.
    if (!complete || !continue_) {
        run.pending.reset();  // the file keeps what it held
    }
}

void TCompactador::FinishPending(Run& run)
{
    if (!run.pending) {
        return;
    }
    // The file is taken out of the run first, so a failure below cannot leave it to be committed
    // again.
    PendingFile done = std::move(*run.pending);
    run.pending.reset();
    try {
        if (OnFileRestored) {
            // The handler sees the finished stream before its time is set and it is committed.
            OnFileRestored(*this, done.path, *done.file);
        }
        // A stored date that cannot be converted leaves the file's time as it is.
        if (const auto time = TimeFromDosDateTime(done.date)) {
            done.file->SetModificationTime(*time);
        }
        done.file->Commit();
        ++filesRestored_;
    } catch (const std::exception& error) {
        errorCode_ = kCannotReadFile;
        errorDetail_ = error.what();
        continue_ = false;
    }
}

void TCompactador::ChangeVolume(Run& run, int disk)
{
    // A stream has no further volumes, and volumes only go forward: a package cannot
    // send the restore round in circles.
    if (run.fromStream || disk <= run.disk) {
        throw PackageError(kCannotReadArchive, "Volume change to disk " + std::to_string(disk) + " out of order");
    }
    // The current volume is closed before the next one is asked for.
    run.volume.reset();
    run.source = nullptr;
    const std::string volumeFile = VolumeFileName(run.packageFile, VolumeDigits(disk));
    // Keeps asking until the volume file exists or the user or handler clears continue_.
    do {
        if (OnNeedDisk) {
            OnNeedDisk(*this, static_cast<uint16_t>(disk), continue_);
        } else {
            continue_ = user_.AskOkCancel(VolumePrompt(std::to_string(disk)));
        }
    } while (!kit::NonFolderExists(volumeFile) && continue_);
    if (!continue_) {
        // source stays null here; RestoreEntries checks continue_ before it reads again.
        return;
    }
    try {
        run.volume = std::make_unique<InputFile>(volumeFile);
    } catch (const UpdaterError& error) {
        throw PackageError(kCannotReadArchive, error.what());
    }
    run.source = run.volume.get();
    run.disk = disk;
    // The volume begins with the rest of the file before the change.
    if (run.pending) {
        ExtractIntoPending(run);
    } else {
        ExtractBlock(*run.source, nullptr, false);
    }
}

void TCompactador::ExtractFileData(PackageStream& source, OutputStream* output, bool write)
{
    (void)ExtractBlock(source, output, write);
}

bool TCompactador::ExtractBlock(PackageStream& source, OutputStream* output, bool write)
{
    // The reader, with its buffers, is made once and kept for later blocks and runs.
    if (!blocks_) {
        blocks_ = std::make_unique<BlockReader>();
    }
    if (!blocks_->ReadTag(source)) {
        // UpdaterError is not a PackageError, so it passes the catch in RestoreEntries and leaves
        // Restore.
        throw UpdaterError(ErrorText(kInvalidArchiveType));
    }
    while (true) {
        const int32_t header = blocks_->ReadChunkHeader(source);
        size_t produced = 0;
        if (header != 0) {
            if (write) {
                const auto data = blocks_->ReadChunk(source, header);
                if (data) {
                    if (output != nullptr) {
                        output->Write(data->data(), data->size());
                    }
                    produced = data->size();
                } else {
                    errorCode_ = kCompressionError;
                    continue_ = false;
                }
            } else {
                blocks_->SkipChunk(source, header);
            }
        }
        if (pump_) {
            pump_();
        }
        // Only writing with an output counts bytes and raises progress; skipped blocks do not.
        if (output != nullptr) {
            bytesWritten_ += static_cast<int64_t>(produced);
            if (OnProgress) {
                OnProgress(*this, currentFile_, Percentage(), continue_);
            }
        }
        // The end chunk returns true even when continue_ was cleared during this block.
        if (header == 0) {
            return true;
        }
        if (!continue_) {
            return false;
        }
    }
}

bool TCompactador::Backup(const std::string& packageFile, const std::vector<BackupFile>& files)
{
    if (busy_) {
        return false;
    }
    errorCode_ = 0;
    errorDetail_.clear();
    continue_ = true;
    filesRestored_ = 0;
    bytesWritten_ = 0;
    currentFile_.clear();
    const BusyScope busy(busy_);

    uint64_t total = 0;
    for (const BackupFile& file : files) {
        std::error_code ignored;
        const auto size = std::filesystem::file_size(file.source, ignored);
        // A file whose size cannot be read adds nothing to the total.
        total += ignored ? 0 : size;
    }
    // Totals above the int32 range are clamped to it, so the percentage holds below 100 until the
    // counted bytes reach that limit.
    total_ = static_cast<int32_t>(std::min<uint64_t>(total, std::numeric_limits<int32_t>::max()));
    fileCount_ = static_cast<int32_t>(std::min<size_t>(files.size(), std::numeric_limits<int32_t>::max()));

    try {
        PackageWriter writer(packageFile, {ZlibLevel(compressionLevel_), maxSize_, StoredName(backupTitle_)});
        const auto chunkRead = [&](size_t read) {
            bytesWritten_ += static_cast<int64_t>(read);
            if (pump_) {
                pump_();
            }
            if (OnProgress) {
                OnProgress(*this, currentFile_, Percentage(), continue_);
            }
            // Returning continue_ lets a handler stop the writer between chunks.
            return continue_;
        };
        for (const BackupFile& file : files) {
            currentFile_ = file.source;
            std::unique_ptr<InputFile> input;
            try {
                input = std::make_unique<InputFile>(file.source);
            } catch (const UpdaterError& error) {
                throw PackageError(kCannotReadFile, error.what());
            }
            const int32_t date = DosDateTimeFromTime(input->ModificationTime());
            // A false Add ends the loop; filesRestored_ then counts only the files fully packed.
            if (!writer.Add(StoredName(file.name), date, *input, chunkRead)) {
                break;
            }
            ++filesRestored_;
        }
        // The package is finished only when nobody asked to stop.
        if (continue_) {
            writer.Finish();
        }
    } catch (const PackageError& error) {
        errorCode_ = error.Code();
        errorDetail_ = error.Detail();
        // When the error carries no detail, the file being read at the time is named.
        if (errorDetail_.empty() && error.Code() == kCannotReadFile) {
            errorDetail_ = "Cannot read file \"" + currentFile_ + "\".";
        }
    }

    return EndRun();
}

}  // namespace torvik
