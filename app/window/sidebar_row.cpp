#include "app/window/sidebar_row.hpp"

#include <gtk/gtk.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/snapshot.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/window.h>

#include <utility>

#include "app/design/control_state_reader.hpp"
#include "app/design/focus_ring_drawing.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/ring_focus.hpp"
#include "ui/design/focus_ring.hpp"
#include "ui/design/spacing.hpp"

namespace velmo {
namespace {

constexpr const char* kSidebarButtonClass = "velmo-sidebar-button";

}  // namespace

// The toolkit button only clicks and speaks; the row and the surface draw everything.
void plainSidebarButton(Gtk::Button& button) {
    static const bool added = [] {
        auto provider = Gtk::CssProvider::create();
        provider->load_from_data(std::string(".") + kSidebarButtonClass + " { all: unset; }");
        Gtk::StyleContext::add_provider_for_display(Gdk::Display::get_default(), provider,
                                                    GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return true;
    }();
    (void)added;
    button.add_css_class(kSidebarButtonClass);
}

SidebarRow::SidebarRow()
    : Glib::ObjectBase("VelmoSidebarRow"),
      content_(Gtk::Orientation::HORIZONTAL, static_cast<int>(SidebarRowLook::spacing)) {
    content_.set_margin_start(static_cast<int>(SidebarRowLook::horizontalPadding));
    content_.set_margin_end(static_cast<int>(SidebarRowLook::horizontalPadding));
    content_.set_valign(Gtk::Align::FILL);
    setChild(&content_);
    hover_ = std::make_unique<HoverReader>(*this, [this](bool hovered, const std::optional<Animation>&) {
        isHovered_ = hovered;
        update();
    });
    // A Tab onto any place's button rings its row, chosen or not.
    redrawWithFocusRing(*this, windowFocusVisible_);
}

SidebarRow::~SidebarRow() {
    windowFocusVisible_.disconnect();
    hover_.reset();
    setChild(nullptr);
}

void SidebarRow::setSelected(bool selected) {
    if (selected == isSelected_) return;
    isSelected_ = selected;
    update();
}

void SidebarRow::setShowsFocusRing(bool shows) {
    if (shows == showsFocusRing_) return;
    showsFocusRing_ = shows;
    queue_draw();
}

void SidebarRow::setPressed(bool pressed) {
    if (pressed == isPressed_) return;
    isPressed_ = pressed;
    update();
}

void SidebarRow::setDropHighlighted(bool highlighted) {
    if (highlighted == isDropHighlighted_) return;
    isDropHighlighted_ = highlighted;
    queue_draw();
}

SidebarRowLook SidebarRow::look() const { return SidebarRowLook::of(isSelected_, isPressed_, isHovered_); }

void SidebarRow::update() {
    queue_draw();
    const bool raised = look().isRaised;
    if (raised == wasRaised_) return;
    wasRaised_ = raised;
    raisedChanged_.emit(raised);
}

SidebarRow* SidebarRow::enclosing(Gtk::Widget& widget) noexcept {
    for (Gtk::Widget* at = &widget; at != nullptr; at = at->get_parent()) {
        if (auto* row = dynamic_cast<SidebarRow*>(at)) return row;
    }
    return nullptr;
}

void SidebarRow::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const auto width = static_cast<float>(get_width());
    const auto height = static_cast<float>(get_height());
    const auto fill = isDropHighlighted_ ? std::optional(ColorToken::surfaceSelected) : ControlState::fillColor(look().fill);
    if (const auto token = fill) {
        GtkSnapshot* raw = snapshot->gobj();
        const graphene_rect_t bounds{{0, 0}, {width, height}};
        GskRoundedRect shape;
        gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(SidebarRowLook::cornerRadius));
        gtk_snapshot_push_rounded_clip(raw, &shape);
        gtk_snapshot_append_color(raw, tokenColor(*token).gobj(), &bounds);
        gtk_snapshot_pop(raw);
    }
    if (child() != nullptr) snapshot_child(*child(), snapshot);
    focusRing(snapshot, width, height,
              FocusRing{SidebarRowLook::cornerRadius, showsFocusRing_ || isDropHighlighted_ || hasKeyboardFocus(), true});
}

