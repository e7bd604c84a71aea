// The host's listeners, called synchronously from a step: events of symbols, matches
// that reach further into the input, and the yield listener.

#include "lxra101/grammar_context.h"
#include "parser/parse_engine.h"

namespace lxra {

long ParseEngine::NotifyEvent(long event, const Frame& f)
{
    // A listener may unregister itself or others: the list is walked by index.
    const auto& listeners = context_->EventListeners();
    for (size_t i = 0; i < listeners.size(); ++i) {
        const GrammarContext::EventListenerRegistration registration = listeners[i];
        if ((registration.symbol != 0 && registration.symbol != f.symbol) ||
            (registration.eventMask != 0 && (registration.eventMask & event) == 0)) {
            continue;
        }
        if (registration.listener->OnEvent(f.symbol, event, &callback_) == -1) {
            return -1;  // vetoes a match and ends the notification
        }
    }
    return 0;
}

void ParseEngine::NotifyPosition(long pos, long len)
{
    const auto& listeners = context_->PositionListeners();
    for (size_t i = 0; i < listeners.size(); ++i) {
        const GrammarContext::PositionListenerRegistration registration = listeners[i];
        if (registration.position == 0 || (pos <= registration.position && registration.position < pos + len - 1)) {
            registration.listener->OnPosition(pos, len, &callback_);
        }
    }
}

bool ParseEngine::Yield()
{
    LXYieldListener* listener = context_->GetYieldListener();
    if (listener == nullptr) {
        return false;
    }
    // An interval below 1 is taken as 1: the listener is called after every step.
    const long interval = listener->interval >= 1 ? listener->interval : 1;
    return stepCount_ % interval == 0 && listener->OnYield(stepCount_, &callback_) != 0;
}

}  // namespace lxra
