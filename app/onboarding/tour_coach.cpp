#include "app/onboarding/tour_coach.hpp"

#include <cairo.h>
#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <utility>

#include "app/design/desktop_motion.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/raised_surface.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/onboarding/onboarding_cards.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/motion.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/onboarding/onboarding_model.hpp"
#include "ui/palette/command_palette_model.hpp"

namespace velmo {
namespace {

constexpr int kCoachCardPadding = 16;
// The palette button and the footer reach this far into the card's leading padding, so that the
// buttons' own inner padding lines their texts up with the card's.
constexpr int kCoachButtonPull = 12;
constexpr double kCoachCardRadius = 20;
constexpr double kNotePadding = 6;
constexpr double kNoteRadius = 10;
constexpr double kRingWidth = 2;
constexpr double kGlowWidth = 12;
constexpr double kGlowBlur = 6;
// A tick coming in grows from this scale about its centre.
constexpr double kTickStartScale = 0.96;

void coachText(Gtk::Label& label, const TextStyle& style, ColorToken color, bool wraps) {
    label.set_xalign(0);
    applyTextStyle(label, style);
    label.add_css_class(GtkTokenSheet::foregroundClass(color));
    if (!wraps) return;
    label.set_wrap(true);
    label.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    label.set_natural_wrap_mode(Gtk::NaturalWrapMode::WORD);
}

// A button whose face is a box of a label and key caps is named by its words alone: GTK names a
// button only by a label it holds directly.
void nameCoachButton(StyledButton& button, std::string_view name) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(button.button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   std::string(name).c_str(), -1);
}

void unheardOnCoach(Gtk::Widget& widget, bool unheard) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, unheard, -1);
}

// Key caps in a row, made anew only when the labels change.
void showKeys(Gtk::Box& row, const std::vector<std::string>& keys, KeyHintStyle style) {
    std::vector<std::string> shown;
    for (Gtk::Widget* child = row.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
        if (const auto* cap = dynamic_cast<KeyHint*>(child)) shown.push_back(cap->key());
    }
    if (shown == keys) return;
    while (Gtk::Widget* child = row.get_first_child()) row.remove(*child);
    for (const auto& key : keys) row.append(*Gtk::manage(new KeyHint(key, style)));
}

void roundedRectPath(cairo_t* cr, const Rect& rect, double radius) {
    const double x = rect.origin.x;
    const double y = rect.origin.y;
    const double w = rect.size.width;
    const double h = rect.size.height;
    const double r = std::min({radius, w / 2, h / 2});
    constexpr double quarter = std::numbers::pi / 2;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -quarter, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, quarter);
    cairo_arc(cr, x + r, y + h - r, r, quarter, 2 * quarter);
    cairo_arc(cr, x + r, y + r, r, 2 * quarter, 3 * quarter);
    cairo_close_path(cr);
}

GskRoundedRect rounded(const Rect& rect, double radius) {
    GskRoundedRect shape;
    graphene_rect_t bounds;
    graphene_rect_init(&bounds, float(rect.origin.x), float(rect.origin.y), float(rect.size.width),
                       float(rect.size.height));
    gsk_rounded_rect_init_from_rect(&shape, &bounds, float(radius));
    return shape;
}

// A border `width` wide inside `rect`'s rounded edge, in one colour.
void appendBorder(const Glib::RefPtr<Gtk::Snapshot>& snapshot, const Rect& rect, double radius, double width,
                  Gdk::RGBA colour) {
    const GskRoundedRect shape = rounded(rect, radius);
    const float widths[4] = {float(width), float(width), float(width), float(width)};
    const GdkRGBA* c = colour.gobj();
    const GdkRGBA colours[4] = {*c, *c, *c, *c};
    gtk_snapshot_append_border(snapshot->gobj(), &shape, widths, colours);
}

Gdk::RGBA faded(ColorToken token, double opacity) {
    Gdk::RGBA colour = tokenColor(token);
    colour.set_alpha(colour.get_alpha() * opacity);
    return colour;
}

}  // namespace

TourTickFrame::TourTickFrame() : Glib::ObjectBase("VelmoTourTickFrame") {}

TourTickFrame::~TourTickFrame() = default;

void TourTickFrame::setScale(double scale) {
    if (scale == scale_) return;
    scale_ = scale;
    queue_draw();
}

