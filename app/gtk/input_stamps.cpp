#include "app/gtk/input_stamps.hpp"

#include <gtkmm/eventcontrollerlegacy.h>
#include <gtkmm/window.h>

#include <utility>

#include "platform/process/process_times.hpp"

namespace velmo {
namespace {

std::optional<InputStamp::Kind> inputStampKind(GdkEventType type) {
    switch (type) {
        case GDK_BUTTON_PRESS:
            return InputStamp::Kind::mouseDown;
        case GDK_BUTTON_RELEASE:
            return InputStamp::Kind::mouseUp;
        case GDK_KEY_PRESS:
            return InputStamp::Kind::keyDown;
        case GDK_KEY_RELEASE:
            return InputStamp::Kind::other;
        case GDK_SCROLL:
            return InputStamp::Kind::scroll;
        default:
            // Motion and crossing events come in floods between a click and what it opens; they
            // are not what a user counts an open from, and must not hide the click.
            return std::nullopt;
    }
}

}  // namespace

void stampInput(Gtk::Window& window, std::function<void(InputStamp)> note) {
    auto controller = Gtk::EventControllerLegacy::create();
    controller->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    controller->signal_event().connect(
        [note = std::move(note)](const std::shared_ptr<const Gdk::Event>& event) {
            if (const auto kind = inputStampKind(static_cast<GdkEventType>(event->get_event_type()))) {
                note(InputStamp{*kind, monotonicSeconds()});
            }
            return false;
        },
        false);
    window.add_controller(controller);
}

}  // namespace velmo
