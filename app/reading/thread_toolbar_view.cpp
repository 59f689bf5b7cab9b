/*
 * Builds the row of action buttons above an open thread and does its sizing and painting by hand.
 * Model changes reach ThreadToolbarView::refresh, which asks the inbox for its current toolbar
 * and, if it differs from the one shown, throws away the buttons and builds new ones. A change of
 * hinted action takes a lighter path that only flips a flag on the existing buttons. Clicks don't
 * come back through this code: a button with a matching command carries a GTK action name, and GTK
 * runs the action.
 */
#include "app/reading/thread_toolbar_view.hpp"

#include <glibmm/variant.h>
#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <utility>

#include "app/design/inline_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/token_colors.hpp"
#include "app/design/tour_anchor_attachment.hpp"
#include "app/reading/detail/unheard.hpp"
#include "ui/commands/command_table.hpp"
#include "ui/commands/thread_command.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/reading/thread_pane_model.hpp"

namespace velmo {
namespace {

void fillToolbarRect(const Glib::RefPtr<Gtk::Snapshot>& snapshot, ColorToken token, double x, double y, double width,
                     double height) {
    graphene_rect_t bounds;
    graphene_rect_init(&bounds, static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                       static_cast<float>(height));
    const Gdk::RGBA colour = tokenColor(token);
    gtk_snapshot_append_color(snapshot->gobj(), colour.gobj(), &bounds);
}

// GTK accepts an accessible role for a widget class only while that class is initialised, so this
// runs through Glib::ExtraClassInit and not from the constructor body.
void toolbarGroupClassInit(void* klass, void*) {
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_GROUP);
}

}  // namespace

