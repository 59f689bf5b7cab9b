#include "app/trays/confirm_tray.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <utility>

#include "app/design/control_button.hpp"
#include "app/design/raised_surface.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/frame_animator.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo {
namespace {

void confirmTrayClassInit(void* klass, void*) {
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_DIALOG);
}

constexpr int kPadding = static_cast<int>(ConfirmTray::padding);
constexpr int kWidth = static_cast<int>(ConfirmTray::width);
// The key caps show the keys the window hands the model for this tray.
constexpr const char* kCancelKey = "Esc";
constexpr const char* kConfirmKey = "Enter";

// 13-point medium for the question, as the sender line of a row.
const TextStyle& questionStyle() { return TextStyle::rowSender; }

}  // namespace

void styleAskingTrayText(Gtk::Label& label, const TextStyle& style, ColorToken color) {
    label.set_xalign(0);
    label.set_wrap(true);
    label.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    label.set_halign(Gtk::Align::START);
    applyTextStyle(label, style);
    label.add_css_class(GtkTokenSheet::foregroundClass(color));
}

ConfirmTray::ConfirmTray(std::string title, std::string detail, std::string confirmTitle, std::function<void()> cancel,
                         std::function<void()> confirm)
    : Glib::ObjectBase("VelmoConfirmTray"),
      Glib::ExtraClassInit(confirmTrayClassInit),
      texts_{std::move(title), std::move(detail), std::move(confirmTitle)},
      textBlock_(GTK_WIDGET(g_object_ref_sink(g_object_new(GTK_TYPE_BOX, "orientation", GTK_ORIENTATION_VERTICAL,
                                                           "spacing", 4, "accessible-role", GTK_ACCESSIBLE_ROLE_LABEL,
                                                           nullptr)))),
      title_(texts_.title),
      detail_(texts_.detail) {
    set_focusable(true);
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, texts_.confirmTitle.c_str(),
                                   GTK_ACCESSIBLE_PROPERTY_MODAL, TRUE, -1);

    for (Gtk::Label* label : {&title_, &detail_}) {
        // Read as one through the block around them.
        gtk_accessible_update_state(GTK_ACCESSIBLE(label->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
        gtk_box_append(GTK_BOX(textBlock_), GTK_WIDGET(label->gobj()));
    }
    styleAskingTrayText(title_, questionStyle(), ColorToken::textPrimary);
    styleAskingTrayText(detail_, TextStyle::metadata, ColorToken::textSecondary);
    const std::string spoken = texts_.title + " " + texts_.detail;
    gtk_accessible_update_property(GTK_ACCESSIBLE(textBlock_), GTK_ACCESSIBLE_PROPERTY_LABEL, spoken.c_str(), -1);

    cancelButton_ = std::make_unique<ControlButton>(ControlButtonRole::quiet, std::move(cancel), "Cancel", kCancelKey);
    confirmButton_ = std::make_unique<ControlButton>(ControlButtonRole::danger, std::move(confirm), texts_.confirmTitle,
                                                     kConfirmKey);
    buttons_.set_valign(Gtk::Align::CENTER);
    // The row stands at the trailing edge by its own alignment: an empty spacer in it would take a
    // gap of the row's spacing too, 8 points that push the red button into the panel's edge.
    buttons_.set_halign(Gtk::Align::END);
    buttons_.append(*cancelButton_);
    buttons_.append(*confirmButton_);

    styleAskingTrayText(problem_, TextStyle::metadata, ColorToken::textPrimary);
    problem_.set_visible(false);

    gtk_box_append(GTK_BOX(column_.gobj()), textBlock_);
    column_.append(problem_);
    column_.append(buttons_);
    column_.set_parent(*this);
}

void ConfirmTray::setProblem(const std::optional<std::string>& problem) {
    problem_.set_visible(problem.has_value());
    if (problem && problem_.get_text().raw() != *problem) problem_.set_text(*problem);
}

ConfirmTray::~ConfirmTray() {
    column_.unparent();
    buttons_.remove(*confirmButton_);
    buttons_.remove(*cancelButton_);
    column_.remove(buttons_);
    column_.remove(problem_);
    gtk_box_remove(GTK_BOX(textBlock_), GTK_WIDGET(detail_.gobj()));
    gtk_box_remove(GTK_BOX(textBlock_), GTK_WIDGET(title_.gobj()));
    gtk_box_remove(GTK_BOX(column_.gobj()), textBlock_);
    g_object_unref(textBlock_);
}

Gtk::SizeRequestMode ConfirmTray::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH; }

