// Reads arbitrary bytes as a serialised tree, from memory and from a file at an offset.
// Both must agree; whatever reads is a tree the runtime can walk (every operation on every
// node), gives the same answers before and after linking, and writes back to exactly the
// bytes it was read from.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "lxra101/parse_tree_imp.h"
#include "tree/serialized_tree.h"
#include "tree/tree_store.h"
#include "tree_walk.h"

namespace {

using lxra::fuzzing::Check;

struct TreeDeleter {
    void operator()(ParseTreeImp* tree) const { delete static_cast<LXParseTree*>(tree); }
};
using TreeHolder = std::unique_ptr<ParseTreeImp, TreeDeleter>;

std::string FileBytes(const std::string& path)
{
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
            bytes.append(chunk, n);
        }
        std::fclose(file);
    }
    return bytes;
}

void WriteFile(const std::string& path, std::string_view bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr, "scratch file");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::vector<long> Navigation(LXParseTree& tree)
{
    std::vector<long> answers;
    for (long node = 1; node <= tree.GetNumNodes(); ++node) {
        answers.insert(answers.end(), {tree.GetNumChildren(node), tree.GetNextSibling(node), tree.GetPrevSibling(node),
                                       tree.GetNodeIndex(node), tree.GetNodeDepth(node), tree.GetNumDescendants(node),
                                       tree.GetChild(node, 1)});
    }
    return answers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    lxra::TreeContents decoded;
    size_t consumed = 0;
    const bool valid = lxra::DecodeSerializedTree(bytes, decoded, consumed);

    // The same bytes in a file after three bytes of something else.
    const std::string& path = lxra::fuzzing::ScratchFile(".tree");
    WriteFile(path, std::string("pre") + std::string(bytes));
    TreeHolder tree(ParseTreeImp::CreateNew());
    Check(tree != nullptr, "an empty tree");
    Check((tree->Serialize(path.c_str(), 3, 0) == 1) == valid, "file and memory reads agree");
    if (!valid) {
        Check(tree->Store().Count() == 1, "a refused read leaves the tree as it was");
        return 0;
    }
    LXParseTree& walked = *tree;
    lxra::fuzzing::WalkTree(walked);

    WriteFile(path, "");
    Check(tree->Serialize(path.c_str(), 0, 1) == 1, "a tree that was read writes out");
    Check(FileBytes(path) == bytes.substr(0, consumed), "a tree writes back to the bytes it was read from");

    if (!tree->Store().Linked()) {
        const std::vector<long> before = Navigation(walked);
        tree->Store().LinkSiblings();
        Check(Navigation(walked) == before, "linking changes no answer");
    }
    return 0;
}
