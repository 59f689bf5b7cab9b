#pragma once
#include <gtkmm/droptarget.h>

#include <functional>
#include <memory>

#include "ui/trays/file_drop_delegate.hpp"

namespace Gtk {
class Widget;
}

namespace velmo {

class DropWellState;
class Feedback;

// Makes a widget a drop target for files (the desktop's file lists, and nothing else), handled
// by a `FileDropDelegate` over `well`: the well shows while files hover, and `perform` gets the
// local paths of an accepted drop. The toolkit does not tell how many files a drag carries before
// their list is read, so the well comes in counting one and is reworded as soon as the list
// arrives. The widget and the well outlive it. Main thread only.
class FileDrop {
public:
    FileDrop(Gtk::Widget& target, DropWellState& well, bool isEnabled, FileDropDelegate::Perform perform,
             std::shared_ptr<Feedback> feedback = nullptr);
    ~FileDrop();
    FileDrop(const FileDrop&) = delete;
    FileDrop& operator=(const FileDrop&) = delete;

    void setEnabled(bool isEnabled) noexcept { delegate_.setEnabled(isEnabled); }
    // Files dropped anywhere on the target are its own, before any drop target inside it (a text
    // view would take their list as text) sees them.
    void takeBeforeChildren();
    [[nodiscard]] FileDropDelegate& delegate() noexcept { return delegate_; }

private:
    void deliverRead();

    Gtk::Widget& target_;
    FileDropDelegate delegate_;
    Glib::RefPtr<Gtk::DropTarget> controller_;
    std::function<void(FileDropDelegate::Paths)> pendingRead_;
    gulong valueHandler_ = 0;
    // The toolkit ends a drop with a leave, which must not hide a well that refused it.
    bool dropped_ = false;
};

}  // namespace velmo
