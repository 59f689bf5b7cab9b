/*
 * Stacks onboarding over the app's content in one GTK widget: the content at the bottom, blurred
 * and filled over by a cover, then a layer for the film, a card, the tour or the done moment.
 * Model changes come in through subscriptions, and phaseMayHaveChanged compares them with what it
 * last saw before it swaps the layer, starts or stops the film and fades. While a film runs, a
 * frame tick turns the clock's time into one frame that drives both layer and cover. A run number,
 * raised at each cancel, makes late sound and timer callbacks end without effect. A film run waits
 * until the host has both its model and a place on screen.
 */
#include "app/onboarding/onboarding_host.hpp"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gdkmm/frameclock.h>
#include <gtkmm/native.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>
#include <vector>

#include "app/design/token_colors.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/onboarding/done_moment.hpp"
#include "app/onboarding/intro_controls.hpp"
#include "app/onboarding/intro_film_view.hpp"
#include "ui/design/motion.hpp"
#include "ui/labels/gmail_labels_model.hpp"
#include "ui/onboarding/gmail_label_offer.hpp"
#include "ui/onboarding/intro_timeline.hpp"
#include "ui/onboarding/onboarding_model.hpp"
#include "ui/onboarding/tour_veil_region.hpp"

namespace velmo {
namespace {

using Phase = OnboardingModel::Phase;

// Shared by the cards and the done moment, so the content behind them keeps one blur.
constexpr double kCardBlur = 18;
// Past this enlargement a bigger window gets a bigger stage, not a bigger picture.
constexpr double kFilmLimit = 1.3;

bool isFilm(const Phase& phase) { return std::holds_alternative<Phase::Film>(phase.value); }
bool isDone(const Phase& phase) { return std::holds_alternative<Phase::Done>(phase.value); }
bool isTour(const Phase& phase) { return std::holds_alternative<Phase::Tour>(phase.value); }

IntroTimeline::Variant filmVariant(bool reducesMotion) {
    return reducesMotion ? IntroTimeline::Variant::reduced : IntroTimeline::Variant::full;
}

void hideCoveredFromAssistiveTechnologies(Gtk::Widget& widget, bool hidden) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, hidden, -1);
}

// Multiplies rather than replaces, so a colour that is already translucent stays so: alpha 0.5 at
// opacity 0.5 gives 0.25.
Gdk::RGBA withAlpha(Gdk::RGBA color, double opacity) {
    color.set_alpha(color.get_alpha() * std::clamp(opacity, 0.0, 1.0));
    return color;
}

// Glib's timeouts, answering their removal.
using CancelTimeout = std::function<void()>;
// Runs the call once, as the slot answers false. Seconds are rounded up to whole milliseconds so
// it never fires early: 0.0004 becomes 1 ms, and a negative delay becomes 0.
CancelTimeout glibAfter(double seconds, std::function<void()> call) {
    const auto interval = static_cast<unsigned>(std::max(0.0, std::ceil(seconds * 1000)));
    sigc::connection connection = Glib::signal_timeout().connect(
        [call = std::move(call)] {
            call();
            return false;
        },
        interval);
    return [connection]() mutable { connection.disconnect(); };
}

}  // namespace

// A frozen time wins over everything. A start still ahead gives 0, so the first picture holds
// through a lead-in: with start at 10.3, asking at 10.0 gives -0.3 and thus 0.
double IntroClock::time(double at) const noexcept {
    if (frozen) return *frozen;
    if (!start) return 0;
    const double elapsed = at - *start;
    // NaN is asked for by name because it compares false with 0 and would otherwise pass through.
    return std::isnan(elapsed) || elapsed < 0 ? 0 : elapsed;
}

// Takes the tightest of the two ratios and the limit, then widens the stage so that stage times
// scale is the window again and no bars are left. Ratios of 0.5 in height and 0.8 in width give
// scale 0.5 and a stage 1.6 times the default width; ratios of 2 and 2 are held at 1.3.
FilmPlacement FilmPlacement::of(Size window) noexcept {
    const double scale = std::min({window.height / IntroFilmView::defaultStage.height,
                                   window.width / IntroFilmView::defaultStage.width, kFilmLimit});
    // Put as a negation so that NaN is caught along with zero and negative sizes, before the
    // division below.
    if (!(scale > 0)) return {.scale = 1, .stage = IntroFilmView::defaultStage};
    return {.scale = scale, .stage = {window.width / scale, window.height / scale}};
}

