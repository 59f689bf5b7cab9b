#include "app/composer/outgoing_pill.hpp"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <utility>

#include "app/composer/discarded_line.hpp"
#include "app/composer/outgoing_line_view.hpp"
#include "app/design/desktop_motion.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/single_child_widget.hpp"
#include "app/trays/undo_pill.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/design/motion.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo {
namespace {

constexpr double kPillLeading = 12;
constexpr unsigned kTickMilliseconds = 1000;

// Changes spring while something is held and ease out as the last of it goes or under reduced motion.
Animation pillAnimation(bool holds, bool reduced) {
    return holds && !reduced ? Animation::spring(0.25, 1) : Animation::easeOut(0.15);
}

bool pillMotionReduced() { return Motion::reducesMotion() || desktopReducesMotion(); }

// Draws its child lifted by `lift` points without moving it in the layout.
class PillLift : public SingleChildWidget {
public:
    PillLift() : Glib::ObjectBase("VelmoPillLift") { set_halign(Gtk::Align::CENTER); }

    void setLift(double lift) {
        lift_ = lift;
        queue_draw();
    }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        if (child() == nullptr) return;
        const graphene_point_t by{0, static_cast<float>(lift_)};
        gtk_snapshot_save(snapshot->gobj());
        gtk_snapshot_translate(snapshot->gobj(), &by);
        snapshot_child(*child(), snapshot);
        gtk_snapshot_restore(snapshot->gobj());
    }

private:
    double lift_ = 0;
};

}  // namespace

// One pill: its way in and out, its capsule and what it shows, which goes first. It enters rising
// and fading in (only fading under reduced motion) and leaves fading out.
struct OutgoingPill::Pill {
    PillLift lift;
    std::unique_ptr<PillFrame> frame = std::make_unique<PillFrame>(kPillLeading);
    std::unique_ptr<Gtk::Widget> content;
    Transition transition = Motion::riseTransition(pillMotionReduced());
    FrameAnimator presence{lift, 0, [this](double shown) { show(shown); }};
    std::function<void()> gone{};
    sigc::connection goneCall{};

    explicit Pill(std::unique_ptr<Gtk::Widget> shown) : content(std::move(shown)) {
        frame->row().append(*content);
        lift.setChild(frame.get());
        show(0);
    }
    ~Pill() {
        goneCall.disconnect();
        lift.setChild(nullptr);
    }
    void show(double shown) {
        const bool leaving = presence.target() == 0 && gone;
        const TransitionEdge& edge = leaving ? transition.removal : transition.insertion;
        lift.set_opacity(std::clamp(edge.opacity + (1 - edge.opacity) * shown, 0.0, 1.0));
        lift.setLift(edge.offsetY * (1 - shown));
        if (leaving && shown <= 0 && gone) {
            // Told once, after this frame: the animator that calls here must not go inside its call.
            goneCall = Glib::signal_idle().connect([done = std::move(gone)] {
                done();
                return false;
            });
            gone = {};
        }
    }
};

OutgoingPill::OutgoingPill(std::shared_ptr<InboxModel> inbox, std::shared_ptr<ComposerModel> composer)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 8), inbox_(inbox), composer_(std::move(composer)) {
    set_halign(Gtk::Align::CENTER);
    set_margin_start(8);
    set_margin_end(8);
    const auto follow = [this] { refresh(); };
    subscriptions_.push_back(composer_->outbox.outgoing.subscribe(follow));
    subscriptions_.push_back(composer_->discarded.subscribe(follow));
    if (inbox) subscriptions_.push_back(inbox->openThread.subscribe(follow));
    refresh();
}

OutgoingPill::~OutgoingPill() {
    tick_.disconnect();
    for (auto* pill : {&outgoing_, &discarded_}) {
        if (*pill) remove((*pill)->lift);
    }
    for (auto& pill : leaving_) {
        pill->gone = {};
        remove(pill->lift);
    }
    retired_.clear();
}

OutgoingLineView* OutgoingPill::outgoingLine() const noexcept {
    return outgoing_ ? static_cast<OutgoingLineView*>(outgoing_->content.get()) : nullptr;
}

DiscardedLine* OutgoingPill::discardedLine() const noexcept {
    return discarded_ ? static_cast<DiscardedLine*>(discarded_->content.get()) : nullptr;
}

std::optional<ThreadID> OutgoingPill::openThread() const {
    const auto inbox = inbox_.lock();
    if (!inbox || !inbox->openThread.get()) return std::nullopt;
    return inbox->openThread.get()->id;
}

void OutgoingPill::refresh() {
    // An idle window does no work each second, nor does one whose mail has all gone.
    const bool sends = composer_->outbox.hasUnsent();
    if (sends && !tick_.connected()) {
        tick_ = Glib::signal_timeout().connect(
            [this] {
                tick();
                return true;
            },
            kTickMilliseconds);
    } else if (!sends) {
        tick_.disconnect();
    }
    tick();
    const auto& draft = composer_->discarded.get();
    // The reading pane's reply area shows a discarded draft of its own thread, whatever its kind:
    // shown here as well, a forward's line stood twice.
    const bool shownInThread = draft && draft->thread && draft->thread == openThread();
    showDiscarded(draft && !shownInThread);
    set_visible(outgoing_ || discarded_ || !leaving_.empty());
}

void OutgoingPill::tick() {
    std::optional<ComposerOutgoingLine> line;
    if (!composer_->outbox.outgoing.get().empty()) line = composer_->outbox.outgoingLineOutside(openThread(), composer_->clock());
    showOutgoing(line);
}

void OutgoingPill::showOutgoing(const std::optional<ComposerOutgoingLine>& line) {
    if (line == shownLine_) return;
    shownLine_ = line;
    retire(outgoing_);
    if (line) {
        outgoing_ = std::make_unique<Pill>(std::make_unique<OutgoingLineView>(composer_, *line, true,
                                                                          composer_->outbox.countdownClock(*line)));
        prepend(outgoing_->lift);
        outgoing_->presence.animate(1, pillAnimation(true, pillMotionReduced()));
    }
    set_visible(outgoing_ || discarded_ || !leaving_.empty());
}

void OutgoingPill::showDiscarded(bool shows) {
    if (shows == static_cast<bool>(discarded_)) return;
    retire(discarded_);
    if (shows) {
        discarded_ = std::make_unique<Pill>(std::make_unique<DiscardedLine>(composer_, false));
        append(discarded_->lift);
        discarded_->presence.animate(1, pillAnimation(true, pillMotionReduced()));
    }
    set_visible(outgoing_ || discarded_ || !leaving_.empty());
}

// A pill fades out in place, then goes once the main loop is idle: its own button may be what is
// running.
void OutgoingPill::retire(std::unique_ptr<Pill>& pill) {
    if (!pill) return;
    Pill* leaving = pill.get();
    leaving_.push_back(std::move(pill));
    leaving->gone = [this, leaving] {
        const auto found = std::find_if(leaving_.begin(), leaving_.end(), [&](const auto& held) { return held.get() == leaving; });
        if (found == leaving_.end()) return;
        remove((*found)->lift);
        retired_.release(std::move(*found));
        leaving_.erase(found);
        set_visible(outgoing_ || discarded_ || !leaving_.empty());
    };
    const bool holds = !composer_->outbox.outgoing.get().empty() || composer_->discarded.get().has_value();
    leaving->presence.animate(0, pillAnimation(holds, pillMotionReduced()));
}

}  // namespace velmo
