// ParserAPIImp: the runtime's ParserInterface. It owns a LexoraAPI, into whose lists every
// error of the facade goes, and the state of one grammar, one input, one parse and one
// tree. Hosts hold it as a ParserInterface (GetParserInterface); the one member exported
// beside that interface is __SetCurrentGrammar.
#pragma once

#include <string>
#include <vector>

#include "lxra101/lexora_api.h"
#include "lxra101/lx_parse_tree.h"
#include "lxra101/parser_imp.h"
#include "lxra101/parser_interface.h"

class LXRA101_API ParserAPIImp final : public ParserInterface {
public:
    LXRA101_INTERNAL ParserAPIImp();
    LXRA101_INTERNAL ~ParserAPIImp() override;
    ParserAPIImp(const ParserAPIImp&) = delete;
    ParserAPIImp& operator=(const ParserAPIImp&) = delete;

    // Makes grammar (owned from now on; null: none) the current grammar, loaded from path
    // ("" for an image from memory): ends the parse, drops the tree, removes every
    // breakpoint (ids start at 1 again) and takes the grammar's default start symbol.
    void __SetCurrentGrammar(LXGrammar* grammar, const char* path);

    // The runtime object whose lists hold the facade's errors (for the runtime itself).
    LXRA101_INTERNAL LexoraAPI& Api() { return api_; }
    LXRA101_INTERNAL LXGrammar* CurrentGrammar() const { return grammar_; }
    LXRA101_INTERNAL ParserImp* ParseInProgress() const { return parser_; }
    // Clears the errors, ends the parse, drops grammar and input (ReleaseParserInterface).
    LXRA101_INTERNAL void Reset();

private:
    friend class ParserAPIImpCacheHolder;

    struct Breakpoint {
        long id;
        long mask;
        long param;
    };

    LXRA101_INTERNAL const char* GetAPIVersion() override;
    LXRA101_INTERNAL const char* GetParserVersion() override;
    LXRA101_INTERNAL const char* GetDefProjectDir() override;
    LXRA101_INTERNAL int SetGrammar(const char* path) override;
    LXRA101_INTERNAL int SetStartSymbol(long symbol) override;
    LXRA101_INTERNAL long GetStartSymbolID() override;
    LXRA101_INTERNAL long GetDefStartSymbolID() override;
    LXRA101_INTERNAL long GetSymbolID(const char* name) override;
    LXRA101_INTERNAL const char* GetSymbolName(long symbol) override;
    LXRA101_INTERNAL const char* GetGrammarVersion() override;
    LXRA101_INTERNAL int LoadBinaryGrammar(const char* image, long size) override;
    LXRA101_INTERNAL int SetInputString(const char* text) override;
    LXRA101_INTERNAL int SetInputFilename(const char* path) override;
    LXRA101_INTERNAL const char* GetInputFilename() override;
    LXRA101_INTERNAL short GetInputChar(long pos) override;
    LXRA101_INTERNAL const char* GetInputBuffer(long pos, long numChars) override;
    LXRA101_INTERNAL long GetInputLength() override;
    LXRA101_INTERNAL long GetInputLineNumber(long pos) override;
    LXRA101_INTERNAL long GetInputNumLines() override;
    LXRA101_INTERNAL long GetInputLinePos(long line) override;
    LXRA101_INTERNAL const char* GetInputLine(long line) override;
    LXRA101_INTERNAL long Parse() override;
    LXRA101_INTERNAL long EndParse() override;
    LXRA101_INTERNAL long SetBreakpoint(long eventMask, long eventParam) override;
    LXRA101_INTERNAL void RemoveBreakpoint(long id) override;
    LXRA101_INTERNAL void RemoveAllBreakpoints() override;
    LXRA101_INTERNAL long GetCurrStatus() override;
    LXRA101_INTERNAL long GetCurrBreakpointID() override;
    LXRA101_INTERNAL long GetCurrEventType() override;
    LXRA101_INTERNAL long GetCurrInputPos() override;
    LXRA101_INTERNAL long GetCurrNodeID() override;
    LXRA101_INTERNAL long GetCurrSymbolID() override;
    LXRA101_INTERNAL long GetCurrStep() override;
    LXRA101_INTERNAL int ParseCurrSymbol(long numChars) override;
    LXRA101_INTERNAL int FailCurrSymbol() override;
    LXRA101_INTERNAL long GetNumNodes() override;
    LXRA101_INTERNAL long GetRoot() override;
    LXRA101_INTERNAL long GetParent(long node) override;
    LXRA101_INTERNAL long GetChild(long node, long index) override;
    LXRA101_INTERNAL long GetNextSibling(long node) override;
    LXRA101_INTERNAL long GetPrevSibling(long node) override;
    LXRA101_INTERNAL long GetNumChildren(long node) override;
    LXRA101_INTERNAL long GetNumDescendants(long node) override;
    LXRA101_INTERNAL int IsLeafNode(long node) override;
    LXRA101_INTERNAL long GetNodeDepth(long node) override;
    LXRA101_INTERNAL long GetNodeIndex(long node) override;
    LXRA101_INTERNAL const char* GetLabel(long node) override;
    LXRA101_INTERNAL const char* GetValue(long node) override;
    LXRA101_INTERNAL long GetValuePos(long node) override;
    LXRA101_INTERNAL long GetValueSize(long node) override;
    LXRA101_INTERNAL long GetNodeSymbolID(long node) override;
    LXRA101_INTERNAL long StartSearch(const char* pattern, long startNode) override;
    LXRA101_INTERNAL void EndSearch(long searchId) override;
    LXRA101_INTERNAL long FindNext(long searchId) override;
    LXRA101_INTERNAL long Find(const char* pattern, long startNode) override;
    LXRA101_INTERNAL long GetNumErrors() override;
    LXRA101_INTERNAL long GetErrorSeverity(short index) override;
    LXRA101_INTERNAL long GetErrorCode(short index) override;
    LXRA101_INTERNAL const char* GetErrorDescription(short index) override;
    LXRA101_INTERNAL const char* GetErrorDetails(short index) override;
    LXRA101_INTERNAL const char* GetErrorDetail(short index, const char* detailName) override;
    LXRA101_INTERNAL int LoadFromCache(const char* cachePath) override;
    LXRA101_INTERNAL int SaveToCache(const char* cachePath) override;
    LXRA101_INTERNAL int PostErrorsFromTree() override;
    LXRA101_INTERNAL void SetStackItemData(long data) override;
    LXRA101_INTERNAL long GetStackItemData(short searchPrevious) override;
    LXRA101_INTERNAL int GetStackAttr(long attrId) override;
    LXRA101_INTERNAL const char* GetSpaceChars() override;
    LXRA101_INTERNAL long GetSpaceSymbolID() override;

