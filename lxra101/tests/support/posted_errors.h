// The codes of the errors a runtime object or error manager holds, oldest first, and the
// places of what a parse posted.
#pragma once

#include <string>
#include <vector>

#include "lxra101/lx_error.h"

namespace lxra::testing {

template <typename Holder>
std::vector<long> ErrorCodes(const Holder& holder)
{
    std::vector<long> codes;
    for (LXError* error = holder.GetLastError(); error != nullptr; error = holder.GetPrevError(error)) {
        codes.insert(codes.begin(), error->GetCode());
    }
    return codes;
}

// Every error, then every warning, oldest first, as "code@StartPos+NumChars", followed by
// " id N" for a constraint id and " 'text'" for a description when the record has them.
template <typename Holder>
std::vector<std::string> PostedPlaces(const Holder& holder)
{
    const auto place = [](LXError* e) {
        std::string text = std::to_string(e->GetCode()) + "@" + std::to_string(e->GetIntDetail("StartPos")) + "+" +
                           std::to_string(e->GetIntDetail("NumChars"));
        if (const long id = e->GetIntDetail("ConstraintID"); id != 0) {
            text += " id " + std::to_string(id);
        }
        if (const char* description = e->GetStrDetail("Description"); description != nullptr && *description != 0) {
            text += " '" + std::string(description) + "'";
        }
        return text;
    };
    std::vector<std::string> places;
    for (LXError* error = holder.GetLastError(); error != nullptr; error = holder.GetPrevError(error)) {
        places.insert(places.begin(), place(error));
    }
    for (LXError* warning = holder.GetFirstWarning(); warning != nullptr; warning = holder.GetNextWarning(warning)) {
        places.push_back(place(warning));
    }
    return places;
}

inline std::string StrDetail(LXError* error, const char* name)
{
    const char* text = error != nullptr ? error->GetStrDetail(name) : nullptr;
    return text != nullptr ? text : "(none)";
}

}  // namespace lxra::testing
