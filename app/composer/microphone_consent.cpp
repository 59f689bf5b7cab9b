/*
 * Asks a yes-or-no question in a dialog and turns the callback-style answer into an awaitable one.
 * The coroutine posts the dialog to the main executor and waits on a stream; the dialog's
 * response, or its destruction, feeds that stream once and finishes it. Anything but an explicit
 * Allow comes out as false.
 */
#include "app/composer/microphone_consent.hpp"

#include <adwaita.h>

#include <asio/post.hpp>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/async/async_stream.hpp"

namespace velmo {
namespace {

constexpr const char* kAllow = "allow";
constexpr const char* kDeny = "deny";

// The one answer of a dialog: the first of its response and its destruction.
struct Answer {
    // Empty once the answer has been given, which is what marks the question as settled.
    std::function<void(bool)> answered;
    void give(bool allowed) {
        // The function is taken out before it is called, so a second `give`, even one made from
        // inside the call, finds nothing to run.
        if (auto call = std::exchange(answered, nullptr)) call(allowed);
    }
};

}  // namespace

GtkWindow* showMicrophoneConsent(Gtk::Window* parent, std::function<void(bool allowed)> answered) {
    GtkWidget* made = adw_message_dialog_new(parent ? parent->gobj() : nullptr,
                                             std::string(MicrophoneConsentWording::heading).c_str(),
                                             std::string(MicrophoneConsentWording::body).c_str());
    AdwMessageDialog* dialog = ADW_MESSAGE_DIALOG(made);
    adw_message_dialog_add_responses(dialog, kDeny, std::string(MicrophoneConsentWording::deny).c_str(), kAllow,
                                     std::string(MicrophoneConsentWording::allow).c_str(), nullptr);
    adw_message_dialog_set_response_appearance(dialog, kAllow, ADW_RESPONSE_SUGGESTED);
    adw_message_dialog_set_default_response(dialog, kAllow);
    // Escape and the window's close are a "no": nothing records without a yes.
    adw_message_dialog_set_close_response(dialog, kDeny);
    gtk_window_set_modal(GTK_WINDOW(made), TRUE);
    // Owned by the signal connection: the closure's destroy notify below deletes it when the
    // dialog drops its handlers.
    auto* answer = new Answer{std::move(answered)};
    g_signal_connect_data(
        made, "response", G_CALLBACK(+[](AdwMessageDialog*, const char* response, gpointer data) {
            static_cast<Answer*>(data)->give(std::string_view(response) == kAllow);
        }),
        answer,
        +[](gpointer data, GClosure*) {
            auto* held = static_cast<Answer*>(data);
            // After Allow, `give(true)` has already emptied the answer and this call does nothing;
            // with no response before, it delivers the "no".
            held->give(false);
            delete held;
        },
        GConnectFlags{});
    gtk_window_present(GTK_WINDOW(made));
    return GTK_WINDOW(made);
}

std::function<asio::awaitable<bool>()> microphoneConsentPrompt(asio::any_io_executor main,
                                                               std::function<Gtk::Window*()> parent) {
    return [main = std::move(main), parent = std::move(parent)]() -> asio::awaitable<bool> {
        auto made = AsyncStream<bool>::make();
        AsyncStream<bool> answers = std::move(made.first);
        // GTK may be touched on the main thread only, so both the `parent` call and the dialog
        // wait for this post.
        asio::post(main, [answer = made.second, parent] {
            (void)showMicrophoneConsent(parent ? parent() : nullptr, [answer](bool allowed) {
                (void)answer.yield(allowed);
                answer.finish();
            });
        });
        const std::optional<bool> given = co_await answers.next();
        // A stream that ends without a value counts as a "no".
        co_return given.value_or(false);
    };
}

}  // namespace velmo
