// Arbitrary bytes read as a template, plain and encrypted: a refusal comes with its reason,
// and a template that is accepted is exactly what the template writer makes of the minutiae
// read from it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/geometry.h"
#include "template/template_format.h"
#include "template/template_reader.h"

namespace {

void Check(bool ok, const char* rule)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz rule broken: %s\n", rule);
        std::abort();
    }
}

void CheckReading(std::span<const uint8_t> plain, const fenrax::TemplateReading& reading)
{
    if (!reading.contents) {
        Check(!reading.error.empty(), "a refusal gives its reason");
        return;
    }
    const fenrax::TemplateContents& t = *reading.contents;
    const fenrax::TemplateFormat format = fenrax::SelectTemplateFormat(t.size);
    std::vector<fenrax::MinutiaCandidate> minutiae;
    for (const fenrax::StoredMinutia& s : t.minutiae) {
        fenrax::MinutiaCandidate m = s.minutia;
        // A size stored as 255 with its flag is any larger one: 256 stands for them.
        if (s.xBeyond) {
            m.rx = m.rx < 0 ? -256 : 256;
        }
        if (s.yBeyond) {
            m.ry = m.ry < 0 ? -256 : 256;
        }
        minutiae.push_back(m);
    }
    // Any geometry with these half sizes; the writer reads nothing else from it.
    fenrax::Geometry g;
    g.rawWidth = 2 * t.halfWidth;
    g.rawHeight = 2 * t.halfHeight;
    std::vector<uint8_t> written(static_cast<size_t>(format.size));
    fenrax::AssembleTemplate(written, format, g, minutiae);
    Check(written[13] == plain[13] && written[19] == plain[19], "count and mark as read");
    Check(std::equal(written.begin() + 14, written.begin() + 18, plain.begin() + 14), "half sizes as read");
    for (size_t i = 0; i < minutiae.size(); ++i) {
        const size_t at = static_cast<size_t>(fenrax::RecordOffset(format, static_cast<int>(i)));
        Check(std::equal(written.begin() + static_cast<std::ptrdiff_t>(at),
                         written.begin() + static_cast<std::ptrdiff_t>(at + 4),
                         plain.begin() + static_cast<std::ptrdiff_t>(at)),
              "records as read");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    CheckReading(bytes, fenrax::ReadPlainTemplate(bytes));
    const fenrax::TemplateReading encrypted = fenrax::ReadEncryptedTemplate(bytes);
    if (encrypted.contents) {
        CheckReading(fenrax::DecryptTemplate(bytes), encrypted);
    } else {
        Check(!encrypted.error.empty(), "a refusal gives its reason");
    }
    return 0;
}
