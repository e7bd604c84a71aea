#include "tools/numbered_lines.h"

#include <cstring>

namespace lxra::tool {

namespace {

constexpr long kChunk = 64 * 1024;

}  // namespace

// Counting the lines is one pass over the stream; printing is a second, reading the
// input front to back in chunks, so the work grows with the input's length only.
void PrintNumberedLines(LXInputStream& stream, std::FILE* out)
{
    const long lines = stream.GetNumLines();
    std::fprintf(out, "%ld line%s\n", lines, lines == 1 ? "" : "s");

    long line = 1;
    std::fprintf(out, "%6ld  ", line);
    stream.Seek(0);
    char chunk[kChunk];
    for (long n; (n = stream.Read(chunk, kChunk)) > 0;) {
        for (const char *p = chunk, *end = chunk + n; p < end;) {
            const auto* stop = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            const char* textEnd = stop != nullptr ? stop : end;
            // Carriage returns are not part of a line's text.
            for (const char* q = p; q < textEnd;) {
                const auto* cr = static_cast<const char*>(std::memchr(q, '\r', static_cast<size_t>(textEnd - q)));
                const char* runEnd = cr != nullptr ? cr : textEnd;
                std::fwrite(q, 1, static_cast<size_t>(runEnd - q), out);
                q = runEnd + (cr != nullptr ? 1 : 0);
            }
            if (stop == nullptr) {
                break;
            }
            std::fprintf(out, "\n%6ld  ", ++line);
            p = stop + 1;
        }
    }
    std::fputc('\n', out);
}

}  // namespace lxra::tool
