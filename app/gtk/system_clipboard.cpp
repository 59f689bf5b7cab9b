#include "app/gtk/system_clipboard.hpp"

#include <X11/Xlib.h>
#include <gdk/gdk.h>
#include <gdk/x11/gdkx.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace velmo {
namespace {

// The copied text rides on the content provider, so a later clearing can tell whether what the
// clipboard offers is still that copy, whichever SystemClipboard made it.
constexpr const char* kCopiedTextKey = "velmo-copied-text";

// Items whose type is no MIME type ("x-kde-passwordManagerHint"), by type, ride on the content
// provider too: GDK lists them among the X targets but refuses to convert them, so they are
// handed out here.
constexpr const char* kBareTargetsKey = "velmo-bare-targets";
using BareTargets = std::map<std::string, std::string, std::less<>>;

GdkClipboard* systemDisplayClipboard() {
    GdkDisplay* display = gdk_display_get_default();
    return display == nullptr ? nullptr : gdk_display_get_clipboard(display);
}

bool isMimeType(std::string_view type) { return type.find('/') != std::string_view::npos; }

// GDK's own clipboard handler, kept from answering one request this hook answered; it is let go
// at the next X event, before any handler sees that one.
struct SilencedClipboardHandler {
    GdkDisplay* display = nullptr;
    gulong id = 0;
};
SilencedClipboardHandler silencedClipboardHandler;

void releaseClipboardHandler() {
    if (silencedClipboardHandler.id == 0) return;
    g_signal_handler_unblock(silencedClipboardHandler.display, silencedClipboardHandler.id);
    silencedClipboardHandler = {};
}

// Answers a request for a bare target of the clipboard this process owns: the bytes go into the
// requestor's property, typed as the target, as X's selection convention asks.
bool answerBareTarget(GdkDisplay* display, const XSelectionRequestEvent& request) {
    if (request.selection != gdk_x11_get_xatom_by_name_for_display(display, "CLIPBOARD")) return false;
    GdkContentProvider* content = gdk_clipboard_get_content(gdk_display_get_clipboard(display));
    if (content == nullptr) return false;
    const auto* targets = static_cast<const BareTargets*>(g_object_get_data(G_OBJECT(content), kBareTargetsKey));
    if (targets == nullptr) return false;
    const auto found = targets->find(std::string_view(gdk_x11_get_xatom_name_for_display(display, request.target)));
    if (found == targets->end()) return false;

    // A requestor from before the property field was used names none: the target stands in.
    const Atom property = request.property != None ? request.property : request.target;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = request.display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = property;
    reply.xselection.time = request.time;
    // The requestor may be gone already; its errors are no concern of ours.
    gdk_x11_display_error_trap_push(display);
    const std::string& bytes = found->second;
    XChangeProperty(request.display, request.requestor, property, request.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    XSendEvent(request.display, request.requestor, False, NoEventMask, &reply);
    gdk_x11_display_error_trap_pop_ignored(display);
    return true;
}

// Runs for every X event before the display's handlers do, GDK's clipboard among them.
gboolean serveBareTargets(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count < 2) return TRUE;
    auto* display = GDK_DISPLAY(g_value_get_object(&values[0]));
    releaseClipboardHandler();
    const auto* event = static_cast<const XEvent*>(g_value_get_pointer(&values[1]));
    if (event == nullptr || event->type != SelectionRequest) return TRUE;
    if (!answerBareTarget(display, event->xselectionrequest)) return TRUE;
    // Left alone, GDK would answer the same request with a refusal.
    const guint signal = g_signal_lookup("xevent", GDK_TYPE_X11_DISPLAY);
    GdkClipboard* clipboard = gdk_display_get_clipboard(display);
    const gulong handler = g_signal_handler_find(
        display, static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA), signal, 0, nullptr, nullptr,
        clipboard);
    if (handler == 0) return TRUE;
    g_signal_handler_block(display, handler);
    silencedClipboardHandler = {display, handler};
    return TRUE;
}

void serveBareTargetsOn(GdkDisplay* display) {
    if (!GDK_IS_X11_DISPLAY(display)) return;
    static const gulong hook = g_signal_add_emission_hook(g_signal_lookup("xevent", GDK_TYPE_X11_DISPLAY), 0,
                                                          serveBareTargets, nullptr, nullptr);
    (void)hook;
}

}  // namespace

void SystemClipboard::setContent(std::string_view text, std::vector<ClipboardItem> items) {
    GdkClipboard* clipboard = systemDisplayClipboard();
    if (clipboard == nullptr) return;
    const std::string copied(text);
    std::vector<GdkContentProvider*> providers;
    providers.reserve(items.size() + 1);
    providers.push_back(gdk_content_provider_new_typed(G_TYPE_STRING, copied.c_str()));
    auto bare = std::make_unique<BareTargets>();
    for (const auto& item : items) {
        GBytes* bytes = g_bytes_new(item.data.data(), item.data.size());
        providers.push_back(gdk_content_provider_new_for_bytes(item.type.c_str(), bytes));
        g_bytes_unref(bytes);
        if (!isMimeType(item.type)) bare->insert_or_assign(item.type, item.data);
    }
    // The union takes the providers; setting it replaces every format the clipboard offered.
    GdkContentProvider* content = gdk_content_provider_new_union(providers.data(), providers.size());
    g_object_set_data_full(G_OBJECT(content), kCopiedTextKey, g_strdup(copied.c_str()), g_free);
    if (!bare->empty()) {
        serveBareTargetsOn(gdk_clipboard_get_display(clipboard));
        g_object_set_data_full(G_OBJECT(content), kBareTargetsKey, bare.release(),
                               [](gpointer targets) { delete static_cast<BareTargets*>(targets); });
    }
    gdk_clipboard_set_content(clipboard, content);
    g_object_unref(content);
}

bool SystemClipboard::clearIfHolding(std::string_view text) {
    GdkClipboard* clipboard = systemDisplayClipboard();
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
