// Recording errors as error nodes of the tree, and posting them when the parse ends.

#include "parser/error_handling.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <new>
#include <vector>

#include "core/ascii_case.h"
#include "lxra101/grammar_context.h"
#include "lxra101/lexora_api.h"
#include "lxra101/parser_imp.h"
#include "parser/error_codes.h"
#include "parser/parse_engine.h"
#include "tree/tree_errors.h"
#include "tree/tree_store.h"

namespace lxra {

namespace {

// Names of SymbolFunction that ask for a term list, longest first where one begins
// another.
constexpr std::string_view kTermListNames[] = {
    "LX_NEXT_TERM_LOCAL", "LX_NEXT_SYNCH_LOCAL", "LX_NEXT_LITERAL_LOCAL",
    "LX_NEXT_TERM",       "LX_NEXT_SYNCH",       "LX_NEXT_LITERAL",
};

// The attribute nodes of an error node, in this order; the string table holds these names
// from the first error on, at the same offsets.
enum Attribute : long {
    kErrorType,
    kDescription,
    kExpecting,
    kConstraintId,
    kErrorCode,
    kSeverity,
    kLineNumber,
    kStartPos,
    kNumChars,
    kStepNumber,
    kGrammarOffset,
    kNodeId,
    kAttributeCount,
};
constexpr std::string_view kAttributeNames[kAttributeCount] = {
    "ErrorType",  "Description", "Expecting", "ConstraintID", "ErrorCode",     "Severity",
    "LineNumber", "StartPos",    "NumChars",  "StepNumber",   "GrammarOffset", "NodeID",
};

// The error-type texts, after the names; codes that share a text share its string.
constexpr std::string_view kTypeTexts[] = {
    "Unexpected Text",      "Expected term not found", "Unrecoverable Parse Error",
    "Constraint Violation", "User-Defined Error",      "Syncrhonization Error",
};
struct TypeOfCode {
    long code;
    long text;  // index in kTypeTexts
};
constexpr TypeOfCode kTypeOfCode[] = {
    {kErrorUnexpectedText, 0},    {kErrorExpectedTermNotFound, 1}, {kErrorParseFailed, 2},
    {kErrorEndOfFileExpected, 2}, {kErrorConstraintViolation, 3},  {kErrorUserDefined, 4},
    {kErrorSynchronization, 5},
};

// The string id of string 0, "(null)": the error type of a code without one.
constexpr long kNullString = 0;

}  // namespace

bool ErrorHandling::IsTermListName(std::string_view name)
{
    return std::any_of(std::begin(kTermListNames), std::end(kTermListNames),
                       [&](std::string_view termList) { return name.substr(0, termList.size()) == termList; });
}

void ErrorHandling::Reset()
{
    tree_ = (engine_.Flags() & kParseErrorsIntoTree) != 0;
    currentErrorNode_ = 0;
    resync_ = Resync();
    unplaced_.clear();
    firstErrorString_ = 0;
    lineCursorPos_ = 0;
    lineCursorLine_ = 1;
    termStore_.clear();
    builtList_ = {0, 0};
}

void ErrorHandling::Execute(Frame& frame)
{
    switch (static_cast<Op>(frame.op)) {
        case Op::Constraint:
            return RunConstraint(frame);
        case Op::Compare:
            return RunCompare(frame);
        case Op::ProductionCheck:
            return RunProductionCheck(frame);
        case Op::ErrorMark:
            return RunErrorMark(frame);
        case Op::Resynchronize:
            return RunResynchronize(frame);
        case Op::TermList:
            return RunTermList(frame);
        default:
            engine_.Abort(kErrorInternal, 0, frame.instr);
            return;
    }
}

std::string ErrorHandling::ExpectingText(long code, long instruction, long symbol) const
{
    GrammarContext* context = engine_.Context();
    if (context == nullptr) {
        return {};
    }
    std::vector<char> text(512);
    if (symbol != 0) {
        return context->BuildQualifiedName(symbol, 1, text.data(), static_cast<long>(text.size()));
    }
    if (code == kErrorUserDefined || !engine_.Code().IsInstruction(instruction)) {
        return {};
    }
    return context->GetSymbolName(instruction, text.data(), static_cast<long>(text.size()));
}

bool ErrorHandling::AddErrorStrings()
{
    if (firstErrorString_ != 0) {
        return true;
    }
    TreeStore& store = *engine_.Store();
    const long first = store.StringCount();
    for (std::string_view name : kAttributeNames) {
        if (store.AddString(name) < 0) {
            store.DropStringsFrom(first);
            return false;
        }
    }
    for (std::string_view text : kTypeTexts) {
        if (store.AddString(text) < 0) {
            store.DropStringsFrom(first);
            return false;
        }
    }
    firstErrorString_ = first;
    return true;
}

long ErrorHandling::TypeTextString(long code) const
{
    for (const TypeOfCode& type : kTypeOfCode) {
        if (type.code == code) {
            return firstErrorString_ + kAttributeCount + type.text;
        }
    }
    return kNullString;
}

long ErrorHandling::LineOf(long pos)
{
    ParseInput& input = engine_.Input();
    pos = std::clamp(pos, 0L, input.Length());
    if (pos < lineCursorPos_ / 2) {
        lineCursorPos_ = 0;
        lineCursorLine_ = 1;
    }
    for (; lineCursorPos_ < pos; ++lineCursorPos_) {
        lineCursorLine_ += input.CharAt(lineCursorPos_) == '\n' ? 1 : 0;
    }
    for (; lineCursorPos_ > pos; --lineCursorPos_) {
        lineCursorLine_ -= input.CharAt(lineCursorPos_ - 1) == '\n' ? 1 : 0;
    }
    return lineCursorLine_;
}

long ErrorHandling::EndOfLastMatch() const
{
    return engine_.LastMatchPos() >= 0 ? engine_.LastMatchPos() + engine_.LastMatchLen() : 0;
}

void ErrorHandling::Record(const ErrorRecord& error, long errorNode, long parent)
{
    try {
        std::string expecting = ExpectingText(error.code, error.instruction, error.symbol);
        TreeStore* store = engine_.Store();
        const long errorKind = engine_.Reserved().error;
        if (store != nullptr && errorKind != 0 && AddErrorStrings()) {
            long node = errorNode;
            if (node == 0) {
                if (parent < 0) {
                    const long current = engine_.CurrentFrame();
                    parent = current >= 0 ? engine_.NearestNode(engine_.FrameAt(current).parent) : 0;
                }
                if (parent == 0 && store->Count() > 1) {
                    parent = 1;  // under the root's node: a tree has one top node
                }
                // The node covers what of the error lies in the input: an error at its end
                // (NumChars 1) covers nothing, so a tree never reaches beyond its input.
                const long covered = std::clamp(engine_.Input().Length() - error.position, 0L, error.length);
                node = store->AddNode(parent, errorKind, 0, error.position, covered);
            }
            // A node added just now is the tree's last, and no frame has been entered since:
            // nothing refers past it, so its attributes are appended and nothing moves.
            const bool appended = errorNode == 0;
            if (node != 0 && InsertAttributes(*store, node, error, expecting, appended)) {
                currentErrorNode_ = node;
                return;
            }
            if (node != 0 && errorNode == 0) {
                engine_.CutTree(node);
            }
        }
        unplaced_.push_back(UnplacedError{error, std::move(expecting)});
    } catch (const std::bad_alloc&) {
        // Without memory for the record the failure shows as the parse's result alone.
    }
}

bool ErrorHandling::InsertAttributes(TreeStore& store, long node, const ErrorRecord& error,
                                     const std::string& expecting, bool appended)
{
    std::vector<std::pair<long, long>> attributes;
    attributes.reserve(kAttributeCount);
    bool ok = true;
    const auto add = [&](Attribute name, long value) {
        if (value >= 0) {
            attributes.emplace_back(firstErrorString_ + name, value);
        } else {
            ok = false;
        }
    };
    const auto decimal = [&](Attribute name, long value) { add(name, store.AddString(std::to_string(value))); };
    add(kErrorType, TypeTextString(error.code));
    if (!error.description.empty()) {
        add(kDescription, store.AddString(error.description));
    }
    if (!expecting.empty()) {
        add(kExpecting, store.AddString(expecting));
    }
    if (error.constraintId != 0) {
        decimal(kConstraintId, error.constraintId);
    }
    decimal(kErrorCode, error.code);
    decimal(kSeverity, error.severity);
    decimal(kLineNumber, LineOf(error.position));
    decimal(kStartPos, error.position);
    decimal(kNumChars, error.length);
    decimal(kStepNumber, error.step);
    decimal(kGrammarOffset, error.instruction);
    decimal(kNodeId, node);
    if (!ok) {
        return false;
    }
    const long inserted = store.InsertAttributes(node, attributes);
    if (inserted == 0) {
        return false;
    }
    if (!appended) {
        // Inserted inside the tree: the node indexes after it move. For the node of the
        // resynchronisation in force, only frames from its own up can refer past it (those
        // below have not changed since it was added); walking every frame would make a long
        // input with many repairs quadratic when choice points pile up.
        const bool resyncNode = resync_.active && node == resync_.errorNode;
        engine_.NodesInserted(node, inserted, resyncNode ? resync_.frame : 0);
    }
    return true;
}

void ErrorHandling::NodeRemoved(long node)
{
    for (long* index : {&currentErrorNode_, &resync_.errorNode}) {
        if (*index == node) {
            *index = 0;
        } else if (*index > node) {
            --*index;
        }
    }
}

void ErrorHandling::NodesInserted(long after, long n)
{
    for (long* index : {&currentErrorNode_, &resync_.errorNode}) {
        if (*index > after) {
            *index += n;
        }
    }
}

bool ErrorHandling::TreeEndsWithError() const
{
    const TreeStore* store = engine_.Store();
    const long errorKind = engine_.Reserved().error;
    if (store == nullptr || errorKind == 0 || store->Count() < 2) {
        return false;
    }
    long last = store->Count() - 1;
    if (store->Node(last).kind == kAttributeNode) {
        last = store->Node(last).parent;
    }
    return last > 0 && store->Node(last).kind == errorKind;
}

void ErrorHandling::RecordFatal(long code, long symbol, long instruction)
{
    ErrorRecord error;
    error.severity = code == kErrorStackExhausted ? kSeverityStackExhausted : kSeverityFatal;
    error.code = code;
    error.position = std::max(engine_.FailPos(), 0L);
    error.length = 1;
    error.step = engine_.StepCount();
    error.instruction = instruction != 0 ? instruction : engine_.FailInstruction();
    error.symbol = symbol;
    Record(error);
}

void ErrorHandling::RecordParseFailure(bool startMatched)
{
    ErrorRecord error;
    error.code = engine_.FailCode();
    error.step = engine_.FailStep();
    if (error.code == 0) {
        error.code = startMatched ? kErrorEndOfFileExpected : kErrorParseFailed;
        error.step = engine_.StepCount();
    }
    error.severity = kSeverityError;
    error.position = std::max(engine_.FailPos(), 0L);
    error.length = 1;
    error.instruction = engine_.FailInstruction();
    Record(error, 0, 1);
}

bool ErrorHandling::RecordedAnError() const
{
    if (std::any_of(unplaced_.begin(), unplaced_.end(),
                    [](const UnplacedError& e) { return e.record.severity <= kSeverityError; })) {
        return true;
    }
    const TreeStore* store = engine_.Store();
    const long errorKind = engine_.Reserved().error;
    if (store == nullptr || firstErrorString_ == 0) {
        return false;
    }
    for (long node = 1; node < store->Count(); ++node) {
        const NodeEntry& entry = store->Node(node);
        if (entry.kind == kAttributeNode && entry.symbol == firstErrorString_ + kSeverity &&
            store->Node(entry.parent).kind == errorKind) {
            const std::string* severity = store->String(entry.position);
            if (severity != nullptr && std::strtol(severity->c_str(), nullptr, 10) <= kSeverityError) {
                return true;
            }
        }
    }
    return false;
}

void ErrorHandling::RenumberErrorNodes()
{
    TreeStore& store = *engine_.Store();
    const long errorKind = engine_.Reserved().error;
    for (long node = 1; node < store.Count(); ++node) {
        const NodeEntry& entry = store.Node(node);
        if (entry.kind != kAttributeNode || entry.symbol != firstErrorString_ + kNodeId ||
            store.Node(entry.parent).kind != errorKind) {
            continue;
        }
        // Error nodes move when an empty match keeps them or nodes before them go.
        const std::string* recorded = store.String(entry.position);
        const std::string actual = std::to_string(entry.parent);
        if (recorded == nullptr || *recorded != actual) {
            const long value = store.AddString(actual);
            if (value >= 0) {
                store.SetAttributeValue(node, value);
            }
        }
    }
}

void ErrorHandling::PostRecorded()
{
    LexoraAPI* api = engine_.Api();
    if (engine_.Status() == kStatusFailure && !RecordedAnError() && (api == nullptr || api->GetNumErrors() == 0)) {
        // An aborted parse that recorded no error says where it stopped.
        ErrorRecord error;
        error.severity = kSeverityFatal;
        error.code = engine_.FailCode() != 0 ? engine_.FailCode() : kErrorParseFailed;
        error.position = std::max(engine_.FailPos(), 0L);
        error.length = 1;
        error.step = engine_.StepCount();
        error.instruction = engine_.FailInstruction();
        Record(error, 0, 1);
    }
    TreeStore* store = engine_.Store();
    LXErrorManager* manager = api != nullptr ? api->GetErrorManager() : nullptr;
    if (store != nullptr && firstErrorString_ != 0) {
        RenumberErrorNodes();
        if (manager != nullptr) {
            PostErrorNodes(*store, engine_.Reserved().error, *manager, tree_);
        }
        if (!tree_) {
            store->RemoveSubtreesOfKind(engine_.Reserved().error);
            store->DropStringsFrom(firstErrorString_);
        }
    }
    for (const UnplacedError& unplaced : unplaced_) {
        const ErrorRecord& error = unplaced.record;
        LXError* posted = manager == nullptr                ? nullptr
                          : error.severity > kSeverityError ? manager->PostWarning(error.code)
                                                            : manager->ThrowError(error.code);
        if (posted == nullptr) {
            continue;
        }
        posted->SetIntDetail("Severity", error.severity);
        posted->SetIntDetail("StartPos", error.position);
        posted->SetIntDetail("NumChars", error.length);
        if (error.constraintId != 0) {
            posted->SetIntDetail("ConstraintID", error.constraintId);
        }
        if (!error.description.empty()) {
            posted->SetStrDetail("Description", error.description.c_str());
        }
        if (!unplaced.expecting.empty()) {
            posted->SetStrDetail("Expecting", unplaced.expecting.c_str());
        }
        posted->SetIntDetail("StepNumber", error.step);
    }
    unplaced_.clear();
    currentErrorNode_ = 0;
}

}  // namespace lxra
