// ParserAPIImp: grammar, input, tree, searches, errors, the settings file and the parse
// cache. The parse itself (Parse, breakpoints, external symbols, the frame queries) is in
// parse_session.cpp.

#include "lxra101/parser_api_imp.h"

#include <cstring>
#include <new>

#include "base/platform/environment.h"
#include "base/profile/ini_file.h"
#include "lxra101/lx_input_stream.h"
#include "lxra101/parse_tree_imp.h"
#include "tree/parse_cache.h"

namespace {

// Buffers handed with their size to grammar, input, tree and error calls; a text handed back is
// limited to what fits in them.
constexpr long kTextSize = 2048;  // the longest label, name, line or message handed back
constexpr long kNameSize = 256;   // grammar version texts

constexpr long kErrorOpenSource = 1602;
constexpr long kErrorNoStream = 1603;
constexpr long kErrorMemory = 1250;

// Messages of the grammar compiler's codes, which the runtime's table does not hold.
const char* CompilerMessage(long code)
{
    // GetErrorDescription uses these fixed messages for codes 9000 to 9004. Any other code gives
    // nullptr, so the error's own description is used.
    switch (code) {
        case 9000:
            return "runtime grammar compiler is not installed";
        case 9001:
            return "error loading the runtime grammar compiler";
        case 9002:
            return "error initializing the runtime grammar compiler";
        case 9003:
            return "grammar contains errors";
        case 9004:
            return "grammar compiler could not load file GDL.GMR";
        default:
            return nullptr;
    }
}

// The settings files in the order they are read: the user's, then the machine's.
std::vector<std::string> SettingsFiles()
{
    std::vector<std::string> files;
    const std::string config = kit::Environment("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored in favour of HOME. With neither set, only the
    // system-wide file is listed, and the user's file always comes before it.
    if (!config.empty() && config.front() == '/') {
        files.push_back(config + "/lexora/Lexora.INI");
    } else if (const std::string home = kit::Environment("HOME"); !home.empty()) {
        files.push_back(home + "/.config/lexora/Lexora.INI");
    }
    files.push_back("/etc/lexora/Lexora.INI");
    return files;
}

}  // namespace

// What a parse cache restores, put into the facade.
class ParserAPIImpCacheHolder final : public lxra::ParseCacheHolder {
public:
    // Each setter writes straight into the owner's private members. LoadFromCache resets the owner
    // first, so the setters start from no grammar, input or tree.
    explicit ParserAPIImpCacheHolder(ParserAPIImp& owner) : owner_(owner) {}

