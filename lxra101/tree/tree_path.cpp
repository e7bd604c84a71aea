#include "tree/tree_path.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/ascii_case.h"
#include "lxra101/literal_text.h"
#include "scan/char_class.h"
#include "tree/node_text.h"

namespace lxra {

namespace {

constexpr int32_t kRootStep = 0;
constexpr int32_t kChildStep = 1;
constexpr int32_t kAncestorStep = -1;
constexpr int32_t kByName = -1;
constexpr long kMaxName = LXTREEPOS::kNameSize - 1;

bool IsNameChar(char c)
{
    return IsLetter(c) || IsDigit(c) || (c != '\0' && std::strchr("_{}<>\"", c) != nullptr);
}

// Reads a path one step at a time into pos.
class PathParser {
public:
    PathParser(const char* path, LXTREEPOS& pos) : p_(path), pos_(pos) {}

    bool Parse()
    {
        SkipBlanks();
        if (*p_ == '/') {
            ++p_;
            if (!Add(kRootStep, false, kByName)) {
                return false;
            }
        }
        while (true) {
            SkipBlanks();
            const char c = *p_;
            if (c == '\0') {
                return pos_.stepCount > 0;
            }
            if (c == '=') {
                ++p_;
                return pos_.stepCount > 0 && Literal();
            }
            bool ok = false;
            if (c == '.') {
                ++p_;
                if (*p_ == '*') {
                    ++p_;
                    ok = Add(kChildStep, true, kByName);
                } else if (IsDigit(*p_)) {
                    ok = Index();
                } else {
                    ok = Add(kChildStep, false, kByName);
                }
            } else if (c == '^') {
                ++p_;
                const bool nearest = *p_ == '*';
                p_ += nearest ? 1 : 0;
                ok = Add(kAncestorStep, nearest, kByName);
            } else if (c == '*' && (pos_.stepCount == 0 || LastStepIsRoot())) {
                ++p_;
                ok = Add(kChildStep, true, kByName);
            } else if (IsNameChar(c)) {
                ok = Add(kChildStep, false, kByName);
            }
            if (!ok) {
                return false;
            }
        }
    }

private:
    void SkipBlanks()
    {
        while (IsSpace(*p_)) {
            ++p_;
        }
    }

    // "*" may follow a bare "/" (blanks between them are ignored like any others).
    bool LastStepIsRoot() const
    {
        return pos_.stepCount == 1 && pos_.steps[0].direction == kRootStep && pos_.steps[0].name[0] == '\0';
    }

    bool Index()
    {
        long index = 0;
        while (IsDigit(*p_)) {
            index = index * 10 + (*p_++ - '0');
            if (index > INT32_MAX / 10) {
                return false;
            }
        }
        return Add(kChildStep, false, index);
    }

    // A step and the name that follows it (possibly empty).
    bool Add(int32_t direction, bool recursive, long childIndex)
    {
        if (pos_.stepCount == LXTREEPOS::kMaxSteps) {
            return false;
        }
        LXTREEPOS::Step& step = pos_.steps[pos_.stepCount];
        long length = 0;
        while (IsNameChar(p_[length])) {
            if (length == kMaxName) {
                return false;
            }
            step.name[length] = p_[length];
            ++length;
        }
        step.name[length] = '\0';
        p_ += length;
        step.direction = direction;
        step.recursive = recursive ? 1 : 0;
        step.childIndex = static_cast<int32_t>(childIndex);
        step.startNode = 0;
        step.currentNode = 0;
        ++pos_.stepCount;
        return true;
    }

    // A double-quoted literal, translated, and nothing but blanks after it.
    bool Literal()
    {
        SkipBlanks();
        if (*p_ != '"') {
            return false;
        }
        const long length = TranslateLiteralExp(p_, pos_.value, LXTREEPOS::kValueSize);
        // 0 is also what a translation error gives; only "" is an empty literal.
        if (length == 0 && p_[1] != '"') {
            return false;
        }
        const char* close = p_ + 1;
        while (*close != '"') {
            close += *close == '\\' && close[1] != '\0' ? 2 : 1;
        }
        p_ = close + 1;
        SkipBlanks();
        return *p_ == '\0';
    }

    const char* p_;
    LXTREEPOS& pos_;
};

// Compares labels with step names, and counts the nodes a search has looked at.
class LabelMatcher {
public:
    explicit LabelMatcher(const TreeStore& store) : store_(store) {}

