/*
 * Turns lists of label menu items into toolkit popover menus and hangs them under two pickers, one
 * for the sort and one for a label's stack. A click on a `PopupButton` runs its menu maker, and
 * `LabelMenuPopover` builds a menu model with one action per item, whose index leads back to the
 * stored item. Choosing writes to the labels model; the sort picker then follows through its
 * subscription, while the stack picker waits for `setLabel`. Mapped buttons share one registry by
 * id, where `popUpMenu` and `popUpMenuLater` look them up.
 */
#include "app/settings/label_pickers.hpp"

#include <cairo.h>
#include <gio/gio.h>
#include <giomm/menu.h>
#include <giomm/menuitem.h>
#include <glibmm/main.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <array>
#include <numbers>
#include <unordered_map>
#include <utility>

#include "app/design/stack_dot.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/symbol_view.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/context_menu.hpp"
#include "app/gtk/frame_animator.hpp"
#include "platform/log/logger.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"
#include "ui/labels/gmail_labels_model.hpp"

namespace velmo {
namespace {

constexpr int kLabelMenuImageSide = 16;
constexpr double kLabelMenuDotDiameter = 8;
constexpr int kPopupButtonHeight = 28;
constexpr float kPopupButtonRadius = 8;

const Logger& labelMenuLog() {
    static const Logger log("velmo", "LabelMenus");
    return log;
}

// Cairo hands over the PNG in consecutive pieces, so each is appended to the string behind
// `closure`.
cairo_status_t appendPngBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The 16-point image in front of a stack menu item: the stack's dot, or nothing drawn at all, so
// every title starts at the same place.
void setLabelMenuImage(const Glib::RefPtr<Gio::MenuItem>& item, const std::optional<ColorToken>& dot) {
    // A new ARGB32 surface is fully transparent, so without a dot it still encodes to a valid 16
    // by 16 image that holds the column open.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kLabelMenuImageSide, kLabelMenuImageSide);
    if (dot) {
        cairo_t* cr = cairo_create(surface);
        const Gdk::RGBA colour = tokenColor(*dot);
        cairo_set_source_rgba(cr, colour.get_red(), colour.get_green(), colour.get_blue(), colour.get_alpha());
        // The centre is 16 / 2.0 = 8 and the radius 8 / 2 = 4, so the dot spans 4 to 12 on both
        // axes.
        cairo_arc(cr, kLabelMenuImageSide / 2.0, kLabelMenuImageSide / 2.0, kLabelMenuDotDiameter / 2, 0,
                  2 * std::numbers::pi);
        cairo_fill(cr);
        cairo_destroy(cr);
    }
    std::string png;
    // A surface that could not be created is returned in an error state, not as null, so this one
    // status covers the creation too.
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface, appendPngBytes, &png);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        // The item keeps its title and key; only the dot is missing.
        labelMenuLog().error("A menu item's dot could not be drawn: %{public}s", cairo_status_to_string(status));
        return;
    }
    // The bytes are a copy and the item stores the icon in serialized form, so the string and both
    // references can go at the end of this function.
    GBytes* bytes = g_bytes_new(png.data(), png.size());
    GIcon* icon = g_bytes_icon_new(bytes);
    g_menu_item_set_icon(item->gobj(), icon);
    g_object_unref(icon);
    g_bytes_unref(bytes);
}

// The pointers own nothing. An entry lives from a button's map to its unmap or destruction, which
// keeps a found pointer valid on the main thread.
std::unordered_map<std::string, PopupButton*>& shownPopupButtons() {
    static std::unordered_map<std::string, PopupButton*> buttons;
    return buttons;
}

// Sets only the name that assistive technologies read; the -1 ends the variadic list.
void nameLabelPicker(Gtk::Widget& widget, const std::string& name) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str(), -1);
}

}  // namespace

// The actions go on the host and not on the popover: as the host's child, the popover finds them
// by walking up the widget tree.
LabelMenuPopover::LabelMenuPopover(Gtk::Widget& host, std::string group)
    : host_(host), group_(std::move(group)), actions_(Gio::SimpleActionGroup::create()) {
    host_.insert_action_group(group_, actions_);
    popover_.set_parent(host_);
    keepFocusAcrossMenu(popover_, [this](GtkWidget* held) { return focusMenuOpener(GTK_WIDGET(host_.gobj()), held); });
    popover_.set_has_arrow(false);
    popover_.set_position(Gtk::PositionType::BOTTOM);
    // Lines the menu's leading edge up with that of the rectangle it points at, where the default
    // would centre it.
    popover_.set_halign(Gtk::Align::START);
}

