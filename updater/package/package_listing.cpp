/*
 * Lists a package's entries without restoring anything. It reads the header from the first volume,
 * then walks entry starts, following each volume-change marker to the next volume file. For each
 * entry it sums the unpacked and packed sizes of its chunks, including the continuation block that
 * opens the next volume. Errors thrown without detail get the current volume and the entry count
 * attached.
 */
#include "package/package_listing.h"

#include <memory>

#include "common/text.h"
#include "package/entry_paths.h"
#include "package/package_errors.h"
#include "package/platform/package_files.h"

namespace torvik::package {
namespace {

// Adds the chunks of one block to the entry (or to nothing, for a continuation that
// follows no entry).
void ReadBlock(BlockReader& blocks, PackageStream& source, ListedEntry* entry, const std::string& where)
{
    // A block must open with the tag; a mismatch is reported as a wrong package type, naming the
    // entry or volume file.
    if (!blocks.ReadTag(source)) {
        throw PackageError(kInvalidArchiveType, where);
    }
    // A zero header ends the block; on damaged input ReadChunkHeader throws rather than returning.
    while (const int32_t header = blocks.ReadChunkHeader(source)) {
        const auto data = blocks.ReadChunk(source, header);
        if (!data) {
            throw PackageError(kCompressionError, where);
        }
        // A continuation with no entry before it is still read through, so the stream ends up at
        // the next entry start.
        if (entry != nullptr) {
            entry->size += data->size();
            // A negative header marks a stored chunk; either way the packed size is the header's
            // magnitude, so -300 and 300 both add 300.
            entry->packedSize += static_cast<uint64_t>(header < 0 ? -static_cast<int64_t>(header) : header);
        }
    }
}

}  // namespace

PackageListing ListPackage(const std::string& packageFile)
{
    PackageListing listing;
    auto volume = std::make_unique<InputFile>(packageFile);
    listing.volumes.push_back(packageFile);
    listing.header = ReadPackageHeader(*volume);
    const auto blocks = std::make_unique<BlockReader>();
    int disk = 0;
    try {
        while (true) {
            const EntryStart entry = ReadEntryStart(*volume);
            if (entry.kind == EntryStart::Kind::End) {
                break;
            }
            if (entry.kind == EntryStart::Kind::VolumeChange) {
                const std::string next = VolumeFileName(packageFile, VolumeDigits(entry.disk));
                // Disk numbers must rise strictly, so the listing can never return to an earlier
                // volume.
                if (entry.disk <= disk) {
                    throw PackageError(kCannotReadArchive, "volume change to disk " + std::to_string(entry.disk) +
                                                               " out of order in " + listing.volumes.back());
                }
                if (!kit::NonFolderExists(next)) {
                    throw PackageError(kCannotReadArchive, "volume " + next + " is missing");
                }
                // Replacing the pointer closes the previous volume.
                volume = std::make_unique<InputFile>(next);
                listing.volumes.push_back(next);
                disk = entry.disk;
                // The new volume begins with the block that continues the last entry, so its
                // chunks add to that entry's sizes.
                ReadBlock(*blocks, *volume, listing.entries.empty() ? nullptr : &listing.entries.back(), next);
                continue;
            }
            listing.entries.push_back({DecodeWindowsText(entry.name), entry.date, 0, 0});
            ReadBlock(*blocks, *volume, &listing.entries.back(), listing.entries.back().name);
        }
    } catch (const PackageError& error) {
        // Errors that already say where they happened pass on unchanged; bare ones, such as the
        // reader's damage errors, are thrown again with the volume and entry count.
        if (!error.Detail().empty()) {
            throw;
        }
        throw PackageError(error.Code(), "in " + listing.volumes.back() + " after " +
                                             std::to_string(listing.entries.size()) + " entries");
    }
    return listing;
}

}  // namespace torvik::package
