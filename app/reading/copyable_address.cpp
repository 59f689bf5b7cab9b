/*
 * Shows an address as a button that copies it and confirms the copy in place. The widget wraps a
 * StyledButton, which holds the painted ground, which holds a row of stacked labels and an icon. A
 * click or a copying menu entry ends in copy(), which writes the clipboard and tells the
 * confirmation; its callback swaps text and glyph and has the fill and icon opacity worked out
 * again. Writing and searching instead look up callbacks on the surrounding widgets at the moment
 * of use. The layout overrides let the ground's padding spill outside the space the widget asks
 * for.
 */
#include "app/reading/copyable_address.hpp"

#include <gdk/gdkkeysyms.h>
#include <giomm/menu.h>
#include <gtk/gtk.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <utility>

#include "app/design/control_state_reader.hpp"
#include "app/design/morph_icon_view.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/context_menu.hpp"
#include "app/gtk/layout_intent.hpp"
#include "app/reading/detail/unheard.hpp"
#include "platform/clipboard/clipboard.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/spacing.hpp"
#include "ui/reading/address_copy.hpp"
#include "ui/reading/copy_confirmation.hpp"

namespace velmo {
namespace {

constexpr const char* kAddressActionsKey = "velmo-address-actions";
constexpr const char* kAddressMenuGroup = "address";

// Both stacked labels go through here, so the hidden one measures just as the visible one would
// for the same text.
void paintAddressText(Gtk::Label& label, const TextStyle& style, ColorToken color) {
    applyTextStyle(label, style);
    label.add_css_class(GtkTokenSheet::foregroundClass(color));
    label.set_single_line_mode(true);
    label.set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    label.set_xalign(0);
}

}  // namespace

// The widget owns the heap copy: GObject runs the deleter when the widget is finalized or when a
// second install replaces the value under the same key.
void installAddressActions(Gtk::Widget& widget, AddressActions actions) {
    g_object_set_data_full(G_OBJECT(widget.gobj()), kAddressActionsKey, new AddressActions(std::move(actions)),
                           [](gpointer data) { delete static_cast<AddressActions*>(data); });
}

AddressActions addressActions(Gtk::Widget& widget) {
    for (GtkWidget* at = widget.gobj(); at != nullptr; at = gtk_widget_get_parent(at)) {
        if (const auto* found = static_cast<const AddressActions*>(g_object_get_data(G_OBJECT(at), kAddressActionsKey))) {
            // Returned by copy, so a callback may install new actions while the old ones are still
            // running.
            return *found;
        }
    }
    return {};
}

// The label's rounded ground, in the fill of the button's state.
class CopyableAddress::Ground : public SingleChildWidget {
public:
    Ground() : Glib::ObjectBase("VelmoCopyableAddressGround") {}
    void setFill(std::optional<ColorToken> fill) {
        if (fill_ == fill) return;
        fill_ = fill;
        queue_draw();
    }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        if (fill_) {
            graphene_rect_t bounds;
            graphene_rect_init(&bounds, 0, 0, static_cast<float>(get_width()), static_cast<float>(get_height()));
            GskRoundedRect shape;
            gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(Radius::chip));
            gtk_snapshot_push_rounded_clip(snapshot->gobj(), &shape);
            const Gdk::RGBA colour = tokenColor(*fill_);
            gtk_snapshot_append_color(snapshot->gobj(), colour.gobj(), &bounds);
            gtk_snapshot_pop(snapshot->gobj());
        }
        if (child() != nullptr) snapshot_child(*child(), snapshot);
    }

private:
    std::optional<ColorToken> fill_;
};

