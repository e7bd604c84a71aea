// Reads random bytes as a .reg file. Whatever is read must fit the file's lines, find
// each name without letter case exactly as a plain comparison does, and, written out and
// read again, give the same keys and values and the same text.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/registry/registry_text.h"
#include "base/text/names.h"

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, ".reg text broke a rule: %s\n", what);
        std::abort();
    }
}

template <typename List>
void CheckNames(const List& list)
{
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string& name = kit::NameOf(list[i]);
        Check(list.Find(name) == i, "a name is not found where it is");
        for (size_t j = i + 1; j < list.size(); ++j) {
            Check(!kit::SameText(name, kit::NameOf(list[j])), "two names of a list are the same");
        }
    }
}

void CheckKey(const kit::RegistryKey& key, size_t depth)
{
    Check(depth <= kit::kMaxKeyDepth, "a key lies deeper than the limit");
    Check(depth == 0 || kit::IsValidKeyName(key.Name()), "a key name does not fit in a line");
    for (const kit::RegistryValue& value : key.Values()) {
        Check(kit::FitsRegistryText(value.name) && kit::FitsRegistryText(value.data), "a value does not fit in a line");
    }
    CheckNames(key.Values());
    CheckNames(key.Subkeys());
    for (const auto& subkey : key.Subkeys()) {
        CheckKey(*subkey, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const kit::RegistryText text = kit::ReadRegistryText(bytes);
    Check(text.recognised || text.changes.empty(), "a file without a header changed keys");
    for (const kit::RegistryProblem& problem : text.problems) {
        Check(problem.line >= 1 && problem.line <= size + 1 && !problem.reason.empty(), "a problem without a line");
    }
    for (const kit::RegistryRoot root : {kit::RegistryRoot::CurrentUser, kit::RegistryRoot::LocalMachine}) {
        kit::RegistryKey keys;
        kit::ApplyRegistryChanges(text.changes, root, keys);
        CheckKey(keys, 0);

        const std::string written = kit::WriteRegistryText(root, keys);
        const kit::RegistryText reread = kit::ReadRegistryText(written);
        Check(reread.recognised && reread.problems.empty(), "written text does not read cleanly");
        kit::RegistryKey again;
        kit::ApplyRegistryChanges(reread.changes, root, again);
        Check(again == keys, "written keys read back differently");
        Check(kit::WriteRegistryText(root, again) == written, "written text changed on a second round");
    }
    return 0;
}
