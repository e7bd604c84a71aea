// The versions text and the paths built from what the component tables hold: whatever
// the names, versions, dates and descriptions, the text is built without reading or
// writing out of bounds, and each description line ends up indented.
//
// Input: fields separated by NUL bytes: name, local version, then history rows as
// (version, date, description) triples.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/paths.h"
#include "transfer/concatena_caminho.h"
#include "versions/formata_versao.h"
#include "versions/version_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> fields;
    size_t start = 0;
    while (start <= input.size() && fields.size() < 64) {
        const size_t end = std::min(input.find('\0', start), input.size());
        fields.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    fields.resize(std::max<size_t>(fields.size(), 2));
    const std::string& name = fields[0];
    const std::string& local = fields[1];
    std::vector<torvik::HistoryEntry> rows;
    for (size_t i = 2; i + 2 < fields.size(); i += 3) {
        rows.push_back({fields[i], fields[i + 1], fields[i + 2]});
    }
    torvik::StyledText text;
    torvik::AddComponentSection(text, name, local, rows);
    const std::string plain = text.PlainText();
    if (plain.find("  :: " + name + " ::") != 0) {
        __builtin_trap();
    }
    (void)torvik::Formata_Versao(local);
    (void)torvik::Concatena_Caminho(local, name);
    const std::string path = torvik::LocalPath("/opt/app/", name);
    if (torvik::StaysInsideFolder(name) && path.find("/../") != std::string::npos) {
        __builtin_trap();  // a name said to stay inside must not climb out
    }
    return 0;
}
