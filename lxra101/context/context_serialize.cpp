// Context's grammar image: written to a file, read from a file or from memory. A read
// goes into fresh tables that replace the context's only once every check has passed.

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "context/context_internal.h"
#include "context/context_state.h"
#include "context/reserved_instructions.h"
#include "image/grammar_image.h"
#include "lxra101/context.h"
#include "lxra101/file_helpers.h"
#include "platform/file_access.h"

namespace {

constexpr long kErrorInvalidGrammar = 1105;
constexpr long kErrorMemory = 1250;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// A failed read leaves the context as it was: the image is read into a fresh state that
// replaces the old one only once every check has passed.
int ReadInto(Context& context, lxra::ImageSource& source)
{
    lxra::ImageStatus status = lxra::ImageStatus::kNoMemory;
    std::unique_ptr<Context::State> fresh(new (std::nothrow) Context::State);
    if (fresh != nullptr) {
        status = lxra::DecodeImage(source, *fresh);
    }
    switch (status) {
        case lxra::ImageStatus::kLoaded:
            context.GetState() = std::move(*fresh);
            return 1;
        case lxra::ImageStatus::kInvalid:
            lxra::PostError(context, kErrorInvalidGrammar);
            return 0;
        case lxra::ImageStatus::kNoMemory:
            lxra::PostError(context, kErrorMemory);
            return 0;
    }
    return 0;
}

}  // namespace

int Context::Serialize(const char* path, int write)
{
    if (path == nullptr || path[0] == '\0') {
        return 0;
    }
    if (write != 0) {
        try {
            const std::vector<char> image = lxra::EncodeImage(*state_, lxra::WrittenByteCodeLength(*this));
            const long size = static_cast<long>(image.size());
            return WriteBufferToFile(path, image.data(), size) == size ? 1 : 0;
        } catch (const std::bad_alloc&) {
            lxra::PostError(*this, kErrorMemory);
            return 0;
        }
    }
    std::unique_ptr<FILE, FileCloser> file(lxra::platform::OpenForReading(path));
    if (file == nullptr) {
        return 0;
    }
    lxra::FileImageSource source(file.get(), static_cast<size_t>(::GetFileSize(file.get())));
    return ReadInto(*this, source);
}

int Context::SerializeFromBuffer(const char* data)
{
    if (data == nullptr) {
        return 0;
    }
    // Only images in memory must carry the marker; it is all that tells them from
    // other bytes before their counts are believed.
    if (!lxra::HasGrammarMarker(data, lxra::ImageSource::kUnknownSize)) {
        lxra::PostError(*this, kErrorInvalidGrammar);
        return 0;
    }
    lxra::MemoryImageSource source(data, lxra::ImageSource::kUnknownSize);
    return ReadInto(*this, source);
}

int lxra::ReadImage(Context& context, const char* data, long size)
{
    if (data == nullptr || size < 0) {
        PostError(context, kErrorInvalidGrammar);
        return 0;
    }
    MemoryImageSource source(data, static_cast<size_t>(size));
    return ReadInto(context, source);
}
