/*
 * Stacks a heading, optional content, a problem line and a row of buttons in one column, and
 * presents them as a modal dialog. A subclass puts its parts in with `setContent` and `addButton`
 * and takes them out with `dropParts`, as the frame keeps only plain pointers to them; `show`
 * refreshes the texts and the danger tint. Measuring, placing and painting go through the helpers
 * for asking trays, with the column as the frame's child. Each mapping schedules one idle callback
 * that moves the keyboard focus.
 */
#include "app/settings/label_tray_frame.hpp"

#include <glibmm/main.h>
#include <gtk/gtk.h>

#include "app/trays/confirm_tray.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {
namespace {

// The role belongs to the widget class, so it is set at class initialization, through
// `ExtraClassInit`, and not on each instance.
void labelTrayFrameClassInit(void* klass, void*) {
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_DIALOG);
}


}  // namespace

// The heading is made through GObject so that its accessible role is given at creation.
// `g_object_ref_sink` turns the floating reference into an owned one, which the destructor gives
// back.
LabelTrayFrame::LabelTrayFrame()
    : Glib::ObjectBase("VelmoLabelTrayFrame"),
      Glib::ExtraClassInit(labelTrayFrameClassInit),
      heading_(GTK_WIDGET(g_object_ref_sink(g_object_new(GTK_TYPE_BOX, "orientation", GTK_ORIENTATION_VERTICAL,
                                                         "spacing", 4, "accessible-role", GTK_ACCESSIBLE_ROLE_LABEL,
                                                         nullptr)))) {
    // Without this the fallback in `takeFocus` could not give the frame itself the keyboard.
    set_focusable(true);
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_MODAL, TRUE, -1);
    styleAskingTrayText(title_, TextStyle::rowSender, ColorToken::textPrimary);
    styleAskingTrayText(detail_, TextStyle::metadata, ColorToken::textSecondary);
    styleAskingTrayText(problem_, TextStyle::metadata, ColorToken::textPrimary);
    for (Gtk::Label* label : {&title_, &detail_}) {
        // Read as one through the heading around them.
        gtk_accessible_update_state(GTK_ACCESSIBLE(label->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
        gtk_box_append(GTK_BOX(heading_), GTK_WIDGET(label->gobj()));
    }
    problem_.set_visible(false);
    // Takes up the free width, pushing the buttons to the trailing edge, and marks where
    // `dropParts` stops.
    spacer_.set_hexpand(true);
    buttons_.set_valign(Gtk::Align::CENTER);
    buttons_.append(spacer_);
    gtk_box_append(GTK_BOX(column_.gobj()), heading_);
    column_.append(problem_);
    column_.append(buttons_);
    column_.set_parent(*this);
    // Every time it comes on screen: a step of the tray that replaces another is met afresh.
    signal_map().connect([this] {
        // Disconnecting first leaves at most one callback pending when the frame is mapped again
        // before the loop is idle. Returning false makes it run once.
        focusing_.disconnect();
        focusing_ = Glib::signal_idle().connect([this] {
            takeFocus();
            return false;
        });
    });
}

LabelTrayFrame::~LabelTrayFrame() {
    // The pending callback captures `this`, so it must be cancelled before anything is taken
    // apart. The member widgets then leave their boxes before they are destroyed, and the
    // heading's own reference goes last.
    focusing_.disconnect();
    dropParts();
    column_.unparent();
    buttons_.remove(spacer_);
    column_.remove(buttons_);
    column_.remove(problem_);
    gtk_box_remove(GTK_BOX(heading_), GTK_WIDGET(detail_.gobj()));
    gtk_box_remove(GTK_BOX(heading_), GTK_WIDGET(title_.gobj()));
    gtk_box_remove(GTK_BOX(column_.gobj()), heading_);
    g_object_unref(heading_);
}

// Placed right after the heading, so it stands above the problem line although that was appended
// earlier. Only one content is remembered, so call `dropParts` before setting another.
void LabelTrayFrame::setContent(Gtk::Widget& content) {
    content_ = &content;
    gtk_box_insert_child_after(GTK_BOX(column_.gobj()), GTK_WIDGET(content.gobj()), heading_);
}

void LabelTrayFrame::addButton(Gtk::Widget& button) { buttons_.append(button); }

void LabelTrayFrame::dropParts() {
    // Works from the end: with the spacer, A and B in the row, B goes, then A, and the spacer ends
    // the loop. A second call finds nothing left to remove.
    for (Gtk::Widget* child = buttons_.get_last_child(); child != nullptr && child != &spacer_;
         child = buttons_.get_last_child()) {
        buttons_.remove(*child);
    }
    if (content_ != nullptr) column_.remove(*content_);
    content_ = nullptr;
    // The focus target may be one of the parts just removed.
    initialFocus_ = nullptr;
}

void LabelTrayFrame::show(const std::string& title, const std::optional<std::string>& detail,
                          const std::optional<std::string>& problem, bool isDanger) {
    // Texts are compared before they are set, so repeated calls with the same values do not touch
    // the labels.
    if (title_.get_text().raw() != title) title_.set_text(title);
    detail_.set_visible(detail.has_value());
    if (detail && detail_.get_text().raw() != *detail) detail_.set_text(*detail);
    problem_.set_visible(problem.has_value());
    if (problem && problem_.get_text().raw() != *problem) problem_.set_text(*problem);
    // A title "Merge" with the detail "Two labels" is read as "Merge Two labels"; without a
    // detail, the title stands alone.
    std::string spoken = detail ? title + " " + *detail : title;
    if (spoken != spoken_) {
        spoken_ = std::move(spoken);
        gtk_accessible_update_property(GTK_ACCESSIBLE(heading_), GTK_ACCESSIBLE_PROPERTY_LABEL, spoken_.c_str(), -1);
        gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, title.c_str(), -1);
    }
    if (isDanger != isDanger_) {
        isDanger_ = isDanger;
        // The tint changes only the painting, so no new layout is asked for.
        queue_draw();
    }
}

void LabelTrayFrame::takeFocus() {
    // The frame may have left the screen between the scheduling and this call. A target that
    // refuses the focus falls through to the frame.
    if (!get_mapped()) return;
    if (initialFocus_ != nullptr && initialFocus_->grab_focus()) return;
    grab_focus();
}

Gtk::SizeRequestMode LabelTrayFrame::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH; }

void LabelTrayFrame::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural,
                                   int& minimumBaseline, int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    // Minimum and natural are equal, so the frame asks for one fixed length in each direction; -1
    // above means no baseline.
    minimum = natural = askingTrayLength(column_, orientation);
}

void LabelTrayFrame::size_allocate_vfunc(int width, int height, int baseline) {
    placeAskingTrayColumn(column_, width, height, baseline);
}

void LabelTrayFrame::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    // The column is painted through a callback, so the helper decides where it falls among the
    // ground's own drawing.
    drawAskingTrayGround(*this, snapshot, isDanger_, [&] { snapshot_child(column_, snapshot); });
}

}  // namespace velmo
