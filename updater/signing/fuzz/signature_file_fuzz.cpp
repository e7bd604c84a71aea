// The signature file parser on arbitrary bytes: a clear error or a file that formats and
// parses back to itself.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "signing/signature_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace torvik::signing;
    try {
        const SignatureFile file = ParseSignatureFile(std::string_view(reinterpret_cast<const char*>(data), size));
        const SignatureFile again = ParseSignatureFile(FormatSignatureFile(file));
        if (again.signature != file.signature) {
            std::abort();
        }
    } catch (const SignatureFileError&) {
    }
    return 0;
}
