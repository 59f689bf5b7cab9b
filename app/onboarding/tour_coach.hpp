#pragma once
#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/observation/observer_list.hpp"
#include "ui/onboarding/tour_coach_look.hpp"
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

// The card beside the highlighted part of the window: the step's title (with the tick once done),
// its line, the hint and its key caps or the done text, "Open the command palette" on the palette
// step, and Back, "Skip tour" and Next or Done. One group, "Tour", to assistive technologies. It
// keeps no state: `show` gives it the look to draw. Main thread only.
class TourCoachCard : public Gtk::Box {
public:
    struct Actions {
        std::function<void()> back, skip, next, openPalette;
    };

    explicit TourCoachCard(Actions actions);
    ~TourCoachCard() override;

    void show(const TourCardLook& look);

    [[nodiscard]] const TourCardLook& look() const noexcept { return look_; }
    [[nodiscard]] Gtk::Label& title() noexcept { return title_; }
    [[nodiscard]] Gtk::Label& body() noexcept { return body_; }
    [[nodiscard]] Gtk::Label& hint() noexcept { return hint_; }
    [[nodiscard]] Gtk::Label& doneText() noexcept { return done_; }
    [[nodiscard]] StyledButton& backButton() noexcept { return *back_; }
    [[nodiscard]] StyledButton& skipButton() noexcept { return *skip_; }
    [[nodiscard]] StyledButton& primaryButton() noexcept { return *primary_; }
    [[nodiscard]] std::string primaryTitle() const { return primaryText_.get_text(); }
    [[nodiscard]] StyledButton& paletteButton() noexcept { return *palette_; }
    [[nodiscard]] Tick& tick() noexcept { return *tick_; }
    // The key caps of the hint, in order.
    [[nodiscard]] std::vector<std::string> shownKeys() const;

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    Actions actions_;
    TourCardLook look_;
    Gtk::Box text_{Gtk::Orientation::VERTICAL, 8};
    Gtk::Box titleRow_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Label title_;
    std::unique_ptr<Tick> tick_;
    Gtk::Label body_;
    Gtk::Box keyLine_{Gtk::Orientation::HORIZONTAL, 4};
    Gtk::Label hint_;
    Gtk::Box keys_{Gtk::Orientation::HORIZONTAL, 4};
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
// no pointer; only the card does. It writes the process-wide `tourVeilRegion` while the veil
// shows and empties it when it goes, and reports the tour's events from the window's models.
// Main thread only.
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
    };

    explicit TourCoach(Services services);
    ~TourCoach() override;
    TourCoach(const TourCoach&) = delete;
    TourCoach& operator=(const TourCoach&) = delete;

    [[nodiscard]] const TourCoachLook& look() const noexcept { return look_; }
    [[nodiscard]] TourCoachCard& card() noexcept { return card_; }
    [[nodiscard]] Gtk::Label& note() noexcept { return note_; }
    [[nodiscard]] const TourWatch& watch() const noexcept { return *watch_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
    bool contains_vfunc(double x, double y) const override;

private:
    void rewatch();
    void watched();
    void refresh();
    void publish();
    [[nodiscard]] TourWatchedValues values() const;
    [[nodiscard]] std::optional<TourAnchors::Anchor> target(TourStep step) const;

    Services services_;
    TourAnchors& anchors_;
    TourCoachModels models_;
    TourCoachCard card_;
    Gtk::Label note_;
    TourCoachLook look_;
    Size cardSize_{TourCoachMetrics::cardWidth, TourCoachMetrics::firstCardHeight};
    std::optional<TourWatch> watch_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<Subscription> modelWatches_;
    std::vector<Subscription> watches_;
    Subscription framesWatch_;
    bool refreshing_ = false;
};

}  // namespace velmo
