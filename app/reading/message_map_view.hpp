#pragma once
#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <memory>
#include <utility>
#include <optional>
#include <vector>

#include "ui/observation/observable.hpp"
#include "ui/reading/message_map_layout.hpp"
#include "ui/reading/thread_wording.hpp"

namespace Gtk {
class EventControllerMotion;
class GestureClick;
}

namespace velmo {

class ThreadPaneModel;

// The message map's floating label: the title in monospaced digits over the detail (left out when
// empty), on a small raised card at most 280 points wide. Neither heard nor touched.
class MapLabel : public Gtk::Widget {
public:
    static constexpr double kMaximumWidth = 280;
    static constexpr double kRadius = 8;
    static constexpr int kPaddingX = 8;
    static constexpr int kPaddingY = 4;

    explicit MapLabel(ThreadWording::MapLine text = {});
    ~MapLabel() override;
    MapLabel(const MapLabel&) = delete;
    MapLabel& operator=(const MapLabel&) = delete;

    void setText(const ThreadWording::MapLine& text);
    [[nodiscard]] const ThreadWording::MapLine& text() const noexcept { return text_; }
    [[nodiscard]] const Gtk::Label& title() const noexcept { return title_; }
    [[nodiscard]] const Gtk::Label& detail() const noexcept { return detail_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    ThreadWording::MapLine text_;
    Gtk::Box stack_;
    Gtk::Label title_;
    Gtk::Label detail_;
};

// The rail beside a long thread: one short mark per message (or per run of messages when the rail
// is short), all drawn in one pass, long and dark where messages are on screen or near the reading
// position. Hovering names the line under the pointer in a `MapLabel` over the column; a click
// reveals the line's first message without animation. Assistive technologies meet a group
// "Messages" of one button per line instead, since the toolkit has no accessible objects without
// widgets: the buttons draw nothing and take no pointer. Nothing for two messages or fewer. Main
// thread only.
class MessageMapView : public Glib::ExtraClassInit, public Gtk::Widget {
public:
    explicit MessageMapView(std::shared_ptr<ThreadPaneModel> pane);
    ~MessageMapView() override;
    MessageMapView(const MessageMapView&) = delete;
    MessageMapView& operator=(const MessageMapView&) = delete;

    // The layout of the last allocation; none while the rail is not shown.
    [[nodiscard]] const std::optional<MessageMapLayout>& layout() const noexcept { return layout_; }
    // The rail's top inside the view: it is centred in the view's height.
    [[nodiscard]] double railTop() const noexcept { return railTop_; }
    [[nodiscard]] bool isRailHovered() const noexcept { return isRailHovered_; }
    [[nodiscard]] const std::vector<std::unique_ptr<Gtk::Button>>& lineButtons() const noexcept { return buttons_; }
    // Present while a line is hovered.
    [[nodiscard]] const MapLabel* label() const noexcept { return label_.get(); }

    // The pointer at (x, y) in the view's coordinates, or gone for none.
    void hover(std::optional<std::pair<double, double>> at);
    // A click at (x, y) in the view's coordinates.
    void click(double x, double y);

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
    bool contains_vfunc(double x, double y) const override;

private:
    void relayout(int height);
    void refreshButtons();
    void refreshLabel();
    void reveal(int index);

    std::shared_ptr<ThreadPaneModel> pane_;
    std::optional<MessageMapLayout> layout_;
    double railTop_ = 0;
    bool isRailHovered_ = false;
    std::vector<std::unique_ptr<Gtk::Button>> buttons_;
    std::unique_ptr<MapLabel> label_;
    Glib::RefPtr<Gtk::EventControllerMotion> motion_;
    Glib::RefPtr<Gtk::GestureClick> clicks_;
    sigc::connection rebuild_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
