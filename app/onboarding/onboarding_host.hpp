#pragma once
#include <gtkmm/widget.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <optional>

#include "ui/design/geometry.hpp"
#include "ui/observation/observer_list.hpp"
#include "ui/onboarding/intro_frame.hpp"
#include "ui/onboarding/intro_sound_cues.hpp"
#include "ui/onboarding/onboarding_options.hpp"
#include "ui/onboarding/onboarding_step.hpp"
#include "ui/window/onboarding_keys.hpp"

namespace velmo {

class FrameAnimator;

class GmailLabelsModel;
class IntroFilmView;
class IntroControls;
class OnboardingModel;

// The film's clock: film time 0 falls on `start` (monotonic seconds), unless `frozen` holds the
// film at a fixed time. Before the first run, and while a run prepares its sound, `start` is none.
struct IntroClock {
    std::optional<double> start{};
    std::optional<double> frozen{};

    // The film time at `at`: the frozen time, else 0 before a start or for a start still ahead.
    [[nodiscard]] double time(double at) const noexcept;
};

// How the film fills a window: scaled to the smaller of its height over 560 and its width over 640,
// never beyond 1.3, on a stage that is the window at that scale.
struct FilmPlacement {
    double scale = 1;
    Size stage{};

    [[nodiscard]] static FilmPlacement of(Size window) noexcept;
};

// How much of the window the first run covers in a phase: the blur of the content, the level of
// the light fill over it and the dark film backdrop's opacity (both 0 to 1).
struct HostCover {
    double blur = 0;
    double fill = 0;
    double filmBackdrop = 0;
    bool covers = false;  // the content is locked and hidden from assistive technologies

    // `frame` is the film's frame in the film phase (none elsewhere); a strong backdrop (reduced
    // transparency or more contrast) draws the fills whole, and reduced transparency never blurs.
    [[nodiscard]] static HostCover of(const OnboardingModel& onboarding, const std::optional<IntroFrame>& frame,
                                      bool reducesTransparency, bool strongBackdrop) noexcept;
    // The cover `progress` of the way from `from` to `to`; it locks as `to` does.
    [[nodiscard]] static HostCover between(const HostCover& from, const HostCover& to, double progress) noexcept;
};

// Holds the main window's content and lays the first run over it: the intro film with its
// controls, the cards, the Gmail labels card on the structure step while labels await review, the
// tour coach and the done moment. While the first run covers the window the content is blurred,
// takes no input and is hidden from assistive technologies. It runs the film on the frame clock
// (which ticks only while a film runs), keeps the film's sound in step with the user's switch, and
// hands the model the labels it may offer. Entering and leaving the done moment, and the hand-over
// of a replayed film, fade the whole (the cover and the layers) with the fade animation, which
// reduced motion keeps; every other change lands at once. Main thread only.
class OnboardingHost : public Gtk::Widget {
public:
    // The film's sound; a sound that cannot `load` leaves the film silent.
    struct Sound {
        // Renders and prepares the cues' sound, then calls back with whether one can play.
        std::function<void(const IntroSoundCues&, std::function<void(bool)>)> load{};
        // Answers the lead until the first sample is heard; none when nothing started.
        std::function<std::optional<double>(bool muted)> start{};
        std::function<void(double target, bool stopping)> fade{};
        std::function<bool()> isRunning{};
    };

    // The film's time: monotonic seconds, and a call after a delay (answering its cancellation).
    struct Timer {
        std::function<double()> now{};
        std::function<std::function<void()>(double seconds, std::function<void()>)> after{};
    };

    struct Services {
        std::shared_ptr<OnboardingModel> onboarding;
        std::shared_ptr<GmailLabelsModel> labels{};  // none: no labels are offered
        OnboardingOptions options{};
        bool reducesMotion = false;  // the launch option, besides the desktop's setting
        bool isOffscreen = false;
        // Asks the accounts for the labels of every signed-in account the labels model lacks.
        std::function<void()> requestLabels{};
        std::function<void()> closePalette{};
        std::function<void()> closeTray{};
        // The thread list's threads now.
        std::function<std::size_t()> threadCount{};
        // What the tour's Escape must leave to the window.
        std::function<TourEscapeState()> escapeState{};
        // The widgets these make belong to the host from then on.
    // The card of a card phase; none draws the backdrop alone.
        std::function<Gtk::Widget*(OnboardingStep)> makeCard{};
        // The labels card, given `isInFirstRun` true and the Back that puts the review off and
        // steps the first run back; none shows the structure card in its place.
        std::function<Gtk::Widget*(bool isInFirstRun, std::function<void()> onBack)> makeLabelsCard{};
        // The tour's coach over the window; none leaves the tour without one.
        std::function<Gtk::Widget*(Size window, bool reduceMotion)> makeTourCoach{};
        Sound sound{};
        Timer timer{};  // GLib's monotonic clock and timeouts when empty
        // The desktop's settings; read anew at each change of phase.
        std::function<bool()> desktopReducesMotion{};
        std::function<bool()> desktopIncreasesContrast{};
    };

