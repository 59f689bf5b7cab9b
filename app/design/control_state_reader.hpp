#pragma once
#include <glibmm/refptr.h>
#include <sigc++/connection.h>

#include <functional>
#include <optional>

#include "ui/design/control_state.hpp"

namespace Gtk {
class EventControllerMotion;
class Widget;
}

namespace velmo {

class ControlSurface;

// Lets a widget deep inside a control follow the enclosing surface's state; outside any surface
// it sees a control at rest and enabled. `content` is called at once and on every change, with the
// animation the looks move by (none: at once). Follows the widget when it moves to another
// surface. Main thread only.
class ControlStateReader {
public:
    using Content = std::function<void(const ControlState&, const std::optional<Animation>&)>;

    ControlStateReader(Gtk::Widget& widget, Content content);
    ~ControlStateReader();
    ControlStateReader(const ControlStateReader&) = delete;
    ControlStateReader& operator=(const ControlStateReader&) = delete;

    [[nodiscard]] ControlState state() const;

private:
    void attach();
    void connectTo(ControlSurface* surface);

    Gtk::Widget& widget_;
    Content content_;
    ControlSurface* surface_ = nullptr;
    sigc::connection stateChanged_;
    sigc::connection parentChanged_;
    sigc::connection mapped_;
};

// Gives a widget a plain hover flag: the pointer is over it and it is enabled, so a disabled
// subtree reports no hover. Turning true shows at once, turning false fades out. Main thread only.
class HoverReader {
public:
    using Content = std::function<void(bool hovered, const std::optional<Animation>&)>;

    HoverReader(Gtk::Widget& widget, Content content);
    ~HoverReader();
    HoverReader(const HoverReader&) = delete;
    HoverReader& operator=(const HoverReader&) = delete;

    [[nodiscard]] bool isHovered() const;

private:
    void update();

    Gtk::Widget& widget_;
    Content content_;
    bool pointerInside_ = false;
    bool shown_ = false;
    Glib::RefPtr<Gtk::EventControllerMotion> motion_;
    sigc::connection stateFlags_;
};

}  // namespace velmo
