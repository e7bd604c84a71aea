/*
 * Turns each failure of a kit::ReplacingFile into a DatabaseError that names the step, the path
 * and the system's text for the error. The constructor checks the error kept from opening the
 * file, and Write and Commit check the code each call returns.
 */
#include "platform/database/streamed_file.h"

#include <cstring>

#include "platform/database/database.h"

namespace torvik::db {
namespace {

DatabaseError FileError(const std::string& what, const std::string& path, int error)
{
    return DatabaseError("Cannot " + what + " \"" + path + "\": " + std::strerror(error) + ".");
}

}  // namespace

StreamedFile::StreamedFile(std::string path) : file_(std::move(path))
{
    if (file_.Error() != 0) {
        throw FileError("create", file_.Path(), file_.Error());
    }
}

void StreamedFile::Write(const void* bytes, size_t count)
{
    if (const int error = file_.Write(bytes, count); error != 0) {
        throw FileError("write", file_.Path(), error);
    }
}

void StreamedFile::Commit()
{
    if (const int error = file_.Commit(); error != 0) {
        throw FileError("write", file_.Path(), error);
    }
}

}  // namespace torvik::db
