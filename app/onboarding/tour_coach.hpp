#pragma once
#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/gtk/single_child_widget.hpp"
#include "app/onboarding/tour_key_line.hpp"
#include "ui/design/animation.hpp"
#include "ui/observation/observer_list.hpp"
#include "ui/onboarding/tour_coach_look.hpp"
#include "ui/onboarding/tour_coach_motion.hpp"
#include "ui/onboarding/tour_watch.hpp"

namespace velmo {

class CommandPaletteModel;
class ComposerModel;
class InboxModel;
class OnboardingModel;
class StyledButton;
class Tick;

// The window's models the tour watches; the session replaces them when it rebuilds.
struct TourCoachModels {
    std::shared_ptr<InboxModel> inbox;
    std::shared_ptr<ComposerModel> composer;
    std::shared_ptr<CommandPaletteModel> palette;
};

// The tick beside a done step's title, drawn at a scale about its centre as it comes and goes.
class TourTickFrame : public SingleChildWidget {
public:
    TourTickFrame();
    ~TourTickFrame() override;

    void setScale(double scale);
    [[nodiscard]] double scale() const noexcept { return scale_; }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    double scale_ = 1;
};

// The card beside the highlighted part of the window: the step's title (with the tick once done),
// its line, the hint and its key caps or the done text, "Open the command palette" on the palette
// step, and Back, "Skip tour" and Next or Done. One group, "Tour", to assistive technologies. It
// keeps no state but the tick's way in or out: `show` gives it the look to draw, and the coach's
// clock moves the tick. Main thread only.
class TourCoachCard : public Gtk::Box {
public:
    struct Actions {
        std::function<void()> back, skip, next, openPalette;
    };

    explicit TourCoachCard(Actions actions);
    ~TourCoachCard() override;

    // `doneMove` moves the tick, the done text and the key line when the step becomes done or no
    // longer is (none: at once); `reduced` leaves the tick's scale out.
    void show(const TourCardLook& look, const std::optional<Animation>& doneMove = std::nullopt, bool reduced = false);
    // The tick's way at `seconds` on the frame clock.
    void advanceTo(double seconds);
    [[nodiscard]] bool isMoving() const noexcept { return doneShown_.isMoving(); }

    [[nodiscard]] const TourCardLook& look() const noexcept { return look_; }
    [[nodiscard]] Gtk::Label& title() noexcept { return title_; }
    [[nodiscard]] Gtk::Label& body() noexcept { return body_; }
    [[nodiscard]] Gtk::Label& hint() noexcept { return keyLine_.hint(); }
    [[nodiscard]] Gtk::Label& doneText() noexcept { return done_; }
    [[nodiscard]] StyledButton& backButton() noexcept { return *back_; }
    [[nodiscard]] StyledButton& skipButton() noexcept { return *skip_; }
    [[nodiscard]] StyledButton& primaryButton() noexcept { return *primary_; }
    [[nodiscard]] std::string primaryTitle() const { return primaryText_.get_text(); }
    [[nodiscard]] StyledButton& paletteButton() noexcept { return *palette_; }
    [[nodiscard]] Tick& tick() noexcept { return *tick_; }
    [[nodiscard]] TourTickFrame& tickFrame() noexcept { return *tickFrame_; }
    // The key caps of the hint, in order.
    [[nodiscard]] std::vector<std::string> shownKeys() const;

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void applyDone();

