#pragma once
// The question dictation asks once before it first records: a libadwaita message dialog over the
// main window, whose answer the microphone consent keeps in the defaults.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <functional>
#include <string_view>

#include <gtk/gtk.h>
#include <gtkmm/window.h>

namespace velmo {

struct MicrophoneConsentWording {
    MicrophoneConsentWording() = delete;

    static constexpr std::string_view heading = "Allow Velmo to use the microphone?";
    static constexpr std::string_view body = "Dictation runs on this computer. Your voice is never stored or sent anywhere.";
    static constexpr std::string_view allow = "Allow";
    static constexpr std::string_view deny = "Don't allow";
};

// Shows the dialog over `parent` (none: on its own) and calls `answered` once: true for Allow,
// false for Don't allow, Escape or a dialog closed without an answer. Main thread only. The dialog
// is GTK's own toplevel, with no C++ wrapper to outlive it.
GtkWindow* showMicrophoneConsent(Gtk::Window* parent, std::function<void(bool allowed)> answered);

// The ask of the microphone consent: from any thread, shows the dialog on `main` over the window
// `parent` gives at that moment and gives the user's answer.
[[nodiscard]] std::function<asio::awaitable<bool>()> microphoneConsentPrompt(asio::any_io_executor main,
                                                                             std::function<Gtk::Window*()> parent);

}  // namespace velmo