void TourTickFrame::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    Gtk::Widget* tick = child();
    if (tick == nullptr) return;
    GtkSnapshot* s = snapshot->gobj();
    gtk_snapshot_save(s);
    const graphene_point_t centre{float(get_width()) / 2, float(get_height()) / 2};
    const graphene_point_t back{-centre.x, -centre.y};
    gtk_snapshot_translate(s, &centre);
    gtk_snapshot_scale(s, float(scale_), float(scale_));
    gtk_snapshot_translate(s, &back);
    snapshot_child(*tick, snapshot);
    gtk_snapshot_restore(s);
}

TourCoachCard::TourCoachCard(Actions actions)
    : Glib::ObjectBase("VelmoTourCoachCard"), Gtk::Box(Gtk::Orientation::VERTICAL, 12), actions_(std::move(actions)) {
    set_margin(kCoachCardPadding);
    // Margins cannot be negative: the card keeps less at its leading side and the text takes it back.
    set_margin_start(kCoachCardPadding - kCoachButtonPull);
    text_.set_margin_start(kCoachButtonPull);
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   std::string(TourCardLook::groupName).c_str(), -1);

    coachText(title_, TextStyle::rowSender, ColorToken::textPrimary, true);
    g_object_set(title_.gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_HEADING, nullptr);
    title_.set_hexpand(true);
    title_.set_valign(Gtk::Align::BASELINE);
    tick_ = std::make_unique<Tick>();
    tickFrame_ = std::make_unique<TourTickFrame>();
    tickFrame_->setChild(tick_.get());
    tickFrame_->set_valign(Gtk::Align::BASELINE);
    tickFrame_->set_visible(false);
    titleRow_.append(title_);
    titleRow_.append(*tickFrame_);
    coachText(body_, TextStyle::rowSubject, ColorToken::textSecondary, true);
    addLineSpacing(body_, TextStyle::rowSubject, 4);
    coachText(keyLine_.hint(), TextStyle::metadata, ColorToken::textSecondary, true);
    coachText(done_, TextStyle::metadata, ColorToken::textTertiary, true);
    text_.append(titleRow_);
    text_.append(body_);
    text_.append(keyLine_);
    text_.append(done_);
    append(text_);

    paletteText_.set_text(std::string(TourCardLook::paletteButton));
    paletteLabel_.append(paletteText_);
    paletteLabel_.append(paletteKeys_);
    palette_ = std::make_unique<StyledButton>(QuietButtonStyle{}, paletteLabel_);
    palette_->set_halign(Gtk::Align::START);
    nameCoachButton(*palette_, TourCardLook::paletteButton);
    palette_->signalClicked().connect([this] {
        if (actions_.openPalette) actions_.openPalette();
    });
    append(*palette_);

    back_ = std::make_unique<StyledButton>(QuietButtonStyle{}, std::string(TourCardLook::back));
    back_->signalClicked().connect([this] {
        if (actions_.back) actions_.back();
    });
    skipText_.set_text(std::string(TourCardLook::skip));
    skipLabel_.append(skipText_);
    skipLabel_.append(*Gtk::manage(new KeyHint(std::string(TourCardLook::skipKey), KeyHintStyle::chip)));
    skip_ = std::make_unique<StyledButton>(QuietButtonStyle{}, skipLabel_);
    nameCoachButton(*skip_, TourCardLook::skip);
    gtk_accessible_update_property(GTK_ACCESSIBLE(skip_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                   std::string(TourCardLook::skipHint).c_str(), -1);
    skip_->signalClicked().connect([this] {
        if (actions_.skip) actions_.skip();
    });
    gap_.set_hexpand(true);
    gap_.set_size_request(8, -1);
    primaryText_.set_text("Next");
    primary_ = std::make_unique<StyledButton>(PrimaryButtonStyle{}, primaryText_);
    primary_->signalClicked().connect([this] {
        if (actions_.next) actions_.next();
    });
    footer_.set_focus_on_click(false);
    footer_.append(*back_);
    footer_.append(*skip_);
    footer_.append(gap_);
    footer_.append(*primary_);
    append(footer_);
}

TourCoachCard::~TourCoachCard() { tickFrame_->setChild(nullptr); }

