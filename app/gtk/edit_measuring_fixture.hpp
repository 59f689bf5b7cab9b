#pragma once
#include <gtk/gtk.h>
#include <gtkmm/textview.h>

#include <string>

#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"

namespace velmo {

// Paragraphs that each wrap onto more than one line in an editor a few hundred points wide.
inline std::string wrappingParagraphs(int count) {
    std::string paragraph;
    for (int sentence = 0; sentence < 6; ++sentence) paragraph += "Thursday works for me. ";
    std::string text;
    for (int each = 0; each < count; ++each) text += paragraph + "\n";
    return text;
}

// What edits of a scrolling text view made inside frames did.
struct EditsInsideFrames {
    int changesWhileDrawing = 0;  // of the view's vertical scroll limits, after a frame's layout
    int complaints = 0;           // GTK's warnings and criticals
};

// Makes three edits that change the height of a view holding wrappingParagraphs, each from a frame's
// update phase (as a key typed while a frame is due is handled inside it), and waits for the frames
// after each. The pointer rests on the view, so that its overlay scroll bar is drawn in each frame.
inline EditsInsideFrames editInsideFrames(Gtk::TextView& view) {
    EditsInsideFrames result;
    GtkWidget* widget = GTK_WIDGET(view.gobj());
    if (!pointAtCentre(view) || !waitForPaintedFrames(widget, 3)) {
        ADD_FAILURE() << "the view was not drawn with the pointer on it";
        return result;
    }
    // The window's own layout handler runs first: after it, the frame only draws.
    struct Watch {
        GdkFrameClock* clock;
        GtkAdjustment* scroll;
        EditsInsideFrames* result;
        bool drawing = false;
        gulong handlers[4]{};
        ~Watch() {
            g_signal_handler_disconnect(clock, handlers[0]);
            g_signal_handler_disconnect(clock, handlers[1]);
            g_signal_handler_disconnect(scroll, handlers[2]);
            g_signal_handler_disconnect(scroll, handlers[3]);
        }
    } watch{gtk_widget_get_frame_clock(widget), gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(widget)), &result};
    const auto drawing = +[](Watch* w) { w->drawing = true; };
    const auto drawn = +[](Watch* w) { w->drawing = false; };
    const auto changed = +[](Watch* w) { w->result->changesWhileDrawing += w->drawing ? 1 : 0; };
    watch.handlers[0] = g_signal_connect_swapped(watch.clock, "layout", G_CALLBACK(drawing), &watch);
    watch.handlers[1] = g_signal_connect_swapped(watch.clock, "after-paint", G_CALLBACK(drawn), &watch);
    watch.handlers[2] = g_signal_connect_swapped(watch.scroll, "changed", G_CALLBACK(changed), &watch);
    watch.handlers[3] = g_signal_connect_swapped(watch.scroll, "value-changed", G_CALLBACK(changed), &watch);
    ToolkitComplaints complaints;

    using Edit = void (*)(GtkTextBuffer*);
    const Edit edits[] = {
        // Most of the first paragraph typed over: it is a line or more shorter.
        [](GtkTextBuffer* buffer) {
            GtkTextIter start, end;
            gtk_text_buffer_get_iter_at_offset(buffer, &start, 0);
            gtk_text_buffer_get_iter_at_offset(buffer, &end, 100);
            gtk_text_buffer_select_range(buffer, &start, &end);
            gtk_text_buffer_delete_selection(buffer, TRUE, TRUE);
            gtk_text_buffer_insert_interactive_at_cursor(buffer, "u", -1, TRUE);
        },
        // A paragraph pasted at the caret.
        [](GtkTextBuffer* buffer) {
            gtk_text_buffer_insert_interactive_at_cursor(
                buffer, "and the samples can wait until the week after next, as the printer is away\n", -1, TRUE);
        },
        // The second paragraph deleted.
        [](GtkTextBuffer* buffer) {
            GtkTextIter start, end;
            gtk_text_buffer_get_iter_at_line(buffer, &start, 1);
            gtk_text_buffer_get_iter_at_line(buffer, &end, 2);
            gtk_text_buffer_delete_interactive(buffer, &start, &end, TRUE);
        },
    };
    for (const Edit edit : edits) {
        struct Pending {
            Edit edit;
            bool done = false;
        } pending{edit};
        gtk_widget_add_tick_callback(
            widget,
            +[](GtkWidget* edited, GdkFrameClock*, gpointer data) -> gboolean {
                auto* each = static_cast<Pending*>(data);
                each->edit(gtk_text_view_get_buffer(GTK_TEXT_VIEW(edited)));
                each->done = true;
                return G_SOURCE_REMOVE;
            },
            &pending, nullptr);
        if (!iterateMainLoopUntil([&] { return pending.done; }) || !waitForPaintedFrames(widget, 2)) {
            ADD_FAILURE() << "no frame made the edit or drew it";
            break;
        }
    }
    result.complaints = complaints.count();
    return result;
}

}  // namespace velmo
