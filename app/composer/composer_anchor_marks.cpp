#include "app/composer/composer_anchor_marks.hpp"

#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <algorithm>
#include <vector>

namespace velmo {
namespace {

using AnchorMarks = std::vector<ComposerAnchor>;

GQuark anchorQuark() {
    static const GQuark quark = g_quark_from_static_string("velmo-composer-anchor");
    return quark;
}

AnchorMarks* marksOf(GtkWidget* widget) {
    return static_cast<AnchorMarks*>(g_object_get_qdata(G_OBJECT(widget), anchorQuark()));
}

// Depth first, a widget before its children, so later marks fold over earlier ones. A hidden
// control (one of the composer bar's layouts not shown) anchors nothing.
void collectFrom(GtkWidget* widget, ComposerAnchorsOf<Gtk::Widget*>& into) {
    if (!gtk_widget_get_visible(widget) || !gtk_widget_get_child_visible(widget)) return;
    if (const AnchorMarks* marks = marksOf(widget)) {
        for (const ComposerAnchor& anchor : *marks) into.add(anchor, Glib::wrap(widget));
    }
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        collectFrom(child, into);
    }
}

}  // namespace

void composerAnchor(Gtk::Widget& widget, ComposerAnchor anchor) {
    AnchorMarks* marks = marksOf(widget.gobj());
    if (marks == nullptr) {
        marks = new AnchorMarks;
        // Freed with the widget.
        g_object_set_qdata_full(G_OBJECT(widget.gobj()), anchorQuark(), marks,
                                +[](gpointer data) { delete static_cast<AnchorMarks*>(data); });
    }
    if (std::find(marks->begin(), marks->end(), anchor) == marks->end()) marks->push_back(anchor);
    // The host reads the marks at the next layout.
    widget.queue_allocate();
}

void clearComposerAnchors(Gtk::Widget& widget) {
    g_object_set_qdata(G_OBJECT(widget.gobj()), anchorQuark(), nullptr);
    widget.queue_allocate();
}

ComposerAnchorsOf<Gtk::Widget*> collectComposerAnchors(Gtk::Widget& within) {
    ComposerAnchorsOf<Gtk::Widget*> anchors;
    collectFrom(within.gobj(), anchors);
    return anchors;
}

}  // namespace velmo
