#pragma once
#include <glibmm/refptr.h>
#include <gtkmm/widget.h>

#include <functional>
#include <memory>

#include "app/design/hint_label_view.hpp"
#include "ui/design/inline_hint.hpp"

namespace Gtk {
class EventControllerFocus;
class EventControllerMotion;
}

namespace velmo {

class HoverHintHost;

// Wraps a control and shows a shortcut hint just above or below it while the pointer is over it
// or it holds keyboard focus, or always when forced. The label hangs outside the control, is
// never kept inside the window, never takes the pointer and never animates. While the control is
// shown inside a window's `HoverHintHost` the label is drawn by that host, above every later
// sibling of the control; without a host it is drawn by the source itself.
class InlineHintSource : public Gtk::Widget {
public:
    // Tracks pointer and focus; `onHover` runs on every pointer entry, shown or not.
    InlineHintSource(Gtk::Widget& content, InlineHintLabel label, InlineHintEdge edge, bool isForced, bool isEnabled,
                     std::function<void()> onHover = {});
    // Driven by the caller through `setShown`, without pointer or focus tracking.
    InlineHintSource(Gtk::Widget& content, InlineHintEdge edge);
    ~InlineHintSource() override;
    InlineHintSource(const InlineHintSource&) = delete;
    InlineHintSource& operator=(const InlineHintSource&) = delete;

    void setForced(bool isForced);
    void setEnabled(bool isEnabled);
    // A shown label changes at once.
    void setLabel(InlineHintLabel label);
    // The caller-driven form: `label` is called only while shown.
    void setShown(bool isShown, const std::function<InlineHintLabel()>& label);

    [[nodiscard]] bool isShown() const noexcept { return label_ != nullptr; }
    [[nodiscard]] bool isEnabled() const noexcept { return isEnabled_; }
    [[nodiscard]] HintLabelView* labelView() const noexcept { return label_.get(); }
    [[nodiscard]] InlineHintEdge edge() const noexcept { return edge_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void on_map() override;
    void on_unmap() override;

private:
    friend class HoverHintHost;
    void update();
    void show(bool isShown, const std::function<InlineHintLabel()>& label);
    // Hands the label to the window's host while shown in one, else keeps it here.
    void placeLabel();
    void leaveHost();

    Gtk::Widget& content_;
    InlineHintLabel text_;
    InlineHintEdge edge_;
    bool isForced_ = false;
    bool isEnabled_ = true;
    bool isHovered_ = false;
    bool isFocused_ = false;
    std::function<void()> onHover_;
    Glib::RefPtr<Gtk::EventControllerMotion> motion_;
    Glib::RefPtr<Gtk::EventControllerFocus> focus_;
    std::unique_ptr<HintLabelView> label_;
    HoverHintHost* host_ = nullptr;
};

}  // namespace velmo
