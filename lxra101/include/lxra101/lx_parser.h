// LXParser: the parse in progress as listeners and external symbol handlers see it. The
// parser hands one to every callback it makes; it is valid during the parse only.
#pragma once

#include "lxra101/lxra101_export.h"

class LXError;
class LXGrammar;
class LXInputStream;
class LXParseTree;

class LXRA101_API LXParser {
public:
    // Virtual operations in their published slot order (0 .. 13); on Linux the
    // destructor (slot 0) takes two entries of the table. With no current frame the
    // queries give 0, null or "".
    virtual ~LXParser();
    virtual LXGrammar* GetGrammar() = 0;
    virtual LXParseTree* GetParseTree() = 0;
    // The node of the current frame (0: none).
    virtual long GetCurrNodeID() = 0;
    // A value the host keeps with the current frame.
    virtual void SetStackItemData(long data) = 0;
    // The current frame's value; with searchPrevious, the first non-zero value on the way
    // from the current frame through its parents.
    virtual long GetStackItemData(int searchPrevious) = 0;
    virtual LXInputStream* GetInputStream() = 0;
    // The text the current frame covers so far, at most size - 1 characters.
    virtual const char* GetCurrText(char* buf, int size) = 0;
    virtual long GetCurrInputPos() = 0;
    virtual long GetCurrLength() = 0;
    virtual long GetCurrSymbolID() = 0;
    // The byte-code offset of the current frame's instruction.
    virtual long GetCurrGrammarOffset() = 0;
    // Post into the runtime object that made the parser.
    virtual LXError* ThrowError(long code) = 0;
    virtual LXError* PostWarning(long code) = 0;
};