// A popover attached with `set_parent` must be unparented by hand while its host still lives; the
// null group takes the actions off the host.
LabelMenuPopover::~LabelMenuPopover() {
    popover_.unparent();
    host_.insert_action_group(group_, nullptr);
}

void LabelMenuPopover::open(LabelMenu menu, std::optional<Gdk::Rectangle> at) {
    popover_.popdown();
    // A fresh group per opening: the earlier menu's actions go with its items.
    actions_ = Gio::SimpleActionGroup::create();
    auto model = Gio::Menu::create();
    auto section = Gio::Menu::create();
    for (std::size_t index = 0; index < menu.items.size(); ++index) {
        const LabelMenuItem& line = menu.items[index];
        // The toolkit draws its divider between sections. The count check keeps a first item that
        // asks for a divider from leaving an empty section above it.
        if (line.followsDivider && section->get_n_items() > 0) {
            model->append_section(section);
            section = Gio::Menu::create();
        }
        // The index counts across sections: with a divider before the third item, that item is
        // still "item2" and leads to `menu.items[2]`.
        const std::string name = "item" + std::to_string(index);
        Glib::RefPtr<Gio::SimpleAction> action;
        // An unticked item holds false, which differs from holding no value: it still gets a
        // stateful action. With a handler connected the action does not flip its own state, so the
        // tick stays as built.
        if (line.isChecked) {
            // A boolean state is what the toolkit's menus draw as a tick.
            action = actions_->add_action_bool(name, [this, index] { choose(index); }, *line.isChecked);
        } else {
            action = actions_->add_action(name, [this, index] { choose(index); });
        }
        action->set_enabled(line.isEnabled);
        auto item = Gio::MenuItem::create(line.title, group_ + "." + name);
        if (line.key) item->set_attribute_value("accel", Glib::Variant<Glib::ustring>::create(*line.key));
        // The stack menu's items all carry an image, the empty one too, so that their titles line up.
        if (line.dot || (line.command == LabelMenuItem::Command::choose && line.isChecked)) {
            setLabelMenuImage(item, line.dot);
        }
        section->append_item(item);
    }
    // The loop appends a section only when a divider closes it, so the last one is added here.
    model->append_section(section);
    // Takes the place of the earlier group of the same name, and comes before the model so that
    // the new items find their actions.
    host_.insert_action_group(group_, actions_);
    menu_ = std::move(menu);
    model_ = model;
    popover_.set_menu_model(model);
    // The lower bound of 1 keeps the rectangle from being empty while the host has no size yet. A
    // host of 148 by 28 gives (0, 0, 148, 28), so the menu hangs from its lower edge.
    popover_.set_pointing_to(at.value_or(Gdk::Rectangle(0, 0, std::max(1, host_.get_width()),
                                                        std::max(1, host_.get_height()))));
    popUpContextMenu(popover_);
}

void LabelMenuPopover::close() { popover_.popdown(); }

bool LabelMenuPopover::isOpen() const { return popover_.get_visible(); }

// The action's own enabled state stops clicks only; a direct call needs the check here.
void LabelMenuPopover::choose(std::size_t index) {
    if (index >= menu_.items.size() || !menu_.items[index].isEnabled) return;
    popover_.popdown();
    // The chooser may open another menu here, replacing these items.
    const LabelMenu captured = menu_;
    // The copy owns both the running function and the item passed to it, so an `open` inside the
    // call can replace `menu_` without destroying either.
    if (captured.choose) captured.choose(captured.items[index]);
}

