// Files on a real file system: replacement is all or nothing, reads are bounded, folders
// get the modes asked for, and the two existence checks say what their names say.
#include "base/platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "scratch_folder.h"

namespace kit {
namespace {

using kit::testing::ScratchFolder;
namespace fs = std::filesystem;

// Exercise the file helpers on the real file system inside a ScratchFolder. ReplacingFile is
// expected to leave the old file in place until Commit, then keep its mode, take the modification
// time asked for and leave no temporary file behind; FilesIn counts entries to prove the last
// point. ReadWholeFile and DescribeRead turn each outcome into a ReadStatus and a short text,
// CreateFolders builds each missing level with the mode asked, FileLock is tested from a forked
// child, and WriteWholeFile writes to files and devices. ModeOf returns the permission bits of a
// path, or 0 when stat fails.
mode_t ModeOf(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Counts every entry in the folder, temporary ones included, so a file left behind by an
// uncommitted or committed write would raise the count.
size_t FilesIn(const ScratchFolder& folder)
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Folder())) {
        ++count;
    }
    return count;
}

TEST(ReplacingFile, TheOldFileStaysUntilTheNewOneIsCommitted)
{
    const ScratchFolder folder;
    const std::string path = folder.Write("Vendas.exe", "old");
    // A mode other than the default, so that the later check proves the replacement carried it
    // over.
    chmod(path.c_str(), 0750);
    {
        ReplacingFile file(path);
        ASSERT_EQ(file.Error(), 0);
        ASSERT_EQ(file.Write("new contents", 12), 0);
        ASSERT_EQ(file.WriteAt(0, "N", 1), 0);
        // 12 bytes have been written, so writing 3 bytes at offset 10 would reach byte 13, past
        // the end, and is refused with EINVAL.
        EXPECT_EQ(file.WriteAt(10, "xyz", 3), EINVAL) << "only bytes already written can be overwritten";
        // Before Commit, readers of the path still see the old contents.
        EXPECT_EQ(folder.Read("Vendas.exe"), "old");
        file.SetModificationTime(1000000000);
        ASSERT_EQ(file.Commit(), 0);
    }
    EXPECT_EQ(folder.Read("Vendas.exe"), "New contents");
    EXPECT_EQ(ModeOf(path), 0750u) << "the replaced file's permissions stay";
    // The expected time is 1000000000 seconds after the Unix epoch, carried into file_time_type's
    // clock so both sides use the same epoch.
    EXPECT_EQ(fs::last_write_time(path).time_since_epoch(),
              fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1000000000)))
                  .time_since_epoch());
    EXPECT_EQ(FilesIn(folder), 1u) << "no temporary file is left";
}

TEST(ReplacingFile, AFileNeverCommittedLeavesNothingBehind)
{
    const ScratchFolder folder;
    const std::string path = folder.Write("a.dll", "old");
    {
        ReplacingFile file(path);
        ASSERT_EQ(file.Write("half", 4), 0);
    }
    EXPECT_EQ(folder.Read("a.dll"), "old");
    EXPECT_EQ(FilesIn(folder), 1u);

    // The folder does not exist, so construction records ENOENT; Write then fails with EBADF, and
    // Commit reports the recorded ENOENT.
    ReplacingFile nowhere(folder.Path("missing/a.dll"));
    EXPECT_EQ(nowhere.Error(), ENOENT);
    EXPECT_EQ(nowhere.Write("x", 1), EBADF);
    EXPECT_EQ(nowhere.Commit(), ENOENT);
}

TEST(ReplacingFile, ANewFileGetsTheUsualMode)
{
    const ScratchFolder folder;
    // With umask 022 the new file is expected to end up 0644; the old mask is restored right away
    // so it does not leak into other tests.
    const mode_t mask = umask(022);
    ASSERT_EQ(ReplaceFileAtomically(folder.Path("new.ini"), "[A]\r\n"), 0);
    umask(mask);
    EXPECT_EQ(folder.Read("new.ini"), "[A]\r\n");
    EXPECT_EQ(ModeOf(folder.Path("new.ini")), 0644u);
    EXPECT_EQ(ReplaceFileAtomically(folder.Path("missing/new.ini"), "x"), ENOENT);
}

