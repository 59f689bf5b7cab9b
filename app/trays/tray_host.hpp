#pragma once
#include <gtkmm/widget.h>
#include <sigc++/connection.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/gtk/idle_release.hpp"
#include "app/trays/tray_layer.hpp"
#include "ui/design/geometry.hpp"
#include "ui/observation/observable.hpp"
#include "ui/triage/inbox_tray.hpp"

namespace Gtk {
class GestureClick;
}

namespace velmo {

class FrameAnimator;
class InboxModel;

// A tray view that grows with the room left under its trigger is told that room at every layout,
// before it is measured.
class TrayRoomReader {
public:
    virtual ~TrayRoomReader() = default;
    virtual void setRoomBelow(double room) = 0;
};

// The view of an open tray, made afresh each time a tray opens; none where the tray has no view.
using TrayContentMaker = std::function<std::unique_ptr<Gtk::Widget>(const std::shared_ptr<InboxModel>&, const InboxTray&)>;
// The views of the trays built so far: the remove-space tray, the icon, sender and account
// choosers, the triage trays (snooze, add to a space, failures) and the space editor; the others
// draw nothing yet.
[[nodiscard]] std::unique_ptr<Gtk::Widget> makeTrayContent(const std::shared_ptr<InboxModel>& model, const InboxTray& tray);

// The layer over a window's content where the inbox model's open tray is drawn: beside its
// trigger (or the rows it was opened for), the to-do tray on its canvas. While a tray is drawn the
// whole layer catches the pointer: a press beside the tray closes it and never reaches the content.
// With no tray drawn (none open, or one without a trigger) the layer takes nothing and clicks reach
// the content. It rebuilds the tray's view only when the model's open tray changes (the tray value
// is its identity), places it again at every layout, writes its frame in window coordinates to the
// model's `trayFrame`, and moves the keyboard focus into it when it appears. An opening tray fades
// in growing from its anchor; a closing one fades out over 0.15 s; switching trays replaces the
// panel at once. Main thread only.
class TrayHost : public TrayLayer {
public:
    TrayHost(std::shared_ptr<InboxModel> model, TrayContentMaker makeContent = makeTrayContent);
    ~TrayHost() override;
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    // Where the triggers and the canvas are looked for: the content under the layer. It stays the
    // caller's and must outlive the host or be taken away first.
    void setContent(Gtk::Widget* content);

    // The view of the open tray; none when no tray is open or it has no view.
    [[nodiscard]] Gtk::Widget* trayView() const noexcept;
    // Whether the open tray is drawn: it has a view and a place.
    [[nodiscard]] bool isShowingTray() const noexcept;
    // How many tray views were made.
    [[nodiscard]] int contentBuilds() const noexcept { return builds_; }
    // The closing tray's view while it fades out; none otherwise.
    [[nodiscard]] Gtk::Widget* leavingView() const noexcept;

protected:
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
    [[nodiscard]] bool needsPlacing() const override;

private:
    struct Shown;

    void trayChanged();
    // The rectangle the open tray is placed by, in the layer's coordinates; none without one.
    [[nodiscard]] std::optional<Rect> placementSource() const;
    void place(Shown& shown, int width, int height);
    void drawShown(const Shown& shown, const Glib::RefPtr<Gtk::Snapshot>& snapshot, bool leaving);
    void retire(std::unique_ptr<Shown> shown);
    void focusTray();
    void restoreFocus(Shown& closing);

    std::shared_ptr<InboxModel> model_;
    TrayContentMaker makeContent_;
    Gtk::Widget* content_ = nullptr;
    std::unique_ptr<Shown> shown_;
    std::unique_ptr<Shown> leaving_;
    IdleRelease<Shown> retired_;
    Glib::RefPtr<Gtk::GestureClick> catcher_;
    std::vector<Subscription> subscriptions_;
    sigc::connection focusing_;
    int builds_ = 0;
};

}  // namespace velmo