void TourCoachCard::show(const TourCardLook& look, const std::optional<Animation>& doneMove, bool reduced) {
    const bool first = title_.get_text().empty();
    if (look == look_ && !first) return;
    const bool doneChanged = look.showsTick != look_.showsTick;
    look_ = look;
    scalesTick_ = !reduced;
    if (first) {
        doneShown_.land(look.showsTick ? 1 : 0);
    } else if (doneChanged) {
        doneShown_.moveTo(look.showsTick ? 1 : 0, doneMove);
    }
    title_.set_text(look.title);
    body_.set_text(look.body);
    keyLine_.set_visible(!look.showsTick);
    keyLine_.hint().set_text(look.hint);
    keyLine_.setKeys(look.keys, KeyHintStyle::plain);
    done_.set_visible(look.showsTick);
    done_.set_text(look.doneText);
    palette_->set_visible(look.showsPaletteButton);
    showKeys(paletteKeys_, look.paletteKeys, KeyHintStyle::chip);
    // Without an earlier step Back keeps its place, unseen, unheard and dead.
    back_->set_sensitive(look.canGoBack);
    back_->set_opacity(look.canGoBack ? 1 : 0);
    back_->set_can_target(look.canGoBack);
    unheardOnCoach(*back_, !look.canGoBack);
    primaryText_.set_text(look.primaryTitle);
    nameCoachButton(*primary_, look.primarySpoken);
    applyDone();
}

void TourCoachCard::advanceTo(double seconds) {
    if (!doneShown_.isMoving()) return;
    doneShown_.advanceTo(seconds);
    applyDone();
}

void TourCoachCard::applyDone() {
    // The tick fades (and grows) in and out; whichever line comes in with it fades in.
    const double done = std::clamp(doneShown_.value(), 0.0, 1.0);
    tickFrame_->set_visible(look_.showsTick || done > 0);
    tickFrame_->set_opacity(done);
    tickFrame_->setScale(scalesTick_ ? kTickStartScale + (1 - kTickStartScale) * done : 1);
    done_.set_opacity(done);
    keyLine_.set_opacity(1 - done);
    palette_->set_opacity(1 - done);
}

std::vector<std::string> TourCoachCard::shownKeys() const { return keyLine_.keys(); }

void TourCoachCard::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    // The margin is the card's padding: the surface spans it too.
    const double width = get_width() + get_margin_start() + get_margin_end();
    const double height = get_height() + get_margin_top() + get_margin_bottom();
    gtk_snapshot_save(snapshot->gobj());
    const graphene_point_t out{-float(get_margin_start()), -float(get_margin_top())};
    gtk_snapshot_translate(snapshot->gobj(), &out);
    raisedSurface(*this, snapshot, width, height,
                  RaisedSurfaceLook{.elevation = Elevation::tray, .radius = kCoachCardRadius,
                                    .appearance = currentAppearance(), .scaleFactor = get_scale_factor()},
                  [] {});
    gtk_snapshot_restore(snapshot->gobj());
    Gtk::Box::snapshot_vfunc(snapshot);
}

namespace {

void coachClassInit(void* klass, void*) {
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_GROUP);
}

}  // namespace

TourCoach::TourCoach(Services services)
    : Glib::ObjectBase("VelmoTourCoach"),
      Glib::ExtraClassInit(coachClassInit),
      services_(std::move(services)),
      anchors_(services_.anchors ? *services_.anchors : TourAnchors::shared()),
      card_(TourCoachCard::Actions{
          .back = [this] { services_.onboarding->previousTourStep(); },
          .skip = [this] { services_.onboarding->endTour(); },
          .next = [this] { services_.onboarding->nextTourStep(); },
          .openPalette =
              [this] {
                  if (models_.palette) models_.palette->open();
              },
      }),
      leavingCard_(TourCoachCard::Actions{}) {
    // The card on its way out is only a picture of the last step: no clicks, nothing to hear.
    leavingCard_.set_can_target(false);
    leavingCard_.set_visible(false);
    unheardOnCoach(leavingCard_, true);
    leavingCard_.set_parent(*this);
    card_.set_parent(*this);
    note_.set_text(std::string(PracticeInbox::note));
    coachText(note_, TextStyle::metadata, ColorToken::textSecondary, true);
    note_.set_justify(Gtk::Justification::CENTER);
    note_.set_xalign(0.5);
    note_.set_can_target(false);
    note_.set_parent(*this);

    OnboardingModel& onboarding = *services_.onboarding;
    const auto changed = [this] { refresh(); };
    watches_.push_back(onboarding.state.subscribe(changed));
    watches_.push_back(onboarding.finishedTourStep.subscribe(changed));
    watches_.push_back(onboarding.dismissedHighlight.subscribe(changed));
    framesWatch_ = anchors_.observeFrames(changed);
    if (services_.observeModels) modelWatches_ = services_.observeModels([this] { rewatch(); });
    rewatch();
}

