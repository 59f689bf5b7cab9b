#pragma once
#include <gtkmm/box.h>
#include <sigc++/connection.h>

#include <memory>
#include <optional>
#include <vector>

#include "app/gtk/idle_release.hpp"
#include "platform/async/clock.hpp"
#include "ui/composer/composer_send_state.hpp"
#include "ui/observation/observable.hpp"

namespace velmo {

class ComposerModel;
class DiscardedLine;
class InboxModel;
class OutgoingLineView;
class PillFrame;

// The floating pills at the foot of the thread list: the mail on its way out that the composer
// shows outside the open thread (with its countdown and undo), and a just-discarded draft (with
// undo) unless it belongs to the thread open in the reading pane, whose reply area shows it.
// The outgoing line is asked for again once a second, on a timer that runs only while the
// composer has mail going out; with nothing to show the stack is hidden and takes no room. Pills
// rise and fade in, and fade out.
// Main thread only.
class OutgoingPill : public Gtk::Box {
public:
    // Reads the composer's clock, and counts a line down on the clock the outbox gives it.
    OutgoingPill(std::shared_ptr<InboxModel> inbox, std::shared_ptr<ComposerModel> composer);
    ~OutgoingPill() override;
    OutgoingPill(const OutgoingPill&) = delete;
    OutgoingPill& operator=(const OutgoingPill&) = delete;

    // What shows now; none for a pill that is not there.
    [[nodiscard]] OutgoingLineView* outgoingLine() const noexcept;
    [[nodiscard]] DiscardedLine* discardedLine() const noexcept;
    // The one-second timer runs.
    [[nodiscard]] bool isTicking() const noexcept { return tick_.connected(); }
    // Asks for the outgoing line at this moment, as a tick does.
    void tick();

private:
    struct Pill;

    void refresh();
    void showOutgoing(const std::optional<ComposerOutgoingLine>& line);
    void showDiscarded(bool shows);
    void retire(std::unique_ptr<Pill>& pill);
    [[nodiscard]] std::optional<ThreadID> openThread() const;

    std::weak_ptr<InboxModel> inbox_;
    std::shared_ptr<ComposerModel> composer_;
    std::unique_ptr<Pill> outgoing_;
    std::optional<ComposerOutgoingLine> shownLine_;
    std::unique_ptr<Pill> discarded_;
    // Pills fading out, still in the stack.
    std::vector<std::unique_ptr<Pill>> leaving_;
    IdleRelease<Pill> retired_;
    sigc::connection tick_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
