#include "app/debug/layout_walk.hpp"

#include <gtk/gtk.h>

#include <gtkmm/window.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "app/gtk/layout_intent.hpp"
#include "platform/files/diagnostics_file.hpp"

namespace velmo {
namespace {

// The clip of what stands where nothing cuts it.
constexpr Rect kUnclipped{{-1e6, -1e6}, {2e6, 2e6}};

// A path names the widget's nearest class of ours and at most this many widgets below it.
constexpr std::size_t kPathTail = 4;

// The widget's class as a person reading the report knows it: ours as we registered it
// ("VelmoComposerCard"), the toolkit's by its own name, without the C++ wrappers' prefixes
// ("gtkmm__GtkBox", "gtkmm__CustomObject_VelmoComposerCard").
std::string className(GtkWidget* widget) {
    std::string_view name(G_OBJECT_TYPE_NAME(widget));
    for (const std::string_view prefix : {std::string_view("gtkmm__"), std::string_view("CustomObject_")}) {
        if (name.starts_with(prefix)) name.remove_prefix(prefix.size());
    }
    return std::string(name);
}

// "GtkBox.card.toolbar": the class and the first two style classes.
std::string pathSegment(GtkWidget* widget) {
    std::string segment = className(widget);
    char** classes = gtk_widget_get_css_classes(widget);
    for (int i = 0; classes != nullptr && classes[i] != nullptr && i < 2; ++i) segment += "." + std::string(classes[i]);
    g_strfreev(classes);
    return segment;
}

bool isOurs(std::string_view segment) { return segment.starts_with("Velmo"); }

// The nearest class of ours above the widget, then the widgets below it (at most kPathTail,
// "…" standing for those left out).
std::string pathText(const std::vector<std::string>& segments) {
    std::size_t ours = segments.size();
    for (std::size_t i = segments.size(); i-- > 0;) {
        if (isOurs(segments[i])) {
            ours = i;
            break;
        }
    }
    std::string path;
    const std::size_t tailStart = segments.size() > kPathTail ? segments.size() - kPathTail : 0;
    if (ours < tailStart) path = segments[ours] + " > … > ";
    for (std::size_t i = tailStart; i < segments.size(); ++i) {
        path += segments[i];
        if (i + 1 < segments.size()) path += " > ";
    }
    return path;
}

Rect walkedBounds(GtkWidget* widget, GtkWidget* root) {
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(widget, root, &bounds)) return {};
    return Rect{{bounds.origin.x, bounds.origin.y}, {bounds.size.width, bounds.size.height}};
}

bool isA(GtkWidget* widget, const char* typeName) {
    const GType type = g_type_from_name(typeName);
    return type != 0 && g_type_is_a(G_OBJECT_TYPE(widget), type);
}

// A parent that scrolls its children past its edges on purpose.
bool scrolls(GtkWidget* widget) {
    return GTK_IS_VIEWPORT(widget) || GTK_IS_SCROLLED_WINDOW(widget) || GTK_IS_TEXT_VIEW(widget) ||
           isA(widget, "GtkListBase") || GTK_IS_COLUMN_VIEW(widget);
}

bool isDrawn(GtkWidget* widget) {
    return gtk_widget_get_mapped(widget) && gtk_widget_get_child_visible(widget) && gtk_widget_get_opacity(widget) > 0 &&
           gtk_widget_get_width(widget) > 0 && gtk_widget_get_height(widget) > 0;
}

// The name a person finds the widget by: a button's label or a tooltip.
std::string ownName(GtkWidget* widget) {
    if (GTK_IS_BUTTON(widget)) {
        if (const char* label = gtk_button_get_label(GTK_BUTTON(widget)); label != nullptr && *label != '\0') return label;
    }
    if (const char* tip = gtk_widget_get_tooltip_text(widget); tip != nullptr && *tip != '\0') return tip;
    return {};
}

// Whether a line of the laid-out text begins where no line break is allowed: inside a word.
bool splitsWord(PangoLayout* layout) {
    int count = 0;
    const PangoLogAttr* attributes = pango_layout_get_log_attrs_readonly(layout, &count);
    const char* text = pango_layout_get_text(layout);
    GSList* lines = pango_layout_get_lines_readonly(layout);
    for (GSList* line = lines != nullptr ? lines->next : nullptr; line != nullptr; line = line->next) {
        const auto* laid = static_cast<PangoLayoutLine*>(line->data);
        const auto offset = g_utf8_pointer_to_offset(text, text + laid->start_index);
        if (offset < count && !attributes[offset].is_line_break) return true;
    }
    return false;
}

double layoutWidth(PangoLayout* layout) {
    int width = 0;
    pango_layout_get_pixel_size(layout, &width, nullptr);
    return width;
}

// The label's text on one line, without its ellipsis and wrapping.
double unconstrainedWidth(PangoLayout* layout) {
    PangoLayout* copy = pango_layout_copy(layout);
    pango_layout_set_width(copy, -1);
    pango_layout_set_ellipsize(copy, PANGO_ELLIPSIZE_NONE);
    const double width = layoutWidth(copy);
    g_object_unref(copy);
    return width;
}

// A box with nothing in it: a spacer, which only holds room.
bool isSpacer(GtkWidget* widget) {
    return className(widget) == "GtkBox" && gtk_widget_get_first_child(widget) == nullptr;
}

// What the spacers of the widget's row stand wider than they must: room the widget could take.
double roomBeside(GtkWidget* widget) {
    GtkWidget* parent = gtk_widget_get_parent(widget);
    if (parent == nullptr || !GTK_IS_BOX(parent) ||
        gtk_orientable_get_orientation(GTK_ORIENTABLE(parent)) != GTK_ORIENTATION_HORIZONTAL) {
        return 0;
    }
    double room = 0;
    for (GtkWidget* sibling = gtk_widget_get_first_child(parent); sibling != nullptr;
         sibling = gtk_widget_get_next_sibling(sibling)) {
        if (sibling == widget || !isDrawn(sibling) || !isSpacer(sibling)) continue;
        int minimum = 0;
        int natural = 0;
        gtk_widget_measure(sibling, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, &natural, nullptr, nullptr);
        room += std::max(0, gtk_widget_get_width(sibling) - minimum);
    }
    return room;
}

TextMeasure labelMeasure(GtkWidget* widget, double visibleWidth) {
    GtkLabel* label = GTK_LABEL(widget);
    PangoLayout* layout = gtk_label_get_layout(label);
    TextMeasure measure;
    measure.allocated = {static_cast<double>(gtk_widget_get_width(widget)), static_cast<double>(gtk_widget_get_height(widget))};
    measure.visibleWidth = visibleWidth;
    measure.naturalWidth = unconstrainedWidth(layout);
    measure.ellipsized = pango_layout_is_ellipsized(layout);
    measure.ellipsisAsked = isEllipsizedByDesign(widget);
    if (measure.ellipsized) measure.roomBeside = roomBeside(widget);
    measure.wraps = gtk_label_get_wrap(label);
    if (measure.wraps) {
        int height = 0;
        pango_layout_get_pixel_size(layout, nullptr, &height);
        measure.heightForWidth = height;
        measure.splitsWord = splitsWord(layout);
    }
    return measure;
}

// A wrapping text view's display lines: whether one starts inside a word.
bool textViewSplitsWord(GtkTextView* view) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    GtkTextIter at;
    gtk_text_buffer_get_start_iter(buffer, &at);
    while (gtk_text_view_forward_display_line(view, &at)) {
        if (gtk_text_iter_ends_line(&at) || gtk_text_iter_starts_line(&at)) continue;
        if (gtk_text_iter_inside_word(&at) && !gtk_text_iter_starts_word(&at)) return true;
    }
    return false;
}