void ConfirmTray::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    minimum = natural = askingTrayLength(column_, orientation);
}

void ConfirmTray::size_allocate_vfunc(int width, int height, int baseline) {
    placeAskingTrayColumn(column_, width, height, baseline);
}

namespace {

// 320, or wider by what the column cannot give up: the button row, whose key caps ("Enter") are
// wider than the glyphs the width was chosen for. The texts wrap at any width.
int askingTrayWidth(const Gtk::Widget& column) {
    int columnMinimum = 0;
    int columnNatural = 0;
    int ignored = 0;
    column.measure(Gtk::Orientation::HORIZONTAL, -1, columnMinimum, columnNatural, ignored, ignored);
    return std::max(kWidth, columnMinimum + 2 * kPadding);
}

}  // namespace

int askingTrayLength(const Gtk::Widget& column, Gtk::Orientation orientation) {
    const int width = askingTrayWidth(column);
    if (orientation == Gtk::Orientation::HORIZONTAL) return width;
    // The width is fixed, so the height follows the content at that width whatever is offered.
    int columnMinimum = 0;
    int columnNatural = 0;
    int ignored = 0;
    column.measure(Gtk::Orientation::VERTICAL, width - 2 * kPadding, columnMinimum, columnNatural, ignored, ignored);
    return columnNatural + 2 * kPadding;
}

void placeAskingTrayColumn(Gtk::Widget& column, int width, int height, int baseline) {
    column.size_allocate(Gtk::Allocation(kPadding, kPadding, std::max(0, width - 2 * kPadding),
                                         std::max(0, height - 2 * kPadding)),
                         baseline);
}

void drawAskingTrayGround(Gtk::Widget& widget, const Glib::RefPtr<Gtk::Snapshot>& snapshot, bool tinted,
                          const std::function<void()>& content) {
    raisedSurface(widget, snapshot, Elevation::tray, ConfirmTray::radius, [&] {
        if (tinted) {
            const graphene_rect_t bounds{{0, 0},
                                         {static_cast<float>(widget.get_width()), static_cast<float>(widget.get_height())}};
            GskRoundedRect shape;
            gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(ConfirmTray::radius));
            GdkRGBA tint = *tokenColor(ColorToken::danger).gobj();
            tint.alpha *= static_cast<float>(ConfirmTray::tintOpacity);
            gtk_snapshot_push_rounded_clip(snapshot->gobj(), &shape);
            gtk_snapshot_append_color(snapshot->gobj(), &tint, &bounds);
            gtk_snapshot_pop(snapshot->gobj());
        }
        content();
    });
}

void ConfirmTray::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    drawAskingTrayGround(*this, snapshot, true, [&] { snapshot_child(column_, snapshot); });
}

// The most derived class names the toolkit type (a virtual base), which takes the panel's dialog role.
RemoveSpaceTray::RemoveSpaceTray(std::shared_ptr<InboxModel> model, std::string spaceID)
    : Glib::ObjectBase("VelmoRemoveSpaceTray"),
      ConfirmTray(ConfirmTexts::removeSpace(model->spaceName(spaceID)).title,
                  ConfirmTexts::removeSpace(std::nullopt).detail, ConfirmTexts::removeSpace(std::nullopt).confirmTitle,
                  [weak = std::weak_ptr(model)] {
                      if (const auto held = weak.lock()) held->trays.closeTray();
                  },
                  [weak = std::weak_ptr(model)] {
                      const auto held = weak.lock();
                      if (!held) return;
                      // The model removes what the open tray carries, and nothing once it is another tray.
                      withoutAnimation([&] { held->sidebarItems.confirmSpaceRemoval(); });
                  }),
      spaceID_(std::move(spaceID)) {}

}  // namespace velmo
