#include "tree/parse_cache.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/bytes/byte_order.h"
#include "context/context_internal.h"
#include "context/reserved_instructions.h"
#include "lxra101/file_helpers.h"
#include "lxra101/grammar_imp.h"
#include "platform/file_access.h"
#include "tree/serialized_tree.h"
#include "tree/tree_store.h"

namespace lxra {

namespace {

constexpr long kErrorInternal = 1001;
constexpr long kErrorCacheOpen = 1610;
constexpr long kErrorCacheVersion = 1611;
constexpr long kErrorGrammarModified = 1612;
constexpr long kErrorSourceModified = 1613;
constexpr long kErrorInvalidCache = 1614;
constexpr long kErrorCacheTree = 1615;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Posts code with the details every cache error carries.
class CacheErrors {
public:
    CacheErrors(LXErrorManager* errors, const char* cachePath, const char* method)
        : errors_(errors), path_(cachePath != nullptr ? cachePath : ""), method_(method)
    {
    }

    LXError* Post(long code, const char* pathName = nullptr) const
    {
        LXError* error = errors_ != nullptr ? errors_->ThrowError(code) : nullptr;
        if (error != nullptr) {
            error->SetStrDetail("PATHNAME", pathName != nullptr ? pathName : path_);
            error->SetStrDetail("API_METHOD", method_);
        }
        return error;
    }
    // Returns 0, the result of every failure.
    int Fail(long code) const
    {
        Post(code);
        return 0;
    }

private:
    LXErrorManager* errors_;
    const char* path_;
    const char* method_;
};

// Modification times are stored in 32 bits.
uint32_t StoredTime(const char* path)
{
    return static_cast<uint32_t>(GetLastModTime(path));
}

void EncodeHeader(const ParseCacheHeader& h, char* out)
{
    std::memcpy(out, kParseCacheMagic.data(), kParseCacheMagic.size());
    const int32_t words[] = {h.headerSize,    h.version,       h.treeStored,
                             h.reserved,      h.startSymbol,   static_cast<int32_t>(h.grammarTime),
                             h.grammarOffset, h.grammarLength, static_cast<int32_t>(h.sourceTime),
                             h.sourceOffset,  h.sourceLength,  h.treeOffset,
                             h.nodeCount,     h.errorCount};
    for (size_t i = 0; i < std::size(words); ++i) {
        kit::unchecked::StoreLe<int32_t>(out + kParseCacheMagic.size() + 4 * i, words[i]);
    }
}

bool WriteAll(std::FILE* file, const char* data, size_t n)
{
    return std::fwrite(data, 1, n, file) == n;
}

// A text stored with its terminator; null text is stored as "".
bool WriteText(std::FILE* file, std::string_view text)
{
    const char terminator = '\0';
    return WriteAll(file, text.data(), text.size()) && WriteAll(file, &terminator, 1);
}

bool FitsField(size_t length)
{
    return length < static_cast<size_t>(std::numeric_limits<int32_t>::max() / 4);
}

// The stored bytes at [offset, offset + length) of a file of size bytes; false when
// they do not lie inside it.
bool ReadStored(std::FILE* file, long size, int32_t offset, int32_t length, std::string& out)
{
    if (offset < kParseCacheDataOffset || length < 1 || offset > size || length > size - offset) {
        return false;
    }
    out.resize(static_cast<size_t>(length));
    return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(out.data(), 1, out.size(), file) == out.size();
}

// A stored path: its length counts the terminator, which must be its only NUL.
bool ReadPath(std::FILE* file, long size, int32_t offset, int32_t length, std::string& path)
{
    if (!ReadStored(file, size, offset, length, path) || path.back() != '\0') {
        return false;
    }
    path.pop_back();
    return !path.empty() && path.find('\0') == std::string::npos;
}

// The tree read from a cache must fit what it is read over: context nodes name contexts
// of the grammar, and every node covers input that is there.
bool TreeFits(const TreeStore& tree, const GrammarContext* grammar, LXInputStream& input)
{
    const long inputLength = input.GetLength();
    const long contexts = grammar != nullptr ? GetNumContexts(*grammar) : 0;
    for (long node = 1; node < tree.Count(); ++node) {
        const NodeEntry& entry = tree.Node(node);
        if (entry.kind == kAttributeNode) {
            continue;
        }
        if ((entry.kind == kContextNode && entry.symbol >= contexts) ||
            static_cast<long>(entry.position) + entry.length > inputLength) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool DecodeParseCacheHeader(std::string_view bytes, ParseCacheHeader& h)
{
    if (bytes.size() < static_cast<size_t>(kParseCacheDataOffset) ||
        bytes.substr(0, kParseCacheMagic.size()) != kParseCacheMagic) {
        return false;
    }
    const std::span<const uint8_t> w = kit::AsBytes(bytes.substr(kParseCacheMagic.size()));
    h.headerSize = kit::LoadLe<int32_t>(w, 0);
    h.version = kit::LoadLe<int32_t>(w, 4);
    h.treeStored = kit::LoadLe<int32_t>(w, 8);
    h.reserved = kit::LoadLe<int32_t>(w, 12);
    h.startSymbol = kit::LoadLe<int32_t>(w, 16);
    h.grammarTime = kit::LoadLe<uint32_t>(w, 20);
    h.grammarOffset = kit::LoadLe<int32_t>(w, 24);
    h.grammarLength = kit::LoadLe<int32_t>(w, 28);
    h.sourceTime = kit::LoadLe<uint32_t>(w, 32);
    h.sourceOffset = kit::LoadLe<int32_t>(w, 36);
    h.sourceLength = kit::LoadLe<int32_t>(w, 40);
    h.treeOffset = kit::LoadLe<int32_t>(w, 44);
    h.nodeCount = kit::LoadLe<int32_t>(w, 48);
    h.errorCount = kit::LoadLe<int32_t>(w, 52);
    return true;
}

int SaveParseCache(const char* cachePath, const ParseCacheContents& contents, LXErrorManager* errors)
{
    const CacheErrors fail(errors, cachePath, "SaveToCache");
    if (cachePath == nullptr || cachePath[0] == '\0') {
        return fail.Fail(kErrorCacheOpen);
    }
    const std::string grammarPath(contents.grammarPath);
    const std::string sourcePath(contents.sourcePath);
    ParseCacheHeader header;
    header.startSymbol = static_cast<int32_t>(contents.startSymbol);
    if (!grammarPath.empty()) {
        header.grammarTime = StoredTime(grammarPath.c_str());
        if (header.grammarTime == 0) {
            if (LXError* error = fail.Post(kErrorInternal, grammarPath.c_str())) {
                error->SetStrDetail("DESCRIPTION", "Referenced grammar file cannot be accessed");
            }
            return 0;
        }
        header.grammarOffset = kParseCacheDataOffset;
        header.grammarLength = static_cast<int32_t>(grammarPath.size() + 1);
    }
    std::string_view source;
    switch (contents.source) {
        case ParseCacheContents::Source::kFile:
            // A time of 0 would make the path read back as the input's text.
            header.sourceTime = StoredTime(sourcePath.c_str());
            if (header.sourceTime == 0) {
                if (LXError* error = fail.Post(kErrorInternal, sourcePath.c_str())) {
                    error->SetStrDetail("DESCRIPTION", "Referenced source file cannot be accessed");
                }
                return 0;
            }
            source = contents.sourcePath;
            break;
        case ParseCacheContents::Source::kText:
            source = contents.sourceText;
            break;
        case ParseCacheContents::Source::kNone:
            break;
    }
    if (!FitsField(grammarPath.size()) || !FitsField(source.size())) {
        return fail.Fail(kErrorCacheOpen);
    }
    const int32_t afterGrammar = static_cast<int32_t>(kParseCacheDataOffset) + header.grammarLength;
    if (contents.source != ParseCacheContents::Source::kNone) {
        header.sourceOffset = afterGrammar;
        header.sourceLength = static_cast<int32_t>(source.size() + 1);
    }
    if (contents.tree != nullptr) {
        header.treeStored = 1;
        header.treeOffset = afterGrammar + header.sourceLength;
        header.nodeCount = static_cast<int32_t>(contents.tree->Store().Count() - 1);
    }
    header.errorCount = static_cast<int32_t>(contents.errorCount);

    FileHandle file(std::fopen(cachePath, "wb"));
    if (file == nullptr) {
        return fail.Fail(kErrorCacheOpen);
    }
    char head[kParseCacheDataOffset];
    EncodeHeader(header, head);
    bool written = WriteAll(file.get(), head, sizeof head) &&
                   (grammarPath.empty() || WriteText(file.get(), grammarPath)) &&
                   (contents.source == ParseCacheContents::Source::kNone || WriteText(file.get(), source)) &&
                   (contents.tree == nullptr || WriteSerializedTree(file.get(), contents.tree->Store().Contents()));
    written = std::fclose(file.release()) == 0 && written;
    if (!written) {
        // A cache cut short would only be refused when read: none is left.
        std::remove(cachePath);
        return fail.Fail(kErrorCacheOpen);
    }
    return 1;
}

int LoadParseCache(const char* cachePath, ParseCacheHolder& holder, LXErrorManager* errors)
{
    const CacheErrors fail(errors, cachePath, "LoadFromCache");
    if (cachePath == nullptr || cachePath[0] == '\0') {
        return fail.Fail(kErrorCacheOpen);
    }
    FileHandle file(platform::OpenForReading(cachePath));
    if (file == nullptr) {
        return fail.Fail(kErrorCacheOpen);
    }
    const long size = ::GetFileSize(file.get());
    char head[kParseCacheDataOffset];
    const size_t got = std::fread(head, 1, sizeof head, file.get());
    ParseCacheHeader h;
    if (got < kParseCacheMagic.size() || std::string_view(head, kParseCacheMagic.size()) != kParseCacheMagic) {
        return fail.Fail(kErrorInvalidCache);
    }
    if (!DecodeParseCacheHeader(std::string_view(head, got), h)) {
        return fail.Fail(kErrorInvalidCache);  // the header is cut short
    }
    if (h.version != kParseCacheVersion) {
        return fail.Fail(kErrorCacheVersion);
    }
    const bool treeStated = h.treeStored == 1 || h.treeStored == -1;
    if (h.headerSize != kParseCacheHeaderSize || !treeStated || (h.treeStored == 1) != (h.treeOffset != 0) ||
        h.errorCount < 0) {
        return fail.Fail(kErrorInvalidCache);
    }
    if (h.grammarTime == 0) {
        return 0;  // saved without a grammar: nothing to take up
    }

    // A file the cache refers to: its stored path must fit the file (1614), and the file
    // must not have changed since the cache was written (changedCode, detail naming it).
    const auto referencedFile = [&](int32_t offset, int32_t length, uint32_t storedTime, long changedCode,
                                    const char* detail, std::string& path) {
        if (!ReadPath(file.get(), size, offset, length, path)) {
            fail.Post(kErrorInvalidCache);
            return false;
        }
        if (StoredTime(path.c_str()) > storedTime) {
            if (LXError* error = fail.Post(changedCode)) {
                error->SetStrDetail(detail, path.c_str());
            }
            return false;
        }
        return true;
    };

    std::string grammarPath;
    if (!referencedFile(h.grammarOffset, h.grammarLength, h.grammarTime, kErrorGrammarModified, "GRAMMAR",
                        grammarPath) ||
        !holder.SetGrammarFile(grammarPath.c_str())) {
        return 0;
    }
    if (h.startSymbol != 0) {
        auto* grammar = dynamic_cast<GrammarImp*>(holder.Grammar());
        if (grammar == nullptr || h.startSymbol < 0 || h.startSymbol >= GetNumContexts(*grammar->GetContext())) {
            return fail.Fail(kErrorInvalidCache);
        }
        holder.SetStartSymbol(h.startSymbol);
    }

    if (h.sourceTime == 0) {
        std::string text;
        if (h.sourceOffset == 0 || h.sourceLength == 0 ||
            !ReadStored(file.get(), size, h.sourceOffset, h.sourceLength, text) || text.back() != '\0') {
            return fail.Fail(kErrorInvalidCache);
        }
        if (!holder.SetInputText(text.data(), static_cast<long>(text.size()) - 1)) {
            return 0;
        }
    } else {
        std::string sourcePath;
        if (!referencedFile(h.sourceOffset, h.sourceLength, h.sourceTime, kErrorSourceModified, "SOURCEFILE",
                            sourcePath) ||
            !holder.SetInputFile(sourcePath.c_str())) {
            return 0;
        }
    }
    file.reset();

    if (h.treeOffset != 0 && holder.Grammar() != nullptr && holder.Input() != nullptr) {
        ParseTreeImp* tree = ParseTreeImp::CreateNew();
        std::unique_ptr<LXParseTree> owned(tree);
        if (tree == nullptr) {
            return fail.Fail(kErrorCacheTree);
        }
        tree->Initialize(holder.Grammar(), holder.Input());
        auto* grammar = dynamic_cast<GrammarImp*>(holder.Grammar());
        // The tree's nodes may be made from the instructions a parse appends for reserved
        // names; appended again in the same order, they stand where the tree expects them.
        ReservedInstructions reserved;
        if (grammar != nullptr && !PrepareReservedInstructions(*grammar->GetContext(), reserved)) {
            return fail.Fail(kErrorCacheTree);
        }
        const bool read =
            tree->Serialize(cachePath, h.treeOffset, 0) != 0 && tree->Store().Count() - 1 == h.nodeCount &&
            TreeFits(tree->Store(), grammar != nullptr ? grammar->GetContext() : nullptr, *holder.Input());
        if (!read) {
            return fail.Fail(kErrorCacheTree);
        }
        owned.release();
        holder.SetTree(tree);
    }
    holder.SetErrorCount(h.errorCount);
    return 1;
}

}  // namespace lxra