    bool Matches(long node, const char* name)
    {
        ++examined_;
        if (name[0] == '\0') {
            return true;
        }
        return SameTextIgnoringCase(NodeLabel(store_, node, scratch_), name);
    }
    long Examined() const { return examined_; }

private:
    const TreeStore& store_;
    std::vector<char> scratch_;
    long examined_ = 0;
};

// Paths of several steps below each other ("*.*.*x") could make a search try every
// chain of nodes. A search remembers where the rest of a path found nothing, so each
// step is tried at most once from each node, and gives up (no result) past this many
// nodes looked at in one call, which no sensible path comes near.
long WorkLimit(const TreeStore& store)
{
    return 64 * store.Count() + (1L << 22);
}

uint64_t FailureKey(long step, long start)
{
    return static_cast<uint64_t>(step) << 32 | static_cast<uint32_t>(start);
}

// The step's next candidate after its current one; 0 when there is none left.
long NextCandidate(const TreeStore& store, const LXTREEPOS::Step& step, LabelMatcher& labels)
{
    const long start = step.startNode;
    const long current = step.currentNode;
    switch (step.direction) {
        case kRootStep:
            return current == 0 && store.Count() > 1 && labels.Matches(1, step.name) ? 1 : 0;
        case kAncestorStep: {
            if (current != 0) {
                return 0;
            }
            for (long up = store.Node(start).parent; up > 0; up = store.Node(up).parent) {
                if (labels.Matches(up, step.name)) {
                    return up;
                }
                if (step.recursive == 0) {
                    break;
                }
            }
            return 0;
        }
        default:
            break;
    }
    if (step.childIndex >= 0) {
        const long child = current == 0 ? store.Child(start, step.childIndex) : 0;
        return child != 0 && labels.Matches(child, step.name) ? child : 0;
    }
    if (step.recursive != 0) {
        // Depth-first order is index order; the subtree ends at the first node whose
        // parent lies before start.
        for (long node = (current == 0 ? start : current) + 1; node < store.Count() && store.Node(node).parent >= start;
             ++node) {
            if (labels.Matches(node, step.name)) {
                return node;
            }
        }
        return 0;
    }
    for (long child = current == 0 ? store.FirstChild(start) : store.NextSibling(current); child != 0;
         child = store.NextSibling(child)) {
        if (labels.Matches(child, step.name)) {
            return child;
        }
    }
    return 0;
}

bool HasValue(const TreeStore& store, const LXTREEPOS& pos, long node)
{
    return pos.value[0] == '\0' || SameTextIgnoringCase(NodeValue(store, node), pos.value);
}

}  // namespace

bool PreparePath(const TreeStore& store, LXTREEPOS& pos, const char* path, long start, LXParseTree* tree)
{
    pos = LXTREEPOS();
    pos.tree = tree;
    if (start == 0) {
        start = 1;
    }
    if (path == nullptr || !store.IsNode(start) || !PathParser(path, pos).Parse()) {
        pos = LXTREEPOS();
        pos.tree = tree;
        return false;
    }
    pos.steps[0].startNode = static_cast<int32_t>(start);
    return true;
}

void SearchPath(const TreeStore& store, LXTREEPOS& pos, bool resume)
{
    LabelMatcher labels(store);
    const long limit = WorkLimit(store);
    // Steps started afresh in this call: when one runs out, the rest of the path has no
    // result from its start node.
    bool fresh[LXTREEPOS::kMaxSteps] = {};
    std::unordered_set<uint64_t> failed;
    long i = resume ? pos.currentStep : 0;
    if (!resume && pos.stepCount > 0) {
        pos.steps[0].currentNode = 0;
        fresh[0] = true;
    }
    pos.result = 0;
    while (i >= 0 && i < pos.stepCount && labels.Examined() <= limit) {
        LXTREEPOS::Step& step = pos.steps[i];
        const long candidate = NextCandidate(store, step, labels);
        step.currentNode = static_cast<int32_t>(candidate);
        if (candidate == 0) {
            if (fresh[i]) {
                failed.insert(FailureKey(i, step.startNode));
            }
            --i;  // the step before moves on
            continue;
        }
        if (i + 1 == pos.stepCount) {
            if (HasValue(store, pos, candidate)) {
                pos.result = static_cast<int32_t>(candidate);
                pos.currentStep = static_cast<int32_t>(i);
                return;
            }
            continue;
        }
        if (failed.count(FailureKey(i + 1, candidate)) != 0) {
            continue;
        }
        LXTREEPOS::Step& next = pos.steps[i + 1];
        next.startNode = static_cast<int32_t>(candidate);
        next.currentNode = 0;
        fresh[++i] = true;
    }
    pos.currentStep = -1;
}

bool IsUsablePosition(const TreeStore& store, const LXTREEPOS& pos)
{
    if (pos.stepCount < 1 || pos.stepCount > LXTREEPOS::kMaxSteps || pos.currentStep < -1 ||
        pos.currentStep >= pos.stepCount || std::memchr(pos.value, '\0', sizeof pos.value) == nullptr ||
        (pos.result != 0 && !store.IsNode(pos.result))) {
        return false;
    }
    for (int32_t i = 0; i < pos.stepCount; ++i) {
        const LXTREEPOS::Step& step = pos.steps[i];
        const bool directionOk =
            step.direction == kChildStep || step.direction == kAncestorStep || (step.direction == kRootStep && i == 0);
        // Steps after the current one are set up again before they are searched.
        const bool nodesOk = i > pos.currentStep || (store.IsNode(step.startNode) &&
                                                     (step.currentNode == 0 || store.IsNode(step.currentNode)));
        if (!directionOk || !nodesOk || std::memchr(step.name, '\0', sizeof step.name) == nullptr ||
            step.childIndex < kByName) {
            return false;
        }
    }
    return true;
}

}  // namespace lxra
