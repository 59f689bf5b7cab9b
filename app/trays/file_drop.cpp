/*
 * Translates the signals of a GTK drop target into calls on the delegate. As a drag enters, the
 * delegate's request for the paths is kept in `pendingRead_` and answered by `deliverRead()`, at
 * once if the list is already there or else when the target's value changes. A leave or a drop
 * discards a request that is still open, and a drop hands over its paths directly.
 */
#include "app/trays/file_drop.hpp"

#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <utility>

namespace velmo {

namespace {

// The local paths of a file list, in its order; files without one (not on this computer) are
// left out.
FileDropDelegate::Paths localPathsOf(const GValue* value) {
    FileDropDelegate::Paths paths;
    if (value == nullptr || !G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) return paths;
    auto* list = static_cast<GdkFileList*>(g_value_get_boxed(value));
    if (list == nullptr) return paths;
    GSList* files = gdk_file_list_get_files(list);
    for (GSList* at = files; at != nullptr; at = at->next) {
        if (char* path = g_file_get_path(G_FILE(at->data))) {
            // The path is a copy that must be freed here. Of the list only the cells are freed,
            // further down, as the files still belong to the `GdkFileList`.
            paths.emplace_back(path);
            g_free(path);
        }
    }
    g_slist_free(files);
    return paths;
}

// Whether the drag offers something the toolkit can turn into a file list (a URI list, say).
bool offersFiles(const Glib::RefPtr<Gdk::Drop>& drop) {
    // The union call consumes the formats it is given, while the drop only lends its own, so an
    // extra reference is taken first.
    GdkContentFormats* formats =
        gdk_content_formats_union_deserialize_gtypes(gdk_content_formats_ref(gdk_drop_get_formats(drop->gobj())));
    const bool offers = gdk_content_formats_contain_gtype(formats, GDK_TYPE_FILE_LIST);
    gdk_content_formats_unref(formats);
    return offers;
}

}  // namespace

FileDrop::FileDrop(Gtk::Widget& target, DropWellState& well, bool isEnabled, FileDropDelegate::Perform perform,
                   std::shared_ptr<Feedback> feedback)
    : target_(target),
      delegate_(well, isEnabled, std::move(perform), std::move(feedback)),
      controller_(Gtk::DropTarget::create(GDK_TYPE_FILE_LIST, Gdk::DragAction::COPY)) {
    // The list is read as the drag enters, so the well can count the files before the drop.
    controller_->set_preload(true);
    // The `false` connects this ahead of the toolkit's own handler, so that this answer is the one
    // that counts.
    controller_->signal_accept().connect(
        [this](const Glib::RefPtr<Gdk::Drop>& drop) { return delegate_.validate(offersFiles(drop)); }, false);
    controller_->signal_enter().connect(
        [this](double, double) {
            // Each drag starts afresh, so a drop from an earlier one cannot swallow this drag's
            // leave.
            dropped_ = false;
            delegate_.entered(true, 1, [this](std::function<void(FileDropDelegate::Paths)> then) {
                pendingRead_ = std::move(then);
                deliverRead();
            });
            return delegate_.isEnabled() ? Gdk::DragAction::COPY : Gdk::DragAction(0);
        },
        false);
    controller_->signal_motion().connect([](double, double) { return Gdk::DragAction::COPY; }, false);
    controller_->signal_leave().connect(
        [this] {
            // A list that arrives after the drag has left must not reword the well.
            pendingRead_ = nullptr;
            if (std::exchange(dropped_, false)) return;
            delegate_.exited();
        },
        false);
    controller_->signal_drop().connect(
        [this](const Glib::ValueBase& value, double, double) {
            pendingRead_ = nullptr;
            dropped_ = true;
            const auto paths = localPathsOf(value.gobj());
            // The list is in hand by now, so the reader answers at once. It borrows `paths` and is
            // valid only during this call.
            return delegate_.drop(true, [&paths](const std::function<void(FileDropDelegate::Paths)>& then) {
                then(paths);
            });
        },
        false);
    valueHandler_ = g_signal_connect_swapped(controller_->gobj(), "notify::value",
                                             G_CALLBACK(+[](FileDrop* self) { self->deliverRead(); }), this);
    target_.add_controller(controller_);
}

FileDrop::~FileDrop() {
    // This handler was connected with a bare pointer to this object, so it has to be cut by hand
    // before the object goes.
    g_signal_handler_disconnect(controller_->gobj(), valueHandler_);
    target_.remove_controller(controller_);
}

// The capture phase runs from the outermost widget inwards, which brings the target's turn before
// its children's.
void FileDrop::takeBeforeChildren() { controller_->set_propagation_phase(Gtk::PropagationPhase::CAPTURE); }

void FileDrop::deliverRead() {
    const GValue* value = gtk_drop_target_get_value(controller_->gobj());
    if (!pendingRead_ || value == nullptr) return;
    // The request is emptied before it is called, so it is answered at most once, even if the
    // value changes again.
    std::exchange(pendingRead_, nullptr)(localPathsOf(value));
}

}  // namespace velmo