TEST(ReadWholeFile, ReadsOnlyRegularFilesWithinTheLimit)
{
    const ScratchFolder folder;
    folder.Write("small", "12345");
    fs::create_directory(folder.Path("folder"));
    struct Case {
        std::string path;
        size_t limit;
        ReadStatus status;
        const char* described;
    };
    // A limit equal to the size (5 bytes) still reads; a path through a regular file fails with
    // ENOTDIR, whose description is the system's own error text.
    const Case cases[] = {
        {folder.Path("small"), 5, ReadStatus::Read, "read"},
        {folder.Path("small"), 4, ReadStatus::TooLarge, "larger than 4 bytes"},
        {folder.Path("absent"), 5, ReadStatus::Missing, "file not found"},
        {folder.Path("folder"), 5, ReadStatus::NotAFile, "not a regular file"},
        {"/dev/zero", 5, ReadStatus::NotAFile, "not a regular file"},
        {folder.Path("small/x"), 5, ReadStatus::Failed, "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const FileRead read = ReadWholeFile(c.path, c.limit);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(DescribeRead(read, c.limit), c.described);
        EXPECT_EQ(read.bytes, c.status == ReadStatus::Read ? "12345" : "");
    }
    // A limit of 0 makes even a 5-byte file too large; the description uses the limit passed to
    // DescribeRead, 4 << 20 = 4194304 bytes, shown as 4 MiB.
    EXPECT_EQ(DescribeRead(ReadWholeFile(folder.Path("small"), 0), 4 << 20), "larger than 4 MiB");
}

TEST(FileChecks, FileExistsMeansARegularFileAndNonFolderExistsAnythingElse)
{
    const ScratchFolder folder;
    const std::string file = folder.Write("f", "x");
    fs::create_directory(folder.Path("d"));
    fs::create_symlink(file, folder.Path("link"));
    struct Case {
        std::string path;
        bool file;
        bool nonFolder;
    };
    // A symbolic link to a regular file counts as a file, and /dev/null counts as existing but not
    // as a regular file.
    const Case cases[] = {
        {file, true, true},
        {folder.Path("link"), true, true},
        {folder.Path("d"), false, false},
        {folder.Path("absent"), false, false},
        {"/dev/null", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileExists(c.path), c.file) << c.path;
        EXPECT_EQ(NonFolderExists(c.path), c.nonFolder) << c.path;
    }
}

TEST(CreateFolders, CreatesEveryMissingFolderWithTheModeAsked)
{
    const ScratchFolder folder;
    // owner_all is 0700, and each of the three levels created is expected to get exactly that
    // mode.
    ASSERT_EQ(CreateFolders(folder.Path("a/b/c"), fs::perms::owner_all), 0);
    for (const char* created : {"a", "a/b", "a/b/c"}) {
        EXPECT_EQ(ModeOf(folder.Path(created)), 0700u) << created;
    }
    EXPECT_EQ(CreateFolders(folder.Path("a/b")), 0) << "existing folders are fine";
    EXPECT_EQ(CreateFolders(""), 0) << "the current folder";

    folder.Write("file", "x");
    std::string failed;
    // The optional third argument receives the path that could not be created.
    EXPECT_EQ(CreateFolders(folder.Path("file/sub"), std::nullopt, &failed), ENOTDIR);
    EXPECT_EQ(failed, folder.Path("file/sub"));
    EXPECT_EQ(CreateFolders(folder.Path("file")), ENOTDIR);
}

TEST(FileLock, ExclusiveLocksWaitForEachOther)
{
    const ScratchFolder folder;
    const std::string lockPath = folder.Path("store.lock");
    // true asks for an exclusive lock, held until first goes out of scope at the end of the test.
    const FileLock first(lockPath, true);
    ASSERT_TRUE(first.Locked());
    // A second process cannot take the lock while this one holds it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child opens the file again and tries a non-blocking exclusive flock; it exits 0 only
    // when that attempt fails with EWOULDBLOCK, because the parent still holds the lock.
    if (child == 0) {
        const int fd = open(lockPath.c_str(), O_RDWR);
        _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK ? 0 : 1);
    }
    int status = -1;
    // Waits for the child, so its exit status can be checked before the parent releases the lock.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(WriteWholeFile, WritesFilesAndDevices)
{
    const ScratchFolder folder;
    EXPECT_EQ(WriteWholeFile(folder.Path("out.pgm"), "P5"), 0);
    EXPECT_EQ(folder.Read("out.pgm"), "P5");
    EXPECT_EQ(WriteWholeFile("/dev/null", "anything"), 0);
    EXPECT_EQ(WriteWholeFile(folder.Path("missing/out.pgm"), "P5"), ENOENT);
}

}  // namespace
}  // namespace kit