// During the film the dark backdrop gives way to the light fill as the frame brightens. With a
// normal backdrop, veil 1 and brighten 0.5, fill is 0.45 and the film's backdrop 0.48; at brighten
// 1 they are 0.9 and 0, the same fill a card has, so the hand-over shows no jump in it.
HostCover HostCover::of(const OnboardingModel& onboarding, const std::optional<IntroFrame>& frame,
                        bool reducesTransparency, bool strongBackdrop) noexcept {
    const Phase phase = onboarding.phase();
    HostCover cover;
    const double fillShare = strongBackdrop ? 1 : 0.9;
    if (isFilm(phase)) {
        const IntroFrame shown = frame.value_or(IntroFrame{});
        cover.covers = true;
        cover.blur = shown.blur;
        cover.fill = fillShare * shown.brighten;
        cover.filmBackdrop = (1 - shown.brighten) * shown.veil * (strongBackdrop ? 1 : 0.96);
    } else if (std::holds_alternative<Phase::Card>(phase.value) || isDone(phase)) {
        cover.covers = true;
        cover.blur = kCardBlur;
        cover.fill = fillShare;
    }
    // Comes last so that it overrides the film's blur and the cards' alike. Both callers then also
    // ask for the strong backdrop, which makes up for the lost blur with a fuller fill.
    if (reducesTransparency) cover.blur = 0;
    return cover;
}

// Mixes the numbers straight, blur 0 to 18 at progress 0.5 being 9. Whether the content is covered
// has no halfway, so the target decides it from the start of the fade.
HostCover HostCover::between(const HostCover& from, const HostCover& to, double progress) noexcept {
    const auto mix = [progress](double a, double b) { return a + (b - a) * progress; };
    return {.blur = mix(from.blur, to.blur),
            .fill = mix(from.fill, to.fill),
            .filmBackdrop = mix(from.filmBackdrop, to.filmBackdrop),
            .covers = to.covers};
}

// The film group: the film view scaled to the window, the first card growing out of it (left out
// on a replay) and the controls, which fade as the film brightens.
class OnboardingHost::FilmLayer : public Gtk::Widget {
public:
    FilmLayer(OnboardingHost& host, OnboardingModel& onboarding, Gtk::Widget* welcome)
        : film_(IntroFrame{}, IntroFilmView::defaultStage, host.increasesContrast()),
          controls_(onboarding, host.services_.options.isSoundOff || host.reducesMotion(), host.increasesContrast()),
          welcome_(welcome) {
        film_.set_parent(*this);
        if (welcome_) {
            welcome_->set_parent(*this);
            welcome_->set_can_target(false);
            hideCoveredFromAssistiveTechnologies(*welcome_, true);
            // A picture of the card, not the card: as it maps it would put the keyboard on itself,
            // as a card does, and the title a screen reader says then came again when the card
            // after the film took the keyboard.
            welcome_->set_can_focus(false);
        }
        // Parented last, so GTK offers the pointer to the controls before the film below them.
        controls_.set_parent(*this);
    }
    // GTK expects a widget's children to be unparented before the widget itself is finalized.
    ~FilmLayer() override {
        film_.unparent();
        if (welcome_) welcome_->unparent();
        controls_.unparent();
    }

    // Takes two frames of the same moment: one worked out for the stage that fits the window, for
    // film and card, and one for the fixed stage, which the cover follows too, so controls and
    // cover change in step.
    void show(const IntroFrame& frame, const IntroFrame& nominal) {
        film_.setFrame(frame);
        cardBlur_ = frame.card.blur;
        // Compared before the new scale is stored. The scale is part of the card's allocation
        // transform, so a redraw alone would not show it, while blur and opacity need no new
        // layout.
        if (welcome_ && cardScale_ != frame.card.scale) queue_allocate();
        cardScale_ = frame.card.scale;
        if (welcome_) welcome_->set_opacity(std::clamp(frame.card.opacity, 0.0, 1.0));
        controls_.set_opacity(std::clamp(1 - nominal.brighten, 0.0, 1.0));
        queue_draw();
    }

