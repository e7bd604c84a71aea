// A parse tree of 2 million nodes built through the operations the parser uses, linked,
// serialised to a file and read back with every check: nodes per second for each, beside
// a baseline measured in the same run (appending the same records to a std::vector,
// writing and reading the same number of bytes in one call), and the memory the tree
// holds per node.

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "lxra101/parse_tree_imp.h"
#include "tree/tree_store.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kNodes = 2'000'000;

// Allocations made through operator new (strings, the string table); the node array
// grows with realloc and is counted apart.
long g_allocations = 0;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double MillionsPerSecond(long count, double seconds)
{
    return static_cast<double>(count) / seconds / 1e6;
}

size_t HeapInUse()
{
    return mallinfo2().uordblks + mallinfo2().hblkhd;
}

// The shape of a parse of many declarations: under the start symbol's node, groups of a
// declaration, its type with a literal below, its name; now and then an error node with
// three attribute nodes.
long BuildTree(lxra::TreeStore& tree, long& growths)
{
    long capacity = tree.Contents().nodes.Capacity();
    const auto grew = [&] {
        if (tree.Contents().nodes.Capacity() != capacity) {
            capacity = tree.Contents().nodes.Capacity();
            ++growths;
        }
    };
    const long root = tree.AddNode(0, 16, 0, 0, 0);
    const long start = tree.AddNode(root, lxra::kContextNode, 2, 0, 0);
    long pos = 0;
    for (long group = 0; tree.Count() <= kNodes; ++group) {
        const long decl = tree.AddNode(start, 40, 3, pos, 0);
        const long type = tree.AddNode(decl, 60, 4, pos, 3);
        tree.AddNode(type, 80, 0, pos, 3);
        tree.AddNode(decl, 100, 5, pos + 4, 1);
        tree.SetLength(decl, 6);
        if (group % 100 == 0) {
            const long error = tree.AddNode(start, 120, 0, pos + 6, 0);
            for (const char* name : {"ErrorCode", "Severity", "StartPos"}) {
                const long nameString = tree.AddString(name);
                tree.AddAttributeNode(error, nameString, tree.AddString(std::to_string(pos)));
            }
        }
        pos += 7;
        grew();
    }
    tree.SetLength(start, pos);
    tree.SetLength(root, pos);
    return tree.Count() - 1;
}

}  // namespace

void* operator new(size_t size)
{
    ++g_allocations;
    if (void* p = std::malloc(size)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

int main(int argc, char** argv)
{
    const std::string path = argc > 1 ? argv[1] : "/tmp/lxra101-tree-bench.bin";

    // Baseline: the same number of 24-byte records appended to a vector.
    auto started = Clock::now();
    std::vector<NodeEntry> plain;
    for (long i = 0; i <= kNodes; ++i) {
        plain.push_back(NodeEntry{static_cast<int32_t>(i / 2), 40, 3, static_cast<int32_t>(i), 6, 0});
    }
    const double vectorSeconds = Seconds(started);

    const size_t heapBefore = HeapInUse();
    const long allocationsBefore = g_allocations;
    ParseTreeImp* tree = ParseTreeImp::CreateNew();
    if (tree == nullptr) {
        std::fprintf(stderr, "tree_bench: no memory for a tree\n");
        return 1;
    }
    lxra::TreeStore& store = tree->Store();
    long growths = 0;
    started = Clock::now();
    const long nodes = BuildTree(store, growths);
    const double buildSeconds = Seconds(started);
    const long allocations = g_allocations - allocationsBefore;
    const double arrayBytesBuilding =
        static_cast<double>(store.Contents().nodes.Capacity()) * sizeof(NodeEntry) / static_cast<double>(nodes);

    started = Clock::now();
    store.LinkSiblings();
    const double linkSeconds = Seconds(started);
    const size_t heapBytes = HeapInUse() - heapBefore;

    // Both writes go into a new empty file (rewriting a file cut to nothing would make
    // the file system flush it to disk on close).
    const auto emptyFile = [&] {
        std::remove(path.c_str());
        if (FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fclose(file);
        }
    };
    emptyFile();
    started = Clock::now();
    if (tree->Serialize(path.c_str(), 0, 1) != 1) {
        std::fprintf(stderr, "tree_bench: cannot write %s\n", path.c_str());
        return 1;
    }
    const double writeSeconds = Seconds(started);

    ParseTreeImp* again = ParseTreeImp::CreateNew();
    started = Clock::now();
    if (again == nullptr || again->Serialize(path.c_str(), 0, 0) != 1) {
        std::fprintf(stderr, "tree_bench: cannot read %s back\n", path.c_str());
        return 1;
    }
    const double readSeconds = Seconds(started);

    // Baseline: the same bytes written and read in one call each.
    const size_t fileBytes = static_cast<size_t>(nodes + 1) * sizeof(NodeEntry);
    std::vector<char> raw(fileBytes, 'x');
    emptyFile();
    started = Clock::now();
    FILE* file = std::fopen(path.c_str(), "r+b");
    const bool rawWritten = file != nullptr && std::fwrite(raw.data(), 1, raw.size(), file) == raw.size();
    if (file != nullptr) {
        std::fclose(file);
    }
    const double rawWriteSeconds = Seconds(started);
    started = Clock::now();
    file = std::fopen(path.c_str(), "rb");
    const bool rawRead = file != nullptr && std::fread(raw.data(), 1, raw.size(), file) == raw.size();
    if (file != nullptr) {
        std::fclose(file);
    }
    const double rawReadSeconds = Seconds(started);
    std::remove(path.c_str());
    if (!rawWritten || !rawRead) {
        std::fprintf(stderr, "tree_bench: cannot write and read %s\n", path.c_str());
        return 1;
    }

    const double nodeArrayBytes =
        static_cast<double>(store.Contents().nodes.Capacity()) * sizeof(NodeEntry) / static_cast<double>(nodes);
    const double stringBytes = static_cast<double>(store.MemoryBytes()) / static_cast<double>(nodes) - nodeArrayBytes;
    std::printf("parse tree of %ld nodes (%ld strings)\n", nodes, store.StringCount());
    std::printf("  build through the parser's operations  %7.1f M nodes/s   baseline vector push_back %7.1f M/s\n",
                MillionsPerSecond(nodes, buildSeconds), MillionsPerSecond(kNodes + 1, vectorSeconds));
    std::printf("  link siblings                          %7.1f M nodes/s\n", MillionsPerSecond(nodes, linkSeconds));
    std::printf("  serialise to a file                    %7.1f M nodes/s   baseline one fwrite   %7.1f M/s\n",
                MillionsPerSecond(nodes, writeSeconds), MillionsPerSecond(nodes, rawWriteSeconds));
    std::printf("  read back with every check             %7.1f M nodes/s   baseline one fread    %7.1f M/s\n",
                MillionsPerSecond(nodes, readSeconds), MillionsPerSecond(nodes, rawReadSeconds));
    std::printf("  memory per node, linked: %.1f bytes of node array + %.1f of strings; heap growth %.1f\n",
                nodeArrayBytes, stringBytes, static_cast<double>(heapBytes) / static_cast<double>(nodes));
    std::printf("  memory per node while the parse builds it: %.1f bytes of node array (capacity doubles from 512)\n",
                arrayBytesBuilding);
    std::printf("  allocations while building: node array grown %ld times, %ld others (for %ld strings)\n", growths,
                allocations, store.StringCount());
    delete static_cast<LXParseTree*>(again);
    delete static_cast<LXParseTree*>(tree);
    return 0;
}