TourCoach::~TourCoach() {
    *alive_ = false;
    if (tickId_ != 0) gtk_widget_remove_tick_callback(GTK_WIDGET(gobj()), tickId_);
    tickId_ = 0;
    // The click rule must not test against a veil that is gone.
    tourVeilRegion().reset();
    leavingCard_.unparent();
    card_.unparent();
    note_.unparent();
}

void TourCoach::rewatch() {
    models_ = services_.models ? services_.models() : TourCoachModels{};
    std::vector<Subscription> kept;
    kept.swap(watches_);
    // The onboarding's three come first and stay.
    for (std::size_t i = 0; i < 3 && i < kept.size(); ++i) watches_.push_back(std::move(kept[i]));
    const auto seen = [this] { watched(); };
    if (const auto& inbox = models_.inbox) {
        watches_.push_back(inbox->selectedRow.subscribe(seen));
        watches_.push_back(inbox->layoutVersion.subscribe(seen));
        watches_.push_back(inbox->openThread.subscribe(seen));
        watches_.push_back(inbox->triageModel.undoNotice.subscribe(seen));
        watches_.push_back(inbox->query.subscribe(seen));
        watches_.push_back(inbox->trays.tray.subscribe(seen));
        watches_.push_back(inbox->sidebar.subscribe(seen));
    }
    if (const auto& composer = models_.composer) {
        watches_.push_back(composer->session.subscribe(seen));
        watches_.push_back(composer->tray.subscribe(seen));
    }
    if (const auto& palette = models_.palette) watches_.push_back(palette->isOpen.subscribe(seen));
    // New models are met as the coach meets the window when it comes: their values report nothing.
    watch_.emplace(values());
    tellPalette(watch_->seen().isPaletteOpen);
    refresh();
}

TourWatchedValues TourCoach::values() const {
    TourWatchedValues values;
    if (const auto& inbox = models_.inbox) {
        values.selectedRow = inbox->selectedRow.get();
        values.layoutVersion = inbox->layoutVersion.get();
        if (const auto& open = inbox->openThread.get()) values.openThread = open->id;
        if (const auto& notice = inbox->triageModel.undoNotice.get()) {
            values.undoNotice = TourNoticeValue{.receiptID = notice->receipt.id,
                                                .action = notice->receipt.action,
                                                .undoableUntil = notice->undoableUntil()};
        }
        values.spaceID = inbox->query->spaceID;
    }
    if (const auto& composer = models_.composer) {
        if (const auto& session = composer->session.get()) {
            values.draftThread = session->draft.thread;
            values.draftBody = session->draft.body;
        }
    }
    if (const auto& palette = models_.palette) values.isPaletteOpen = palette->isOpen.get();
    return values;
}

void TourCoach::watched() {
    if (!watch_) return;
    const TourWatchedValues now = values();
    const ThreadAction::Date at = services_.now ? services_.now() : std::chrono::system_clock::now();
    const std::vector<TourEvent> events = watch_->observe(now, at);
    if (now.layoutVersion != watch_->layoutVersion()) {
        // One turn late, so that a selection moved by the same rebuild is not taken for the user's.
        Glib::signal_idle().connect_once([this, alive = std::weak_ptr<bool>(alive_), version = now.layoutVersion] {
            if (alive.expired() || !watch_) return;
            watch_->adoptLayoutVersion(version);
        });
    }
    tellPalette(now.isPaletteOpen);
    for (const TourEvent event : events) services_.onboarding->record(event);
    refresh();
}

std::optional<TourAnchors::Anchor> TourCoach::target(TourStep step) const {
    auto found = anchors_.firstFrame(targets(step));
    if (!found) return std::nullopt;
    // The anchors measure in the window's coordinates; the coach may not start at its corner.
    GtkWidget* self = GTK_WIDGET(const_cast<TourCoach*>(this)->gobj());
    if (GtkRoot* root = gtk_widget_get_root(self)) {
        const graphene_point_t corner{0, 0};
        graphene_point_t inRoot;
        if (gtk_widget_compute_point(self, GTK_WIDGET(root), &corner, &inRoot)) {
            found->frame.origin.x -= inRoot.x;
            found->frame.origin.y -= inRoot.y;
        }
    }
    return found;
}

