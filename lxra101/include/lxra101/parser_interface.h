// ParserInterface: the parser facade of the runtime. One object holds one grammar, one
// input, one parse (run whole or stopped at breakpoints and external symbols) and one
// tree, and reports every failure as an error in its runtime object's lists together
// with a 0, false or "" result. The automation control forwards each of its methods to
// one slot; programs use the same facade without it:
//
//   ParserInterface* parser = GetParserInterface();
//   parser->SetGrammar("json.GMR");
//   parser->SetInputFilename("sample.json");
//   while (parser->Parse() == 3) {   // stopped at a breakpoint
//   }
//   ... parser->GetRoot(), parser->GetLabel(node), ...
//   ReleaseParserInterface(parser);
//
// Texts returned point into the object and stay valid until its next call.
#pragma once

#include "lxra101/lxra101_export.h"

// Parse statuses (the control's LXStatus).
constexpr long kParseStatusUnknown = 0;
constexpr long kParseStatusComplete = 1;
constexpr long kParseStatusError = 2;
constexpr long kParseStatusBreak = 3;
constexpr long kParseStatusExternal = 4;

class LXRA101_API ParserInterface {
public:
    // Virtual operations in their published slot order (0 .. 68).
    virtual const char* GetAPIVersion() = 0;
    virtual const char* GetParserVersion() = 0;
    virtual const char* GetDefProjectDir() = 0;
    virtual int SetGrammar(const char* path) = 0;
    virtual int SetStartSymbol(long symbol) = 0;
    virtual long GetStartSymbolID() = 0;
    virtual long GetDefStartSymbolID() = 0;
    virtual long GetSymbolID(const char* name) = 0;
    virtual const char* GetSymbolName(long symbol) = 0;
    virtual const char* GetGrammarVersion() = 0;
    // A grammar image of size bytes in memory (the control's byte-string argument).
    virtual int LoadBinaryGrammar(const char* image, long size) = 0;
    virtual int SetInputString(const char* text) = 0;
    virtual int SetInputFilename(const char* path) = 0;
    virtual const char* GetInputFilename() = 0;
    virtual short GetInputChar(long pos) = 0;
    virtual const char* GetInputBuffer(long pos, long numChars) = 0;
    virtual long GetInputLength() = 0;
    virtual long GetInputLineNumber(long pos) = 0;
    virtual long GetInputNumLines() = 0;
    virtual long GetInputLinePos(long line) = 0;
    virtual const char* GetInputLine(long line) = 0;
    virtual long Parse() = 0;
    virtual long EndParse() = 0;
    virtual long SetBreakpoint(long eventMask, long eventParam) = 0;
    virtual void RemoveBreakpoint(long id) = 0;
    virtual void RemoveAllBreakpoints() = 0;
    virtual long GetCurrStatus() = 0;
    virtual long GetCurrBreakpointID() = 0;
    virtual long GetCurrEventType() = 0;
    virtual long GetCurrInputPos() = 0;
    virtual long GetCurrNodeID() = 0;
    virtual long GetCurrSymbolID() = 0;
    virtual long GetCurrStep() = 0;
    virtual int ParseCurrSymbol(long numChars) = 0;
    virtual int FailCurrSymbol() = 0;
    virtual long GetNumNodes() = 0;
    virtual long GetRoot() = 0;
    virtual long GetParent(long node) = 0;
    virtual long GetChild(long node, long index) = 0;
    virtual long GetNextSibling(long node) = 0;
    virtual long GetPrevSibling(long node) = 0;
    virtual long GetNumChildren(long node) = 0;
    virtual long GetNumDescendants(long node) = 0;
    virtual int IsLeafNode(long node) = 0;
    virtual long GetNodeDepth(long node) = 0;
    virtual long GetNodeIndex(long node) = 0;
    virtual const char* GetLabel(long node) = 0;
    virtual const char* GetValue(long node) = 0;
    virtual long GetValuePos(long node) = 0;
    virtual long GetValueSize(long node) = 0;
    virtual long GetNodeSymbolID(long node) = 0;
    virtual long StartSearch(const char* pattern, long startNode) = 0;
    virtual void EndSearch(long searchId) = 0;
    virtual long FindNext(long searchId) = 0;
    virtual long Find(const char* pattern, long startNode) = 0;
    virtual long GetNumErrors() = 0;
    virtual long GetErrorSeverity(short index) = 0;
    virtual long GetErrorCode(short index) = 0;
    virtual const char* GetErrorDescription(short index) = 0;
    virtual const char* GetErrorDetails(short index) = 0;
    virtual const char* GetErrorDetail(short index, const char* detailName) = 0;
    virtual int LoadFromCache(const char* cachePath) = 0;
    virtual int SaveToCache(const char* cachePath) = 0;
    virtual int PostErrorsFromTree() = 0;
    virtual void SetStackItemData(long data) = 0;
    virtual long GetStackItemData(short searchPrevious) = 0;
    virtual int GetStackAttr(long attrId) = 0;
    virtual const char* GetSpaceChars() = 0;
    virtual long GetSpaceSymbolID() = 0;
    // Declared after the published slots so that they keep their places; objects are
    // released with ReleaseParserInterface.
    virtual ~ParserInterface();

    static long GetFileSize(const char* path);
    static long LoadFile(const char* path, char* buf, long size);
};

// A new facade in its initial state (no grammar, no input); null when memory runs out.
LXRA101_API ParserInterface* GetParserInterface();
// Ends the parse, drops grammar and input, and deletes the facade; null is ignored.
LXRA101_API void ReleaseParserInterface(ParserInterface* parser);