// Built from the inside out: the label, spacer and chevron fill `content_`, the styled button
// wraps it, and that button becomes the child. The popover hangs from this outer widget, so its
// rectangle is the whole button.
PopupButton::PopupButton(std::string id, std::optional<int> width, std::string accessibility, Gtk::Widget& label,
                         MenuMaker menu)
    : Glib::ObjectBase("VelmoPopupButton"), id_(std::move(id)), makeMenu_(std::move(menu)) {
    chevron_ = std::make_unique<SymbolView>(Symbol{Glyph::down}, 10);
    chevron_->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
    spacer_.set_hexpand(true);
    content_.append(label);
    content_.append(spacer_);
    content_.append(*chevron_);
    content_.set_margin_start(8);
    content_.set_margin_end(8);
    content_.set_valign(Gtk::Align::CENTER);
    button_ = std::make_unique<StyledButton>(BareButtonStyle{.radius = 8}, content_);
    button_->signalClicked().connect([this] { popUp(); });
    nameLabelPicker(button_->button(), accessibility);
    // A width of -1 leaves the width to the content.
    button_->set_size_request(width.value_or(-1), kPopupButtonHeight);
    setChild(button_.get());
    // Without a width it hugs its label; with one it is exactly that wide.
    set_hexpand(false);
    set_halign(Gtk::Align::START);
    set_valign(Gtk::Align::CENTER);
    if (width) {
        // The two margins of 8 lie outside this request: for 148 the content asks for 132, and 132
        // + 8 + 8 gives 148 again.
        content_.set_size_request(*width - 16, -1);
        label.set_hexpand(false);
    }
    // Every button can use the same group name, since each has the group on itself and its menu
    // finds the nearest one.
    popover_ = std::make_unique<LabelMenuPopover>(*this, "popup");
    signal_map().connect([this] { listSelf(true); });
    signal_unmap().connect([this] { listSelf(false); });
}

// The entry goes first, so no lookup can reach a half-destroyed button, and the popover goes while
// its host is alive. Emptying `content_` also hands the caller's label back without a parent.
PopupButton::~PopupButton() {
    listSelf(false);
    popover_.reset();
    setChild(nullptr);
    content_.remove(spacer_);
    content_.remove(*chevron_);
    while (Gtk::Widget* child = content_.get_first_child()) content_.remove(*child);
}

void PopupButton::listSelf(bool isShown) {
    auto& buttons = shownPopupButtons();
    if (isShown) {
        buttons.insert_or_assign(id_, this);
        return;
    }
    // Two buttons may carry one id while a list is rebuilt: if the new one maps before the old one
    // unmaps, the entry already points at the new one and must stay.
    if (const auto found = buttons.find(id_); found != buttons.end() && found->second == this) buttons.erase(found);
}

void PopupButton::setAccessibility(const std::string& accessibility) { nameLabelPicker(button_->button(), accessibility); }

// Used from the next `popUp` on; a menu already open keeps its items.
void PopupButton::setMenu(MenuMaker menu) { makeMenu_ = std::move(menu); }

void PopupButton::popUp() {
    if (!makeMenu_) return;
    popover_->open(makeMenu_());
}

void PopupButton::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    // The child is painted first so that the border lies over its background.
    if (child() != nullptr) snapshot_child(*child(), snapshot);
    GtkSnapshot* raw = snapshot->gobj();
    const graphene_rect_t bounds{{0, 0}, {static_cast<float>(get_width()), static_cast<float>(get_height())}};
    GskRoundedRect shape;
    gsk_rounded_rect_init_from_rect(&shape, &bounds, kPopupButtonRadius);
    // One device pixel, inside the edge.
    const float hairline = 1.0f / static_cast<float>(std::max(1, get_scale_factor()));
    // Lengths here are logical pixels: at a scale of 2 the hairline is 0.5, at 1 it is 1. Both
    // arrays hold one entry per side.
    const std::array<float, 4> widths{hairline, hairline, hairline, hairline};
    const GdkRGBA separator = *tokenColor(ColorToken::separator).gobj();
    const std::array<GdkRGBA, 4> colours{separator, separator, separator, separator};
    gtk_snapshot_append_border(raw, &shape, widths.data(), colours.data());
}

// The result holds only while the button is mapped, so look it up again after a turn of the main
// loop.
PopupButton* popupButton(const std::string& id) {
    const auto& buttons = shownPopupButtons();
    const auto found = buttons.find(id);
    return found == buttons.end() ? nullptr : found->second;
}

bool popUpMenu(const std::string& id) {
    PopupButton* button = popupButton(id);
    if (button == nullptr) return false;
    button->popUp();
    return true;
}

void popUpMenuLater(std::string id, LabelMenu menu) {
    // Captures the id, not the button, because the button may be gone when the idle callback runs.
    // The given menu is opened as it is, without the button's maker.
    Glib::signal_idle().connect_once([id = std::move(id), menu = std::move(menu)] {
        if (PopupButton* button = popupButton(id)) button->menu().open(menu);
    });
}

