#pragma once
// What a key press means while the user searches the inbox: opening the search, choosing its
// scope, asking Gmail, moving between the field and the results, typing into the search text
// when the field does not hold the focus, and leaving the search step by step with Escape. The
// keyboard monitor offers it each key press through its search route; every change goes through
// the inbox model's search, and nothing is kept here. Main thread only.
#include <functional>

#include "ui/observation/observer_list.hpp"
#include "ui/window/key_event.hpp"

namespace velmo {

class InboxModel;
class JumpTimer;

class SearchKeys {
public:
    SearchKeys();

    // Opening the search and asking Gmail as commands of the inbox's table, which the keys here run;
    // the subscription unbinds them. This must outlive the subscription.
    [[nodiscard]] Subscription bindCommands(InboxModel& model);
    // True when the event is consumed.
    bool handleSearchKey(const KeyEvent& event, InboxModel& model);
    // The keys of the search field while the search keyboard is in it. `hasEditor`: a text field
    // holds the focus, and types for itself.
    bool handleSearchFieldKey(const KeyEvent& event, InboxModel& model, bool hasEditor, bool shift);

    // After Return or Escape: the window hands the focus to the thread list unless the field keeps
    // it. Set by the window; unset, the focus stays where it is.
    std::function<void(InboxModel&)> returnFocusToList{};
    // The latency instrument each visible jump starts; the shared one unless replaced.
    JumpTimer* jumps;
};

}  // namespace velmo
