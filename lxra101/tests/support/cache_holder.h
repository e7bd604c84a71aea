// What the automation control keeps of a parse, reduced to what the parse cache saves and
// restores: a runtime object with a grammar, an input, a start symbol, a tree and an
// error count. Tests save and load caches through it as the control will.
#pragma once

#include <string>

#include "lxra101/lexora_api.h"
#include "lxra101/parse_tree_imp.h"
#include "tree/parse_cache.h"

namespace lxra::testing {

class CacheHolder final : public ParseCacheHolder {
public:
    explicit CacheHolder(LexoraAPI& api) : api_(api) {}
    ~CacheHolder() override
    {
        api_.DeleteParseTree(tree);
        api_.CloseStream(input);
        api_.UnloadGrammar(grammar);
    }
    CacheHolder(const CacheHolder&) = delete;
    CacheHolder& operator=(const CacheHolder&) = delete;

    bool SetGrammarFile(const char* path) override
    {
        grammarPath = path;
        grammar = api_.LoadGrammar(path);
        return grammar != nullptr;
    }
    void SetStartSymbol(long symbol) override { startSymbol = symbol; }
    bool SetInputText(const char* text, long length) override
    {
        inputText.assign(text, static_cast<size_t>(length));
        input = api_.OpenBufferStream(inputText.c_str(), length);
        return input != nullptr;
    }
    bool SetInputFile(const char* path) override
    {
        inputPath = path;
        input = api_.OpenFileStream(path, 0);
        if (input == nullptr) {
            api_.ThrowError(1602);
        }
        return input != nullptr;
    }
    LXGrammar* Grammar() override { return grammar; }
    LXInputStream* Input() override { return input; }
    void SetTree(ParseTreeImp* read) override { tree = read; }
    void SetErrorCount(long count) override { errorCount = count; }

    LXGrammar* grammar = nullptr;
    std::string grammarPath;
    long startSymbol = 0;
    LXInputStream* input = nullptr;
    std::string inputText;
    std::string inputPath;
    LXParseTree* tree = nullptr;
    long errorCount = -1;

private:
    LexoraAPI& api_;
};

}  // namespace lxra::testing