    IntroFilmView film_;
    IntroControls controls_;

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SizeRequestMode::CONSTANT_SIZE; }
    void measure_vfunc(Gtk::Orientation, int, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override {
        // Asks for no room at all, so the film never forces the window's size and takes whatever
        // it is given; -1 means no baseline.
        minimum = natural = 0;
        minimumBaseline = naturalBaseline = -1;
    }
    void size_allocate_vfunc(int width, int height, int baseline) override {
        // The film is laid out at stage size and drawn enlarged: a window 1300 wide at scale 1.3
        // gives it 1000 to lay out in. The allocate call takes over the transform, so nothing is
        // released here.
        const FilmPlacement placement = FilmPlacement::of({double(width), double(height)});
        GskTransform* scaled = gsk_transform_scale(nullptr, float(placement.scale), float(placement.scale));
        gtk_widget_allocate(GTK_WIDGET(film_.gobj()), int(std::lround(placement.stage.width)),
                            int(std::lround(placement.stage.height)), baseline, scaled);
        if (welcome_) {
            const graphene_point_t centre{float(width) / 2, float(height) / 2};
            const graphene_point_t back{-centre.x, -centre.y};
            // Moving to the centre, scaling and moving back keeps the middle of the window still.
            // At width 1000 and scale 0.5 the card spans 250 to 750.
            GskTransform* grown = gsk_transform_translate(nullptr, &centre);
            grown = gsk_transform_scale(grown, float(cardScale_), float(cardScale_));
            grown = gsk_transform_translate(grown, &back);
            gtk_widget_allocate(GTK_WIDGET(welcome_->gobj()), width, height, baseline, grown);
        }
        controls_.size_allocate(Gtk::Allocation(0, 0, width, height), baseline);
    }
    // Draws film, then card, then controls, so the controls stay above the growing card.
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        snapshot_child(film_, snapshot);
        if (welcome_) {
            // The push and the pop below must hang on the same test, or the snapshot's stack is
            // left unbalanced.
            if (cardBlur_ > 0) gtk_snapshot_push_blur(snapshot->gobj(), cardBlur_);
            snapshot_child(*welcome_, snapshot);
            if (cardBlur_ > 0) gtk_snapshot_pop(snapshot->gobj());
        }
        snapshot_child(controls_, snapshot);
    }

private:
    Gtk::Widget* welcome_;
    double cardBlur_ = 0;
    double cardScale_ = 1;
};

// Needs just the content, and measures and draws it before any services arrive; start brings the
// model later.
OnboardingHost::OnboardingHost(Gtk::Widget& content) : content_(content), hook_(std::make_shared<HookState>()) {
    set_name("onboarding-host");
    content_.set_parent(*this);
    fade_ = std::make_unique<FrameAnimator>(*this, 1, [this](double progress) { applyFade(progress); });
}

OnboardingHost::OnboardingHost(Gtk::Widget& content, Services services) : OnboardingHost(content) {
    start(std::move(services));
}

// Takes effect once: a second call, or one without a model, changes nothing, so the subscriptions
// below are never doubled.
void OnboardingHost::start(Services services) {
    if (services_.onboarding || !services.onboarding) return;
    services_ = std::move(services);
    hook_->onboarding = services_.onboarding;
    hook_->escapeState = services_.escapeState;
    OnboardingModel& onboarding = *services_.onboarding;
    // Noted before subscribing, so that the watcher can tell a change of the sound switch from any
    // other change of state.
    lastSoundOn_ = onboarding.state->isSoundOn;
    stateWatch_ = onboarding.state.subscribe([this] {
        const bool soundOn = services_.onboarding->state->isSoundOn;
        if (soundOn != lastSoundOn_) {
            lastSoundOn_ = soundOn;
            // Touches a sound that is running, and no other. The silent option keeps the level at
            // 0 even when the user turns sound on.
            if (services_.sound.isRunning && services_.sound.isRunning() && services_.sound.fade) {
                services_.sound.fade(soundOn && !services_.options.isSoundSilent ? 0.8 : 0, false);
            }
        }
        phaseMayHaveChanged();
    });
    activeWatch_ = onboarding.isActive.subscribe([this] { phaseMayHaveChanged(); });
    runWatch_ = onboarding.filmRun.subscribe([this] { phaseMayHaveChanged(); });
    // New labels can change both the offer and the choice between the plain card and the labels
    // card, so both are worked out again.
    if (services_.labels) {
        labelsWatch_ = services_.labels->labels.subscribe([this] {
            offerLabels();
            rebuildLayer();
        });
        reviewWatch_ = services_.labels->reviewAccountID.subscribe([this] { rebuildLayer(); });
    }
    // Subscriptions tell of later changes, so the phase the model is already in has to be taken up
    // by hand.
    phaseMayHaveChanged();
    // A host mapped before it had its model passed through on_map without effect and catches up
    // here.
    if (get_mapped()) comeOnScreen();
}

OnboardingHost::~OnboardingHost() {
    if (tickId_ != 0) remove_tick_callback(tickId_);
    cancelFilmRun();
    // The animator's callback reaches into the leaving layer, so it goes before the layers do.
    fade_.reset();
    dropLeavingLayer();
    setLayer(nullptr);
    // Has to follow setLayer, which may have just retired the layer instead of deleting it, if the
    // keyboard was inside.
    dropRetiredLayer();
    forgetContentPicture();
    content_.unparent();
    filmControlFrames().clear();
}

// Seconds on the monotonic clock unless a timer is supplied. The frame clock's times are on that
// same base, so both can be measured against one start.
double OnboardingHost::now() const {
    if (services_.timer.now) return services_.timer.now();
    return double(g_get_monotonic_time()) / 1e6;
}

