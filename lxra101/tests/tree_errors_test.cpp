// Errors a parse recorded as nodes of its tree, posted to the runtime object's lists.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lxra101/lexora_api.h"
#include "lxra101/parse_tree_imp.h"
#include "support/declaration_tree.h"
#include "support/posted_errors.h"

namespace {

using lxra::testing::ErrorCodes;
using lxra::testing::StrDetail;

class TreeErrors : public ::testing::Test {
protected:
    void SetUp() override
    {
        grammar_ = g_.Load(api_);
        ASSERT_NE(grammar_, nullptr);
        tree_ = lxra::testing::NewTree();
        tree_->Initialize(grammar_.get(), nullptr);
        lxra::TreeStore& t = tree_->Store();
        t.AddNode(0, g_.root, 0, 0, 0);
        t.AddNode(1, lxra::kContextNode, g_.program, 0, 0);
    }
    // An error node under the start symbol's node with the attributes given.
    void AddError(const std::vector<std::pair<std::string, std::string>>& attributes, long instruction = 0)
    {
        lxra::TreeStore& t = tree_->Store();
        const long error = t.AddNode(2, instruction != 0 ? instruction : g_.errorMark, 0, 0, 0);
        for (const auto& [name, value] : attributes) {
            const long nameString = t.AddString(name);
            t.AddAttributeNode(error, nameString, t.AddString(value));
        }
    }
    std::vector<long> WarningCodes()
    {
        std::vector<long> codes;
        for (LXError* w = api_.GetFirstWarning(); w != nullptr; w = api_.GetNextWarning(w)) {
            codes.push_back(w->GetCode());
        }
        return codes;
    }

    LexoraAPI api_;
    lxra::testing::DeclarationGrammar g_;
    std::unique_ptr<LXGrammar> grammar_;
    lxra::testing::TreeHolder tree_;
};

TEST_F(TreeErrors, ErrorNodesBecomeErrorsAndWarningsWithTheirDetails)
{
    AddError({{"ErrorType", "Unexpected Text"},
              {"Description", "missing"},
              {"Expecting", "Decl"},
              {"ErrorCode", "1702"},
              {"Severity", "3"},
              {"LineNumber", "1"},
              {"StartPos", "4"},
              {"NumChars", "2"},
              {"StepNumber", "31"},
              {"GrammarOffset", "9"},
              {"NodeID", "3"}});
    AddError({{"ErrorCode", "1005"}, {"Severity", "2"}, {"StartPos", "9"}});
    AddError({{"Severity", "1"}});
    AddError({{"ErrorCode", "1006"}}, g_.declRef);  // not an error node
    tree_->Store().LinkSiblings();
    api_.PostTreeErrors(tree_.get(), grammar_.get());

    EXPECT_EQ(ErrorCodes(api_), (std::vector<long>{1005, 1700}));
    EXPECT_EQ(WarningCodes(), std::vector<long>{1702});
    char buf[256];
    EXPECT_STREQ(api_.GetFirstWarning()->GetDetails(buf, sizeof buf),
                 "Severity=3, StartPos=4, NumChars=2, Description=missing, Expecting=Decl, NodeID=3, StepNumber=31");
    EXPECT_STREQ(api_.GetPrevError(api_.GetLastError())->GetDetails(buf, sizeof buf), "Severity=2, StartPos=9");
    EXPECT_STREQ(api_.GetLastError()->GetDetails(buf, sizeof buf), "Severity=1") << "1700 without an ErrorCode";
    EXPECT_EQ(StrDetail(api_.GetFirstWarning(), "Description"), "missing");
}

TEST_F(TreeErrors, NothingIsPostedWithoutATreeAGrammarOrNodes)
{
    AddError({{"ErrorCode", "1005"}});
    api_.PostTreeErrors(nullptr, grammar_.get());
    api_.PostTreeErrors(tree_.get(), nullptr);
    EXPECT_EQ(api_.GetNumErrors(), 0);

    lxra::testing::TreeHolder small = lxra::testing::NewTree();
    small->Store().AddNode(0, g_.errorMark, 0, 0, 0);
    api_.PostTreeErrors(small.get(), grammar_.get());
    EXPECT_EQ(api_.GetNumErrors(), 0) << "fewer than two nodes";
    EXPECT_EQ(api_.LoadTreeFromCache("x", grammar_.get(), nullptr), nullptr);
    EXPECT_EQ(api_.SaveTreeToCache(small.get(), "x"), 0);
}

}  // namespace
