// GrammarImp: the runtime's LXGrammar, over the GrammarContext it owns. It posts into
// the LexoraAPI that loaded it, which must outlive it.
#pragma once

#include "lxra101/grammar_context.h"
#include "lxra101/lx_grammar.h"
#include "lxra101/lxra101_export.h"

class LexoraAPI;

class LXRA101_API GrammarImp final : public LXGrammar {
public:
    // A grammar over context, which it now owns; null when context is null or memory
    // runs out (the context is then deleted).
    static GrammarImp* CreateNew(GrammarContext* context, LexoraAPI* api);
    static void Delete(GrammarImp* grammar);
    void GetVersionStr(const char* name, char* buf, unsigned size) override;
    // One yield listener per grammar; null removes it.
    void SetYieldListener(LXYieldListener* listener);

    GrammarContext* GetContext() const { return context_; }
    LexoraAPI* GetAPI() const { return api_; }

    GrammarImp(const GrammarImp&) = delete;
    GrammarImp& operator=(const GrammarImp&) = delete;

private:
    GrammarImp(GrammarContext* context, LexoraAPI* api) : context_(context), api_(api) {}
    // Destroyed through Delete, LexoraAPI::UnloadGrammar or an LXGrammar pointer.
    LXRA101_INTERNAL ~GrammarImp() override;

    // The grammar's other operations are called through LXGrammar (lx_grammar.h), the
    // type of the handle a host holds.
    LXRA101_INTERNAL const char* GetDefStartSymbolName(char* buf, long size) override;
    LXRA101_INTERNAL const char* GetSymbolQualifiedName(long symbol, char* buf, long size) override;
    LXRA101_INTERNAL long GetSymbolID(const char* name) override;
    LXRA101_INTERNAL int RegisterExternalSymbol(const char* name, LXExternalSymbolHandler* handler) override;
    LXRA101_INTERNAL void UnregisterExternalSymbol(LXExternalSymbolHandler* handler) override;
    LXRA101_INTERNAL int RegisterEventListener(const char* name, long eventMask, LXEventListener* listener) override;
    LXRA101_INTERNAL void UnregisterEventListener(LXEventListener* listener) override;

    GrammarContext* context_;
    LexoraAPI* api_;
};
