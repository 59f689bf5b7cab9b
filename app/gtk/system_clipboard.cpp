#include "app/gtk/system_clipboard.hpp"

#include <gdk/gdk.h>

#include <string>

namespace velmo {
namespace {

// The copied text rides on the content provider, so a later clearing can tell whether what the
// clipboard offers is still that copy, whichever SystemClipboard made it.
constexpr const char* kCopiedTextKey = "velmo-copied-text";

GdkClipboard* desktopClipboard() {
    GdkDisplay* display = gdk_display_get_default();
    return display == nullptr ? nullptr : gdk_display_get_clipboard(display);
}

}  // namespace

void SystemClipboard::setContent(std::string_view text, std::vector<ClipboardItem> items) {
    GdkClipboard* clipboard = desktopClipboard();
    if (clipboard == nullptr) return;
    const std::string copied(text);
    std::vector<GdkContentProvider*> providers;
    providers.reserve(items.size() + 1);
    providers.push_back(gdk_content_provider_new_typed(G_TYPE_STRING, copied.c_str()));
    for (const auto& item : items) {
        GBytes* bytes = g_bytes_new(item.data.data(), item.data.size());
        providers.push_back(gdk_content_provider_new_for_bytes(item.type.c_str(), bytes));
        g_bytes_unref(bytes);
    }
    // The union takes the providers; setting it replaces every format the clipboard offered.
    GdkContentProvider* content = gdk_content_provider_new_union(providers.data(), providers.size());
    g_object_set_data_full(G_OBJECT(content), kCopiedTextKey, g_strdup(copied.c_str()), g_free);
    gdk_clipboard_set_content(clipboard, content);
    g_object_unref(content);
}

bool SystemClipboard::clearIfHolding(std::string_view text) {
    GdkClipboard* clipboard = desktopClipboard();
    if (clipboard == nullptr) return false;
    // None unless this process owns the clipboard.
    GdkContentProvider* content = gdk_clipboard_get_content(clipboard);
    if (content == nullptr) return false;
    const auto* copied = static_cast<const char*>(g_object_get_data(G_OBJECT(content), kCopiedTextKey));
    if (copied == nullptr || std::string_view(copied) != text) return false;
    gdk_clipboard_set_content(clipboard, nullptr);
    return true;
}

}  // namespace velmo
