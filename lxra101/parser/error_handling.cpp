#include "parser/error_handling.h"

#include <algorithm>
#include <vector>

#include "core/ascii_case.h"
#include "lxra101/grammar_context.h"
#include "lxra101/lexora_api.h"
#include "parser/error_codes.h"
#include "parser/parse_engine.h"
#include "tree/tree_store.h"

namespace lxra {

namespace {

// Names of SymbolFunction that ask for a term list, longest first where one begins
// another.
constexpr std::string_view kTermListNames[] = {
    "LX_NEXT_TERM_LOCAL", "LX_NEXT_SYNCH_LOCAL", "LX_NEXT_LITERAL_LOCAL",
    "LX_NEXT_TERM",       "LX_NEXT_SYNCH",       "LX_NEXT_LITERAL",
};

}  // namespace

bool ErrorHandling::IsTermListName(std::string_view name)
{
    return std::any_of(std::begin(kTermListNames), std::end(kTermListNames),
                       [&](std::string_view termList) { return name.substr(0, termList.size()) == termList; });
}

void ErrorHandling::Reset()
{
    pending_.clear();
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

void ErrorHandling::Record(long severity, long code, long position, long length, long step, long instruction,
                           long symbol)
{
    try {
        pending_.push_back(PendingError{severity, engine_.Store() != nullptr ? engine_.Store()->Count() : 0, code,
                                        position, length, step, 0, std::string(),
                                        ExpectingText(code, instruction, symbol)});
    } catch (const std::bad_alloc&) {
        // Without memory for the record the failure shows as the parse's result alone.
    }
}

void ErrorHandling::RecordFatal(long code, long symbol, long instruction)
{
    const long severity = code == kErrorStackExhausted ? kSeverityStackExhausted : kSeverityFatal;
    Record(severity, code, std::max(engine_.FailPos(), 0L), 1, engine_.StepCount(),
           instruction != 0 ? instruction : engine_.FailInstruction(), symbol);
}

void ErrorHandling::RecordParseFailure(bool startMatched)
{
    long code = engine_.FailCode();
    long step = engine_.FailStep();
    if (code == 0) {
        code = startMatched ? kErrorEndOfFileExpected : kErrorParseFailed;
        step = engine_.StepCount();
    }
    Record(kSeverityError, code, std::max(engine_.FailPos(), 0L), 1, step, engine_.FailInstruction(), 0);
}

void ErrorHandling::Execute(Frame& frame)
{
    // Conditions, recovery and term lists are not part of this runtime yet: a grammar that
    // uses them ends its parse with an internal error naming the instruction.
    engine_.Abort(kErrorInternal, 0, frame.instr);
}

bool ErrorHandling::RecoverSequenceItem(Frame& /*sequence*/, const Frame& /*failedItem*/)
{
    return false;
}

void ErrorHandling::DropRecordsFrom(long count)
{
    // Errors recorded in the part of the tree that was given up go with it.
    while (!pending_.empty() && pending_.back().nodeCount >= count) {
        pending_.pop_back();
    }
}

void ErrorHandling::NodeRemoved(long node)
{
    for (PendingError& error : pending_) {
        if (error.nodeCount > node) {
            --error.nodeCount;
        }
    }
}

void ErrorHandling::BeforeEnd()
{
    LexoraAPI* api = engine_.Api();
    if (engine_.Status() != kStatusFailure || !pending_.empty() || (api != nullptr && api->GetNumErrors() > 0)) {
        return;
    }
    const long code = engine_.FailCode() != 0 ? engine_.FailCode() : kErrorParseFailed;
    Record(kSeverityFatal, code, std::max(engine_.FailPos(), 0L), 1, engine_.StepCount(), engine_.FailInstruction(), 0);
}

void ErrorHandling::PostRecorded()
{
    LexoraAPI* api = engine_.Api();
    if (api == nullptr) {
        pending_.clear();
        return;
    }
    for (const PendingError& error : pending_) {
        LXError* posted = error.severity > kSeverityError ? api->PostWarning(error.code) : api->ThrowError(error.code);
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
        if (!error.expecting.empty()) {
            posted->SetStrDetail("Expecting", error.expecting.c_str());
        }
        posted->SetIntDetail("StepNumber", error.step);
    }
    pending_.clear();
}

}  // namespace lxra
