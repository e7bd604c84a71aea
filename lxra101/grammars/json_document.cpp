#include "grammars/json_document.h"

#include <string>

namespace lxra::grammars {

namespace {

// A fixed pseudo-random sequence, so that every run parses the same document.
class Sequence {
public:
    unsigned Next(unsigned below)
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>(state_ >> 33) % below;
    }

private:
    unsigned long long state_ = 20240611;
};

void AppendValue(std::string& out, Sequence& random, int depth)
{
    static const char* const kWords[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
    const unsigned kind = depth > 3 ? random.Next(4) : random.Next(6);
    switch (kind) {
        case 0:
            out += '"';
            out += kWords[random.Next(8)];
            out += random.Next(4) == 0 ? "\\\"quoted\\\"" : "";
            out += '"';
            break;
        case 1:
            out += std::to_string(static_cast<int>(random.Next(2000000)) - 1000000);
            if (random.Next(3) == 0) {
                out += "." + std::to_string(random.Next(1000)) + (random.Next(2) == 0 ? "e-3" : "");
            }
            break;
        case 2:
            out += random.Next(2) == 0 ? "true" : "false";
            break;
        case 3:
            out += "null";
            break;
        case 4: {
            out += "[";
            const unsigned n = random.Next(6);
            for (unsigned i = 0; i < n; ++i) {
                out += i > 0 ? ", " : "";
                AppendValue(out, random, depth + 1);
            }
            out += "]";
            break;
        }
        default: {
            out += "{\n";
            const unsigned n = 1 + random.Next(5);
            for (unsigned i = 0; i < n; ++i) {
                out += std::string(static_cast<size_t>(depth + 1) * 2, ' ') + "\"" + kWords[random.Next(8)] +
                       std::to_string(i) + "\": ";
                AppendValue(out, random, depth + 1);
                out += i + 1 < n ? ",\n" : "\n";
            }
            out += std::string(static_cast<size_t>(depth) * 2, ' ') + "}";
            break;
        }
    }
}

}  // namespace

std::string GenerateJsonDocument(size_t bytes)
{
    Sequence random;
    std::string json = "[\n";
    while (json.size() < bytes) {
        json += json.size() > 2 ? ",\n" : "";
        AppendValue(json, random, 1);
    }
    json += "\n]\n";
    return json;
}

}  // namespace lxra::grammars