bool SidebarRow::hasKeyboardFocus() const {
    const auto* window = dynamic_cast<const Gtk::Window*>(get_root());
    if (window == nullptr || !window->get_focus_visible() ||
        (get_state_flags() & Gtk::StateFlags::FOCUS_WITHIN) == Gtk::StateFlags::NORMAL) {
        return false;
    }
    // A control inside with a ring of its own (a space's icon button) is ringed alone.
    for (const Gtk::Widget* at = window->get_focus(); at != nullptr && at != this; at = at->get_parent()) {
        if (const auto* surface = dynamic_cast<const ControlSurface*>(at); surface && surface->showsFocusRing()) return false;
    }
    return true;
}

SidebarRaisedReader::SidebarRaisedReader(Gtk::Widget& widget, Content content)
    : widget_(widget), content_(std::move(content)) {
    parentChanged_ = widget_.property_parent().signal_changed().connect([this] { attach(); });
    // A mark put into a row after its own parent was set learns of the row when it is shown.
    mapped_ = widget_.signal_map().connect([this] { attach(); });
    row_ = SidebarRow::enclosing(widget_);
    if (row_ != nullptr) {
        raisedChanged_ = row_->signalRaisedChanged().connect([this](bool raised) { show(raised); });
        raised_ = row_->look().isRaised;
    }
    content_(raised_);
}

SidebarRaisedReader::~SidebarRaisedReader() {
    raisedChanged_.disconnect();
    parentChanged_.disconnect();
    mapped_.disconnect();
}

void SidebarRaisedReader::attach() {
    SidebarRow* row = SidebarRow::enclosing(widget_);
    if (row == row_ && raisedChanged_.connected()) return;
    raisedChanged_.disconnect();
    row_ = row;
    if (row_ != nullptr) raisedChanged_ = row_->signalRaisedChanged().connect([this](bool raised) { show(raised); });
    show(row_ != nullptr && row_->look().isRaised);
}

void SidebarRaisedReader::show(bool raised) {
    if (raised == raised_) return;
    raised_ = raised;
    content_(raised);
}

SidebarLabel::SidebarLabel(Gtk::Widget& label, std::function<void()> action)
    : Glib::ObjectBase("VelmoSidebarLabel"), ControlSurface(std::nullopt, 0, Radius::chip), action_(std::move(action)) {
    plainSidebarButton(button_);
    // A click shows a place; the keys stay where the keyboard monitor routes them.
    button_.set_focus_on_click(false);
    button_.set_child(label);
    setChild(&button_);
    button_.signal_clicked().connect([this] {
        if (action_) action_();
    });
    // The toolkit button is active while held, by pointer or key.
    button_.signal_state_flags_changed().connect([this](Gtk::StateFlags) {
        pressChanged((button_.get_state_flags() & Gtk::StateFlags::ACTIVE) == Gtk::StateFlags::ACTIVE);
    });
}

SidebarLabel::~SidebarLabel() {
    button_.unset_child();
    setChild(nullptr);
}

void SidebarLabel::pressChanged(bool pressed) {
    if (pressed == buttonPressed_) return;
    buttonPressed_ = pressed;
    setPressed(pressed);
    // Outside a row the press is the button's alone.
    if (SidebarRow* row = SidebarRow::enclosing(*this)) row->setPressed(pressed);
}

void SidebarLabel::setAccessible(const std::string& label, const std::string& hint) {
    if (label == accessibleLabel_ && hint == accessibleHint_) return;
    accessibleLabel_ = label;
    accessibleHint_ = hint;
    gtk_accessible_update_property(GTK_ACCESSIBLE(button_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(),
                                   GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, hint.c_str(), -1);
}

void SidebarLabel::setKeyShortcuts(const std::string& keys) {
    if (keys == keyShortcuts_) return;
    keyShortcuts_ = keys;
    gtk_accessible_update_property(GTK_ACCESSIBLE(button_.gobj()), GTK_ACCESSIBLE_PROPERTY_KEY_SHORTCUTS, keys.c_str(),
                                   -1);
}

void SidebarLabel::setAccessibleSelected(bool selected) {
    if (selected == accessibleSelected_) return;
    accessibleSelected_ = selected;
    gtk_accessible_update_state(GTK_ACCESSIBLE(button_.gobj()), GTK_ACCESSIBLE_STATE_SELECTED, selected, -1);
}

}  // namespace velmo