Size OnboardingHost::windowSize() const { return {double(get_width()), double(get_height())}; }

// The desktop is asked anew at each call, so a setting changed while running is seen the next
// time.
bool OnboardingHost::reducesMotion() const {
    return services_.reducesMotion || (services_.desktopReducesMotion && services_.desktopReducesMotion());
}

bool OnboardingHost::increasesContrast() const {
    return services_.options.increasesContrast ||
           (services_.desktopIncreasesContrast && services_.desktopIncreasesContrast());
}

// Worked out on the fixed stage, as in advanceFilm, so that both ways of computing the cover
// agree.
std::optional<IntroFrame> OnboardingHost::filmFrame() const {
    if (!services_.onboarding || !isFilm(services_.onboarding->phase())) return std::nullopt;
    const IntroTimeline timeline{.variant = filmVariant(reducesMotion()), .stage = nominalStage};
    return timeline.frame(clock_.time(now()));
}

// Several subscriptions lead here, often for one change. A call that finds nothing new just
// refreshes the cover. Going from one card to another leaves the phase index alone but changes the
// step, so the layer is rebuilt without a fade.
void OnboardingHost::phaseMayHaveChanged() {
    const Phase phase = services_.onboarding->phase();
    const std::size_t index = phase.value.index();
    const auto* card = std::get_if<Phase::Card>(&phase.value);
    const std::optional<OnboardingStep> step = card ? std::optional(card->step) : std::nullopt;
    const int filmRun = services_.onboarding->filmRun.get();
    const bool phaseChanged = lastPhase_ != index;
    // The done and tour reactions follow changes only, not the phase the host first meets.
    const bool entered = phaseChanged && lastPhase_.has_value();
    // An empty lastPhase_ equals no index, so both tests are false on the first call.
    const bool wasFilm = lastPhase_ == Phase::Value(Phase::Film{}).index();
    const bool wasDone = lastPhase_ == Phase::Value(Phase::Done{}).index();
    // Fades into and out of the done moment, and from a replayed film; a first showing hands over
    // without one, as fadesHandOver_ is raised for replays alone.
    const bool fades = entered && (isDone(phase) || wasDone || (wasFilm && fadesHandOver_));
    const bool stepChanged = phaseChanged || step != lastCardStep_;
    // The run count lets the film start over while the phase stays the same.
    const bool newRun = isFilm(phase) && (phaseChanged || lastFilmRun_ != filmRun);
    // Stored ahead of the reactions below, so a notification raised by one of them is compared
    // with the new phase and does not repeat the work.
    lastPhase_ = index;
    lastCardStep_ = step;
    lastFilmRun_ = filmRun;
    if (phaseChanged && wasFilm) {
        // The film ended or was skipped: its run stops, its sound fades out and its controls go.
        cancelFilmRun();
        if (services_.sound.isRunning && services_.sound.isRunning() && services_.sound.fade) services_.sound.fade(0, true);
        filmControlFrames().clear();
    }
    if (entered && isDone(phase)) {
        withoutAnimation([this] {
            if (services_.closePalette) services_.closePalette();
            if (services_.closeTray) services_.closeTray();
        });
    }
    if (entered && isTour(phase) && services_.threadCount) tourFirstFrameRows() = services_.threadCount();
    // Before the host is on screen the request is left out; comeOnScreen makes it then.
    if (stepChanged && shown_ && step == OnboardingStep::structure && services_.requestLabels) services_.requestLabels();
    // Must precede rebuildLayer: it notes the cover as now drawn and raises fading_, which tells
    // setLayer to keep the old layer for fading out.
    if (fades) beginFade();
    if (stepChanged) rebuildLayer();
    // A run starts once the window is on screen: a slow start-up must not use up the film unseen.
    if (newRun && shown_) startFilmRun();
    updateCover();
    if (fades) {
        // Lowered as soon as the layers are swapped, so a layer replaced later in the fade is not
        // kept as a second leaving one.
        fading_ = false;
        fade_->animate(1, Motion::fadeAnimation());
    }
}

void OnboardingHost::beginFade() {
    // Read before the progress goes back to 0, so a fade broken off at 0.4 goes on from the mixed
    // cover the user sees. Dropping the old leaving layer next frees the place for the one
    // setLayer is about to move there.
    fadeFrom_ = drawnCover();
    dropLeavingLayer();
    fading_ = true;
    // From the start, without motion; the change that follows then fades in from there.
    withoutAnimation([this] { fade_->animate(0, std::nullopt); });
}

void OnboardingHost::applyFade(double progress) {
    fadeProgress_ = progress;
    // At the end the leaving layer is invisible and can be destroyed.
    if (progress >= 1) dropLeavingLayer();
    queue_draw();
}

