#include "app/threadlist/thread_table_gestures.hpp"

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>

#include <glibmm/main.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/gesturedrag.h>
#include <gtkmm/shortcut.h>
#include <gtkmm/shortcutaction.h>
#include <gtkmm/shortcutcontroller.h>
#include <gtkmm/shortcuttrigger.h>
#include <gtkmm/window.h>

#include "app/gtk/frame_animator.hpp"
#include "app/threadlist/thread_table_swipes.hpp"
#include "app/threadlist/thread_table_view.hpp"

namespace velmo {

namespace {

// A point of the list widget in the list's document coordinates.
Point documentPoint(ThreadTableView& view, double x, double y) {
    return {x, y + view.scroller().get_vadjustment()->get_value()};
}

bool isWindowActive(ThreadTableView& view) {
    const auto* window = dynamic_cast<const Gtk::Window*>(view.list().get_root());
    return window != nullptr && window->is_active();
}

ThreadTableController::PointerModifiers pointerModifiers(Gtk::EventController& controller) {
    const auto state = controller.get_current_event_state();
    return {.shift = (state & Gdk::ModifierType::SHIFT_MASK) == Gdk::ModifierType::SHIFT_MASK,
            .ctrl = (state & Gdk::ModifierType::CONTROL_MASK) == Gdk::ModifierType::CONTROL_MASK};
}

// A press first ends what an earlier swipe left on its row.
void clearSwipeLeftovers(ThreadTableView& view, Point point) {
    if (const auto row = view.controller().rowAtHeight(point.y)) view.swipes().controller().clearLeftovers(*row);
}

}  // namespace

void attachThreadTableGestures(ThreadTableView& view) {
    Gtk::ListView& list = view.list();

    // Hover follows the pointer only while the window is the active one.
    auto motion = Gtk::EventControllerMotion::create();
    const auto hover = [&view](double x, double y) {
        if (!isWindowActive(view)) return;
        const Point point = documentPoint(view, x, y);
        view.notePointer(point);
        view.controller().updateHover(point, true);
    };
    const auto leave = [&view] {
        view.notePointer(std::nullopt);
        view.controller().setHoveredRow(std::nullopt, true);
    };
    // Entering and leaving reach the list inside GTK's walk over the old and new pointer targets'
    // ancestors, which it goes on walking afterwards: a hover there that re-hosts a section header
    // (moved to another row, or the floating one replaced after its section was archived) cut that
    // walk off and GTK crashed at the next pointer move. They act on the loop's next idle turn.
    auto crossing = std::make_shared<sigc::connection>();
    const auto later = [&view, crossing](std::function<void()> change) {
        crossing->disconnect();
        *crossing = Glib::signal_idle().connect(sigc::track_object(
            [change = std::move(change)] {
                change();
                return false;
            },
            view));
    };
    motion->signal_enter().connect([later, hover](double x, double y) { later([hover, x, y] { hover(x, y); }); });
    motion->signal_motion().connect([crossing, hover](double x, double y) {
        crossing->disconnect();
        hover(x, y);
    });
    motion->signal_leave().connect([later, leave] { later(leave); });
    list.add_controller(motion);

    // The primary button: taken before the list's rows see it, so the list never selects, extends
    // or rubber-bands by itself.
    auto press = Gtk::GestureClick::create();
    press->set_button(GDK_BUTTON_PRIMARY);
    press->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    auto drag = Gtk::GestureDrag::create();
    drag->set_button(GDK_BUTTON_PRIMARY);
    drag->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    drag->group(press);
    Gtk::GestureClick* pressing = press.get();
    press->signal_pressed().connect([&view, pressing](int count, double x, double y) {
        const Point point = documentPoint(view, x, y);
        clearSwipeLeftovers(view, point);
        // A section header row is its stack header's own: its fold and archive buttons take the press.
        const auto row = view.controller().rowAtHeight(point.y);
        if (row && view.controller().isSectionHeaderRow(*row)) {
            pressing->set_state(Gtk::EventSequenceState::DENIED);
            return;
        }
        pressing->set_state(Gtk::EventSequenceState::CLAIMED);
        const auto modifiers = pointerModifiers(*pressing);
        withoutAnimation([&view, point, modifiers, count] { view.controller().press(point, modifiers, count); });
    });
    // The click's own "stopped" is no end of the press: it comes once the double-click time has
    // passed, and a row pressed and held still before it is moved must still drag.
    press->signal_released().connect([&view](int, double, double) { view.controller().release(); });
    Gtk::GestureDrag* dragging = drag.get();
    drag->signal_drag_update().connect([&view, dragging](double dx, double dy) {
        double startX = 0;
        double startY = 0;
        if (!dragging->get_start_point(startX, startY)) return;
        const auto started = view.controller().dragTo(documentPoint(view, startX + dx, startY + dy));
        if (started) view.startThreadDrag(*started, dragging->get_device());
    });
    drag->signal_drag_end().connect([&view](double, double) { view.controller().release(); });
    drag->signal_cancel().connect([&view](Gdk::EventSequence*) { view.controller().release(); });
    list.add_controller(press);
    list.add_controller(drag);

    // The secondary button asks for the row's menu; the row is not selected.
    auto secondary = Gtk::GestureClick::create();
    secondary->set_button(GDK_BUTTON_SECONDARY);
    secondary->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    Gtk::GestureClick* asking = secondary.get();
    secondary->signal_pressed().connect([&view, asking](int, double x, double y) {
        asking->set_state(Gtk::EventSequenceState::CLAIMED);
        clearSwipeLeftovers(view, documentPoint(view, x, y));
        (void)view.controller().secondaryPress(documentPoint(view, x, y));
    });
    list.add_controller(secondary);

    // The Menu key and Shift+F10 open the selection's menu under its row.
    auto keys = Gtk::ShortcutController::create();
    const auto menuForSelection = Gtk::CallbackAction::create([&view](Gtk::Widget&, const Glib::VariantBase&) {
        view.controller().showContextMenuForSelection();
        return true;
    });
    keys->add_shortcut(Gtk::Shortcut::create(Gtk::KeyvalTrigger::create(GDK_KEY_Menu), menuForSelection));
    keys->add_shortcut(Gtk::Shortcut::create(
        Gtk::KeyvalTrigger::create(GDK_KEY_F10, Gdk::ModifierType::SHIFT_MASK), menuForSelection));
    list.add_controller(keys);
}

}  // namespace velmo