    bool SetGrammarFile(const char* path) override
    {
        LXGrammar* grammar = owner_.api_.LoadGrammar(path);
        if (grammar == nullptr) {
            return false;
        }
        // Goes through __SetCurrentGrammar, which resets the start symbol to the grammar's
        // default. A start symbol restored by SetStartSymbol therefore survives only if it is set
        // after the grammar.
        owner_.__SetCurrentGrammar(grammar, path);
        return true;
    }
    void SetStartSymbol(long symbol) override { owner_.startSymbol_ = symbol; }
    bool SetInputText(const char* text, long length) override
    {
        owner_.DropInput();
        // The text is copied into inputText_ before the stream is opened on it, so the stream
        // reads memory the owner keeps. Exactly length bytes are copied, zero bytes included.
        owner_.inputText_.assign(text, static_cast<size_t>(length));
        owner_.input_ = owner_.api_.OpenBufferStream(owner_.inputText_.c_str(), length);
        if (owner_.input_ == nullptr) {
            owner_.api_.ThrowError(kErrorOpenSource);
        }
        return owner_.input_ != nullptr;
    }
    bool SetInputFile(const char* path) override
    {
        owner_.DropInput();
        owner_.input_ = owner_.api_.OpenFileStream(path, 0);
        if (owner_.input_ == nullptr) {
            owner_.api_.ThrowError(kErrorOpenSource)->SetStrDetail("PATHNAME", path);
            return false;
        }
        owner_.inputPath_ = path;
        return true;
    }
    LXGrammar* Grammar() override { return owner_.grammar_; }
    LXInputStream* Input() override { return owner_.input_; }
    void SetTree(ParseTreeImp* tree) override
    {
        // The old tree is deleted before the restored one takes its place.
        owner_.api_.DeleteParseTree(owner_.tree_);
        owner_.tree_ = tree;
    }
    void SetErrorCount(long count) override { owner_.errorCount_ = count; }

private:
    ParserAPIImp& owner_;
};

ParserInterface::~ParserInterface() = default;

ParserInterface* GetParserInterface()
{
    // Uses nothrow new, so the answer is nullptr when allocation fails.
    return new (std::nothrow) ParserAPIImp();
}

void ReleaseParserInterface(ParserInterface* parser)
{
    // A ParserAPIImp is reset before it is deleted; any other implementation is just deleted.
    if (auto* imp = dynamic_cast<ParserAPIImp*>(parser)) {
        imp->Reset();
    }
    delete parser;
}

ParserAPIImp::ParserAPIImp()
{
    // Slot 0 is never handed out, so search ids start at 1 and 0 can mean no search.
    searches_.resize(1);
    searchInUse_.resize(1, false);
}

ParserAPIImp::~ParserAPIImp()
{
    Reset();
}

void ParserAPIImp::Reset()
{
    api_.ClearErrors();
    api_.ClearWarnings();
    ForgetParse();
    DropInput();
    DropGrammar();
}

const char* ParserAPIImp::Text(std::string text)
{
    // Every const char* answer points into text_ and stays valid only until the next call that
    // returns text. Callers must copy it before then.
    text_ = std::move(text);
    return text_.c_str();
}

void ParserAPIImp::ForgetParse()
{
    if (parser_ != nullptr) {
        // The tree under construction is the parser's until it hands it over.
        api_.DeleteParseTree(parser_->EndParse());
        ParserImp::Delete(parser_);
        parser_ = nullptr;
        tree_ = nullptr;
    }
    // Deletes a finished tree, whether EndParse or the cache set it. Searches go back to the
    // single unused slot 0, and the status to unknown.
    api_.DeleteParseTree(tree_);
    tree_ = nullptr;
    searches_.assign(1, LXTREEPOS());
    searchInUse_.assign(1, false);
    errorCount_ = 0;
    status_ = kParseStatusUnknown;
    currentBreakpoint_ = 0;
    currentEvent_ = 0;
    awaitingExternal_ = false;
}

void ParserAPIImp::DropInput()
{
    api_.CloseStream(input_);
    input_ = nullptr;
    inputPath_.clear();
    inputText_.clear();
}

void ParserAPIImp::DropGrammar()
{
    // Forgets the start symbol with the grammar; breakpoints stay until __SetCurrentGrammar clears
    // them.
    api_.UnloadGrammar(grammar_);
    grammar_ = nullptr;
    grammarPath_.clear();
    grammarVersion_.clear();
    startSymbol_ = 0;
}

void ParserAPIImp::__SetCurrentGrammar(LXGrammar* grammar, const char* path)
{
    ForgetParse();
    // The old grammar is unloaded only when a different one comes in, so setting the current
    // grammar again does not unload the pointer being kept.
    if (grammar != grammar_) {
        DropGrammar();
    }
    grammar_ = grammar;
    grammarPath_ = path != nullptr ? path : "";
    grammarVersion_.clear();
    if (grammar_ != nullptr) {
        char version[kNameSize] = "";
        grammar_->GetVersionStr("", version, sizeof version);
        grammarVersion_ = version;
    }
    // Every grammar change resets the start symbol to the grammar's default and removes all
    // breakpoints, restarting their ids at 1.
    startSymbol_ = GetDefStartSymbolID();
    breakpoints_.clear();
    nextBreakpointId_ = 1;
}

// Versions and settings.

const char* ParserAPIImp::GetAPIVersion()
{
    return "1.01";
}

const char* ParserAPIImp::GetParserVersion()
{
    return "1.01f.Build112402";
}

const char* ParserAPIImp::GetDefProjectDir()
{
    // The first file holding the value wins, even if the value is empty; when no file has it, the
    // answer is empty.
    for (const std::string& path : SettingsFiles()) {
        const kit::IniFile settings(path);
        if (settings.ValueExists("Directories", "Projects Directory")) {
            return Text(settings.ReadString("Directories", "Projects Directory"));
        }
    }
    return Text("");
}

// The grammar.

int ParserAPIImp::SetGrammar(const char* path)
{
    api_.ClearErrors();
    api_.ClearWarnings();
    ForgetParse();
    // A null or empty path clears the grammar and succeeds. A failed load returns 0 with the parse
    // already forgotten but the old grammar still set.
    if (path == nullptr || *path == '\0') {
        __SetCurrentGrammar(nullptr, "");
        return 1;
    }
    LXGrammar* grammar = api_.LoadGrammar(path);
    if (grammar == nullptr) {
        return 0;
    }
    __SetCurrentGrammar(grammar, path);
    return 1;
}

int ParserAPIImp::LoadBinaryGrammar(const char* image, long size)
{
    api_.ClearErrors();
    api_.ClearWarnings();
    ForgetParse();
    if (image == nullptr) {
        return 0;
    }
    // A grammar from memory gets an empty path, so SaveToCache records no grammar file for it.
    LXGrammar* grammar = api_.LoadGrammarFromBuffer(image, size);
    if (grammar == nullptr) {
        return 0;
    }
    __SetCurrentGrammar(grammar, "");
    return 1;
}

int ParserAPIImp::SetStartSymbol(long symbol)
{
    // Not checked against the grammar. Parse looks up its qualified name when it starts, and 0
    // there means the default start symbol.
    startSymbol_ = symbol;
    return 1;
}

long ParserAPIImp::GetStartSymbolID()
{
    return startSymbol_;
}

long ParserAPIImp::GetDefStartSymbolID()
{
    if (grammar_ == nullptr) {
        return 0;
    }
    char name[kTextSize] = "";
    grammar_->GetDefStartSymbolName(name, sizeof name);
    // 0 when the grammar names no default start symbol.
    return name[0] != '\0' ? grammar_->GetSymbolID(name) : 0;
}

long ParserAPIImp::GetSymbolID(const char* name)
{
    return grammar_ != nullptr && name != nullptr ? grammar_->GetSymbolID(name) : 0;
}

const char* ParserAPIImp::GetSymbolName(long symbol)
{
    if (grammar_ == nullptr) {
        return Text("");
    }
    char name[kTextSize] = "";
    grammar_->GetSymbolQualifiedName(symbol, name, sizeof name);
    return Text(name);
}

const char* ParserAPIImp::GetGrammarVersion()
{
    return grammarVersion_.c_str();
}

// The input.

int ParserAPIImp::SetInputFilename(const char* path)
{
    api_.ClearErrors();
    api_.ClearWarnings();
    ForgetParse();
    DropInput();
    // A null or empty path leaves no input and succeeds; a later Parse then reports kErrorNoInput.
    if (path == nullptr || *path == '\0') {
        return 1;
    }
    input_ = api_.OpenFileStream(path, 0);
    if (input_ == nullptr) {
        api_.ThrowError(kErrorOpenSource)->SetStrDetail("PATHNAME", path);
        return 0;
    }
    inputPath_ = path;
    return 1;
}

int ParserAPIImp::SetInputString(const char* text)
{
    api_.ClearErrors();
    api_.ClearWarnings();
    ForgetParse();
    DropInput();
    // Empty text counts as no input rather than an empty input, so Parse reports kErrorNoInput for
    // it.
    if (text == nullptr || *text == '\0') {
        return 1;
    }
    inputText_ = text;
    input_ = api_.OpenBufferStream(inputText_.c_str(), static_cast<long>(inputText_.size()));
    if (input_ == nullptr) {
        inputText_.clear();
        api_.ThrowError(kErrorOpenSource);
        return 0;
    }
    return 1;
}

bool ParserAPIImp::RequireInput()
{
    if (input_ != nullptr) {
        return true;
    }
    // Replaces pending errors and warnings with the single kErrorNoStream.
    api_.ClearErrors();
    api_.ClearWarnings();
    api_.ThrowError(kErrorNoStream);
    return false;
}

const char* ParserAPIImp::GetInputFilename()
{
    return inputPath_.c_str();
}

short ParserAPIImp::GetInputChar(long pos)
{
    if (!RequireInput()) {
        return 0;
    }
    // A position at or past the end, or one the stream cannot seek to, gives 0. A negative pos
    // reads at the stream's current position. The byte is sign-extended, so 0xE9 comes back as
    // -23.
    if (pos >= 0) {
        if (pos >= input_->GetLength() || input_->Seek(pos) < 0) {
            return 0;
        }
    } else if (input_->GetPos() >= input_->GetLength()) {
        return 0;
    }
    return static_cast<short>(static_cast<signed char>(input_->GetChar()));
}

const char* ParserAPIImp::GetInputBuffer(long pos, long numChars)
{
    if (!RequireInput()) {
        return Text("");
    }
    const long length = input_->GetLength();
    const long here = input_->GetPos();
    // -1 means the stream's current position, and numChars of -1 or 0 means up to the end.
    if (pos == -1) {
        pos = here;
    }
    if (pos < 0 || pos >= length || numChars < -1) {
        return Text("");
    }
    // A span past the end (also one longer than the whole input) is cut to the end.
    const long available = length - pos;
    // For example, with length 10, pos 7 and numChars 5, available is 3, so n is 3.
    const long n = numChars <= 0 || numChars > available ? available : numChars;
    try {
        std::string text(static_cast<size_t>(n), '\0');
        input_->Seek(pos);
        const long read = input_->Read(text.data(), n);
        text.resize(static_cast<size_t>(read > 0 ? read : 0));
        // Restoring the position means reading a span does not move the place GetInputChar(-1)
        // reads from.
        input_->Seek(here);
        return Text(std::move(text));
    } catch (const std::bad_alloc&) {
        api_.ThrowError(kErrorMemory);
        return Text("");
    }
}

long ParserAPIImp::GetInputLength()
{
    return RequireInput() ? input_->GetLength() : 0;
}

long ParserAPIImp::GetInputLineNumber(long pos)
{
    return RequireInput() ? input_->GetLineNumber(pos) : 0;
}

long ParserAPIImp::GetInputNumLines()
{
    return RequireInput() ? input_->GetNumLines() : 0;
}

long ParserAPIImp::GetInputLinePos(long line)
{
    return RequireInput() ? input_->GetLinePos(line) : 0;
}

const char* ParserAPIImp::GetInputLine(long line)
{
    if (!RequireInput()) {
        return Text("");
    }
    char text[kTextSize] = "";
    const char* got = input_->GetLine(line, text, sizeof text);
    return Text(got != nullptr ? got : "");
}

// The tree. Without a tree every query gives 0 or "", but the depth and the index
// among siblings -1 and IsLeafNode true, as for a node outside a tree.

long ParserAPIImp::GetNumNodes()
{
    return tree_ != nullptr ? tree_->GetNumNodes() : 0;
}

long ParserAPIImp::GetRoot()
{
    return tree_ != nullptr ? tree_->GetRoot() : 0;
}

long ParserAPIImp::GetParent(long node)
{
    return tree_ != nullptr ? tree_->GetParent(node) : 0;
}

long ParserAPIImp::GetChild(long node, long index)
{
    return tree_ != nullptr ? tree_->GetChild(node, index) : 0;
}

long ParserAPIImp::GetNextSibling(long node)
{
    return tree_ != nullptr ? tree_->GetNextSibling(node) : 0;
}

long ParserAPIImp::GetPrevSibling(long node)
{
    return tree_ != nullptr ? tree_->GetPrevSibling(node) : 0;
}

long ParserAPIImp::GetNumChildren(long node)
{
    return tree_ != nullptr ? tree_->GetNumChildren(node) : 0;
}

long ParserAPIImp::GetNumDescendants(long node)
{
    return tree_ != nullptr ? tree_->GetNumDescendants(node) : 0;
}

int ParserAPIImp::IsLeafNode(long node)
{
    return tree_ != nullptr ? static_cast<int>(tree_->IsLeafNode(node)) : 1;
}

long ParserAPIImp::GetNodeDepth(long node)
{
    return tree_ != nullptr ? tree_->GetNodeDepth(node) : -1;
}

long ParserAPIImp::GetNodeIndex(long node)
{
    return tree_ != nullptr ? tree_->GetNodeIndex(node) : -1;
}

const char* ParserAPIImp::GetLabel(long node)
{
    if (tree_ == nullptr) {
        return Text("");
    }
    char label[kTextSize] = "";
    return Text(tree_->GetLabel(node, label, sizeof label));
}

const char* ParserAPIImp::GetValue(long node)
{
    if (tree_ == nullptr) {
        return Text("");
    }
    const long size = tree_->GetValueSize(node);
    // Covers empty values as well as a negative size.
    if (size <= 0) {
        return Text("");
    }
    try {
        // One extra byte holds the terminator. The result is cut at the first zero byte, so a
        // value containing zero bytes comes back shortened.
        std::string value(static_cast<size_t>(size) + 1, '\0');
        tree_->GetValue(node, value.data(), size + 1);
        value.resize(std::strlen(value.c_str()));
        return Text(std::move(value));
    } catch (const std::bad_alloc&) {
        api_.ThrowError(kErrorMemory);
        return Text("");
    }
}

long ParserAPIImp::GetValuePos(long node)
{
    return tree_ != nullptr ? tree_->GetValuePos(node) : 0;
}

long ParserAPIImp::GetValueSize(long node)
{
    return tree_ != nullptr ? tree_->GetValueSize(node) : 0;
}

long ParserAPIImp::GetNodeSymbolID(long node)
{
    return tree_ != nullptr ? tree_->GetNodeSymbolID(node) : 0;
}

// Searches: ids are indexes of the list from 1; a freed id is taken by the next search.

long ParserAPIImp::StartSearch(const char* pattern, long startNode)
{
    if (tree_ == nullptr || pattern == nullptr) {
        return 0;
    }
    LXTREEPOS search;
    tree_->Find(&search, pattern, startNode, 0);
    // A Find that leaves a zero position takes no slot and answers 0.
    if (search == 0) {
        return 0;
    }
    // FindNext gives the current result first: the search is kept as Find left it.
    for (size_t id = 1; id < searches_.size(); ++id) {
        // The lowest freed id is reused before the list grows. An id stays valid until EndSearch,
        // or until ForgetParse drops every search.
        if (!searchInUse_[id]) {
            searches_[id] = search;
            searchInUse_[id] = true;
            return static_cast<long>(id);
        }
    }
    searches_.push_back(search);
    searchInUse_.push_back(true);
    return static_cast<long>(searches_.size() - 1);
}

void ParserAPIImp::EndSearch(long searchId)
{
    // Ids that are out of range are ignored; ending an already ended id changes nothing.
    if (searchId >= 1 && searchId < static_cast<long>(searches_.size())) {
        searchInUse_[static_cast<size_t>(searchId)] = false;
    }
}

long ParserAPIImp::FindNext(long searchId)
{
    if (tree_ == nullptr || searchId < 1 || searchId >= static_cast<long>(searches_.size()) ||
        !searchInUse_[static_cast<size_t>(searchId)]) {
        return 0;
    }
    return tree_->FindNext(&searches_[static_cast<size_t>(searchId)]);
}

long ParserAPIImp::Find(const char* pattern, long startNode)
{
    // A one-off search that keeps no state; it answers 0 without a tree or a pattern.
    return tree_ != nullptr && pattern != nullptr ? tree_->FindFirst(pattern, startNode, 0) : 0;
}

// Errors: index 0 the newest error, then the older ones, then the warnings from the oldest.

long ParserAPIImp::GetNumErrors()
{
    return api_.GetNumErrors() + api_.GetNumWarnings();
}

LXError* ParserAPIImp::ErrorAt(short index) const
{
    if (index < 0) {
        return nullptr;
    }
    // Errors are walked from the newest back, then warnings from the oldest forward. For example,
    // two errors and one warning give index 0 the newer error, 1 the older, 2 the warning and 3
    // nullptr.
    long at = index;
    for (LXError* error = api_.GetLastError(); error != nullptr; error = api_.GetPrevError(error)) {
        if (at-- == 0) {
            return error;
        }
    }
    for (LXError* warning = api_.GetFirstWarning(); warning != nullptr; warning = api_.GetNextWarning(warning)) {
        if (at-- == 0) {
            return warning;
        }
    }
    return nullptr;
}

long ParserAPIImp::GetErrorSeverity(short index)
{
    LXError* error = ErrorAt(index);
    return error != nullptr ? error->GetIntDetail("Severity") : 0;
}

long ParserAPIImp::GetErrorCode(short index)
{
    LXError* error = ErrorAt(index);
    return error != nullptr ? error->GetCode() : 0;
}

const char* ParserAPIImp::GetErrorDescription(short index)
{
    LXError* error = ErrorAt(index);
    if (error == nullptr) {
        return Text("");
    }
    if (const char* message = CompilerMessage(error->GetCode())) {
        return Text(message);
    }
    char message[kTextSize] = "";
    return Text(error->GetDescription(message, sizeof message));
}

const char* ParserAPIImp::GetErrorDetails(short index)
{
    LXError* error = ErrorAt(index);
    if (error == nullptr) {
        return Text("");
    }
    char details[kTextSize] = "";
    return Text(error->GetDetails(details, sizeof details));
}

const char* ParserAPIImp::GetErrorDetail(short index, const char* detailName)
{
    LXError* error = ErrorAt(index);
    if (error == nullptr || detailName == nullptr) {
        return Text("");
    }
    // A string detail wins; otherwise the integer detail is turned into decimal text.
    if (const char* text = error->GetStrDetail(detailName)) {
        return Text(text);
    }
    return Text(std::to_string(error->GetIntDetail(detailName)));
}

int ParserAPIImp::PostErrorsFromTree()
{
    // Needs both a tree and a grammar, and then returns 1 whatever PostTreeErrors posted.
    if (tree_ == nullptr || grammar_ == nullptr) {
        return 0;
    }
    api_.PostTreeErrors(tree_, grammar_);
    return 1;
}

// The parse cache.

int ParserAPIImp::SaveToCache(const char* cachePath)
{
    lxra::ParseCacheContents contents;
    // Without a grammar the path stays empty; the start symbol is saved either way.
    contents.grammarPath = grammar_ != nullptr ? grammarPath_ : std::string_view();
    contents.startSymbol = startSymbol_;
    // An input read from a file is saved by its path, one from text by its contents. With no
    // input, no source is set here.
    if (input_ != nullptr) {
        if (!inputPath_.empty()) {
            contents.source = lxra::ParseCacheContents::Source::kFile;
            contents.sourcePath = inputPath_;
        } else {
            contents.source = lxra::ParseCacheContents::Source::kText;
            contents.sourceText = inputText_;
        }
    }
    // A tree still being built by a parse in progress is not a parse to take up again.
    contents.tree = parser_ == nullptr ? dynamic_cast<ParseTreeImp*>(tree_) : nullptr;
    contents.errorCount = errorCount_;
    return lxra::SaveParseCache(cachePath != nullptr ? cachePath : "", contents, api_.GetErrorManager());
}

int ParserAPIImp::LoadFromCache(const char* cachePath)
{
    // Reset drops the grammar, input, tree and errors before anything is read, so a failed load
    // leaves none of them set. The cache contents then arrive through the holder's setters.
    Reset();
    ParserAPIImpCacheHolder holder(*this);
    return lxra::LoadParseCache(cachePath != nullptr ? cachePath : "", holder, api_.GetErrorManager());
}