void TourCoach::refresh() {
    if (refreshing_) return;
    refreshing_ = true;
    const OnboardingModel& onboarding = *services_.onboarding;
    TourCoachInputs inputs;
    inputs.step = onboarding.shownTourStep();
    inputs.isFinishedStep = onboarding.finishedTourStep->has_value();
    inputs.isCompleted = inputs.step && onboarding.state->tour.completed.contains(*inputs.step);
    inputs.modelShowsHighlight = onboarding.showsTourHighlight();
    if (inputs.step) inputs.target = target(*inputs.step);
    const bool inboxTray = models_.inbox && models_.inbox->trays.tray->has_value();
    const bool composerTray = models_.composer && models_.composer->tray->has_value();
    const bool palette = models_.palette && models_.palette->isOpen.get();
    inputs.isCovered = inboxTray || composerTray || palette;
    // The palette's host lies over the same content as the coach, from the same corner.
    if (palette && models_.palette->frame.size.width > 0) inputs.palette = models_.palette->frame;
    if (!palette) awaitedPalette_ = false;
    inputs.window = Size{double(get_width()), double(get_height())};
    inputs.card = cardSize_;
    inputs.noteHeight = noteHeight_;
    inputs_ = inputs;
    look_ = TourCoachLook::of(inputs);
    const bool reduced = reducesMotion();
    const TourCardLook before = card_.look();
    if (look_.step) {
        const bool hasSpaces = models_.inbox && !models_.inbox->sidebar->spaces.empty();
        const TourProgress& progress = onboarding.state->tour;
        // With reduced motion a new step brings a card of its own, already in its state.
        const bool freshCard = reduced && cardStep_ && cardStep_ != look_.step;
        const std::optional<Animation> doneMove =
            freshCard ? std::nullopt : std::optional(Motion::row.animation(reduced));
        card_.show(TourCardLook::of(*look_.step, look_.isDone, hasSpaces, progress.canGoBack(), progress.isLast()),
                   doneMove, reduced);
        cardStep_ = look_.step;
    }
    motion_.show(look_, cardSize_, reduced);
    if (motion_.leavingCardGeneration() != leavingShown_) {
        leavingShown_ = motion_.leavingCardGeneration();
        leavingCard_.show(before);
    }
    applyMotion();
    publish();
    queue_allocate();
    queue_draw();
    startTicking();
    refreshing_ = false;
    const std::optional<TourStep> current = onboarding.state->tour.current;
    if (current != preparedStep_ && !onboarding.finishedTourStep->has_value() && models_.inbox) {
        preparedStep_ = current;
        // A turn later: the keys below move models whose watchers lead back here.
        Glib::signal_idle().connect_once([this, alive = std::weak_ptr<bool>(alive_)] {
            if (!alive.expired()) prepareStep();
        });
    }
}

void TourCoach::tellPalette(bool open) {
    if (open == toldPaletteOpen_) return;
    toldPaletteOpen_ = open;
    // A turn later, from the loop: a palette closed after the last step ends the tour, which takes
    // this coach away, so the model must not hear it from inside the coach's own handler.
    Glib::signal_idle().connect_once([onboarding = services_.onboarding, open] { onboarding->setPaletteOpen(open); });
}

void TourCoach::prepareStep() {
    const auto& inbox = models_.inbox;
    const std::optional<TourStep> step = services_.onboarding->state->tour.current;
    if (!inbox || !step || step != preparedStep_) return;
    // Each step's key acts from where the one before left the window: a space just shown has no
    // thread selected for S (or A), and R answers only the open thread. The coach takes the
    // step the user would otherwise have to find, with the list's own keys.
    const bool needsSelection = step == TourStep::archive || step == TourStep::snooze || step == TourStep::reply;
    if (needsSelection && !inbox->selectedRow.get()) {
        (void)inbox->commands.perform(CommandCall::of(ShortcutAction::nextThread));
    }
    if (step == TourStep::reply && !inbox->openThread.get() && inbox->selectedRow.get()) {
        (void)inbox->commands.perform(CommandCall::of(ShortcutAction::openThread));
    }
}

