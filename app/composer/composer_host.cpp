#include "app/composer/composer_host.hpp"

#include <gtk/gtk.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <utility>

#include "app/composer/composer_card.hpp"
#include "app/design/raised_surface.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/focus_handoff.hpp"
#include "ui/composer/composer_model.hpp"

namespace velmo {

ComposerHost::ComposerHost(std::shared_ptr<ComposerModel> composer, std::shared_ptr<Announcer> announcer)
    : Glib::ObjectBase("VelmoComposerHost"), composer_(std::move(composer)), announcer_(std::move(announcer)) {
    set_hexpand(true);
    set_vexpand(true);
    set_can_target(false);
    keyboard_ = Gtk::EventControllerFocus::create();
    keyboard_->signal_enter().connect([this] { cardHeldKeyboard_ = true; });
    // Read after the window has moved its focus: a leave to nothing keeps the card the last holder.
    keyboard_->signal_leave().connect([this] { cardHeldKeyboard_ = windowFocus() == nullptr; });
    session_ = composer_->session.subscribe([this] { sessionChanged(); });
    sessionChanged();
}

ComposerHost::~ComposerHost() {
    session_ = Subscription();
    if (card_) {
        card_->remove_controller(keyboard_);
        card_->unparent();
    }
    card_.reset();
    retired_.clear();
}

std::optional<Rect> ComposerHost::cardFrame() const { return card_ ? frame_ : std::nullopt; }

GtkWidget* ComposerHost::windowFocus() {
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(gobj()));
    return root != nullptr ? gtk_root_get_focus(root) : nullptr;
}

void ComposerHost::sessionChanged() {
    const auto& session = composer_->session.get();
    const bool floats = session && session->draft.kind == DraftKind::new_;
    const std::optional<std::string> draftID = floats ? std::optional(session->draft.id) : std::nullopt;
    // The card follows its own draft's changes; only another draft makes another card.
    if (draftID == shownDraftID_) return;
    shownDraftID_ = draftID;
    bool hadKeyboard = false;
    if (card_) {
        // The sent mail's fields stop taking input first, which drops the keyboard to nothing:
        // the card that held it last still hands it on.
        hadKeyboard = dropFocusWithin(*card_) || (cardHeldKeyboard_ && windowFocus() == nullptr);
        card_->remove_controller(keyboard_);
        card_->unparent();
        // A card's own button may be what closed it.
        retired_.release(std::move(card_));
    }
    cardHeldKeyboard_ = false;
    if (floats) {
        ComposerCard::Options options;
        options.announcer = announcer_;
        card_ = std::make_unique<ComposerCard>(composer_, *session, std::move(options));
        card_->set_parent(*this);
        card_->add_controller(keyboard_);
    }
    set_can_target(card_ != nullptr);
    queue_resize();
    if (hadKeyboard && !card_ && keyboardLeft_) keyboardLeft_();
}

Gtk::SizeRequestMode ComposerHost::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

// The layer asks for no room of its own: it lies over the content.
void ComposerHost::measure_vfunc(Gtk::Orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                 int& naturalBaseline) const {
    minimum = natural = 0;
    minimumBaseline = naturalBaseline = -1;
}

void ComposerHost::size_allocate_vfunc(int width, int height, int baseline) {
    const std::optional<Rect> before = std::exchange(frame_, std::nullopt);
    placeCard(width, height, baseline);
    if (frame_ != before && cardPlaced_) cardPlaced_();
}

void ComposerHost::placeCard(int width, int height, int baseline) {
    if (!card_) return;
    const int room = std::max(0, width - static_cast<int>(2 * kInset));
    int minimumWidth = 0;
    int naturalWidth = 0;
    int ignored = 0;
    card_->measure(Gtk::Orientation::HORIZONTAL, -1, minimumWidth, naturalWidth, ignored, ignored);
    const int cardWidth = std::max(minimumWidth, std::min(room, static_cast<int>(kMaxCardWidth)));
    int minimumHeight = 0;
    int naturalHeight = 0;
    card_->measure(Gtk::Orientation::VERTICAL, cardWidth, minimumHeight, naturalHeight, ignored, ignored);
    const int cardHeight = std::max(minimumHeight, std::min(naturalHeight, height - static_cast<int>(2 * kInset)));
    const int x = width - static_cast<int>(kInset) - cardWidth;
    const int y = height - static_cast<int>(kInset) - cardHeight;
    card_->size_allocate(Gtk::Allocation(x, y, cardWidth, cardHeight), baseline);
    frame_ = Rect{{static_cast<double>(x), static_cast<double>(y)},
                  {static_cast<double>(cardWidth), static_cast<double>(cardHeight)}};
}

void ComposerHost::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    if (!card_ || !frame_) return;
    GtkSnapshot* raw = snapshot->gobj();
    const graphene_point_t in{static_cast<float>(frame_->origin.x), static_cast<float>(frame_->origin.y)};
    const graphene_point_t back{-in.x, -in.y};
    const RaisedSurfaceLook look{Elevation::tray, kRadius, currentAppearance(), get_scale_factor()};
    gtk_snapshot_save(raw);
    gtk_snapshot_translate(raw, &in);
    raisedSurface(*this, snapshot, frame_->size.width, frame_->size.height, look, [&] {
        // The card is allocated in the host's coordinates; the hairline drawn after it is not.
        gtk_snapshot_save(raw);
        gtk_snapshot_translate(raw, &back);
        snapshot_child(*card_, snapshot);
        gtk_snapshot_restore(raw);
    });
    gtk_snapshot_restore(raw);
}

bool ComposerHost::contains_vfunc(double x, double y) const {
    return frame_ && x >= frame_->origin.x && y >= frame_->origin.y && x < frame_->origin.x + frame_->size.width &&
           y < frame_->origin.y + frame_->size.height;
}

}  // namespace velmo
