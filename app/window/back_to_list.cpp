#include "app/window/back_to_list.hpp"

#include <gtk/gtk.h>

#include "app/gtk/frame_animator.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo {
namespace {

constexpr int kHintSpacing = 8;

}  // namespace

BackToList::BackToList(std::weak_ptr<InboxModel> model)
    : model_(std::move(model)),
      row_(Gtk::Orientation::HORIZONTAL, kHintSpacing),
      text_("Back"),
      hint_("esc", KeyHint::Style::chip),
      button_(ChipButtonStyle{false}, row_) {
    row_.set_valign(Gtk::Align::CENTER);
    row_.append(text_);
    row_.append(hint_);
    button_.set_valign(Gtk::Align::CENTER);
    gtk_accessible_update_property(GTK_ACCESSIBLE(button_.button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   "Back to the list", -1);
    button_.signalClicked().connect([this] {
        const auto model = model_.lock();
        if (!model) return;
        withoutAnimation([&] { placement_.perform(*model); });
    });
    setChild(&button_);
}

BackToList::~BackToList() { setChild(nullptr); }

}  // namespace velmo