bool TourCoach::reducesMotion() const { return Motion::isReduced(services_.reduceMotion || desktopReducesMotion()); }

void TourCoach::advanceTo(double seconds) {
    motion_.advanceTo(seconds);
    card_.advanceTo(seconds);
    applyMotion();
    publish();
    queue_allocate();
    queue_draw();
}

void TourCoach::applyMotion() {
    const TourCoachFrame frame = motion_.frame();
    card_.set_visible(look_.step.has_value() || frame.cardOpacity > 0);
    card_.set_opacity(frame.cardOpacity);
    leavingCard_.set_visible(frame.leavingCard.has_value());
    if (frame.leavingCard) leavingCard_.set_opacity(frame.leavingCard->opacity);
    // The note stays through a cross-fade and goes with the last card.
    noteOpacity_ = look_.step ? 1 : frame.cardOpacity;
}

void TourCoach::startTicking() {
    if (!services_.followsFrameClock || tickId_ != 0 || !(motion_.isMoving() || card_.isMoving())) return;
    tickId_ = gtk_widget_add_tick_callback(
        GTK_WIDGET(gobj()),
        [](GtkWidget*, GdkFrameClock* clock, gpointer self) -> gboolean {
            auto* coach = static_cast<TourCoach*>(self);
            coach->advanceTo(static_cast<double>(gdk_frame_clock_get_frame_time(clock)) / 1e6);
            return coach->motion_.isMoving() || coach->card_.isMoving() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
        },
        this, [](gpointer self) { static_cast<TourCoach*>(self)->tickId_ = 0; });
}

void TourCoach::publish() {
    if (!get_mapped()) return;
    // Where the hole and card are drawn now, so a click during a glide meets what it sees.
    const auto region = motion_.region();
    if (tourVeilRegion() != region) tourVeilRegion() = region;
}

Gtk::SizeRequestMode TourCoach::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void TourCoach::measure_vfunc(Gtk::Orientation, int, int& minimum, int& natural, int& minimumBaseline,
                              int& naturalBaseline) const {
    // It covers what the host gives it and asks for nothing.
    minimum = natural = 0;
    minimumBaseline = naturalBaseline = -1;
}

void TourCoach::size_allocate_vfunc(int width, int height, int baseline) {
    const Size window{double(width), double(height)};
    inputs_.window = window;
    if (const auto& palette = models_.palette; palette && palette->isOpen.get()) {
        if (palette->frame.size.width > 0) {
            inputs_.palette = palette->frame;
        } else if (!awaitedPalette_) {
            // The palette's host places its panel in the same layout pass, maybe after the coach.
            awaitedPalette_ = true;
            Glib::signal_idle().connect_once([this, alive = std::weak_ptr<bool>(alive_)] {
                if (!alive.expired()) queue_allocate();
            });
        }
    }
    // The width comes first (beside the palette it may narrow), then the heights at that width.
    const double cardWidth = TourCoachLook::of(inputs_).cardWidth;
    const int outer = std::max(0, int(std::lround(cardWidth)));
    int minimum = 0;
    int natural = 0;
    int minimumBaseline = -1;
    int naturalBaseline = -1;
    // The card's margin is its padding: measured and allocated with it.
    card_.measure(Gtk::Orientation::VERTICAL, outer, minimum, natural, minimumBaseline, naturalBaseline);
    const int cardHeight = natural;
    const int noteInner = std::max(0, outer - 2 * int(kNotePadding));
    note_.measure(Gtk::Orientation::VERTICAL, noteInner, minimum, natural, minimumBaseline, naturalBaseline);
    const int noteHeight = natural;
    // The placement follows the card's and the note's measured heights (the first look, before
    // any, assumes a card 192 high) and the size given now.
    cardSize_ = Size{cardWidth, double(cardHeight)};
    noteHeight_ = noteHeight + 2 * kNotePadding;
    inputs_.card = cardSize_;
    inputs_.noteHeight = noteHeight_;
    const TourCoachLook placed = TourCoachLook::of(inputs_);
    look_.cardWidth = placed.cardWidth;
    look_.cardOrigin = placed.cardOrigin;
    // A glide under way heads for the place the measured card takes; one at rest goes there.
    motion_.show(look_, cardSize_, reducesMotion());
    const TourCoachFrame frame = motion_.frame();
    if (card_.get_visible()) {
        card_.size_allocate(Gtk::Allocation(int(std::lround(frame.cardOrigin.x)), int(std::lround(frame.cardOrigin.y)),
                                            outer, cardHeight),
                            -1);
    }
    if (frame.leavingCard && leavingCard_.get_visible()) {
        const Rect& was = frame.leavingCard->frame;
        leavingCard_.measure(Gtk::Orientation::VERTICAL, int(std::lround(was.size.width)), minimum, natural,
                             minimumBaseline, naturalBaseline);
        leavingCard_.size_allocate(Gtk::Allocation(int(std::lround(was.origin.x)), int(std::lround(was.origin.y)),
                                                   int(std::lround(was.size.width)),
                                                   std::max(minimum, int(std::lround(was.size.height)))),
                                   -1);
    }
    // The note goes with the card, as wide as it, in the room the placement kept under it.
    const Point note = tourNoteOrigin(frame.cardOrigin, cardSize_, noteHeight_, window);
    note_.size_allocate(Gtk::Allocation(int(std::lround(note.x + kNotePadding)), int(std::lround(note.y + kNotePadding)),
                                        noteInner, noteHeight),
                        baseline);
    publish();
    startTicking();
}

