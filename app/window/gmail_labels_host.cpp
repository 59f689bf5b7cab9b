/*
 * Lays the labels card over its content, with the content blurred and dimmed behind it. Model
 * changes and mapping all lead to follow, which compares the wanted state with isShown_, makes or
 * retires the card and starts the fade. The fade reports back through applyFade, whose opacity
 * drives the drawing and whose end removes a retiring card.
 */
#include "app/window/gmail_labels_host.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>

#include "app/design/token_colors.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/window/gmail_labels_card_view.hpp"
#include "ui/design/motion.hpp"
#include "ui/labels/gmail_labels_model.hpp"
#include "ui/labels/labels_card_look.hpp"
#include "ui/onboarding/onboarding_model.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {

GmailLabelsHost::GmailLabelsHost(Models models) : Glib::ObjectBase("VelmoGmailLabelsHost"), models_(std::move(models)) {
    fade_ = std::make_unique<FrameAnimator>(*this, 0, [this](double opacity) { applyFade(opacity); });
    // The backdrop takes every press beside the card, so nothing under it is reached.
    backdrop_ = Gtk::GestureClick::create();
    // Button 0 makes the gesture answer to every mouse button, not just the primary one.
    backdrop_->set_button(0);
    backdrop_->signal_pressed().connect([this](int, double x, double y) {
        if (!isShown_ || !card_) return;
        graphene_rect_t bounds;
        graphene_point_t at;
        graphene_point_init(&at, static_cast<float>(x), static_cast<float>(y));
        // Press and bounds are both in this widget's coordinates. A press on the card returns
        // unclaimed, so the card's own controls can handle it.
        if (gtk_widget_compute_bounds(card_->card().gobj(), gobj(), &bounds) && graphene_rect_contains_point(&bounds, &at)) {
            return;
        }
        backdrop_->set_state(Gtk::EventSequenceState::CLAIMED);
    });
    add_controller(backdrop_);

    const auto follows = [this] { follow(); };
    if (models_.labels) {
        subscriptions_.push_back(models_.labels->labels.subscribe(follows));
        subscriptions_.push_back(models_.labels->reviewAccountID.subscribe(follows));
    }
    if (models_.settings) subscriptions_.push_back(models_.settings->isOpen().subscribe(follows));
    if (models_.onboarding) {
        subscriptions_.push_back(models_.onboarding->isActive.subscribe(follows));
        subscriptions_.push_back(models_.onboarding->state.subscribe(follows));
    }
    signal_map().connect([this] { follow(); });
}

GmailLabelsHost::~GmailLabelsHost() {
    // Subscriptions and fade go first, so neither can call back into a host being taken apart. The
    // children are then unparented, as GTK expects before their parent is finalized.
    subscriptions_.clear();
    fade_.reset();
    remove_controller(backdrop_);
    if (card_) card_->unparent();
    card_.reset();
    leaving_.clear();
    setContent(nullptr);
}

