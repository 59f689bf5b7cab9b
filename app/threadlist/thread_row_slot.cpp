/*
 * Shows one list row as a small tree of GTK widgets and rebuilds that tree when the slot is bound
 * to another kind of row. Each show method first goes through become(), which drops what the
 * former kind left behind, and then fills the labels. Hover, selection and fading are CSS classes
 * on the slot itself, coloured by one provider that the slots share. The clock is read only while
 * a thread row is being shown, so a chip appears or goes at the next showRow(), not by itself.
 */
#include "app/threadlist/thread_row_slot.hpp"

#include <gtk/gtk.h>

#include <string>
#include <utility>

#include <gtkmm/cssprovider.h>

#include "app/design/token_colors.hpp"
#include "ui/values/login_code_wording.hpp"

namespace velmo {

namespace {

constexpr const char* kRowSlotHovered = "velmo-hovered";
constexpr const char* kRowSlotSelected = "velmo-selected";
constexpr const char* kRowSlotFading = "velmo-hover-fading";

// Built on the first call and then handed to every slot, so the CSS is parsed once.
Glib::RefPtr<Gtk::CssProvider> rowSlotStyle() {
    static const Glib::RefPtr<Gtk::CssProvider> provider = [] {
        auto made = Gtk::CssProvider::create();
        // The hovered and selected rules are equally specific, so the later one wins: a row with
        // both classes shows the selected colour. The transition sits in a class of its own, so
        // without that class a colour change is immediate.
        made->load_from_data(".velmo-row-slot.velmo-hovered { background-color: " +
                             tokenColor(ColorToken::fillHover).to_string() +
                             "; } .velmo-row-slot.velmo-selected { background-color: " +
                             tokenColor(ColorToken::surfaceSelected).to_string() +
                             "; } .velmo-row-slot.velmo-hover-fading { transition: background-color " +
                             std::to_string(ThreadRowSlot::kHoverFadeMilliseconds) + "ms ease-out; }");
        return made;
    }();
    return provider;
}

void setRowSlotClass(Gtk::Widget& widget, const char* name, bool on) {
    if (on) {
        widget.add_css_class(name);
    } else {
        widget.remove_css_class(name);
    }
}

}  // namespace

ThreadRowSlot::ThreadRowSlot(std::function<void(ThreadRowSlot&, SectionHeaderContent)> hostHeader, Clock now)
    : Gtk::Box(Gtk::Orientation::VERTICAL), hostHeader_(std::move(hostHeader)), now_(std::move(now)) {
    add_css_class("velmo-row-slot");
    // A provider added to a style context reaches that widget alone, so each slot has to add it.
    get_style_context()->add_provider(rowSlotStyle(), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void ThreadRowSlot::become(Kind kind) {
    // A slot rebound to the same kind keeps its labels, and the show methods only overwrite their
    // content.
    if (kind == kind_) return;
    kind_ = kind;
    rowState_.reset();
    labelContent_.reset();
    for (auto* child = get_first_child(); child != nullptr;) {
        // The next sibling is read before the removal, since a removed child has no siblings and
        // may already be gone.
        auto* next = child->get_next_sibling();
        remove(*child);
        child = next;
    }
    // The labels were managed by the removed line, so these pointers must not outlive it. Those
    // the new kind doesn't use stay null.
    line_ = nullptr;
    text_ = chip_ = action_ = key_ = nullptr;
    remove_css_class(kRowSlotHovered);
    remove_css_class(kRowSlotSelected);
    remove_css_class(kRowSlotFading);
    if (kind == Kind::none || kind == Kind::header) return;
    line_ = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    line_->set_vexpand(true);
    line_->set_margin_start(16);
    line_->set_margin_end(16);
    text_ = Gtk::make_managed<Gtk::Label>();
    text_->set_xalign(0);
    text_->set_hexpand(true);
    text_->set_ellipsize(Pango::EllipsizeMode::END);
    line_->append(*text_);
    if (kind == Kind::thread) {
        chip_ = Gtk::make_managed<Gtk::Label>();
        chip_->set_visible(false);
        line_->append(*chip_);
    } else {
        action_ = Gtk::make_managed<Gtk::Label>();
        action_->set_visible(false);
        line_->append(*action_);
        key_ = Gtk::make_managed<Gtk::Label>();
        key_->set_visible(false);
        line_->append(*key_);
    }
    append(*line_);
}

void ThreadRowSlot::showRow(const ThreadRowState& state) {
    become(Kind::thread);
    // A row coming back under the pointer lights at once; only leaving fades.
    if (state.isHovered) remove_css_class(kRowSlotFading);
    rowState_ = state;
    text_->set_text(state.presentation.subject);
    setRowSlotClass(*this, kRowSlotSelected, state.isSelectedRow);
    setRowSlotClass(*this, kRowSlotHovered, state.isHovered);
    std::optional<std::string> chip;
    // "Copied" needs a login code but ignores the clock; without a copy, the time decides whether
    // there is a chip.
    if (state.isCodeCopied && state.presentation.loginCode) {
        chip = std::string(LoginCodeWording::copied);
    } else {
        chip = state.presentation.loginCodeChip(now_());
    }
    chip_->set_visible(chip.has_value());
    if (chip) chip_->set_text(*chip);
    queue_draw();
}

// Call this before the showRow() that ends the hover: the transition has to be in place when the
// background changes.
void ThreadRowSlot::fadeHoverOut() {
    if (kind_ == Kind::thread) add_css_class(kRowSlotFading);
}

std::optional<Rect> ThreadRowSlot::codeChipRect() const {
    if (kind_ != Kind::thread || chip_ == nullptr || !chip_->get_visible()) return std::nullopt;
    graphene_rect_t bounds{};
    // The bounds are computed relative to the slot, so the result is in the slot's own
    // coordinates.
    if (!gtk_widget_compute_bounds(GTK_WIDGET(chip_->gobj()), GTK_WIDGET(gobj()), &bounds)) return std::nullopt;
    return Rect{{bounds.origin.x, bounds.origin.y}, {bounds.size.width, bounds.size.height}};
}

void ThreadRowSlot::showLabel(const LabelRowContent& content, bool isButton) {
    become(Kind::label);
    labelContent_ = content;
    text_->set_text(content.text);
    // Switched both ways, because the text label survives from one label row to the next.
    setRowSlotClass(*text_, "heading", content.isHeader);
    action_->set_visible(content.action.has_value());
    if (content.action) action_->set_text(*content.action);
    key_->set_visible(content.key.has_value());
    if (content.key) key_->set_text(*content.key);
    // GTK fixes a widget's role when it is made: a footer that acts is read with its key hint.
    const std::string spoken = isButton && content.key ? content.text + ", " + *content.key : content.text;
    // A button with text "Show more" and key "E" is announced as "Show more, E"; without the
    // button flag it is just "Show more". The -1 ends the property list.
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, spoken.c_str(), -1);
    queue_draw();
}

void ThreadRowSlot::showHeader(SectionHeaderContent content) {
    become(Kind::header);
    if (hostHeader_) hostHeader_(*this, std::move(content));
}

// Leaves the kind and the label pointers alone, so it belongs to a slot already turned into a
// header, where those pointers are null.
void ThreadRowSlot::clearForHeader() {
    for (auto* child = get_first_child(); child != nullptr;) {
        auto* next = child->get_next_sibling();
        remove(*child);
        child = next;
    }
}

}  // namespace velmo
