/*
 * Gathers what a scripted run can dump, as lines of text or as a drawn icon, and hands it to the
 * diagnostics files. `writeScriptDump` reads the request, checks the session and file name, then
 * gets the lines of the session's kinds from `scriptDumpLines`, which reads the same argument
 * again. The timer reports and the icon have fixed file names and are written directly. Window
 * facts come from live widgets, so the functions describe the moment of the call and belong on the
 * main thread.
 */
#include "app/debug/debug_dumps.hpp"

#include <cairo.h>
#include <gtk/gtk.h>

#include <gtkmm/application.h>
#include <gtkmm/window.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "app/gtk/focus_handoff.hpp"
#include "app/settings/app_icon_images.hpp"
#include "app/settings/settings_view.hpp"
#include "app/threadlist/thread_list_column.hpp"
#include "app/threadlist/thread_table_view.hpp"
#include "app/window/main_window.hpp"
#include "platform/files/diagnostics_file.hpp"
#include "ui/debug/debug_driver_log.hpp"
#include "ui/debug/composer_dump.hpp"
#include "ui/debug/jump_timer.hpp"
#include "ui/debug/state_dump.hpp"
#include "ui/debug/todo_step.hpp"
#include "ui/reading/thread_open_timer.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/search_script.hpp"

namespace velmo {
namespace {

// One size serves the icon lookup, the snapshot, the cairo surface and the texture. They have to
// agree, because the byte count is worked out from it.
constexpr int kIconPixels = 256;

// Writes the lines as one file, "\n" between them.
void writeLines(const std::vector<std::string>& lines, const std::string& fileName) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    (void)writeDiagnosticsFile(text, fileName);
}

// What a person sees of the widget's tree, in its order: each drawn label's text, each switch's
// and check's state and each text field's content, on a line of its own ("switch: on",
// "field: TEXT"). Hidden and undrawn branches, and their texts, are left out.
void appendShownTexts(GtkWidget* widget, std::vector<std::string>& lines) {
    // A widget is mapped only while its parent is, so stopping here drops the whole branch without
    // missing a drawn child.
    if (!gtk_widget_get_mapped(widget)) return;
    if (GTK_IS_LABEL(widget)) {
        const char* text = gtk_label_get_text(GTK_LABEL(widget));
        if (text && *text) lines.emplace_back(text);
        return;
    }
    if (GTK_IS_SWITCH(widget)) {
        lines.push_back(std::string("switch: ") + (gtk_switch_get_active(GTK_SWITCH(widget)) ? "on" : "off"));
        return;
    }
    // GtkText is the inner widget of GtkEntry and its relatives, so the walk reaches a field's
    // content by descending through them.
    if (GTK_IS_TEXT(widget)) {
        lines.push_back(std::string("field: ") + gtk_editable_get_text(GTK_EDITABLE(widget)));
        return;
    }
    // There is no return here, unlike the branches above: a check button's caption is a child
    // label. A ticked one gives "check: on", then its caption on the next line.
    if (GTK_IS_CHECK_BUTTON(widget)) {
        lines.push_back(std::string("check: ") + (gtk_check_button_get_active(GTK_CHECK_BUTTON(widget)) ? "on" : "off"));
    }
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
        appendShownTexts(child, lines);
    }
}

}  // namespace

// The icon is recorded as a render node, painted by cairo into memory, wrapped as a texture and
// encoded. A step that yields nothing ends in an empty string, which `writeScriptDump` takes as
// "no icon".
std::string windowIconPng(Gtk::Window& window) {
    GtkIconTheme* theme = gtk_icon_theme_get_for_display(gtk_widget_get_display(GTK_WIDGET(window.gobj())));
    const std::string name = appliedAppIconName();
    // The lookup below answers an unknown name with the theme's missing-image icon, so without
    // this test a placeholder would pass for the real one.
    if (!gtk_icon_theme_has_icon(theme, name.c_str())) return {};
    GtkIconPaintable* icon = gtk_icon_theme_lookup_icon(theme, name.c_str(), nullptr, kIconPixels, 1,
                                                        GTK_TEXT_DIR_NONE, static_cast<GtkIconLookupFlags>(0));
    if (!icon) return {};
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(GDK_PAINTABLE(icon), GDK_SNAPSHOT(snapshot), kIconPixels, kIconPixels);
    g_object_unref(icon);
    // This call consumes the snapshot, so it needs no unref of its own. It gives null when nothing
    // was drawn.
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    if (!node) return {};
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kIconPixels, kIconPixels);
    cairo_t* cr = cairo_create(surface);
    gsk_render_node_draw(node, cr);
    cairo_destroy(cr);
    gsk_render_node_unref(node);
    // Drawing may still be pending in cairo; the flush completes it before the pixels are read
    // directly.
    cairo_surface_flush(surface);
    // The row length is cairo's choice and may include padding. At 4 bytes a pixel a row takes at
    // least 1024 bytes, which makes at least 262144 for 256 rows.
    const int stride = cairo_image_surface_get_stride(surface);
    // `g_bytes_new` copies the pixels, which is why the surface can be destroyed right after.
    GBytes* pixels = g_bytes_new(cairo_image_surface_get_data(surface), static_cast<gsize>(stride) * kIconPixels);
    cairo_surface_destroy(surface);
    // cairo's ARGB32 is premultiplied, in native byte order.
    const auto format = G_BYTE_ORDER == G_LITTLE_ENDIAN ? GDK_MEMORY_B8G8R8A8_PREMULTIPLIED : GDK_MEMORY_A8R8G8B8_PREMULTIPLIED;
    GdkTexture* texture = gdk_memory_texture_new(kIconPixels, kIconPixels, format, pixels, static_cast<gsize>(stride));
    g_bytes_unref(pixels);
    GBytes* png = gdk_texture_save_to_png_bytes(texture);
    g_object_unref(texture);
    if (!png) return {};
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(png, &size));
    // Copied with its explicit size, since PNG data contains zero bytes, and before the unref
    // frees the source.
    std::string bytes(data, size);
    g_bytes_unref(png);
    return bytes;
}