void OnboardingHost::dropLeavingLayer() {
    if (!leaving_) return;
    leaving_->unparent();
    delete leaving_;
    leaving_ = nullptr;
    queue_allocate();
}

// The target is the present cover_, not a copy from the fade's start, so a cover that moves
// meanwhile is followed.
HostCover OnboardingHost::drawnCover() const noexcept {
    return fadeProgress_ >= 1 ? cover_ : HostCover::between(fadeFrom_, cover_, fadeProgress_);
}

// Joins the labels of all accounts in one list. Without a source the list is empty, and the model
// is still given what results from that.
void OnboardingHost::offerLabels() {
    std::vector<LabelOverview> lines;
    if (services_.labels && services_.labels->hasSource()) {
        for (const auto& [account, labels] : services_.labels->labels.get()) lines.insert(lines.end(), labels.begin(), labels.end());
    }
    services_.onboarding->offerLabels(GmailLabelOffer::offers(lines));
}

void OnboardingHost::dropRetiredLayer() {
    if (!retired_) return;
    retired_->unparent();
    delete retired_;
    retired_ = nullptr;
}

// Takes ownership of the new layer, where null means none. The old one goes one of three ways: it
// fades out, it is kept hidden because it held the keyboard, or it is deleted at once.
void OnboardingHost::setLayer(Gtk::Widget* layer) {
    if (layer_ && fading_ && !leaving_) {
        // It fades out over the new one and takes nothing meanwhile.
        leaving_ = layer_;
        leaving_->set_can_target(false);
        hideCoveredFromAssistiveTechnologies(*leaving_, true);
    } else if (layer_) {
        // At most one layer is kept hidden, so the earlier one goes first.
        dropRetiredLayer();
        GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(gobj()));
        GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
        if (focus && gtk_widget_is_ancestor(focus, GTK_WIDGET(layer_->gobj()))) {
            // A screen reader reads the next focus against the one before: a card destroyed under
            // it leaves nothing to compare, and the new card's title, which the reader says as the
            // keyboard enters it, went unsaid. The card that held the keyboard stays, hidden, until
            // the next change.
            layer_->set_visible(false);
            retired_ = layer_;
        } else {
            layer_->unparent();
            delete layer_;
        }
    }
    layer_ = layer;
    // These pointed into the old layer. They are cleared for all layers, and rebuildLayer sets
    // them again when the new one is a film.
    filmLayer_ = nullptr;
    film_ = nullptr;
    controls_ = nullptr;
    if (layer_) layer_->set_parent(*this);
    queue_allocate();
    queue_draw();
}

// Picks the layer from the phase and, for a card, its step. The first four subscriptions' changes
// can all end here, so it must be cheap and harmless to call when nothing differs.
void OnboardingHost::rebuildLayer() {
    if (!services_.onboarding) return;
    OnboardingModel& onboarding = *services_.onboarding;
    const Phase phase = onboarding.phase();
    const auto* card = std::get_if<Phase::Card>(&phase.value);
    const std::optional<OnboardingStep> step = card ? std::optional(card->step) : std::nullopt;
    // Takes the place of the structure step's own card while there are labels to review. Phase and
    // step stay the same when such labels arrive, which is why this flag is compared below as
    // well.
    const bool labelsCard = step == OnboardingStep::structure && services_.labels &&
                            services_.labels->hasReviewLabels() && services_.makeLabelsCard;
    // The layer stays while it shows the same thing: a film restarted for a replay, a done moment
    // dealing its stacks, a card the user works on.
    if (layerPhase_ == phase.value.index() && layerStep_ == step && labelsCard == showsLabelsCard_) return;
    layerPhase_ = phase.value.index();
    layerStep_ = step;
    showsLabelsCard_ = labelsCard;
    // The key handler reads this from the shared state, so it never has to reach into the host.
    hook_->showsLabelsCard = labelsCard;
    const bool reduced = reducesMotion();
    if (isFilm(phase)) {
        Gtk::Widget* welcome = nullptr;
        if (!onboarding.isReplaying.get() && services_.makeCard) welcome = services_.makeCard(OnboardingStep::welcome);
        auto* film = new FilmLayer(*this, onboarding, welcome);
        setLayer(film);
        // Set after setLayer, which clears all three pointers.
        filmLayer_ = film;
        film_ = &film->film_;
        controls_ = &film->controls_;
        // The layer was built with an empty frame; this gives it the current one before it is
        // first drawn.
        advanceFilm(now());
    } else if (labelsCard) {
        // Held weakly, so a card that stays around does not keep the models alive.
        std::weak_ptr<GmailLabelsModel> labels = services_.labels;
        std::weak_ptr<OnboardingModel> model = services_.onboarding;
        setLayer(services_.makeLabelsCard(true, [labels, model] {
            // Putting the review off replaces this layer, and this function with it: what it
            // needs is taken first.
            const auto heldLabels = labels.lock();
            const auto heldModel = model.lock();
            if (heldLabels) heldLabels->putOffReview();
            if (heldModel) heldModel->goBack();
        }));
    } else if (step) {
        setLayer(services_.makeCard ? services_.makeCard(*step) : nullptr);
    } else if (isTour(phase)) {
        setLayer(services_.makeTourCoach ? services_.makeTourCoach(windowSize(), reduced) : nullptr);
    } else if (isDone(phase)) {
        setLayer(new DoneMoment(onboarding, reduced));
    } else {
        setLayer(nullptr);
    }
}