void GmailLabelsHost::setContent(Gtk::Widget* content) {
    if (content == content_) return;
    if (content_) {
        content_->set_can_target(true);
        gtk_accessible_reset_state(GTK_ACCESSIBLE(content_->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN);
        content_->unparent();
    }
    content_ = content;
    if (content_) {
        content_->insert_at_start(*this);
        // Forgetting the shown state makes follow treat new content as a fresh change. If it
        // stayed true, follow would return early and the new content would take presses beneath
        // the card.
        isShown_ = false;
        follow();
    }
    queue_resize();
}

bool GmailLabelsHost::showsCard() const {
    // A missing model has a default: no labels means no card, no onboarding counts as inactive and
    // no settings as closed.
    if (!models_.labels) return false;
    const bool onboardingInactive = !models_.onboarding || models_.onboarding->phase() == OnboardingModel::Phase::inactive();
    const bool settingsOpen = models_.settings && models_.settings->isOpen().get();
    return LabelsCardLook::showsCard(models_.labels->hasReviewLabels(), onboardingInactive, settingsOpen);
}

bool GmailLabelsHost::reducesTransparency() const {
    return models_.reducesTransparency || (models_.desktopReducesTransparency && models_.desktopReducesTransparency());
}

double GmailLabelsHost::backdropOpacity() const { return LabelsCardLook::backdropOpacity(reducesTransparency()); }

double GmailLabelsHost::blurRadius() const {
    // The blur fades with the layer: a full radius of 18 is 9 at half opacity.
    return reducesTransparency() ? 0 : LabelsCardLook::kContentBlur * layerOpacity_;
}

void GmailLabelsHost::follow() {
    const bool shows = showsCard();
    // Several subscriptions can report the same change; only the first that alters the outcome
    // gets past here, so one change makes one card.
    if (shows == isShown_) return;
    isShown_ = shows;
    if (content_) {
        content_->set_can_target(!shows);
        gtk_accessible_update_state(GTK_ACCESSIBLE(content_->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, shows ? TRUE : FALSE,
                                    -1);
    }
    if (shows) {
        // A card still fading out goes at once; the new one starts from where the layer stands.
        if (card_) {
            card_->unparent();
            leaving_.release(std::move(card_));
        }
        card_ = std::make_unique<GmailLabelsCardView>(models_.labels, false, [] {});
        card_->set_parent(*this);
        card_->card().grab_focus();
    } else if (card_) {
        // The fading card is still drawn but takes no presses, so they reach the content, which is
        // targetable again.
        card_->set_can_target(false);
    }
    fade_->animate(shows ? 1 : 0, Motion::fadeAnimation());
    queue_allocate();
    queue_draw();
    if (shownChanged_) shownChanged_(shows);
}

void GmailLabelsHost::applyFade(double opacity) {
    layerOpacity_ = opacity;
    // Checking isShown_ keeps a new card whose fade in starts at 0 from being removed.
    if (opacity <= 0 && !isShown_ && card_) {
        card_->unparent();
        // The change may come from a click inside this very card, so ownership passes to leaving_
        // and the card is not destroyed here.
        leaving_.release(std::move(card_));
    }
    queue_draw();
}

Gtk::SizeRequestMode GmailLabelsHost::get_request_mode_vfunc() const {
    return content_ ? content_->get_request_mode() : Gtk::SizeRequestMode::CONSTANT_SIZE;
}

void GmailLabelsHost::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                    int& minimumBaseline, int& naturalBaseline) const {
    minimum = 0;
    natural = 0;
    minimumBaseline = -1;
    naturalBaseline = -1;
    // The card is left out of the measure, so showing it does not change the size this widget asks
    // for.
    if (content_) content_->measure(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
}

void GmailLabelsHost::size_allocate_vfunc(int width, int height, int baseline) {
    if (content_) content_->size_allocate(Gtk::Allocation(0, 0, width, height), baseline);
    if (card_) card_->size_allocate(Gtk::Allocation(0, 0, width, height), -1);
}

void GmailLabelsHost::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    GtkSnapshot* raw = snapshot->gobj();
    const double blur = card_ ? blurRadius() : 0;
    if (blur > 0) gtk_snapshot_push_blur(raw, blur);
    if (content_) snapshot_child(*content_, snapshot);
    if (blur > 0) gtk_snapshot_pop(raw);
    if (!card_ || layerOpacity_ <= 0) return;
    // Ground and card fade as one group: an opaque ground at 0.9 covers 0.45 when the layer is at
    // half.
    gtk_snapshot_push_opacity(raw, layerOpacity_);
    Gdk::RGBA ground = tokenColor(ColorToken::surfaceBase);
    ground.set_alpha(ground.get_alpha() * backdropOpacity());
    graphene_rect_t area;
    graphene_rect_init(&area, 0, 0, static_cast<float>(get_width()), static_cast<float>(get_height()));
    gtk_snapshot_append_color(raw, ground.gobj(), &area);
    snapshot_child(*card_, snapshot);
    gtk_snapshot_pop(raw);
}

}  // namespace velmo