    // Passes everything through to `content` until `start` hands it the first run.
    explicit OnboardingHost(Gtk::Widget& content);
    OnboardingHost(Gtk::Widget& content, Services services);
    ~OnboardingHost() override;
    OnboardingHost(const OnboardingHost&) = delete;
    OnboardingHost& operator=(const OnboardingHost&) = delete;

    // The films's nominal stage, on which the host reads the frame's veil, blur and brighten.
    static constexpr Size nominalStage{640, 560};

    // Follows the services' first run from now on; once only.
    void start(Services services);

    [[nodiscard]] const IntroClock& clock() const noexcept { return clock_; }
    // The frame clock drives the film now.
    [[nodiscard]] bool isTicking() const noexcept { return tickId_ != 0; }
    [[nodiscard]] const HostCover& cover() const noexcept { return cover_; }
    // What is drawn now: the cover on its way there while a fade runs.
    [[nodiscard]] HostCover drawnCover() const noexcept;
    // How far the fade has come, 1 when none runs; the layer it leaves while it runs.
    [[nodiscard]] double fadeProgress() const noexcept { return fadeProgress_; }
    [[nodiscard]] Gtk::Widget* leavingLayer() const noexcept { return leaving_; }
    // The layer drawn over the content now, none in the inactive phase.
    [[nodiscard]] Gtk::Widget* phaseLayer() const noexcept { return layer_; }
    [[nodiscard]] bool showsLabelsCard() const noexcept { return showsLabelsCard_; }
    [[nodiscard]] IntroFilmView* filmView() const noexcept { return film_; }
    [[nodiscard]] IntroControls* filmControls() const noexcept { return controls_; }
    // The film's frame now (none outside the film).
    [[nodiscard]] std::optional<IntroFrame> filmFrame() const;
    // Moves the film to the frame clock's time now, as a tick does.
    void advanceFilm(double now);
    [[nodiscard]] bool reducesMotion() const;
    [[nodiscard]] bool increasesContrast() const;

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
    void on_map() override;

private:
    class FilmLayer;
    struct HookState {
        std::weak_ptr<OnboardingModel> onboarding;
        std::function<TourEscapeState()> escapeState;
        bool showsLabelsCard = false;
    };

    void comeOnScreen();
    void phaseMayHaveChanged();
    void rebuildLayer();
    void setLayer(Gtk::Widget* layer);
    void startFilmRun();
    void beginFilm(double lead, double wait, std::uint64_t run);
    void cancelFilmRun();
    void updateTicking();
    void updateCover();
    void beginFade();
    void applyFade(double progress);
    void dropLeavingLayer();
    void dropRetiredLayer();
    void offerLabels();
    void snapshotContent(GtkSnapshot* snapshot, const HostCover& cover);
    void forgetContentPicture() noexcept;
    [[nodiscard]] bool reducesTransparency() const noexcept { return services_.options.reducesTransparency; }
    [[nodiscard]] double now() const;
    [[nodiscard]] Size windowSize() const;

    Gtk::Widget& content_;
    Services services_;
    std::shared_ptr<HookState> hook_;
    IntroClock clock_;
    HostCover cover_;
    std::optional<int> lastFilmRun_;
    std::optional<std::size_t> lastPhase_;  // the index of the phase's case last seen
    std::optional<OnboardingStep> lastCardStep_;
    std::optional<std::size_t> layerPhase_;    // the phase's case the layer shows
    std::optional<OnboardingStep> layerStep_;  // the card step the layer shows
    bool lastSoundOn_ = true;
    std::uint64_t run_ = 0;  // the film run now; older callbacks are stale
    std::function<void()> cancelHandOver_{};
    unsigned tickId_ = 0;
    bool shown_ = false;
    bool showsLabelsCard_ = false;
    Gtk::Widget* layer_ = nullptr;
    // While a fade runs: the layer it replaces, drawn fading out, and the cover it started from.
    Gtk::Widget* leaving_ = nullptr;
    // The layer before, hidden, while it held the keyboard as it was replaced (setLayer).
    Gtk::Widget* retired_ = nullptr;
    HostCover fadeFrom_;
    double fadeProgress_ = 1;
    bool fading_ = false;               // set between beginFade and the change it fades
    bool fadesHandOver_ = false;        // the replay's hand-over is under way
    std::unique_ptr<FrameAnimator> fade_;
    IntroFilmView* film_ = nullptr;
    IntroControls* controls_ = nullptr;
    FilmLayer* filmLayer_ = nullptr;
    // The blurred content under a settled card, taken once, and what it was taken at.
    GdkTexture* contentPicture_ = nullptr;
    std::tuple<int, int, int, double> contentPictureKey_{};
    Subscription stateWatch_;
    Subscription activeWatch_;
    Subscription runWatch_;
    Subscription labelsWatch_;
    Subscription reviewWatch_;
};

}  // namespace velmo
