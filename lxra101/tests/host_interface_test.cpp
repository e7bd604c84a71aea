// What a host program can name in the public headers links against libLxra101.so. The
// operations the runtime keeps to itself cannot be named at all (a compile error rather
// than a link error), and what a host does hold (the grammar handle GrammarImp::CreateNew
// gives) is called through the interface that declares it.

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "lxra101.h"

namespace {

// Each is true when a host could write the call on a T.
template <typename T>
constexpr bool kCallsSymbolID = requires(T* g)
{
    g->GetSymbolID("x");
};
template <typename T>
constexpr bool kCallsRegisterExternalSymbol = requires(T* g)
{
    g->RegisterExternalSymbol("x", nullptr);
};
template <typename T>
constexpr bool kDeletes = requires(T* p)
{
    delete p;
};
template <typename T>
constexpr bool kLoadsThroughStatics = requires
{
    T::LoadGrammar("x.gmr", nullptr);
};
template <typename T>
constexpr bool kCountsContexts = requires(T* c)
{
    c->GetNumContexts();
};
template <typename T>
constexpr bool kReadsByteCode = requires(T* c)
{
    c->GetByteCode();
};
template <typename T>
constexpr bool kAddsRegistrations = requires(T* c)
{
    c->AddExternalSymbol(0, nullptr);
};
template <typename T>
constexpr bool kCountsNodes = requires(T* t)
{
    t->GetNumNodes();
};
template <typename T>
constexpr bool kClearsErrors = requires(T* m)
{
    m->ClearErrors();
};
template <typename T>
constexpr bool kWalksErrors = requires(T* m)
{
    m->GetLastError();
};

TEST(HostInterface, InternalOperationsCannotBeNamed)
{
    EXPECT_FALSE(kCallsSymbolID<GrammarImp>);
    EXPECT_FALSE(kCallsRegisterExternalSymbol<GrammarImp>);
    EXPECT_FALSE(kDeletes<GrammarImp>);
    EXPECT_FALSE(kLoadsThroughStatics<GrammarImp>);
    EXPECT_FALSE(kCountsNodes<ParseTreeImp>);
    EXPECT_FALSE(kDeletes<ParseTreeImp>);
    EXPECT_FALSE(kCountsContexts<Context>);
    EXPECT_FALSE(kReadsByteCode<GrammarContext>);
    EXPECT_FALSE(kAddsRegistrations<GrammarContext>);
    EXPECT_FALSE(kClearsErrors<LXErrorManager>);
    EXPECT_FALSE(kWalksErrors<LXErrorManager>);
    EXPECT_FALSE(std::is_default_constructible_v<LXErrorManager>);

    // The same operations on the types that publish them.
    EXPECT_TRUE(kCallsSymbolID<LXGrammar>);
    EXPECT_TRUE(kCallsRegisterExternalSymbol<LXGrammar>);
    EXPECT_TRUE(kDeletes<LXGrammar>);
    EXPECT_TRUE(kCountsNodes<LXParseTree>);
    EXPECT_TRUE(kDeletes<LXParseTree>);
    EXPECT_TRUE(kClearsErrors<LexoraAPI>);
    EXPECT_TRUE(kWalksErrors<LexoraAPI>);
}

class CountingHandler : public LXExternalSymbolHandler {
public:
    long MatchSymbol(long, LXInputStream*, long, int, const char*, LXParser*) override { return -1; }
};

// A grammar made by a host from a context of its own: every operation of the handle,
// called as a host holds it.
TEST(HostInterface, AGrammarMadeByTheHostAnswersThroughItsHandle)
{
    LexoraAPI api;
    GrammarContext* context = GrammarContext::CreateNew();
    ASSERT_NE(context, nullptr);
    const long grammarKind = context->GetNameID("grammar");
    const long symbolKind = context->GetNameID("symbol");
    const long calc = context->CreateContext(context->GetNameID("calc"), 0, grammarKind);
    const long expr = context->CreateContext(context->GetNameID("expr"), calc, symbolKind);
    context->SortContexts();

    GrammarImp* made = GrammarImp::CreateNew(context, &api);
    ASSERT_NE(made, nullptr);
    LXGrammar* grammar = made;
    char buf[64];
    EXPECT_EQ(grammar->GetSymbolID("expr"), expr);
    EXPECT_STREQ(grammar->GetSymbolQualifiedName(expr, buf, sizeof buf), "expr");
    EXPECT_STREQ(grammar->GetDefStartSymbolName(buf, sizeof buf), "expr");
    CountingHandler handler;
    EXPECT_EQ(grammar->RegisterExternalSymbol("expr", &handler), 1);
    grammar->UnregisterExternalSymbol(&handler);
    EXPECT_EQ(grammar->RegisterExternalSymbol("missing", &handler), 0);
    made->GetVersionStr("", buf, sizeof buf);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(made->GetContext(), context);
    EXPECT_EQ(api.GetNumErrors(), 1) << "1151 for the name that does not resolve";
    GrammarImp::Delete(made);
}

}  // namespace
