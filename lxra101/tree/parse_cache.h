// The parse cache: a file that keeps a parse (the grammar file it used, its input as a
// file name or as the text itself, the tree and the number of errors) so that it can be
// taken up again without parsing, as long as neither file changed since.
//
//   offset  size
//    0      14  "LX-PARSEINFO-3"
//   14       4  header size: 56            42   4  grammar path length, NUL included
//   18       4  cache version: 3           46   4  source file's modification time
//   22       4  1 tree stored, -1 none                (0: the source is a stored text)
//   26       4  0                          50   4  offset of the source
//   30       4  start symbol id            54   4  source length, NUL included
//   34       4  grammar file's mod. time   58   4  offset of the tree (0: none)
//   38       4  offset of the grammar path 62   4  number of tree nodes
//                                          66   4  errors and warnings of the parse
//   70       grammar path, source, serialised tree (tree/serialized_tree.h)
//
// Integers are little-endian; times are seconds since 1970. Reading checks every offset
// and length against the file before it reads, and the tree against the grammar and the
// input it is read over.
//
// The automation control saves and restores its state through these (its SaveToCache
// and LoadFromCache); errors go to the runtime object's lists, each with the details
// PATHNAME and API_METHOD.
#pragma once

#include <cstdint>
#include <string_view>

#include "lxra101/lx_error.h"
#include "lxra101/lx_grammar.h"
#include "lxra101/lx_input_stream.h"
#include "lxra101/parse_tree_imp.h"

namespace lxra {

constexpr std::string_view kParseCacheMagic = "LX-PARSEINFO-3";
constexpr int32_t kParseCacheHeaderSize = 56;
constexpr int32_t kParseCacheVersion = 3;
constexpr long kParseCacheDataOffset = 70;

// The header as values.
struct ParseCacheHeader {
    int32_t headerSize = kParseCacheHeaderSize;
    int32_t version = kParseCacheVersion;
    int32_t treeStored = -1;
    int32_t reserved = 0;
    int32_t startSymbol = 0;
    uint32_t grammarTime = 0;
    int32_t grammarOffset = 0;
    int32_t grammarLength = 0;
    uint32_t sourceTime = 0;
    int32_t sourceOffset = 0;
    int32_t sourceLength = 0;
    int32_t treeOffset = 0;
    int32_t nodeCount = 0;
    int32_t errorCount = 0;
};

// What a cache is written from.
struct ParseCacheContents {
    enum class Source { kNone, kFile, kText };

    // Empty: no grammar.
    std::string_view grammarPath;
    long startSymbol = 0;
    Source source = Source::kNone;
    std::string_view sourcePath;  // kFile
    std::string_view sourceText;  // kText, stored with a terminator after it
    // Null: no tree.
    ParseTreeImp* tree = nullptr;
    long errorCount = 0;
};

// Writes the cache file. 1 on success; 0 with 1610 (the file cannot be created or
// written; nothing is left of it) or 1001 (a grammar or source file whose time cannot be
// read, with DESCRIPTION).
int SaveParseCache(const char* cachePath, const ParseCacheContents& contents, LXErrorManager* errors);

// The party whose grammar, input, tree and error count a cache restores: the control.
class ParseCacheHolder {
public:
    virtual ~ParseCacheHolder() = default;
    // Loads the grammar file and makes it current; false, with errors posted, when it
    // cannot be loaded.
    virtual bool SetGrammarFile(const char* path) = 0;
    virtual void SetStartSymbol(long symbol) = 0;
    // Makes a copy of the text (length bytes) the input; false, with errors posted, when
    // it cannot.
    virtual bool SetInputText(const char* text, long length) = 0;
    // Opens the file as the input; false, with errors posted, when it cannot be opened.
    virtual bool SetInputFile(const char* path) = 0;
    virtual LXGrammar* Grammar() = 0;
    virtual LXInputStream* Input() = 0;
    // Takes the tree read from the cache (the holder owns it from then on).
    virtual void SetTree(ParseTreeImp* tree) = 0;
    virtual void SetErrorCount(long count) = 0;
};

// Reads the cache file into holder, which the caller has reset. 1 on success. 0 with
// 1610 (cannot be opened), 1614 (not a cache, or its header, paths or text do not fit the
// file), 1611 (another version), 1612 (the grammar file changed since, GRAMMAR), 1613
// (the source file changed since, SOURCEFILE) or 1615 (the tree cannot be read over the
// grammar and input; no tree is kept); or 0 without an error for a cache saved without
// a grammar, which cannot be taken up. Whatever the holder was given before a failure
// stays with it.
int LoadParseCache(const char* cachePath, ParseCacheHolder& holder, LXErrorManager* errors);

// The header of a cache image, from its first 70 bytes; false when they are not a cache
// header (magic).
bool DecodeParseCacheHeader(std::string_view bytes, ParseCacheHeader& header);

}  // namespace lxra
