// Starting a parse (the grammar, the start symbol, the reserved instructions, the
// reference cache, the settings-only frames and the root) and ending it (what was
// recorded posted, the tree linked and handed over).

#include <climits>

#include "context/context_internal.h"
#include "lxra101/grammar_context.h"
#include "lxra101/grammar_imp.h"
#include "lxra101/lexora_api.h"
#include "lxra101/parse_tree_imp.h"
#include "lxra101/scanners.h"
#include "parser/error_codes.h"
#include "parser/parse_engine.h"
#include "tree/tree_store.h"

namespace lxra {

namespace {

// Entered beneath the root, in this order, from the start symbol's scope: only the
// settings entering them makes count.
constexpr const char* kSettingsSymbols[] = {"<SPACE>", "<TOKEN>", "<ATTRS>"};

}  // namespace

long ParseEngine::Start(LXGrammar* grammar, const char* startSymbol, LXInputStream* stream, unsigned long flags)
{
    const auto refuse = [&](long code) {
        if (api_ != nullptr) {
            api_->ThrowError(code);
        }
        status_ = kStatusFailure;
        current_ = -1;
        return kStatusFailure;
    };
    if (started_) {
        return refuse(kErrorInternal);  // a parser serves one parse
    }
    started_ = true;
    flags_ = flags;
    grammar_ = dynamic_cast<GrammarImp*>(grammar);
    if (grammar_ == nullptr) {
        return refuse(kErrorInternal);
    }
    context_ = grammar_->GetContext();
    if ((context_->GetFlags() & GrammarContext::kCompiledWithErrors) != 0) {
        return refuse(kErrorInvalidGrammar);
    }
    if (stream == nullptr) {
        return refuse(kErrorNoInput);
    }
    if (stream->GetLength() > INT32_MAX) {
        return refuse(kErrorInternal);  // positions are 32-bit in frames and trees
    }
    if (!frames_.Init() || !input_.Open(stream)) {
        return refuse(kErrorMemory);
    }
    tree_ = ParseTreeImp::CreateNew();
    if (tree_ == nullptr) {
        return refuse(kErrorTreeMemory);
    }
    tree_->Initialize(grammar, stream);
    store_ = &tree_->Store();

    if (startSymbol != nullptr && startSymbol[0] != '\0') {
        startSymbol_ = context_->Resolve(1, startSymbol);
        if (startSymbol_ == 0) {
            startSymbol_ = context_->Resolve(0, startSymbol);
        }
    } else {
        startSymbol_ = GetDefaultStartSymbol(*context_);
    }
    if (startSymbol_ == 0) {
        return refuse(kErrorStartSymbol);
    }
    startScope_ = context_->FindSuperContext(startSymbol_);

    if (!PrepareReservedInstructions(*context_, reserved_)) {
        status_ = kStatusFailure;
        return kStatusFailure;  // 1250 is posted
    }
    code_ = ByteCodeOf(*context_);
    restoredCodeLength_ = code_.Length();
    if (!references_.Build(*context_, startScope_)) {
        return refuse(kErrorMemory);
    }

    ResetSettings();
    for (long type = 0; type < LXGetNumPredefinedSymbols(); ++type) {
        predefinedIds_[static_cast<size_t>(type)] = context_->LookupName(LXGetPredefinedSymbolName(type));
    }
    eolSymbol_ = context_->Resolve(startScope_, "EOL");
    hasEventListeners_ = !context_->EventListeners().empty();

    for (const char* name : kSettingsSymbols) {
        const long nameId = context_->LookupName(name);
        const long symbol = nameId != 0 ? context_->FindSubcontext(startScope_, nameId) : 0;
        const long production = symbol != 0 ? context_->GetValue(symbol) : 0;
        if (production != 0 && Enter(production, 0)) {
            Frame& holder = frames_[current_];
            holder.phase = 1;
            holder.flags |= kFrameSettingsOnly;
        }
    }
    if (!Enter(reserved_.root, 0)) {
        return kStatusFailure;
    }
    return status_ = kStatusContinue;
}

ParseTreeImp* ParseEngine::End()
{
    if (tree_ == nullptr) {
        return nullptr;
    }
    errors_.BeforeEnd();
    frames_.Release();
    input_.Close();
    if (restoredCodeLength_ > 0) {
        // Nothing a parse appends outlives it, apart from the reserved instructions.
        SetByteCodeLength(*context_, restoredCodeLength_);
    }
    store_->LinkSiblings();
    errors_.PostRecorded();
    ParseTreeImp* tree = tree_;
    tree_ = nullptr;
    store_ = nullptr;
    current_ = -1;
    if (tree->Store().Count() <= 1) {
        delete static_cast<LXParseTree*>(tree);
        return nullptr;
    }
    return tree;
}

}  // namespace lxra