CopyableAddress::CopyableAddress(Participant participant, std::string text, const TextStyle& style, ColorToken color,
                                 bool hangs, asio::any_io_executor mainExecutor, Sleep sleep,
                                 std::shared_ptr<Clipboard> clipboard)
    : Glib::ObjectBase("VelmoCopyableAddress"),
      participant_(std::move(participant)),
      text_(std::move(text)),
      hangs_(hangs),
      clipboard_(std::move(clipboard)),
      icon_(std::make_unique<MorphIconView>(MorphIcon{MorphGlyph::copy, kIconSize, std::nullopt, true})),
      row_(Gtk::Orientation::HORIZONTAL, kSpacing),
      ground_(std::make_unique<Ground>()),
      actions_(Gio::SimpleActionGroup::create()) {
    // The ground's padding reaches past the address's own room (size_allocate_vfunc).
    overhangByDesign(GTK_WIDGET(gobj()));
    // The hidden text holds the label's width, so "Copied" neither widens nor narrows it.
    paintAddressText(reserve_, style, color);
    reserve_.set_text(text_);
    reserve_.set_opacity(0);
    detail::hideFromAssistiveTechnologies(reserve_);
    paintAddressText(shown_, style, color);
    shown_.set_text(text_);
    shown_.set_halign(Gtk::Align::FILL);
    texts_.set_child(reserve_);
    // An overlay takes its size from its main child and, by default, not from added overlays, so a
    // change of text in shown_ leaves the width alone.
    texts_.add_overlay(shown_);
    texts_.set_hexpand(true);
    icon_->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
    icon_->set_valign(Gtk::Align::CENTER);
    // Opacity, unlike hiding, keeps the icon's slot in the row, so hovering doesn't shift or
    // shorten the text.
    icon_->set_opacity(0);
    detail::hideFromAssistiveTechnologies(*icon_);
    row_.append(texts_);
    row_.append(*icon_);
    row_.set_margin_start(kPaddingX);
    row_.set_margin_end(kPaddingX);
    row_.set_margin_top(kPaddingY);
    row_.set_margin_bottom(kPaddingY);
    ground_->setChild(&row_);

    button_ = std::make_unique<StyledButton>(BareButtonStyle{Radius::chip, std::nullopt, 0}, *ground_);
    setChild(button_.get());
    Gtk::Button& raw = button_->button();
    // The accessible label stays text_ throughout; "Copied" goes into the value text instead. The
    // temporary string made from the hint lives until the call returns.
    gtk_accessible_update_property(GTK_ACCESSIBLE(raw.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, text_.c_str(),
                                   GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, std::string(accessibleHint).c_str(), -1);
    button_->signalClicked().connect([this] { copyAddress(); });
    state_ = std::make_unique<ControlStateReader>(*ground_, [this](const ControlState&, const auto&) { refreshLook(); });
    confirmation_ = std::make_unique<CopyConfirmation>(std::move(mainExecutor), std::move(sleep),
                                                       [this](bool copied) { showCopied(copied); });

    actions_->add_action("copy", [this] { copyAddress(); });
    actions_->add_action("copy-name", [this] { copyNameAndAddress(); });
    actions_->add_action("new-mail", [this] { newMail(); });
    actions_->add_action("show-mail", [this] { showMail(); });
    insert_action_group(kAddressMenuGroup, actions_);
    attachContextMenu(*this, menu_, [this] { openMenu(); });
    openContextMenuOnKeys(*this, [this] {
        openMenu();
        return true;
    });
}

// The confirmation and the state reader go first, since their callbacks use the labels, icon and
// ground. The button and the row belong to this object, not to their parent widgets, so each is
// unhooked before the members are destroyed.
CopyableAddress::~CopyableAddress() {
    confirmation_.reset();
    state_.reset();
    menu_.unparent();
    insert_action_group(kAddressMenuGroup, nullptr);
    setChild(nullptr);
    ground_->setChild(nullptr);
}

bool CopyableAddress::isCopied() const noexcept { return confirmation_->isCopied(); }

void CopyableAddress::copyAddress() { copy(AddressCopy::address(participant_.email)); }

void CopyableAddress::copyNameAndAddress() { copy(AddressCopy::nameAndAddress(participant_.name, participant_.email)); }

void CopyableAddress::newMail() {
    const auto actions = addressActions(*this);
    // The flag is tested here as well as in openMenu(), because the action starts enabled and can
    // be activated before a menu was opened. Calling an empty std::function would throw, hence the
    // second test.
    if (actions.canWriteNewMail && actions.newMail) actions.newMail(participant_);
}

void CopyableAddress::showMail() {
    const auto actions = addressActions(*this);
    if (actions.showMail) actions.showMail(participant_);
}

void CopyableAddress::openMenu() {
    const auto actions = addressActions(*this);
    if (auto action = std::dynamic_pointer_cast<Gio::SimpleAction>(actions_->lookup_action("new-mail"))) {
        action->set_enabled(actions.canWriteNewMail);
    }
    auto menu = Gio::Menu::create();
    const std::string group(kAddressMenuGroup);
    // Each name after the dot must match one registered in the constructor; GTK shows an item
    // without a matching action as disabled.
    menu->append(std::string(AddressCopy::copyAddress), group + ".copy");
    menu->append(std::string(AddressCopy::copyNameAndAddress), group + ".copy-name");
    menu->append(std::string(AddressCopy::newMailTo), group + ".new-mail");
    menu->append(std::string(AddressCopy::showMailFromSender), group + ".show-mail");
    menu_.set_menu_model(menu);
    menu_.popup();
}

void CopyableAddress::copy(const std::string& value) {
    AddressCopy::copy(value, clipboard_.get());
    confirmation_->copied();
}

void CopyableAddress::showCopied(bool copied) {
    // The swap is instant: a label cannot morph its text, and the check mark morphs (or, with
    // reduced motion, cross-fades) on its own.
    shown_.set_text(copied ? std::string(AddressCopy::copied) : text_);
    icon_->setGlyph(copied ? MorphGlyph::done : MorphGlyph::copy);
    gtk_accessible_update_property(GTK_ACCESSIBLE(button_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_VALUE_TEXT,
                                   copied ? std::string(AddressCopy::copied).c_str() : "", -1);
    // The icon's opacity depends on isCopied(), so it is worked out again after each swap;
    // otherwise the check would stay hidden while the pointer is elsewhere.
    refreshLook();
}

void CopyableAddress::refreshLook() {
    // state_ is null until the constructor has assigned it and again once the destructor resets
    // it. Returning early also keeps isCopied() from dereferencing confirmation_, which is created
    // after state_.
    if (!state_) return;
    const ControlState state = state_->state();
    ground_->setFill(ControlState::fillColor(state.fill()));
    icon_->set_opacity(state.isHovered || isCopied() ? 1 : 0);
}

void CopyableAddress::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                    int& minimumBaseline, int& naturalBaseline) const {
    SingleChildWidget::measure_vfunc(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
    // The ground's padding reaches out instead of adding to the layout.
    const int reach = orientation == Gtk::Orientation::VERTICAL ? kPaddingY : (hangs_ ? kPaddingX : 0);
    // The child's size includes the padding on both sides. For a child 22 high and 120 wide this
    // reports 16 high and, when hanging, 104 wide; without hanging the width stays 120.
    minimum = std::max(0, minimum - 2 * reach);
    natural = std::max(0, natural - 2 * reach);
    // Only the top padding lies above the baseline, so it moves by 3 rather than 6; -1 means no
    // baseline and passes through.
    if (minimumBaseline >= 0) minimumBaseline = std::max(0, minimumBaseline - kPaddingY);
    if (naturalBaseline >= 0) naturalBaseline = std::max(0, naturalBaseline - kPaddingY);
}

void CopyableAddress::size_allocate_vfunc(int width, int height, int baseline) {
    if (child() == nullptr) return;
    const int reachX = hangs_ ? kPaddingX : 0;
    // Given more room than it needs, the label keeps its own width at the leading edge, so its
    // text stays flush with the column.
    int minimum = 0;
    int natural = 0;
    int ignored = 0;
    child()->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
    // Hanging, with width 200 and natural 120, the limit is 216 and the child gets 120; with width
    // 100 it gets 116, provided its minimum is no larger. Raising the limit to at least the
    // minimum keeps std::clamp's bounds in order.
    const int childWidth = std::clamp(natural, minimum, std::max(minimum, width + 2 * reachX));
    // When hanging, the child starts at x -8 and the row's margin of 8 brings the text back to 0.
    // A height of 16 becomes 22 starting at -3, and the baseline grows by 3 because it counts from
    // the child's own top.
    child()->size_allocate(Gtk::Allocation(-reachX, -kPaddingY, childWidth, height + 2 * kPaddingY),
                           baseline >= 0 ? baseline + kPaddingY : -1);
}

}  // namespace velmo
