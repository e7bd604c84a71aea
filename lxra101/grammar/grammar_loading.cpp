// Loading compiled grammars: from a file (".GMR" / ".GOB"), from an image in memory,
// with or without its size. Every load reads the image into a fresh GrammarContext,
// sorts it, checks the version and hands out a GrammarImp over it.

#include "grammar/grammar_loading.h"

#include <memory>
#include <string_view>

#include "context/context_internal.h"
#include "context/context_state.h"
#include "core/ascii_case.h"
#include "image/grammar_image.h"
#include "lxra101/grammar_imp.h"

namespace {

constexpr long kErrorBadExtension = 1102;
constexpr long kErrorOpeningGrammar = 1103;
constexpr long kErrorVersion = 1104;
constexpr long kErrorInvalidGrammar = 1105;
constexpr long kErrorMemory = 1250;

LXError* Post(LexoraAPI* api, long code)
{
    return api != nullptr ? api->ThrowError(code) : nullptr;
}

struct ContextDeleter {
    void operator()(GrammarContext* context) const { GrammarContext::Delete(context); }
};
using ContextHolder = std::unique_ptr<GrammarContext, ContextDeleter>;

ContextHolder NewContext(LexoraAPI* api)
{
    ContextHolder context(GrammarContext::CreateNew());
    if (context == nullptr) {
        Post(api, kErrorMemory);
    } else {
        context->SetErrorManager(api != nullptr ? api->GetErrorManager() : nullptr);
    }
    return context;
}

// What every load does once the image has been read: sort, check the version, note
// the flags and hand out the grammar.
LXGrammar* Finish(ContextHolder context, LexoraAPI* api)
{
    context->SortContexts();
    const lxra::GrammarHeader& header = context->GetState().header;
    if (header.version < lxra::kFirstAcceptedVersion || header.version > lxra::kLastAcceptedVersion) {
        Post(api, kErrorVersion);
        return nullptr;
    }
    unsigned long flags = 0;
    if (lxra::HasSyncTables(header.version)) {
        flags |= GrammarContext::kSequencesHaveSyncTables;
    }
    if (header.invalid != 0) {
        flags |= GrammarContext::kCompiledWithErrors;
    }
    context->SetFlags(flags);
    return GrammarImp::CreateNew(context.release(), api);
}

}  // namespace

bool lxra::HasGrammarExtension(std::string_view path)
{
    const size_t folder = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (folder != std::string_view::npos && dot < folder)) {
        return false;
    }
    const std::string_view extension = path.substr(dot);
    return lxra::SameTextIgnoringCase(extension, ".GMR") || lxra::SameTextIgnoringCase(extension, ".GOB");
}

LXGrammar* lxra::LoadGrammarFile(const char* path, LexoraAPI* api)
{
    const char* shown = path != nullptr ? path : "";
    if (!HasGrammarExtension(shown)) {
        if (LXError* error = Post(api, kErrorBadExtension)) {
            error->SetStrDetail("PathName", shown);
            error->SetStrDetail("ExtensionExpected", ".GMR");
        }
        return nullptr;
    }
    ContextHolder context = NewContext(api);
    if (context == nullptr || context->Serialize(path, 0) == 0) {
        if (LXError* error = Post(api, kErrorOpeningGrammar)) {
            error->SetStrDetail("PathName", shown);
        }
        return nullptr;
    }
    return Finish(std::move(context), api);
}

LXGrammar* lxra::LoadGrammarImage(const char* data, LexoraAPI* api)
{
    ContextHolder context = NewContext(api);
    if (context == nullptr || context->SerializeFromBuffer(data) == 0) {
        Post(api, kErrorOpeningGrammar);
        return nullptr;
    }
    return Finish(std::move(context), api);
}

LXGrammar* lxra::LoadGrammarImage(const char* data, long size, LexoraAPI* api)
{
    if (size < 0 || !lxra::HasGrammarMarker(data, static_cast<size_t>(size))) {
        Post(api, kErrorInvalidGrammar);
        Post(api, kErrorOpeningGrammar);
        return nullptr;
    }
    ContextHolder context = NewContext(api);
    if (context == nullptr || lxra::ReadImage(*context, data, size) == 0) {
        Post(api, kErrorOpeningGrammar);
        return nullptr;
    }
    return Finish(std::move(context), api);
}
