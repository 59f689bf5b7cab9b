#pragma once
#include <gdkmm/contentprovider.h>
#include <gdkmm/device.h>
#include <gtkmm/droptarget.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/design/geometry.hpp"
#include "ui/observation/observer_list.hpp"
#include "ui/threadlist/thread_drag.hpp"

namespace velmo {

class InboxModel;

// The type a thread drag offers: a value of it names nothing (the threads stay in
// `draggedThreads()`), and it has no text or file form, so no other program can take it and no
// other program's drop is one.
[[nodiscard]] GType threadDragType();

// The drag card is drawn this far up and left of the pointer.
inline constexpr double kThreadDragImageOffset = 12;

// What a thread drag offers: only the in-process type.
[[nodiscard]] Glib::RefPtr<Gdk::ContentProvider> threadDragContent();

// Starts a drag of the threads of `row` from `widget`, pressed at `start` (the widget's
// coordinates) with `device`; the card stands 12 points up and left of the pointer. The drag's
// threads are cleared when it ends, dropped or cancelled. False when the row gives no threads or
// the widget has no surface.
bool beginThreadDragSession(Gtk::Widget& widget, Point start, const Glib::RefPtr<Gdk::Device>& device,
                            const InboxModel& model, ThreadListLayout::Row row);

// A sidebar row as a drop place for threads (only a space row takes them): lights the row up at
// once while a thread drag is over it or while the sidebar's shown drop target names it, plays the
// threshold sound as a drag comes in, and adds the threads to the space on a drop. Main thread only.
class ThreadDropController {
public:
    using Highlight = std::function<void(bool highlighted)>;

    ThreadDropController(Gtk::Widget& row, std::optional<std::string> spaceID, std::weak_ptr<InboxModel> model,
                         Highlight highlight);
    ~ThreadDropController();
    ThreadDropController(const ThreadDropController&) = delete;
    ThreadDropController& operator=(const ThreadDropController&) = delete;

    [[nodiscard]] const ThreadDropTarget& target() const noexcept { return target_; }
    // The drop target on the row; none for a row that is no space.
    [[nodiscard]] const Glib::RefPtr<Gtk::DropTarget>& dropTarget() const noexcept { return drop_; }

private:
    void show();

    Gtk::Widget& row_;
    ThreadDropTarget target_;
    Highlight highlight_;
    Glib::RefPtr<Gtk::DropTarget> drop_;
    std::optional<bool> shown_;
    Subscription shownTarget_;
};

}  // namespace velmo
