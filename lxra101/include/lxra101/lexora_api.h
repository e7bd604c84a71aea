// LexoraAPI: the runtime object a host program creates first. It keeps the error and
// warning lists that every operation reports into, loads grammars and opens input
// streams.
#pragma once

#include "lxra101/lx_error.h"
#include "lxra101/lx_grammar.h"
#include "lxra101/lx_input_stream.h"
#include "lxra101/lx_parse_tree.h"
#include "lxra101/lxra101_export.h"

class LXRA101_API LexoraAPI {
public:
    LexoraAPI();
    ~LexoraAPI();
    LexoraAPI(const LexoraAPI&) = delete;
    LexoraAPI& operator=(const LexoraAPI&) = delete;

    int Init();

    LXError* ThrowError(long code);
    LXError* PostWarning(long code);
    void ClearErrors();
    void ClearWarnings();
    // Errors newest first: GetLastError, then GetPrevError until null.
    LXError* GetLastError() const;
    LXError* GetPrevError(LXError* error) const;
    // Warnings oldest first: GetFirstWarning, then GetNextWarning until null.
    LXError* GetFirstWarning() const;
    LXError* GetNextWarning(LXError* warning) const;
    long GetNumErrors() const;
    long GetNumWarnings() const;

    // Each load clears the error and warning lists first; null on failure, with the
    // errors posted. A grammar posts into this object, which must outlive it.
    // A compiled grammar file, ".GMR" or ".GOB" (any case).
    LXGrammar* LoadGrammar(const char* path);
    // The same image in memory; it must hold every byte its counts say.
    LXGrammar* LoadGrammarFromBuffer(const char* data);
    // The same for an image of size bytes, every count checked against that size: the
    // way in for an image whose size is known (an addition to the published members).
    LXGrammar* LoadGrammarFromBuffer(const char* data, long size);
    // Deletes a grammar; null is ignored.
    void UnloadGrammar(LXGrammar* grammar);

    static long GetFileSize(const char* path);
    static long LoadFile(const char* path, char* buf, long size);

    // A stream over a file read through a window of windowSize bytes (0: 8192).
    // Null, with nothing posted, when the path is null or empty or cannot be opened.
    LXInputStream* OpenFileStream(const char* path, long windowSize);
    // A stream over text the caller keeps alive; length 0 means strlen(text).
    // Null when text is null or length is negative.
    LXInputStream* OpenBufferStream(const char* text, long length);
    // Deletes a stream; null is ignored.
    void CloseStream(LXInputStream* stream);

    // A whole parse of stream with grammar from startSymbol (null or "": the grammar's
    // default start symbol); flags as ParserImp::StartParse takes them (1: the input must
    // end after the start symbol; 4: errors become nodes of the tree). Clears the lists
    // first. The tree, or null (a null grammar or stream, or a tree without nodes);
    // errors and warnings are in the lists either way.
    LXParseTree* Parse(LXGrammar* grammar, const char* startSymbol, LXInputStream* stream, unsigned long flags);
    // The same over length bytes of text (0: strlen(text)), read through a buffer stream
    // that the tree keeps, and deletes with itself; the caller keeps text alive as long.
    LXParseTree* Parse(LXGrammar* grammar, const char* startSymbol, const char* text, long length, unsigned long flags);

    // Deletes a tree, and the stream it owns; null is ignored.
    void DeleteParseTree(LXParseTree* tree);
    // Appends an error or a warning to these lists for every error node of a tree made
    // with grammar (see ParseTreeImp); nothing when either is null.
    void PostTreeErrors(LXParseTree* tree, LXGrammar* grammar);
    // The parse cache is written and read by the automation control; these members give
    // null and 0.
    LXParseTree* LoadTreeFromCache(const char* path, LXGrammar* grammar, LXInputStream* stream);
    int SaveTreeToCache(LXParseTree* tree, const char* path);

    // The members below serve the runtime itself and are not exported.
    LXErrorManager* GetErrorManager() const { return errorManager_; }

private:
    LXErrorManager* errorManager_;
};