ToolbarButton::ToolbarButton(ThreadToolbarItem item, bool isHinted, InlineHintEdge edge, std::function<void()> hover)
    : Glib::ObjectBase("VelmoToolbarButton"), item_(std::move(item)) {
    // From here on the code reads item_, since the parameter was moved into it and no longer holds
    // the labels.
    button_ = std::make_unique<StyledButton>(IconButtonStyle{.symbol = item_.symbol,
                                                             .size = kSymbolSize,
                                                             .side = kSide,
                                                             .isActive = item_.isActive,
                                                             .isAvailable = item_.isEnabled},
                                             item_.label);
    // A disabled button takes no click; its hint still shows, with the note.
    button_->set_sensitive(item_.isEnabled);
    Gtk::Button& raw = button_->button();
    const std::string label = item_.accessibilityLabel();
    gtk_accessible_update_property(GTK_ACCESSIBLE(raw.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
    if (!item_.key.empty()) {
        const std::string spoken = "Key " + spokenKey(item_.key);
        gtk_accessible_update_property(GTK_ACCESSIBLE(raw.gobj()), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, spoken.c_str(),
                                       -1);
    }
    // With an action name set, GTK activates the action on a click and ties the button's
    // sensitivity to whether the action is enabled. An item without a shortcut action gets no
    // action name here. The target is set only for commands that take a parameter, because GTK
    // needs its type to match the one the action declares.
    if (const auto shortcut = ThreadCommand::shortcutAction(item_.action)) {
        const CommandCall call = CommandCall::of(*shortcut);
        raw.set_action_name(CommandTable::find(call.id)->actionName());
        if (const auto parameter = CommandTable::actionParameter(call)) {
            raw.set_action_target_value(Glib::Variant<int>::create(*parameter));
        }
    }
    hint_ = std::make_unique<InlineHintSource>(*button_, hintLabel(), edge, isHinted, true, std::move(hover));
    setChild(hint_.get());
    // The anchor is tied to this whole widget, not to the inner button. For other actions
    // tourAnchor_ stays null.
    if (item_.action == ThreadPaneAction::archive) {
        tourAnchor_ = std::make_unique<TourAnchorAttachment>(*this, TourTarget::archiveButton);
    } else if (item_.action == ThreadPaneAction::snooze) {
        tourAnchor_ = std::make_unique<TourAnchorAttachment>(*this, TourTarget::snoozeButton);
    }
}

// Teardown runs from the outside in: the anchor refers to this widget, and the hint must stop
// being the child before it is destroyed. The styled button that the hint wraps goes last, as a
// member declared before it.
ToolbarButton::~ToolbarButton() {
    tourAnchor_.reset();
    setChild(nullptr);
    hint_.reset();
}

void ToolbarButton::setHinted(bool isHinted) { hint_->setForced(isHinted); }

InlineHintLabel ToolbarButton::hintLabel() const {
    std::optional<std::string> key;
    if (!item_.key.empty()) key = item_.key;
    std::optional<std::string> note;
    if (const auto text = item_.note()) note = std::string(*text);
    return {item_.label, std::move(key), std::move(note)};
}

// The pane must not be null, since it is dereferenced at once. The inbox may be null, and then the
// bar stays empty.
ThreadToolbarView::ThreadToolbarView(std::shared_ptr<InboxModel> inbox, std::shared_ptr<ThreadPaneModel> pane,
                                     double inset)
    : Glib::ObjectBase("VelmoThreadToolbarView"),
      Glib::ExtraClassInit(toolbarGroupClassInit),
      inbox_(std::move(inbox)),
      pane_(std::move(pane)),
      inset_(inset),
      content_(Gtk::Orientation::HORIZONTAL, kSpacing) {
    set_hexpand(true);
    set_overflow(Gtk::Overflow::VISIBLE);
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, kAccessibleLabel, -1);
    divider_.set_size_request(1, kDividerHeight);
    divider_.set_margin_start(4);
    divider_.set_margin_end(4);
    divider_.set_valign(Gtk::Align::CENTER);
    detail::hideFromAssistiveTechnologies(divider_);
    // The gap takes all spare width, which pushes the navigation buttons to the far end; it never
    // shrinks below kMinimumGap.
    gap_.set_hexpand(true);
    gap_.set_size_request(kMinimumGap, -1);
    content_.set_valign(Gtk::Align::CENTER);
    content_.set_parent(*this);

    const auto changed = [this] { refresh(); };
    subscriptions_.push_back(pane_->thread.subscribe(changed));
    subscriptions_.push_back(pane_->hostActions.subscribe(changed));
    subscriptions_.push_back(pane_->hintedAction.subscribe([this] { refreshHints(); }));
    if (inbox_) {
        subscriptions_.push_back(inbox_->selectedRow.subscribe(changed));
        subscriptions_.push_back(inbox_->layoutVersion.subscribe(changed));
        subscriptions_.push_back(inbox_->isReadingExpanded.subscribe(changed));
        subscriptions_.push_back(inbox_->todos.subscribe(changed));
    }
    refresh();
}

ThreadToolbarView::~ThreadToolbarView() {
    // Subscriptions go first so that no model change can call refresh on a half-destroyed view.
    // The content box was attached with set_parent, so it has to be unparented by hand.
    subscriptions_.clear();
    clear();
    content_.unparent();
}

void ThreadToolbarView::setInset(double inset) {
    if (inset == inset_) return;
    inset_ = inset;
    queue_resize();
}


// The pointers are borrowed and dangle after the next rebuild, so don't keep them across model
// changes.
std::vector<ToolbarButton*> ThreadToolbarView::buttons() const {
    std::vector<ToolbarButton*> shown;
    for (const auto& button : buttons_) shown.push_back(button.get());
    return shown;
}

ToolbarButton* ThreadToolbarView::button(ThreadPaneAction action) const {
    for (const auto& button : buttons_) {
        if (button->item().action == action) return button.get();
    }
    return nullptr;
}

// Walks the box's children and not buttons_, because the divider and gap sit there too. Those two
// are members and survive removal, ready to be appended again. The next sibling is read before the
// removal, which unlinks the child, and the buttons are destroyed only once they are out of the
// box.
void ThreadToolbarView::clear() {
    for (auto* child = content_.get_first_child(); child != nullptr;) {
        auto* next = child->get_next_sibling();
        content_.remove(*child);
        child = next;
    }
    buttons_.clear();
}

std::unique_ptr<ToolbarButton> ThreadToolbarView::make(const ThreadToolbarItem& item, InlineHintEdge edge) {
    // A button built while a hint is showing must start out hinted, as hintedAction won't notify
    // again just because the row was rebuilt.
    const auto& hinted = pane_->hintedAction.get();
    const ThreadPaneAction action = item.action;
    return std::make_unique<ToolbarButton>(item, hinted && *hinted == action, edge, [this] { pane_->clearHint(); });
}

void ThreadToolbarView::refresh() {
    auto toolbar = inbox_ ? inbox_->toolbar() : std::nullopt;
    // Several observables lead here, so an unchanged toolbar returns early and keeps the live
    // widgets. The second test also requires that buttons exist exactly when a toolbar does.
    if (toolbar == toolbar_ && (toolbar_.has_value() == !buttons_.empty())) return;
    toolbar_ = std::move(toolbar);
    clear();
    if (!toolbar_) return;
    const auto add = [this](const std::vector<ThreadToolbarItem>& items, InlineHintEdge edge) {
        for (const auto& item : items) {
            buttons_.push_back(make(item, edge));
            content_.append(*buttons_.back());
        }
    };
    add(toolbar_->triage, InlineHintEdge::belowLeading);
    content_.append(divider_);
    add(toolbar_->respond, InlineHintEdge::belowLeading);
    content_.append(gap_);
    add(toolbar_->navigation, InlineHintEdge::belowTrailing);
}

void ThreadToolbarView::refreshHints() {
    const auto& hinted = pane_->hintedAction.get();
    for (const auto& button : buttons_) button->setHinted(hinted && *hinted == button->item().action);
}

// One device pixel in logical units: 1 at scale 1, 0.5 at scale 2.
double ThreadToolbarView::pixelLength() const { return 1.0 / std::max(1, get_scale_factor()); }

Gtk::SizeRequestMode ThreadToolbarView::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void ThreadToolbarView::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural,
                                      int& minimumBaseline, int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    if (orientation == Gtk::Orientation::VERTICAL) {
        minimum = natural = kHeight;
        return;
    }
    int contentMinimum = 0;
    int contentNatural = 0;
    int ignored = 0;
    content_.measure(orientation, -1, contentMinimum, contentNatural, ignored, ignored);
    // With an inset of 10 this is 24 + 28 + 20 = 72.
    const int padding = kLeadingPadding + kTrailingPadding + static_cast<int>(2 * inset_);
    minimum = contentMinimum + padding;
    natural = minimum;
}

