/*
 * Writes a package, split into volume files when maxSize is positive. The constructor writes the
 * header with zero counts. Add writes an entry as its name, date and tag, then chunks ended by a
 * zero; a chunk is deflated when that yields bytes and stored with a negative header otherwise.
 * When a write would not fit, NextVolume writes a volume-change marker and continues in the next
 * file. Finish writes the end zero, fills in the counts and commits the volumes.
 */
#include "package/package_writer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/bytes/byte_order.h"
#include "package/entry_paths.h"
#include "package/package_errors.h"
#include "package/package_reader.h"
#include "package/platform/package_files.h"

namespace torvik::package {
namespace {

// Every volume keeps room to end the block it is in and name the next volume.
constexpr size_t kVolumeChangeSize = 4 + kVolumeChangePrefix.size() + kVolumeDigits;
// Beyond the marker and its length, the reserve holds a zero that ends the block and four more
// bytes. Add's closing zero and Finish's end zero are written without a room check, so they land
// in this space.
constexpr size_t kVolumeReserve = 4 + 4 + kVolumeChangeSize;
constexpr int kLastDisk = 999;

// Converts the failures of the files underneath into the package's own error.
template <typename Action>
void Writing(Action&& action)
{
    try {
        action();
    } catch (const PackageError&) {
        throw;
    } catch (const std::exception& error) {
        throw PackageError(kCannotWriteArchive, error.what());
    }
}

}  // namespace

PackageWriter::PackageWriter(std::string packageFile, PackageWriterOptions options)
    : packageFile_(std::move(packageFile)), options_(std::move(options))
{
    // A maxSize of zero or less means one volume of any size. A title longer than the reader keeps
    // is refused.
    if ((options_.maxSize > 0 && options_.maxSize < kMinVolumeSize) || options_.title.size() > kMaxKeptHeaderText) {
        throw PackageError(kCannotWriteArchive);
    }
    if (options_.level > 0) {
        // The level is capped at 9; with a level of zero or less there is no deflater, so every
        // chunk is stored.
        deflater_ = std::make_unique<ChunkDeflater>(std::min(options_.level, 9));
    }
    Writing([&] { volumes_.push_back(std::make_unique<OutputFile>(packageFile_)); });
    WriteInt32(static_cast<int32_t>(options_.title.size()));
    WriteBytes(options_.title.data(), options_.title.size());
    WriteInt32(0);  // total and file count, recorded by Finish
    WriteInt32(0);
}

PackageWriter::~PackageWriter() = default;

void PackageWriter::WriteBytes(const void* bytes, size_t count)
{
    Writing([&] { volumes_.back()->Write(bytes, count); });
    // used_ counts the bytes of the current volume only; NextVolume sets it back to zero.
    used_ += count;
}

void PackageWriter::WriteInt32(int32_t value)
{
    std::array<uint8_t, 4> bytes;
    kit::StoreLe<int32_t>(bytes, 0, value);
    WriteBytes(bytes.data(), bytes.size());
}

bool PackageWriter::Fits(size_t size) const
{
    return options_.maxSize <= 0 || used_ + size + kVolumeReserve <= static_cast<uint64_t>(options_.maxSize);
}

void PackageWriter::EnsureRoom(size_t size, bool inBlock)
{
    if (Fits(size)) {
        return;
    }
    NextVolume(inBlock);
    // After a volume change the room is as large as it can be, so a write that still does not fit
    // can never be placed.
    if (!Fits(size)) {
        throw PackageError(kCannotWriteArchive);
    }
}

void PackageWriter::NextVolume(bool inBlock)
{
    // The first volume is disk 1, so with two volumes open the next one is disk 3; 999 is the
    // largest number with three digits.
    const int disk = static_cast<int>(volumes_.size()) + 1;
    if (disk > kLastDisk) {
        throw PackageError(kCannotWriteArchive);
    }
    // Inside a block, a zero ends it before the marker, and the tag written in the new volume
    // opens its continuation.
    if (inBlock) {
        WriteInt32(0);
    }
    const std::string digits = VolumeDigits(disk);
    const std::string name = std::string(kVolumeChangePrefix) + digits;
    WriteInt32(static_cast<int32_t>(name.size()));
    WriteBytes(name.data(), name.size());

    // The volume file's name comes from the package file's name and the disk digits.
    Writing([&] { volumes_.push_back(std::make_unique<OutputFile>(VolumeFileName(packageFile_, digits))); });
    used_ = 0;
    // A volume begins with the block that continues the file before the change; between
    // two files that block is empty.
    WriteBytes(kBlockTag.data(), kBlockTag.size());
    if (!inBlock) {
        WriteInt32(0);
    }
}

bool PackageWriter::Add(std::string_view storedName, int32_t date, PackageStream& data,
                        const std::function<bool(size_t)>& chunkRead)
{
    // A name that starts with the volume-change prefix is refused, because the reader would take
    // it for a marker.
    if (finished_ || storedName.empty() || storedName.size() > kMaxEntryName ||
        storedName.find('\0') != std::string_view::npos || storedName == kFileListName ||
        storedName.starts_with(kVolumeChangePrefix)) {
        throw PackageError(kCannotWriteArchive);
    }
    // The entry's name, date and tag are kept together in one volume; no block is open yet, so
    // none is continued.
    EnsureRoom(4 + storedName.size() + 4 + kBlockTag.size(), false);
    WriteInt32(static_cast<int32_t>(storedName.size()));
    WriteBytes(storedName.data(), storedName.size());
    WriteInt32(date);
    WriteBytes(kBlockTag.data(), kBlockTag.size());
    ++fileCount_;

    while (true) {
        const size_t read = data.Read(input_.data(), input_.size());
        // Failed is checked after each read, so a read error is never taken for the end of the
        // data.
        if (data.Failed()) {
            throw PackageError(kCannotReadFile);
        }
        if (read == 0) {
            break;
        }
        const std::span<const uint8_t> input(input_.data(), read);
        // Deflate writes after the four-byte header slot; when it yields nothing, the raw bytes
        // are copied there instead.
        const auto compressed = deflater_ ? deflater_->Deflate(input, std::span(chunk_).subspan(4)) : std::nullopt;
        const size_t size = compressed ? *compressed : read;
        if (!compressed) {
            std::memcpy(chunk_.data() + 4, input.data(), read);
        }
        // The sign tells ReadChunk whether to inflate: positive means deflated and negative means
        // stored.
        const int32_t header = compressed ? static_cast<int32_t>(size) : -static_cast<int32_t>(size);
        kit::StoreLe<int32_t>(chunk_, 0, header);
        // A chunk and its header are never split; a volume change here ends the block and
        // continues it in the next volume.
        EnsureRoom(4 + size, true);
        WriteBytes(chunk_.data(), 4 + size);
        total_ += read;
        // When chunkRead answers false, Add returns false at once, before writing the block's
        // closing zero.
        if (chunkRead && !chunkRead(read)) {
            return false;
        }
        // A read shorter than the buffer is taken as the end of the data, which saves one more
        // read.
        if (read < input_.size()) {
            break;
        }
    }
    WriteInt32(0);
    return true;
}

void PackageWriter::Finish()
{
    if (finished_) {
        return;
    }
    // The reader takes a zero entry length as the end of the package.
    WriteInt32(0);
    // The total is a 32-bit count; beyond it the restore's percentages simply reach 100
    // early.
    const auto total = static_cast<int32_t>(std::min<uint64_t>(total_, std::numeric_limits<int32_t>::max()));
    std::array<uint8_t, 8> counts;
    kit::StoreLe<int32_t>(counts, 0, total);
    kit::StoreLe<int32_t>(counts, 4, fileCount_);
    Writing([&] {
        // The counts follow the four-byte title length and the title in the first volume.
        volumes_.front()->WriteAt(4 + options_.title.size(), counts.data(), counts.size());
        // The package file appears last, once every volume it leads to is in place.
        for (auto volume = volumes_.rbegin(); volume != volumes_.rend(); ++volume) {
            (*volume)->Commit();
        }
    });
    // Once finished, later calls to Finish do nothing, and Add refuses new entries.
    finished_ = true;
}

std::vector<std::string> PackageWriter::VolumeFiles() const
{
    std::vector<std::string> files;
    for (const auto& volume : volumes_) {
        files.push_back(volume->Path());
    }
    return files;
}

}  // namespace torvik::package
