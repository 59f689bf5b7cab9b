#include "app/trays/tray_triggers.hpp"

#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace velmo {
namespace {

struct TriggerMark {
    // Set by the replacing form: the tray it stands for, or none.
    std::optional<std::optional<InboxTray>> replacing{};
    std::vector<InboxTray> added{};
    bool isCanvas = false;
};

// Every widget with a mark, in marking order; a widget leaves when it is finalized.
std::vector<GtkWidget*>& markedWidgets() {
    static std::vector<GtkWidget*> widgets;
    return widgets;
}

GQuark markQuark() {
    static const GQuark quark = g_quark_from_static_string("velmo-tray-trigger");
    return quark;
}

TriggerMark& markOf(Gtk::Widget& widget) {
    GObject* object = G_OBJECT(widget.gobj());
    if (auto* mark = static_cast<TriggerMark*>(g_object_get_qdata(object, markQuark()))) return *mark;
    auto* mark = new TriggerMark;
    GtkWidget* raw = widget.gobj();
    markedWidgets().push_back(raw);
    // The destroy notify runs when the widget is finalized.
    g_object_set_qdata_full(object, markQuark(), mark, +[](gpointer data) { delete static_cast<TriggerMark*>(data); });
    g_object_weak_ref(object, +[](gpointer, GObject* gone) { std::erase(markedWidgets(), reinterpret_cast<GtkWidget*>(gone)); }, nullptr);
    return *mark;
}

// A changed mark takes effect at the next layout, which the host watches.
void markChanged(Gtk::Widget& widget) { widget.queue_allocate(); }

// The widget and its ancestors, outermost first.
std::vector<GtkWidget*> pathTo(GtkWidget* widget) {
    std::vector<GtkWidget*> path;
    for (GtkWidget* at = widget; at != nullptr; at = gtk_widget_get_parent(at)) path.push_back(at);
    std::reverse(path.begin(), path.end());
    return path;
}

// Whether `a` comes before `b` in a depth-first walk of the tree (an ancestor before its children).
bool precedes(const std::vector<GtkWidget*>& a, const std::vector<GtkWidget*>& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t depth = 0; depth < common; ++depth) {
        if (a[depth] == b[depth]) continue;
        for (GtkWidget* sibling = a[depth]; sibling != nullptr; sibling = gtk_widget_get_next_sibling(sibling)) {
            if (sibling == b[depth]) return true;
        }
        return false;
    }
    return a.size() < b.size();
}

struct Node {
    GtkWidget* widget;
    std::vector<GtkWidget*> path;
    TrayAnchorsOf<Gtk::Widget*> value{};  // what its marked descendants publish, folded so far
};

// The value a marked widget publishes: its descendants' folded value with its own marks applied.
TrayAnchorsOf<Gtk::Widget*> published(Node& node) {
    const auto* mark = static_cast<TriggerMark*>(g_object_get_qdata(G_OBJECT(node.widget), markQuark()));
    Gtk::Widget* anchor = Glib::wrap(node.widget);
    TrayAnchorsOf<Gtk::Widget*> value = std::move(node.value);
    if (mark->replacing) value = TrayAnchorsOf<Gtk::Widget*>::trigger(*mark->replacing, anchor);
    for (const InboxTray& tray : mark->added) value.addTrigger(tray, anchor);
    if (mark->isCanvas) value.setCanvas(anchor);
    return value;
}

}  // namespace

void trayTrigger(Gtk::Widget& widget, std::optional<InboxTray> tray) {
    markOf(widget).replacing = std::move(tray);
    markChanged(widget);
}

void addTrayTrigger(Gtk::Widget& widget, std::optional<InboxTray> tray) {
    if (!tray) return;
    auto& added = markOf(widget).added;
    if (std::find(added.begin(), added.end(), *tray) == added.end()) added.push_back(std::move(*tray));
    markChanged(widget);
}

void trayCanvas(Gtk::Widget& widget) {
    markOf(widget).isCanvas = true;
    markChanged(widget);
}

void clearTrayTriggers(Gtk::Widget& widget) {
    if (auto* mark = static_cast<TriggerMark*>(g_object_get_qdata(G_OBJECT(widget.gobj()), markQuark()))) {
        *mark = TriggerMark{};
        markChanged(widget);
    }
}

TrayAnchorsOf<Gtk::Widget*> collectTrayAnchors(Gtk::Widget& within) {
    std::vector<Node> nodes;
    for (GtkWidget* widget : markedWidgets()) {
        if (widget == within.gobj() || gtk_widget_is_ancestor(widget, within.gobj())) nodes.push_back({widget, pathTo(widget)});
    }
    std::sort(nodes.begin(), nodes.end(), [](const Node& a, const Node& b) { return precedes(a.path, b.path); });

    // A walk in tree order with the chain of open marked ancestors: a node is folded into its
    // nearest marked ancestor (or the result) once everything inside it has been.
    TrayAnchorsOf<Gtk::Widget*> result;
    std::vector<Node*> open;
    const auto closeLast = [&] {
        Node& done = *open.back();
        open.pop_back();
        auto& into = open.empty() ? result : open.back()->value;
        TrayAnchorsOf<Gtk::Widget*>::reduce(into, published(done));
    };
    for (Node& node : nodes) {
        while (!open.empty() && !gtk_widget_is_ancestor(node.widget, open.back()->widget)) closeLast();
        open.push_back(&node);
    }
    while (!open.empty()) closeLast();
    return result;
}

std::optional<Rect> anchorBounds(Gtk::Widget& anchor, Gtk::Widget& target) {
    if (!anchor.is_drawable()) return std::nullopt;
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(anchor.gobj(), target.gobj(), &bounds)) return std::nullopt;
    return Rect{{bounds.origin.x, bounds.origin.y}, {bounds.size.width, bounds.size.height}};
}

}  // namespace velmo