struct Walk {
    GtkWidget* root;
    std::vector<LayoutFinding> findings;
    std::vector<std::string> segments;
};

void noteText(Walk& walk, const TextMeasure& measure, const std::string& text, const std::string& name,
              const Rect& bounds) {
    const auto fault = textFault(measure);
    if (!fault) return;
    const bool inHeight = *fault == LayoutFault::heightCut;
    const bool visibleCut = *fault == LayoutFault::cut && measure.naturalWidth <= measure.allocated.width + kLayoutTolerance;
    walk.findings.push_back(LayoutFinding{
        .fault = *fault,
        .name = name,
        .text = text,
        .path = pathText(walk.segments),
        .bounds = bounds,
        .drawn = inHeight ? measure.allocated.height : visibleCut ? measure.visibleWidth : measure.allocated.width,
        .needed = inHeight ? measure.heightForWidth : measure.naturalWidth,
    });
}

void visit(Walk& walk, GtkWidget* widget, const Rect& clip, const std::string& name);

void visitChildren(Walk& walk, GtkWidget* parent, const Rect& parentBounds, const Rect& clip, const std::string& name) {
    const bool scrolling = scrolls(parent);
    // Below a scrolled view, what lies past its edges is scrolled away, not cut.
    const Rect childClip = scrolling ? kUnclipped
                                     : gtk_widget_get_overflow(parent) == GTK_OVERFLOW_HIDDEN ? intersection(clip, parentBounds)
                                                                                               : clip;
    const bool overhangs = overhangsByDesign(parent);
    for (GtkWidget* child = gtk_widget_get_first_child(parent); child != nullptr; child = gtk_widget_get_next_sibling(child)) {
        if (GTK_IS_NATIVE(child) || !isDrawn(child)) continue;
        const Rect bounds = walkedBounds(child, walk.root);
        if (scrolling || !liesOutside(bounds, parentBounds)) {
            visit(walk, child, childClip, name);
        } else if (overhangs) {
            // Standing out on purpose, it is not cut where it stands out.
            visit(walk, child, kUnclipped, name);
        } else {
            walk.segments.push_back(pathSegment(child));
            walk.findings.push_back(LayoutFinding{.fault = LayoutFault::outsideParent,
                                                  .name = ownName(child).empty() ? name : ownName(child),
                                                  .path = pathText(walk.segments),
                                                  .bounds = bounds,
                                                  .parent = parentBounds});
            // What it holds is out with it: one finding says so.
            walk.segments.pop_back();
        }
    }
}