    Actions actions_;
    TourCardLook look_;
    TourMotionValue doneShown_{0};  // 0 before the step is done, 1 once it is
    bool scalesTick_ = true;
    Gtk::Box text_{Gtk::Orientation::VERTICAL, 8};
    Gtk::Box titleRow_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Label title_;
    std::unique_ptr<Tick> tick_;
    std::unique_ptr<TourTickFrame> tickFrame_;  // after the tick: it goes first
    Gtk::Label body_;
    TourKeyLine keyLine_;
    Gtk::Label done_;
    Gtk::Box paletteLabel_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Label paletteText_;
    Gtk::Box paletteKeys_{Gtk::Orientation::HORIZONTAL, 4};
    std::unique_ptr<StyledButton> palette_;
    Gtk::Box footer_{Gtk::Orientation::HORIZONTAL, 4};
    std::unique_ptr<StyledButton> back_;
    Gtk::Box skipLabel_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Label skipText_;
    std::unique_ptr<StyledButton> skip_;
    Gtk::Box gap_;
    Gtk::Label primaryText_;
    std::unique_ptr<StyledButton> primary_;
};

// Lays the tour over the whole window content while the first run is in its tour: a veil in the
// "veil" colour with a rounded hole over the current step's target, a ring round the hole, the
// coach card beside it and the practice inbox's note under the card. The veil and ring take
// no pointer; only the card does. A new step moves the hole, ring and card to its target on the
// frame clock (with reduced motion the hole jumps and the ring and card cross-fade); the veil
// fades as it shows and hides. It writes the process-wide `tourVeilRegion` while the veil shows,
// where the hole and card are drawn, and empties it when it goes, and reports the tour's events
// from the window's models. Main thread only.
class TourCoach : public Glib::ExtraClassInit, public Gtk::Widget {
public:
    struct Services {
        std::shared_ptr<OnboardingModel> onboarding;
        // The models now; `observeModels` tells when the session replaced one.
        std::function<TourCoachModels()> models{};
        std::function<std::vector<Subscription>(std::function<void()>)> observeModels{};
        std::function<ThreadAction::Date()> now{};  // the wall clock; the system's when empty
        bool reduceMotion = false;
        TourAnchors* anchors = nullptr;  // the shared registry when none
        // False leaves the time to `advanceTo`, for a virtual frame clock.
        bool followsFrameClock = true;
    };

    explicit TourCoach(Services services);
    ~TourCoach() override;
    TourCoach(const TourCoach&) = delete;
    TourCoach& operator=(const TourCoach&) = delete;

    [[nodiscard]] const TourCoachLook& look() const noexcept { return look_; }
    [[nodiscard]] TourCoachCard& card() noexcept { return card_; }
    // The last step's card while it fades out, with reduced motion.
    [[nodiscard]] TourCoachCard& leavingCard() noexcept { return leavingCard_; }
    [[nodiscard]] const TourCoachMotion& motion() const noexcept { return motion_; }
    // The coach's motion at `seconds` on the frame clock.
    void advanceTo(double seconds);
    [[nodiscard]] Gtk::Label& note() noexcept { return note_; }
    [[nodiscard]] const TourWatch& watch() const noexcept { return *watch_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
    bool contains_vfunc(double x, double y) const override;
    void on_map() override;
    void on_unmap() override;

private:
    void rewatch();
    void watched();
    void refresh();
    // Readies the window for the current step's key, once per step.
    void prepareStep();
    // Tells the tour whether the palette is open.
    void tellPalette(bool open);
    void publish();
    void applyMotion();
    void startTicking();
    [[nodiscard]] bool reducesMotion() const;
    [[nodiscard]] TourWatchedValues values() const;
    [[nodiscard]] std::optional<TourAnchors::Anchor> target(TourStep step) const;

    Services services_;
    TourAnchors& anchors_;
    TourCoachModels models_;
    TourCoachCard card_;
    TourCoachCard leavingCard_;
    Gtk::Label note_;
    TourCoachLook look_;
    TourCoachMotion motion_;
    std::optional<TourStep> cardStep_{};
    std::optional<TourStep> preparedStep_{};
    std::optional<bool> toldPaletteOpen_{};
    std::uint64_t leavingShown_ = 0;
    unsigned tickId_ = 0;
    double noteOpacity_ = 1;
    Size cardSize_{TourCoachMetrics::cardWidth, TourCoachMetrics::firstCardHeight};
    double noteHeight_ = 0;  // with its padding, as last measured
    TourCoachInputs inputs_{};  // of the last refresh, for the placement at each allocation
    bool awaitedPalette_ = false;  // an allocation waits once per opening for the palette's panel
    std::optional<TourWatch> watch_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<Subscription> modelWatches_;
    std::vector<Subscription> watches_;
    Subscription framesWatch_;
    bool refreshing_ = false;
};

}  // namespace velmo