SearchListView searchListView(Gtk::Window& window) {
    SearchListView view;
    // A window without our content, or content without a list, leaves `scroll` and `scrollTo`
    // unset; focus and activity are still filled in.
    MainWindow* content = MainWindow::of(window);
    ThreadListColumn* list = content ? content->listColumn() : nullptr;
    if (list) {
        ThreadTableView* table = &list->table();
        view.scroll = table->scroller().get_vadjustment()->get_value();
        // Used within the step that asked, while the list stands.
        view.scrollTo = [table](double y) { table->scroller().get_vadjustment()->set_value(y); };
    }
    if (Gtk::Widget* focus = rootFocus(&window)) view.focusType = G_OBJECT_TYPE_NAME(focus->gobj());
    view.isActiveWindow = window.is_active();
    return view;
}

// An empty vector and `nullopt` differ for the caller: the first is still passed on to be written
// as an empty text, the second writes nothing.
std::optional<std::vector<std::string>> scriptDumpLines(std::string_view kind, Gtk::Window& window, AppSession& session) {
    const auto request = dumpRequest(kind);
    switch (request.kind) {
        case DumpRequest::Kind::composer:
            return composerDumpLines(session);
        case DumpRequest::Kind::onboarding:
            return onboardingLines(session);
        case DumpRequest::Kind::labels:
            return labelDumpLines(session);
        case DumpRequest::Kind::accounts:
            return accountDumpLines(session);
        case DumpRequest::Kind::palette:
            return paletteDumpLines(session);
        case DumpRequest::Kind::todos: {
            // Without an inbox the answer is an empty list, not none, so the dump's file is still
            // asked for.
            if (const auto inbox = session.model.get()) return todoDumpLines(*inbox);
            return std::vector<std::string>{};
        }
        case DumpRequest::Kind::settings: {
            std::vector<std::string> lines = settingsDumpLines(session);
            // Then the window's own texts of the open settings, as drawn now.
            MainWindow* content = MainWindow::of(window);
            if (SettingsView* view = content ? content->settingsView() : nullptr) {
                // The separator appears only when the settings are open, so its absence tells a
                // reader that no drawn texts follow.
                lines.emplace_back("---");
                appendShownTexts(GTK_WIDGET(view->gobj()), lines);
            }
            return lines;
        }
        case DumpRequest::Kind::state: {
            DumpWindowFacts facts{.list = searchListView(window)};
            // A window that belongs to no application leaves the count at its default.
            if (const auto application = window.get_application()) facts.windowCount = application->get_windows().size();
            return stateDumpLines(session, facts);
        }
        case DumpRequest::Kind::jumps: {
            std::vector<std::string> lines;
            std::istringstream report(JumpTimer::shared().report());
            // Splitting drops the line ends, and a final one adds no empty line: "a\nb\n" gives
            // two lines.
            for (std::string line; std::getline(report, line);) lines.push_back(line);
            return lines;
        }
        // Both kinds are named instead of caught by a default, so the compiler can point out a
        // kind added later. They have no line form here.
        case DumpRequest::Kind::opens:
        case DumpRequest::Kind::icon:
            break;
    }
    return std::nullopt;
}

void writeScriptDump(std::string_view argument, Gtk::Window& window, AppSession* session) {
    const DumpRequest request = dumpRequest(argument);
    switch (request.kind) {
        case DumpRequest::Kind::composer:
        case DumpRequest::Kind::todos:
        case DumpRequest::Kind::onboarding:
        case DumpRequest::Kind::labels:
        case DumpRequest::Kind::accounts:
        case DumpRequest::Kind::palette:
        case DumpRequest::Kind::settings:
        case DumpRequest::Kind::state: {
            if (!session) return;
            // Checked before any lines are gathered, so a refused name costs no walk through the
            // session or the widgets.
            if (!request.fileName) {
                debugDriverLog().notice("A dump's name must be one plain file name; nothing was written");
                return;
            }
            if (const auto lines = scriptDumpLines(argument, window, *session)) writeLines(*lines, *request.fileName);
            return;
        }
        // The timer kinds need no session, so they come without the check the other cases start
        // with. The report goes out whole, not through `scriptDumpLines`.
        case DumpRequest::Kind::jumps:
            (void)writeDiagnosticsFile(JumpTimer::shared().report(), "velmo-jumps.txt");
            return;
        case DumpRequest::Kind::opens:
            (void)writeDiagnosticsFile(ThreadOpenTimer::shared().report(), "velmo-opens.txt");
            return;
        case DumpRequest::Kind::icon: {
            if (!session) return;
            // Drawn first because the text dump states whether there was an image. The text is
            // written either way, the PNG only when there are bytes and a diagnostics folder.
            const std::string png = windowIconPng(window);
            (void)writeDiagnosticsFile(iconDumpText(*session, !png.empty(), std::chrono::system_clock::now()),
                                       "velmo-icon.txt");
            if (!png.empty()) {
                if (const auto folder = diagnosticsFolder()) (void)writeDiagnosticsBytes(png, "velmo-icon.png", *folder);
            }
            return;
        }
    }
}

}  // namespace velmo