void ThreadToolbarView::size_allocate_vfunc(int width, int height, int) {
    const int inset = static_cast<int>(inset_);
    const int leading = kLeadingPadding + inset;
    const int trailing = kTrailingPadding + inset;
    int contentMinimum = 0;
    int contentNatural = 0;
    int ignored = 0;
    content_.measure(Gtk::Orientation::HORIZONTAL, -1, contentMinimum, contentNatural, ignored, ignored);
    const int cap = std::max(0, static_cast<int>(kMaximumWidth) - 2 * inset);
    const int room = std::max(0, width - leading - trailing);
    // The content never gets less than its minimum, even if it then runs past the bar. Otherwise
    // it takes the smaller of the cap and the free room. Example with inset 0 and width 1000: room
    // is 948, the cap 696, so stack is 696, frame 748 and x is 126 + 24 = 150. At width 600, stack
    // is 548 and x is 24.
    const int stack = std::max(contentMinimum, std::min(cap, room));
    // The padded column is centred in the whole width.
    const int frame = stack + leading + trailing;
    const int x = std::max(0, (width - frame) / 2) + leading;
    content_.size_allocate(Gtk::Allocation(x, 0, stack, height), -1);
}

void ThreadToolbarView::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const double width = get_width();
    const double height = get_height();
    const double pixel = pixelLength();
    // The ground is painted first, or it would cover the buttons; the foot hairline comes last,
    // over everything.
    fillToolbarRect(snapshot, ColorToken::surfaceBase, 0, 0, width, height);
    snapshot_child(content_, snapshot);
    // The divider has no parent while no toolbar is shown. The box only reserves the place, and
    // the hairline is painted here, centred in its bounds after they are converted to this
    // widget's coordinates.
    if (divider_.get_parent() != nullptr && divider_.get_mapped()) {
        graphene_rect_t bounds;
        if (gtk_widget_compute_bounds(GTK_WIDGET(divider_.gobj()), GTK_WIDGET(gobj()), &bounds)) {
            const double x = bounds.origin.x + (bounds.size.width - pixel) / 2;
            fillToolbarRect(snapshot, ColorToken::separator, x, bounds.origin.y, pixel, bounds.size.height);
        }
    }
    fillToolbarRect(snapshot, ColorToken::separator, 0, height - pixel, width, pixel);
}

}  // namespace velmo
