// The key file parser on arbitrary bytes: a clear error or a key whose line, written
// back, reads as the same key.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "signing/key_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace torvik::signing;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto key = ParseKeyText(text, "public_key", "fuzz.pub");
        if (ParseKeyText("public_key = " + ToHex(key), "public_key", "again") != key) {
            std::abort();
        }
    } catch (const KeyFileError&) {
    }
    return 0;
}