    // Ends the parse in progress without keeping anything of it, and forgets the last
    // parse: searches, tree, error count, status.
    LXRA101_INTERNAL void ForgetParse();
    LXRA101_INTERNAL void DropInput();
    LXRA101_INTERNAL void DropGrammar();
    // The error of the index (newest error first, then the warnings from the oldest).
    LXRA101_INTERNAL LXError* ErrorAt(short index) const;
    // Clears the lists and posts code when there is no input / no parse in progress.
    LXRA101_INTERNAL bool RequireInput();
    LXRA101_INTERNAL bool RequireParse();
    // The frame of the last event: the current frame after an entry, else the one that completed.
    LXRA101_INTERNAL long EventFrame();
    LXRA101_INTERNAL bool BreakpointFires(const Breakpoint& breakpoint);
    LXRA101_INTERNAL const char* Text(std::string text);

    LexoraAPI api_;
    LXGrammar* grammar_ = nullptr;
    std::string grammarPath_;
    std::string grammarVersion_;
    long startSymbol_ = 0;
    LXInputStream* input_ = nullptr;
    std::string inputPath_;
    std::string inputText_;
    ParserImp* parser_ = nullptr;
    LXParseTree* tree_ = nullptr;
    long status_ = kParseStatusUnknown;
    std::vector<LXTREEPOS> searches_;  // index 0 is never used
    std::vector<bool> searchInUse_;
    std::vector<Breakpoint> breakpoints_;
    long nextBreakpointId_ = 1;
    long currentBreakpoint_ = 0;
    long currentEvent_ = 0;
    long inputCursor_ = -1;
    long errorCount_ = 0;
    long startProduction_ = 0;
    bool awaitingExternal_ = false;  // stopped at an external symbol, its result not yet given
    std::string text_;               // the text result of the last call
};
