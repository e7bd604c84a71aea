#include "lxra101/grammar_imp.h"

#include <new>

#include "context/context_internal.h"
#include "core/text_buffer.h"
#include "lxra101/lexora_api.h"

namespace {

constexpr long kErrorEventListener = 1150;
constexpr long kErrorExternalSymbol = 1151;

LXError* Post(LexoraAPI* api, long code)
{
    return api != nullptr ? api->ThrowError(code) : nullptr;
}

}  // namespace

GrammarImp* GrammarImp::CreateNew(GrammarContext* context, LexoraAPI* api)
{
    if (context == nullptr) {
        return nullptr;
    }
    auto* grammar = new (std::nothrow) GrammarImp(context, api);
    if (grammar == nullptr) {
        GrammarContext::Delete(context);
    }
    return grammar;
}

void GrammarImp::Delete(GrammarImp* grammar)
{
    delete grammar;
}

GrammarImp::~GrammarImp()
{
    GrammarContext::Delete(context_);
}

const char* GrammarImp::GetDefStartSymbolName(char* buf, long size)
{
    const long symbol = lxra::GetDefaultStartSymbol(*context_);
    return symbol != 0 ? context_->BuildQualifiedName(symbol, 1, buf, size) : lxra::CopyTruncated(buf, size, "");
}

const char* GrammarImp::GetSymbolQualifiedName(long symbol, char* buf, long size)
{
    return context_->BuildQualifiedName(symbol, 1, buf, size);
}

long GrammarImp::GetSymbolID(const char* name)
{
    return context_->Resolve(1, name);
}

namespace {

// A registration names one symbol, resolved from context 1, or every symbol (0) with a
// null or empty name. -1 when the name does not resolve.
long RegisteredSymbol(const GrammarContext& context, const char* name)
{
    if (name == nullptr || name[0] == '\0') {
        return 0;
    }
    const long symbol = context.Resolve(1, name);
    return symbol != 0 ? symbol : -1;
}

int RegistrationFailed(LexoraAPI* api, long code, const char* name)
{
    if (LXError* error = Post(api, code)) {
        error->SetStrDetail("SymbolName", name != nullptr ? name : "");
    }
    return 0;
}

}  // namespace

int GrammarImp::RegisterExternalSymbol(const char* name, LXExternalSymbolHandler* handler)
{
    const long symbol = RegisteredSymbol(*context_, name);
    if (symbol < 0 || handler == nullptr || !context_->AddExternalSymbol(symbol, handler)) {
        return RegistrationFailed(api_, kErrorExternalSymbol, name);
    }
    return 1;
}

void GrammarImp::UnregisterExternalSymbol(LXExternalSymbolHandler* handler)
{
    context_->RemoveExternalSymbol(handler);
}

int GrammarImp::RegisterEventListener(const char* name, long eventMask, LXEventListener* listener)
{
    const long symbol = RegisteredSymbol(*context_, name);
    if (symbol < 0 || listener == nullptr || !context_->AddEventListener(symbol, eventMask, listener)) {
        return RegistrationFailed(api_, kErrorEventListener, name);
    }
    return 1;
}

void GrammarImp::UnregisterEventListener(LXEventListener* listener)
{
    context_->RemoveEventListener(listener);
}

void GrammarImp::GetVersionStr(const char* name, char* buf, unsigned size)
{
    context_->GetVersionStr(name, buf, size);
}

void GrammarImp::SetYieldListener(LXYieldListener* listener)
{
    context_->SetYieldListener(listener);
}