void OnboardingHost::startFilmRun() {
    cancelFilmRun();
    // Copied after cancelFilmRun has raised it. The callbacks below carry this number and stop
    // when run_ has moved on.
    const std::uint64_t run = run_;
    clock_.frozen = services_.options.introTime;
    // Without a start the clock answers 0, so the film's first picture stands while the sound is
    // loaded.
    clock_.start.reset();
    updateTicking();
    advanceFilm(now());
    // A frozen film stands still: no sound and no hand-over.
    if (clock_.frozen) return;
    const bool reduced = reducesMotion();
    // A silent run still loads and starts its sound, muted. Otherwise an offscreen host loads
    // none.
    const bool prepares = !services_.options.isSoundOff && (services_.options.isSoundSilent || !services_.isOffscreen);
    const std::optional<IntroSoundCues> cues = prepares ? IntroSoundCues::film(reduced, nominalStage) : std::nullopt;
    if (cues && services_.sound.load) {
        services_.sound.load(*cues, [this, run, alive = std::weak_ptr<HookState>(hook_)](bool) {
            // A run cancelled while its sound was rendered ends there.
            if (alive.expired() || run != run_) return;
            // Read when loading ends, so a switch flipped meanwhile counts.
            const bool muted = services_.options.isSoundSilent || !services_.onboarding->state->isSoundOn;
            const std::optional<double> lead = services_.sound.start ? services_.sound.start(muted) : std::nullopt;
            const double leadIn = lead.value_or(0);
            // The wait runs from now and so includes the lead-in: a lead of 0.3 s puts off both
            // the first moving frame and the hand-over by 0.3 s.
            beginFilm(leadIn, leadIn + IntroTimeline{.variant = IntroTimeline::Variant::full}.duration(), run);
        });
        return;
    }
    beginFilm(0, IntroTimeline{.variant = filmVariant(reduced)}.duration(), run);
}

void OnboardingHost::beginFilm(double lead, double wait, std::uint64_t run) {
    clock_.start = now() + lead;
    updateTicking();
    auto handOver = [this, run, alive = std::weak_ptr<HookState>(hook_)] {
        // The weak pointer is tested first, because run_ belongs to the host and must not be read
        // once the host is gone.
        if (alive.expired() || run != run_) return;
        // This timer has fired. Finishing the film below leads to cancelFilmRun, which must not
        // find it and cancel it from inside its own call.
        cancelHandOver_ = nullptr;
        OnboardingModel& onboarding = *services_.onboarding;
        // A replay fades back to where it was started; the first showing hands over without any
        // of the cards' motion.
        if (onboarding.isReplaying.get()) {
            fadesHandOver_ = true;
            onboarding.filmFinished();
            fadesHandOver_ = false;
        } else {
            withoutAnimation([&] { onboarding.filmFinished(); });
        }
    };
    cancelHandOver_ = services_.timer.after ? services_.timer.after(wait, std::move(handOver))
                                            : glibAfter(wait, std::move(handOver));
}

void OnboardingHost::cancelFilmRun() {
    ++run_;
    // The member is emptied before the call, so one timer is never cancelled twice.
    if (cancelHandOver_) std::exchange(cancelHandOver_, nullptr)();
    updateTicking();
}

// Keeps a frame callback while the film shows and its clock moves. A tickId_ of 0 means there is
// none, so repeated calls add no second one.
void OnboardingHost::updateTicking() {
    const bool runs = services_.onboarding && isFilm(services_.onboarding->phase()) && !clock_.frozen && clock_.start;
    if (runs && tickId_ == 0) {
        tickId_ = add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>& frames) {
            // Uses the frame's own time, given in microseconds, so motion follows the display
            // rather than the moment the callback happens to run.
            advanceFilm(double(frames->get_frame_time()) / 1e6);
            return true;
        });
    } else if (!runs && tickId_ != 0) {
        remove_tick_callback(tickId_);
        tickId_ = 0;
    }
}

