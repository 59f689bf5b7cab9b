/*
 * Turns GDK's asynchronous clipboard reads into plain calls for tests: each starts a read, runs
 * the main loop until a callback marks the local Read as done, and returns what was stored there.
 * An empty optional stands for a failed read as well as for a wait that ended without an answer.
 */
#pragma once
// Test fixture: what the desktop's clipboard holds, read through GDK as another program's paste
// would ask for it.
#include <gdk/gdk.h>
#include <gio/gio.h>

#include <optional>
#include <string>

#include "app/gtk/main_loop_fixture.hpp"

namespace velmo {

inline GdkClipboard* desktopClipboard() { return gdk_display_get_clipboard(gdk_display_get_default()); }

// What the desktop's clipboard holds as text, read the way another program's paste would ask.
inline std::optional<std::string> desktopText() {
    struct Read {
        bool done = false;
        std::optional<std::string> text;
    } read;
    gdk_clipboard_read_text_async(
        desktopClipboard(), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* state = static_cast<Read*>(data);
            char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr);
            // Null leaves the optional empty, which a caller can tell from an empty string. The
            // text is copied because the finish call hands over a string that has to be freed.
            if (text != nullptr) state->text = text;
            g_free(text);
            state->done = true;
        },
        &read);
    if (!iterateMainLoopUntil([&] { return read.done; })) return std::nullopt;
    return read.text;
}

// The bytes the desktop's clipboard offers under one type; none when it offers nothing there.
inline std::optional<std::string> desktopBytes(const std::string& type) {
    struct Read {
        bool done = false;
        std::optional<std::string> bytes;
        GOutputStream* sink = g_memory_output_stream_new_resizable();
    } read;
    // GDK takes a list of types ended by a null; with a single entry no other format can be
    // delivered instead.
    const char* types[] = {type.c_str(), nullptr};
    gdk_clipboard_read_async(
        desktopClipboard(), types, G_PRIORITY_DEFAULT, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* state = static_cast<Read*>(data);
            GInputStream* stream = gdk_clipboard_read_finish(GDK_CLIPBOARD(source), result, nullptr, nullptr);
            if (stream == nullptr) {
                // Marked done here too, or the wait would go on for a splice that was never
                // started.
                state->done = true;
                return;
            }
            g_output_stream_splice_async(
                state->sink, stream,
                static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE |
                                                      G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
                G_PRIORITY_DEFAULT, nullptr,
                [](GObject* sink, GAsyncResult* spliced, gpointer data) {
                    auto* state = static_cast<Read*>(data);
                    if (g_output_stream_splice_finish(G_OUTPUT_STREAM(sink), spliced, nullptr) >= 0) {
                        auto* memory = G_MEMORY_OUTPUT_STREAM(sink);
                        // Built with an explicit length, so zero bytes inside the data are kept.
                        state->bytes = std::string(static_cast<const char*>(g_memory_output_stream_get_data(memory)),
                                                   g_memory_output_stream_get_data_size(memory));
                    }
                    state->done = true;
                },
                state);
            g_object_unref(stream);
        },
        &read);
    const bool done = iterateMainLoopUntil([&] { return read.done; });
    // The callback copied the bytes out, so the sink can go before they are returned.
    g_object_unref(read.sink);
    if (!done) return std::nullopt;
    return read.bytes;
}

}  // namespace velmo
