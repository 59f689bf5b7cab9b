#pragma once
#include <sigc++/connection.h>
#include <gtkmm/widget.h>

#include <memory>
#include <optional>
#include <vector>

#include "ui/design/animation.hpp"
#include "ui/observation/observable.hpp"
#include "ui/trays/triage_bar_look.hpp"

namespace velmo {

class FailurePill;
class InboxModel;
class NoticePill;
class SelectionBar;
class TodoFailurePill;
class TodoSelectionBar;
class UndoPill;

// The strip over the foot of the thread list that shows what triage does: the failure pill and the
// to-do failure pill, then the newer undo offer of the inbox and the to-do list (or else the last
// action's one-line notice), then the selection bar (the to-do one in a to-do place), each
// centred, 8 apart, padded 32 above, 16 below and 8 at the sides, over a fade of the window's
// ground while anything is active. Pills rise 8 points as they fade in and fade out in place; the
// selection bar comes and goes at once. A change moves as the undo notice, the action notice or
// the failure heading that changed with it says (`TriageBarLook::animation`). Only the children
// take the pointer: the faded list behind them stays clickable. Follows the model; main thread
// only.
class TriageBar : public Gtk::Widget {
public:
    // `reduceMotion`: the view's own setting, besides the desktop's and the process-wide one.
    explicit TriageBar(std::shared_ptr<InboxModel> model, bool reduceMotion = false);
    ~TriageBar() override;

    // One child as it stands now, top to bottom, those still fading out included.
    struct Shown {
        TriageBarChild kind;
        Gtk::Widget* widget;
        double presence;  // 1 shown, 0 gone
        double rise;      // points below its place while its presence is 0
        bool isLeaving;
        bool isMoving;
    };
    [[nodiscard]] std::vector<Shown> shown() const;
    [[nodiscard]] const TriageBarLook& look() const noexcept { return look_; }
    // How the last change moved; none when it came at once.
    [[nodiscard]] const std::optional<Animation>& lastAnimation() const noexcept { return lastAnimation_; }
    // The children that are not leaving; none while the bar does not show them.
    [[nodiscard]] FailurePill* failurePill() const;
    [[nodiscard]] UndoPill* undoPill() const;
    [[nodiscard]] NoticePill* noticePill() const;
    [[nodiscard]] SelectionBar* selectionBar() const;
    [[nodiscard]] UndoPill* todoUndoPill() const;
    [[nodiscard]] TodoFailurePill* todoFailurePill() const;
    [[nodiscard]] TodoSelectionBar* todoSelectionBar() const;
    // An undo pill is still drawn as it fades out after its notice ended, its key cap on show.
    [[nodiscard]] bool showsLeavingUndoPill() const;

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
    bool contains_vfunc(double x, double y) const override;

private:
    struct Slot;

    void refresh();
    [[nodiscard]] Slot* liveSlot(TriageBarChild kind) const;
    void enter(TriageBarChild kind, const std::optional<Animation>& animation, bool reduced);
    void update(Slot& slot);
    void leave(Slot& slot, const std::optional<Animation>& animation, bool reduced);
    // Takes the slot's child out now; it is freed once the main loop is idle, since its own
    // button may be what is running.
    void retire(Slot& slot);
    void sweepLater();
    [[nodiscard]] int contentHeight(int width) const;

    std::shared_ptr<InboxModel> model_;
    bool reduceMotion_;
    // What the bar and its selection bar show; outlives the children, which follow it.
    TriageBarValues values_;
    TriageBarState state_{};
    TriageBarLook look_{};
    std::optional<Animation> lastAnimation_{};
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<std::unique_ptr<Slot>> retired_;
    sigc::connection sweep_;
    Subscription subscription_;
};

}  // namespace velmo