void OnboardingHost::advanceFilm(double at) {
    if (!filmLayer_ || !services_.onboarding || !isFilm(services_.onboarding->phase())) return;
    const double time = clock_.time(at);
    const IntroTimeline::Variant variant = filmVariant(reducesMotion());
    const IntroFrame nominal = IntroTimeline{.variant = variant, .stage = nominalStage}.frame(time);
    const Size window = windowSize();
    // Before the first allocation the width is 0, and the fixed stage stands in for the window.
    const FilmPlacement placement = FilmPlacement::of(window.width > 0 ? window : nominalStage);
    filmLayer_->show(IntroTimeline{.variant = variant, .stage = placement.stage}.frame(time), nominal);
    cover_ = HostCover::of(*services_.onboarding, nominal, reducesTransparency(),
                           reducesTransparency() || increasesContrast());
    queue_draw();
}

void OnboardingHost::updateCover() {
    const HostCover before = cover_;
    cover_ = HostCover::of(*services_.onboarding, filmFrame(), reducesTransparency(), reducesTransparency() || increasesContrast());
    if (before.covers != cover_.covers || !shown_) {
        content_.set_sensitive(!cover_.covers);
        content_.set_can_target(!cover_.covers);
        hideCoveredFromAssistiveTechnologies(content_, cover_.covers);
    }
    queue_draw();
}

void OnboardingHost::on_map() {
    Gtk::Widget::on_map();
    if (services_.onboarding) comeOnScreen();
}

// Runs once; mapping the window again later does not restart the film. It makes up for what
// phaseMayHaveChanged held back while the host was not shown.
void OnboardingHost::comeOnScreen() {
    if (shown_) return;
    shown_ = true;
    // Kept for the process's life; a host shown later replaces it. The session is held weakly.
    onboardingEventHook() = [state = std::weak_ptr<HookState>(hook_)](const KeyEvent& event,
                                                                        const LabelsCardHandling& labelsCard) {
        const auto held = state.lock();
        const auto onboarding = held ? held->onboarding.lock() : nullptr;
        // With the session gone the key still goes to the labels handler, told that no labels card
        // is showing.
        if (!onboarding) return labelsCard ? labelsCard(event, false) : std::nullopt;
        const bool showsLabels = held->showsLabelsCard;
        // Built afresh for one event. The plain pointer in it is good for that long because the
        // local shared pointer holds the model.
        OnboardingEventSession session{
            .onboarding = onboarding.get(),
            .labelsCard = [&](const KeyEvent& asked) { return labelsCard ? labelsCard(asked, showsLabels) : std::nullopt; },
            .escapeState = held->escapeState,
            .withoutAnimation = [](const std::function<void()>& changes) { withoutAnimation(changes); },
        };
        return handleOnboardingEvent(event, session);
    };
    if (lastCardStep_ == OnboardingStep::structure && services_.requestLabels) services_.requestLabels();
    offerLabels();
    if (isFilm(services_.onboarding->phase())) startFilmRun();
    updateCover();
}

Gtk::SizeRequestMode OnboardingHost::get_request_mode_vfunc() const { return content_.get_request_mode(); }

void OnboardingHost::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                   int& minimumBaseline, int& naturalBaseline) const {
    // The content alone decides the size, so a layer coming or going never resizes the window.
    content_.measure(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
}

void OnboardingHost::size_allocate_vfunc(int width, int height, int baseline) {
    // The film's frame for this size first, so the layer is laid out once with it.
    advanceFilm(now());
    content_.size_allocate(Gtk::Allocation(0, 0, width, height), baseline);
    // A leaving layer is still drawn, so it needs its room as well; a retired one is hidden and is
    // passed over.
    for (Gtk::Widget* layer : {leaving_, layer_}) {
        if (!layer) continue;
        int minimum = 0;
        int natural = 0;
        int minimumBaseline = -1;
        int naturalBaseline = -1;
        // Cards lay themselves out in the window's size; ask them so GTK sees a measured child.
        layer->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, minimumBaseline, naturalBaseline);
        layer->size_allocate(Gtk::Allocation(0, 0, width, height), baseline);
    }
}