SortPicker::SortPicker(std::shared_ptr<GmailLabelsModel> labels, const std::string& accountID)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 0), labels_(std::move(labels)) {
    applyTextStyle(title_, TextStyle::rowSubject);
    title_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    // The accessible name starts empty and is filled by `update`. The maker and the chooser hold
    // the model weakly, so an open menu does not keep it alive, and each locks it anew because it
    // may end between opening and choosing.
    popup_ = std::make_unique<PopupButton>(sortPickerID(accountID), std::nullopt, std::string(), title_,
                                           [weak = std::weak_ptr<GmailLabelsModel>(labels_)]() -> LabelMenu {
                                               const auto held = weak.lock();
                                               if (!held) return {};
                                               return {labelSortMenu(held->sort.get()), [weak](const LabelMenuItem& item) {
                                                           const auto model = weak.lock();
                                                           if (!model || !item.sort) return;
                                                           withoutAnimation([&] { model->sort.set(*item.sort); });
                                                       }};
                                           });
    append(*popup_);
    // The chooser only sets the model's sort; the button's text follows from here.
    subscription_ = labels_->sort.subscribe([this] { update(); });
    update();
}

SortPicker::~SortPicker() {
    // Ends first, so no change of the sort can call `update` during the teardown. The popup then
    // goes before `title_`, which it still contains.
    subscription_ = {};
    remove(*popup_);
    popup_.reset();
}

void SortPicker::update() {
    const LabelSort sort = labels_->sort.get();
    // The qualified name reaches the free function; inside the class, plain `title` is the member
    // that returns the label.
    title_.set_text(std::string(velmo::title(sort)));
    popup_->setAccessibility(sortPickerAccessibleName(sort));
}

StackPicker::StackPicker(std::shared_ptr<GmailLabelsModel> labels, std::string accountID, LabelOverview label)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 0),
      labels_(std::move(labels)),
      accountID_(std::move(accountID)),
      label_(std::move(label)) {
    applyTextStyle(title_, TextStyle::rowSubject);
    title_.set_single_line_mode(true);
    // The width is fixed, so a long title is cut with an ellipsis instead of widening the button.
    title_.set_ellipsize(Pango::EllipsizeMode::END);
    title_.set_xalign(0);
    face_.append(title_);
    // The button gets `face_` rather than the title, so `update` can add and remove the dot
    // without touching the button. Capturing `this` is fine for the maker, as the picker owns the
    // popup.
    popup_ = std::make_unique<PopupButton>(stackPickerID(accountID_, label_.labelID), width, std::string(), face_,
                                           [this]() -> LabelMenu {
                                               const LabelStackChoice current =
                                                   LabelStackChoice::forInboxStack(label_.inboxStack);
                                               // The account and label id are copied at opening, so
                                               // a choice goes to the label the menu was opened for
                                               // even if `setLabel` runs meanwhile.
                                               return {labelStackMenu(current),
                                                       [weak = std::weak_ptr<GmailLabelsModel>(labels_),
                                                        account = accountID_,
                                                        labelID = label_.labelID](const LabelMenuItem& item) {
                                                           const auto model = weak.lock();
                                                           if (!model || !item.choice) return;
                                                           withoutAnimation(
                                                               [&] { model->choose(*item.choice, account, labelID); });
                                                       }};
                                           });
    append(*popup_);
    update();
}

StackPicker::~StackPicker() {
    // The popup lets go of `face_` first; the dot then leaves `face_` before its owner destroys
    // it.
    remove(*popup_);
    popup_.reset();
    if (dot_) face_.remove(*dot_);
}

// The only way a new stack reaches the picker, which does not observe the model. An equal label
// returns early and keeps the present dot.
void StackPicker::setLabel(LabelOverview label) {
    if (label == label_) return;
    label_ = std::move(label);
    update();
}

void StackPicker::update() {
    const LabelStackChoice choice = LabelStackChoice::forInboxStack(label_.inboxStack);
    if (dot_) {
        face_.remove(*dot_);
        dot_.reset();
    }
    if (label_.inboxStack) {
        dot_ = std::make_unique<StackDot>(stackDotColor(*label_.inboxStack));
        dot_->set_valign(Gtk::Align::CENTER);
        face_.prepend(*dot_);
    }
    title_.set_text(std::string(choice.title()));
    const bool outside = !label_.inboxStack.has_value();
    // The other state's class must go, or both colours would apply and the style sheet's order
    // would decide. Removing a class that is not set does nothing.
    title_.remove_css_class(GtkTokenSheet::foregroundClass(outside ? ColorToken::textPrimary : ColorToken::textTertiary));
    title_.add_css_class(GtkTokenSheet::foregroundClass(outside ? ColorToken::textTertiary : ColorToken::textPrimary));
    popup_->setAccessibility(stackPickerAccessibleName(label_));
}

}  // namespace velmo