void TourCoach::on_map() {
    Gtk::Widget::on_map();
    publish();
}

void TourCoach::on_unmap() {
    // Off screen the veil is gone, whatever the tour says.
    tourVeilRegion().reset();
    Gtk::Widget::on_unmap();
}

bool TourCoach::contains_vfunc(double, double) const {
    // The veil lets the pointer through; the card, a child, still takes it.
    return false;
}

void TourCoach::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const TourCoachFrame frame = motion_.frame();
    const double radius = TourCoachMetrics::holeRadius;
    if (frame.veilOpacity > 0) {
        const Rect hole = frame.hole;
        const Gdk::RGBA veil = tokenColor(ColorToken::veil);
        const auto cr = snapshot->append_cairo(Gdk::Rectangle(0, 0, get_width(), get_height()));
        cairo_t* c = cr->cobj();
        cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_rectangle(c, 0, 0, get_width(), get_height());
        roundedRectPath(c, hole, radius);
        cairo_set_source_rgba(c, veil.get_red(), veil.get_green(), veil.get_blue(),
                              veil.get_alpha() * frame.veilOpacity);
        cairo_fill(c);
    }
    for (const TourHighlightFrame& ring : frame.highlights) {
        // The ring: a soft glow a stroke of 12 wide would make, under a 2-point border inside the edge.
        const Rect& hole = ring.frame;
        gtk_snapshot_push_blur(snapshot->gobj(), kGlowBlur);
        const Rect glow{{hole.origin.x - kGlowWidth / 2, hole.origin.y - kGlowWidth / 2},
                        {hole.size.width + kGlowWidth, hole.size.height + kGlowWidth}};
        appendBorder(snapshot, glow, radius + kGlowWidth / 2, kGlowWidth, faded(ColorToken::accent, 0.22 * ring.opacity));
        gtk_snapshot_pop(snapshot->gobj());
        appendBorder(snapshot, hole, radius, kRingWidth, faded(ColorToken::accent, 0.55 * ring.opacity));
    }
    // The note sits on a small raised ground of its own: without the veil it stands over mail.
    gtk_snapshot_push_opacity(snapshot->gobj(), noteOpacity_);
    if (note_.get_width() > 0) {
        const double x = note_.get_allocation().get_x() - kNotePadding;
        const double y = note_.get_allocation().get_y() - kNotePadding;
        gtk_snapshot_save(snapshot->gobj());
        const graphene_point_t at{float(x), float(y)};
        gtk_snapshot_translate(snapshot->gobj(), &at);
        raisedSurface(snapshot, note_.get_width() + 2 * kNotePadding, note_.get_height() + 2 * kNotePadding,
                      RaisedSurfaceLook{.elevation = Elevation::card, .radius = kNoteRadius,
                                        .appearance = currentAppearance(), .scaleFactor = get_scale_factor()},
                      [] {});
        gtk_snapshot_restore(snapshot->gobj());
    }
    snapshot_child(note_, snapshot);
    gtk_snapshot_pop(snapshot->gobj());
    if (leavingCard_.get_visible()) snapshot_child(leavingCard_, snapshot);
    if (card_.get_visible()) snapshot_child(card_, snapshot);
}

}  // namespace velmo