// Draws the content in one of three ways: not at all under an opaque settled fill, live while
// something moves, or from the kept picture.
void OnboardingHost::snapshotContent(GtkSnapshot* snapshot, const HostCover& cover) {
    // A settled card leaves the content unusable and all but hidden under the fill, yet the
    // content's own motion (the list's placeholder, the sync sweep) had the whole window blurred
    // again at every frame, on the processor where GL is software. Under such a card the content
    // is drawn once, blurred, and that picture kept until the cover or the size changes.
    const bool settled = cover.covers && fadeProgress_ >= 1 && services_.onboarding &&
                         !isFilm(services_.onboarding->phase());
    if (settled && cover.fill >= 1) {
        forgetContentPicture();  // an opaque fill hides it whole
        return;
    }
    GskRenderer* renderer = get_native() != nullptr ? gtk_native_get_renderer(get_native()->gobj()) : nullptr;
    // The film's blur can differ from frame to frame, so a picture would be stale at once. Without
    // a renderer none can be made.
    if (!settled || cover.blur <= 0 || renderer == nullptr) {
        forgetContentPicture();
        if (cover.blur > 0) gtk_snapshot_push_blur(snapshot, cover.blur);
        gtk_widget_snapshot_child(GTK_WIDGET(gobj()), GTK_WIDGET(content_.gobj()), snapshot);
        if (cover.blur > 0) gtk_snapshot_pop(snapshot);
        return;
    }
    const int scale = get_scale_factor();
    // Holds what the picture depends on here, so a move to a screen with another scale renders it
    // again.
    const auto key = std::make_tuple(get_width(), get_height(), scale, cover.blur);
    if (contentPicture_ == nullptr || key != contentPictureKey_) {
        forgetContentPicture();
        GtkSnapshot* picture = gtk_snapshot_new();
        // Renders in device pixels to stay sharp: an 800 by 600 window at scale 2 makes a 1600 by
        // 1200 texture, put back into 800 by 600 below. Scaling before the blur is pushed enlarges
        // the blur along with the content.
        gtk_snapshot_scale(picture, float(scale), float(scale));
        gtk_snapshot_push_blur(picture, cover.blur);
        gtk_widget_snapshot_child(GTK_WIDGET(gobj()), GTK_WIDGET(content_.gobj()), picture);
        gtk_snapshot_pop(picture);
        // Uses up the snapshot, so it needs no release of its own; the node does, once rendered.
        GskRenderNode* node = gtk_snapshot_free_to_node(picture);
        if (node == nullptr) return;  // nothing drawn
        const graphene_rect_t viewport{{0, 0}, {float(get_width() * scale), float(get_height() * scale)}};
        contentPicture_ = gsk_renderer_render_texture(renderer, node, &viewport);
        gsk_render_node_unref(node);
        contentPictureKey_ = key;
    }
    const graphene_rect_t whole{{0, 0}, {float(get_width()), float(get_height())}};
    gtk_snapshot_append_texture(snapshot, contentPicture_, &whole);
}

// Also sets the pointer to null, so it can be called with no picture kept.
void OnboardingHost::forgetContentPicture() noexcept { g_clear_object(&contentPicture_); }

// Paints from back to front: content, dark film backdrop, light fill, leaving layer, new layer.
// The cover is taken once so that all of them use the same moment of a fade.
void OnboardingHost::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const float width = float(get_width());
    const float height = float(get_height());
    const graphene_rect_t whole{{0, 0}, {width, height}};
    const HostCover cover = drawnCover();
    snapshotContent(snapshot->gobj(), cover);
    if (cover.filmBackdrop > 0) {
        // Always the dark colours, whatever the desktop's style.
        const Appearance dark{.isDark = true, .increasedContrast = increasesContrast()};
        const Gdk::RGBA base = withAlpha(tokenColor(ColorToken::surfaceBase, dark), cover.filmBackdrop);
        const Gdk::RGBA sunken = withAlpha(tokenColor(ColorToken::surfaceSunken, dark), cover.filmBackdrop);
        // The change of colour ends at 12 percent of the height, 120 pixels in a window 1000 high,
        // and the rest is flat.
        const GskColorStop stops[] = {{0, *base.gobj()}, {0.12f, *sunken.gobj()}, {1, *sunken.gobj()}};
        const graphene_point_t top{0, 0};
        const graphene_point_t bottom{0, height};
        gtk_snapshot_append_linear_gradient(snapshot->gobj(), &whole, &top, &bottom, stops, 3);
    }
    if (cover.fill > 0) {
        const Gdk::RGBA fill = withAlpha(tokenColor(ColorToken::surfaceBase), cover.fill);
        gtk_snapshot_append_color(snapshot->gobj(), fill.gobj(), &whole);
    }
    // Full opacity skips the extra group, and none skips the drawing.
    const auto drawFaded = [&](Gtk::Widget& layer, double opacity) {
        if (opacity >= 1) return snapshot_child(layer, snapshot);
        if (opacity <= 0) return;
        gtk_snapshot_push_opacity(snapshot->gobj(), opacity);
        snapshot_child(layer, snapshot);
        gtk_snapshot_pop(snapshot->gobj());
    };
    // The two layers cross: at progress 0.25 the old one stands at 0.75 and the new one at 0.25.
    // Outside a fade the progress is 1 and the layer is drawn plainly.
    if (leaving_) drawFaded(*leaving_, 1 - fadeProgress_);
    if (layer_) drawFaded(*layer_, fadeProgress_);
}

}  // namespace velmo
