/*
 * Turns GTK's snapshot warning into a description of the widget it names and that widget's
 * ancestors. The installed log writer passes a message to GLib's default writer, then hands a
 * warning's text to `unallocatedWidgetChain`, which parses the address out of it and walks up the
 * parents. The pointer comes from text alone, so the walk has to happen while the warning is being
 * logged.
 */
#include "app/debug/allocation_warnings.hpp"

#include <gtk/gtk.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace velmo {
namespace {

// GTK 4.8's words (gtk_widget_snapshot): "Trying to snapshot %s %p without a current allocation".
constexpr std::string_view kSnapshotWarning = "Trying to snapshot ";
constexpr std::string_view kWithoutAllocation = " without a current allocation";

// In "Trying to snapshot GtkLabel 0x55d0 without a current allocation" the part before the tail
// ends in 0x55d0, and 55d0 is read as hexadecimal. Text of any other shape gives null.
GtkWidget* namedWidget(std::string_view message) {
    if (!message.starts_with(kSnapshotWarning)) return nullptr;
    const auto end = message.find(kWithoutAllocation);
    if (end == std::string_view::npos) return nullptr;
    const std::string_view named = message.substr(0, end);
    const auto space = named.rfind(' ');
    if (space == std::string_view::npos || named.substr(space + 1).substr(0, 2) != "0x") return nullptr;
    const std::string_view digits = named.substr(space + 3);
    std::uintptr_t address = 0;
    // `from_chars` takes no 0x prefix and stops at the first character that is no hex digit: 55zz
    // would yield 0x55 with `rest` short of the end, so it is refused.
    const auto [rest, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), address, 16);
    if (failure != std::errc() || rest != digits.data() + digits.size() || address == 0) return nullptr;
    return reinterpret_cast<GtkWidget*>(address);
}

std::string describe(GtkWidget* widget) {
    std::string line = G_OBJECT_TYPE_NAME(widget);
    line += " ";
    line += gtk_widget_get_css_name(widget);
    char** classes = gtk_widget_get_css_classes(widget);
    for (char** each = classes; each != nullptr && *each != nullptr; ++each) (line += ".") += *each;
    g_strfreev(classes);
    line += " " + std::to_string(gtk_widget_get_width(widget)) + "x" + std::to_string(gtk_widget_get_height(widget));
    if (!gtk_widget_get_child_visible(widget)) line += " (child not visible)";
    if (GTK_IS_LABEL(widget)) (line += " \"") += std::string(gtk_label_get_text(GTK_LABEL(widget))) + "\"";
    return line;
}

// Unset, empty and "0" mean off; any other value, even "false", means on.
bool layoutDebugAsked() {
    const char* value = std::getenv("VELMO_DEBUG_LAYOUT");
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

}  // namespace

std::vector<std::string> unallocatedWidgetChain(std::string_view message) {
    GtkWidget* widget = namedWidget(message);
    if (widget == nullptr || !GTK_IS_WIDGET(widget)) return {};
    std::vector<std::string> lines;
    for (GtkWidget* each = widget; each != nullptr; each = gtk_widget_get_parent(each)) {
        // The indent grows with the lines already held: none for the widget, two spaces for its
        // parent, four for the next.
        lines.push_back(std::string(2 * lines.size(), ' ') + describe(each));
    }
    return lines;
}

void installAllocationWarningChains() {
    if (!layoutDebugAsked()) return;
    g_log_set_writer_func(
        +[](GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) -> GLogWriterOutput {
            // Written first, so the chain follows the warning it explains.
            const GLogWriterOutput written = g_log_writer_default(level, fields, count, nullptr);
            if ((level & G_LOG_LEVEL_WARNING) == 0) return written;
            for (gsize k = 0; k < count; ++k) {
                if (std::string_view(fields[k].key) != "MESSAGE" || fields[k].value == nullptr) continue;
                const auto* text = static_cast<const char*>(fields[k].value);
                // A negative length marks a null-terminated value; otherwise the length bounds the
                // text.
                const std::string_view message = fields[k].length < 0
                                                     ? std::string_view(text)
                                                     : std::string_view(text, static_cast<std::size_t>(fields[k].length));
                for (const std::string& line : unallocatedWidgetChain(message)) {
                    // Printed directly, since a GLib log call here would enter this writer again.
                    std::fprintf(stderr, "velmo: unallocated widget chain: %s\n", line.c_str());
                }
            }
            std::fflush(stderr);
            return written;
        },
        nullptr, nullptr);
}

}  // namespace velmo
