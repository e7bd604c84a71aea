// Conditions a grammar puts on what it parses: Constraint (a condition whose failure is an
// error or, in warning mode, a warning 1007), Compare (texts of earlier matches and tree
// nodes), ProductionCheck (a body that must or must not match the whole text of an
// earlier match) and ErrorMark (a warning 1700 where its body matches).

#include <cstdlib>
#include <string>
#include <vector>

#include "core/ascii_case.h"
#include "lxra101/literal_text.h"
#include "lxra101/parse_tree_imp.h"
#include "parser/error_codes.h"
#include "parser/error_handling.h"
#include "parser/parse_engine.h"
#include "tree/node_text.h"
#include "tree/tree_path.h"
#include "tree/tree_store.h"

namespace lxra {

namespace {

// A Constraint frame keeps its mode in index, its constraint id in savedLen and the step
// it began at in savedIndex.
constexpr int32_t kErrorMode = 0;
constexpr int32_t kWarningMode = 1;

// A ProductionCheck frame keeps its own position and limit while its body runs elsewhere.
struct KeptPlace {
    static int32_t& Pos(Frame& f) { return f.savedLen; }
    static int32_t& MaxLen(Frame& f) { return f.savedIndex; }
};

}  // namespace

bool ErrorHandling::SameText(std::string_view a, std::string_view b) const
{
    return engine_.IsOn(kMatchCase) ? a == b : SameTextIgnoringCase(a, b);
}

bool ErrorHandling::LastMatchText(std::string& text)
{
    text.clear();
    const long pos = engine_.LastMatchPos();
    const long len = engine_.LastMatchLen();
    if (pos < 0 || len < 0) {
        return false;
    }
    text.resize(static_cast<size_t>(len));
    text.resize(static_cast<size_t>(engine_.Input().Reader().ReadAt(text.data(), pos, len)));
    return true;
}

void ErrorHandling::RunConstraint(Frame& f)
{
    if (f.phase == 0) {
        f.index = kErrorMode;
        f.savedLen = 0;
        f.savedIndex = static_cast<int32_t>(engine_.StepCount());
        engine_.EnterBody(f, 4);
        return;
    }
    const long result = engine_.childResult_;
    const bool compareBody =
        engine_.Code().OpCodeAt(engine_.Code().Word(f.instr + 4)) == static_cast<long>(Op::Compare);
    // A Compare that only set warning mode stands for a condition that failed: the
    // constraint warns wherever it is reached.
    const bool failed = result < 0 || (result == 0 && f.index == kWarningMode && compareBody);
    if (!failed) {
        engine_.Succeed(f, result);
        return;
    }
    if (f.index != kWarningMode) {
        engine_.Fail();
        return;
    }
    ErrorRecord error;
    error.severity = kSeverityWarning;
    error.code = kErrorConstraintViolation;
    error.constraintId = f.savedLen;
    error.position = EndOfLastMatch();
    error.length = 0;
    error.step = f.savedIndex;
    error.instruction = f.instr;
    Record(error);
    engine_.Succeed(f, 0);
}

void ErrorHandling::RunCompare(Frame& f)
{
    const ByteCodeView& code = engine_.Code();
    const long length1 = code.Word(f.instr + 4);
    const long length2 = code.Word(f.instr + 8);
    const long comparison = code.Word(f.instr + 12);
    const std::string_view text1 = code.Bytes(f.instr + 16, std::max(length1, 0L));
    const bool hasText2 = length2 >= 1;
    const std::string_view text2 = hasText2 ? code.Bytes(f.instr + 16 + std::max(length1, 0L), length2) : "";

    if (SameTextIgnoringCase(text1, "#warn") || SameTextIgnoringCase(text1, "#error")) {
        for (long at = f.parent; at >= 0; at = engine_.FrameAt(at).parent) {
            Frame& constraint = engine_.FrameAt(at);
            if (constraint.op == static_cast<int32_t>(Op::Constraint)) {
                constraint.index = SameTextIgnoringCase(text1, "#warn") ? kWarningMode : kErrorMode;
                if (hasText2) {
                    constraint.savedLen = static_cast<int32_t>(std::atol(std::string(text2).c_str()));
                }
                break;
            }
        }
        engine_.Succeed(f, 0);
        return;
    }

    // Value A: the last match, or the text of the node a path finds from the current context.
    std::string a;
    bool found = false;
    if (SameTextIgnoringCase(text1, "#value")) {
        found = LastMatchText(a);
    } else {
        long node = 0;
        if (engine_.PathText(text1, node) != 0) {
            found = true;
            a = NodeValue(*engine_.Store(), node);
        }
    }
    const auto decide = [&](bool ok) { ok ? engine_.Succeed(f, 0) : engine_.Fail(); };
    const auto compared = [&](std::string_view b) {
        const bool equal = SameText(a, b);
        return (comparison == kCompareEqual && equal) || (comparison == kCompareNotEqual && !equal);
    };
    if (!hasText2) {
        return decide(found);
    }
    if (SameTextIgnoringCase(text2, "NULL")) {
        return decide((comparison == kCompareEqual && !found) || (comparison == kCompareNotEqual && found));
    }
    if (!found || a.empty()) {
        return decide(false);
    }
    if (text2.front() == '#') {
        std::string last;
        return decide(LastMatchText(last) && compared(last));
    }
    if (text2.front() == '"') {
        const std::string literal(text2);
        std::vector<char> translated(literal.size() + 2);
        const long n = TranslateLiteralExp(literal.c_str(), translated.data(), static_cast<long>(translated.size()));
        return decide(compared(std::string_view(translated.data(), static_cast<size_t>(n))));
    }
    // A tree path: every node it finds, from the current context.
    const long from = engine_.NodeFromContext(engine_.CurrentFrame());
    LXTREEPOS search;
    const std::string path(text2);
    if (from <= 0 || !PreparePath(*engine_.Store(), search, path.c_str(), from, engine_.Tree())) {
        return decide(false);
    }
    for (SearchPath(*engine_.Store(), search, false); search.result != 0; SearchPath(*engine_.Store(), search, true)) {
        if (comparison == 0 || compared(NodeValue(*engine_.Store(), search.result))) {
            return decide(true);
        }
    }
    decide(false);
}

void ErrorHandling::RunProductionCheck(Frame& f)
{
    const ByteCodeView& code = engine_.Code();
    if (f.phase == 0) {
        const long pathLength = code.Word(f.instr + 4);
        const std::string_view path = code.Bytes(f.instr + 16, std::max(pathLength, 0L));
        if (path.empty()) {
            engine_.AbortWithoutRecord();  // the end of the parse records where it stopped
            return;
        }
        long pos = 0;
        long length = 0;
        if (SameTextIgnoringCase(path, "#VALUE")) {
            pos = engine_.LastMatchPos();
            length = engine_.LastMatchLen();
        } else {
            long node = 0;
            engine_.PathText(path, node);
            // An attribute node holds a string, not input to parse.
            if (node != 0 && engine_.Store()->Node(node).kind != kAttributeNode) {
                pos = engine_.Store()->Node(node).position;
                length = engine_.Store()->Node(node).length;
            } else {
                pos = -1;
            }
        }
        if (pos < 0 || length < 0) {
            engine_.Fail();
            return;
        }
        KeptPlace::Pos(f) = f.pos;
        KeptPlace::MaxLen(f) = f.maxLen;
        f.pos = static_cast<int32_t>(pos);
        f.maxLen = static_cast<int32_t>(length);
        f.phase = 1;
        engine_.Enter(code.Word(f.instr + 8), pos);
        return;
    }
    engine_.CutTree(f.treeMark);  // the check leaves no nodes
    const long mode = code.Word(f.instr + 12);
    const bool whole = engine_.childResult_ >= 0 && engine_.childResult_ == f.maxLen;
    f.pos = KeptPlace::Pos(f);
    f.maxLen = KeptPlace::MaxLen(f);
    // No backtracking into the check.
    engine_.DiscardFrames(engine_.CurrentFrame() + 1);
    if ((mode == kMustConsumeAll && whole) || (mode == kMustNotConsumeAll && !whole)) {
        engine_.Succeed(f, 0);
    } else {
        engine_.Fail();
    }
}

void ErrorHandling::RunErrorMark(Frame& f)
{
    const ByteCodeView& code = engine_.Code();
    long result = 0;
    if (f.phase == 0) {
        f.savedIndex = static_cast<int32_t>(engine_.StepCount());
        const long body = code.Word(f.instr + 4);
        if (body != 0) {
            engine_.EnterBody(f, 4);
            return;
        }
        // Without a body the mark matches nothing where it stands.
    } else if (engine_.childResult_ < 0) {
        engine_.Fail();
        return;
    } else {
        result = engine_.childResult_;
    }
    ErrorRecord error;
    error.severity = kSeverityWarning;
    error.code = kErrorUserDefined;
    error.position = result > 0 ? f.pos : EndOfLastMatch();
    error.length = result;
    error.step = f.savedIndex;
    error.instruction = f.instr;
    const long description = code.Word(f.instr + 8);
    if (code.OpCodeAt(description) == static_cast<long>(Op::Literal)) {
        error.description = code.Bytes(description + 8, code.Word(description + 4));
    }
    Record(error);
    engine_.Succeed(f, result);
}

}  // namespace lxra