void visit(Walk& walk, GtkWidget* widget, const Rect& clip, const std::string& outerName) {
    walk.segments.push_back(pathSegment(widget));
    const std::string own = ownName(widget);
    const std::string& name = own.empty() ? outerName : own;
    const Rect bounds = walkedBounds(widget, walk.root);
    const double visibleWidth = intersection(bounds, clip).size.width;
    if (GTK_IS_LABEL(widget)) {
        const char* text = gtk_label_get_text(GTK_LABEL(widget));
        if (text != nullptr && *text != '\0') noteText(walk, labelMeasure(widget, visibleWidth), text, name, bounds);
    } else if (GTK_IS_TEXT_VIEW(widget) && gtk_text_view_get_wrap_mode(GTK_TEXT_VIEW(widget)) != GTK_WRAP_NONE) {
        TextMeasure measure;
        measure.allocated = {bounds.size.width, bounds.size.height};
        measure.visibleWidth = visibleWidth;
        measure.naturalWidth = bounds.size.width;
        measure.wraps = true;
        measure.splitsWord = textViewSplitsWord(GTK_TEXT_VIEW(widget));
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget));
        GtkTextIter start;
        GtkTextIter end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        char* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
        noteText(walk, measure, text, name, bounds);
        g_free(text);
    } else if (GTK_IS_TEXT(widget) && !gtk_editable_get_editable(GTK_EDITABLE(widget))) {
        // An editable field scrolls its text on purpose; a read-only one shows it whole or not.
        const char* text = gtk_editable_get_text(GTK_EDITABLE(widget));
        if (text != nullptr && *text != '\0') {
            PangoLayout* layout = gtk_widget_create_pango_layout(widget, text);
            TextMeasure measure;
            measure.allocated = {bounds.size.width, bounds.size.height};
            measure.visibleWidth = visibleWidth;
            measure.naturalWidth = layoutWidth(layout);
            g_object_unref(layout);
            noteText(walk, measure, text, name, bounds);
        }
    }
    visitChildren(walk, widget, bounds, clip, name);
    walk.segments.pop_back();
}

// Every popover open under the widget, depth first.
void collectPopovers(GtkWidget* widget, std::vector<GtkWidget*>& found) {
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr; child = gtk_widget_get_next_sibling(child)) {
        if (GTK_IS_NATIVE(child)) {
            if (gtk_widget_get_mapped(child)) found.push_back(child);
        }
        if (gtk_widget_get_mapped(child)) collectPopovers(child, found);
    }
}

std::vector<std::string>& walkedLines() {
    // The lines of every walk of the run, as the file holds them.
    static std::vector<std::string> lines;
    return lines;
}

std::vector<LayoutFinding> walkRoot(GtkWidget* root) {
    Walk walk{.root = root, .findings = {}, .segments = {}};
    if (isDrawn(root)) visit(walk, root, walkedBounds(root, root), {});
    return walk.findings;
}

}  // namespace

std::vector<LayoutFinding> walkLayout(Gtk::Widget& root) { return walkRoot(root.gobj()); }

void writeLayoutWalk(Gtk::Window& window, std::string_view view, const std::optional<std::filesystem::path>& folder) {
    std::vector<GtkWidget*> roots;
    GListModel* toplevels = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
        auto* toplevel = static_cast<GtkWidget*>(g_list_model_get_item(toplevels, i));
        if (gtk_widget_get_mapped(toplevel)) roots.push_back(toplevel);
        g_object_unref(toplevel);
    }
    const std::size_t windows = roots.size();
    for (std::size_t i = 0; i < windows; ++i) collectPopovers(roots[i], roots);

    const Gtk::Widget* content = window.get_child();
    const double width = content != nullptr ? content->get_width() : window.get_width();
    std::vector<std::string> lines;
    std::set<std::string> seen;
    std::size_t walked = 0;
    for (GtkWidget* root : roots) {
        walked += 1;
        for (const LayoutFinding& finding : walkRoot(root)) {
            std::string line = layoutFindingLine(view, width, finding);
            // A row repeated down a list says its fault once.
            if (seen.insert(line).second) lines.push_back(std::move(line));
        }
    }
    auto& all = walkedLines();
    all.push_back(std::string(view) + " " + std::to_string(std::lround(width)) + ": walked " + std::to_string(walked) +
                  (walked == 1 ? " window" : " windows and popovers"));
    all.insert(all.end(), lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : all) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    (void)writeDiagnosticsFile(text, kLayoutReportFile, folder);
}

}  // namespace velmo
