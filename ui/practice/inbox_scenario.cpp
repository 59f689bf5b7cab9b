/*
 * Maps each scenario to a title held in a string literal, so the returned view stays valid for the
 * whole run. The switch has no default, which lets the compiler warn about an enumerator it does
 * not handle.
 */
#include "ui/practice/inbox_scenario.hpp"

namespace velmo {

std::string_view title(InboxScenario scenario) noexcept {
    switch (scenario) {
        case InboxScenario::standard: return "Standard, 50,000 threads";
        case InboxScenario::small: return "Small inbox";
        case InboxScenario::rowStates: return "Row states";
        case InboxScenario::empty: return "Empty";
        case InboxScenario::firstSync: return "First sync";
        case InboxScenario::loadingMore: return "Loading more";
        case InboxScenario::partial: return "Partial thread";
        case InboxScenario::offline: return "Offline";
        case InboxScenario::error: return "Error with retry";
        case InboxScenario::reauth: return "Sign-in needed";
        case InboxScenario::longText: return "Very long subject and sender";
        case InboxScenario::largeThread: return "Very large thread";
        case InboxScenario::endOfList: return "End of list";
        // Leaves the switch for the final return, which also answers for a value outside the
        // enumeration.
        case InboxScenario::threads: break;
    }
    return "Thread states";
}

}  // namespace velmo
