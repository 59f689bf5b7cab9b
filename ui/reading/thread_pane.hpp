#pragma once
// The reading pane as the inbox model drives it: it is told which thread to show, which of its
// toolbar actions the inbox performs, and where to hand those actions.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/async/clock.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"
#include "ui/values/thread_pane_action.hpp"
#include "ui/values/thread_summary.hpp"

namespace velmo {

class InboxSource;
class ThreadPaneActionPerforming;  // the pane's own performer of replies, forwards and receipts

class ThreadPane {
public:
    using HostActionHandler = std::function<void(ThreadPaneAction)>;

    // What a pane is made with: it reads threads from the inbox's source and starts empty.
    struct Setup {
        std::shared_ptr<InboxSource> source;
        std::shared_ptr<ThreadPaneActionPerforming> actions;
        Calendar calendar;
        Locale locale;
        Clock clock;
    };

    virtual ~ThreadPane() = default;

    // Shows the thread (none: nothing). The thread already shown (same id) keeps the pane's state
    // and takes the new summary.
    virtual void open(std::optional<ThreadSummary> thread) = 0;
    // Performs a toolbar action on the shown thread, on one of its messages when an id is given;
    // the host's actions go to the host's handler.
    virtual void perform(ThreadPaneAction action, std::optional<std::string> messageID) = 0;
    // The actions the pane offers but hands to the host.
    virtual void setHostActions(std::set<ThreadPaneAction> actions) = 0;
    virtual void setPerformHostAction(HostActionHandler handler) = 0;
    // The thread the pane shows; none while it shows nothing.
    [[nodiscard]] virtual std::optional<ThreadSummary> shownThread() const = 0;
    // The host's actions, the ones the pane's performer supports, and saving attachments when the
    // pane can save.
    [[nodiscard]] virtual std::set<ThreadPaneAction> availableActions() const = 0;
    // A message body of the shown thread is loading; the inbox's status line and the line over
    // the list show it as a sync.
    [[nodiscard]] virtual bool showsBodyLoading() const = 0;
};

}  // namespace velmo
