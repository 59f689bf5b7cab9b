#pragma once
#include <gdkmm/contentformats.h>
#include <gdkmm/drop.h>
#include <giomm/inputstream.h>
#include <gtkmm/dragsource.h>
#include <gtkmm/droptargetasync.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/gtk/single_child_widget.hpp"
#include "ui/todos/step_drag.hpp"

namespace velmo {

// The card that follows the pointer while a step is dragged: its title ("Step" without one) on
// one line, 32 high, on a raised card surface.
class StepDragPreview : public SingleChildWidget {
public:
    explicit StepDragPreview(const std::string& title);
    ~StepDragPreview() override;

    [[nodiscard]] const Gtk::Label& label() const noexcept { return label_; }

protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    Gtk::Label label_;
};

// Makes a step row draggable: the drag offers the step's JSON under the step type and shows a
// preview of its title. Main thread only.
class StepDragSource {
public:
    struct Step {
        std::string id;
        std::string title;  // as the row shows it
    };
    // The row's step at the moment a drag starts; none refuses the drag.
    using Current = std::function<std::optional<Step>()>;

    // `row` must outlive the source.
    StepDragSource(Gtk::Widget& row, Current current);
    ~StepDragSource();
    StepDragSource(const StepDragSource&) = delete;
    StepDragSource& operator=(const StepDragSource&) = delete;

    [[nodiscard]] const Glib::RefPtr<Gtk::DragSource>& dragSource() const noexcept { return source_; }
    // What a drag of the current step offers; none without a step.
    [[nodiscard]] Glib::RefPtr<Gdk::ContentProvider> content() const;

private:
    Gtk::Widget& row_;
    Current current_;
    Glib::RefPtr<Gtk::DragSource> source_;
    std::string title_;
};

// Whether a drop may carry a step: it offers the step type and its drag began in this process.
// Any program can offer the type, and only this one's step rows mean it.
[[nodiscard]] bool isStepDragOffer(const Glib::RefPtr<Gdk::ContentFormats>& formats, bool beganHere);
[[nodiscard]] bool isStepDragOffer(const Glib::RefPtr<Gdk::Drop>& drop);

// Reads a step drag from `stream`, at most one byte past the bound, and calls `done` on the main
// loop with it, or with none for a payload that is too long, unreadable or no step drag.
void readStepDrag(const Glib::RefPtr<Gio::InputStream>& stream, std::function<void(std::optional<StepDrag>)> done);

// A step row as a drop place for dragged steps: takes only a step drag of this process and hands
// the decoded step to `dropped` (its `highlight` while one is over it). What the id names is the
// model's to check. Main thread only.
class StepDropController {
public:
    using Dropped = std::function<void(const StepDrag& step)>;
    using Highlight = std::function<void(bool highlighted)>;

    StepDropController(Gtk::Widget& row, Dropped dropped, Highlight highlight = nullptr);
    ~StepDropController();
    StepDropController(const StepDropController&) = delete;
    StepDropController& operator=(const StepDropController&) = delete;

    [[nodiscard]] const Glib::RefPtr<Gtk::DropTargetAsync>& dropTarget() const noexcept { return drop_; }

private:
    void light(bool on);

    Gtk::Widget& row_;
    Dropped dropped_;
    Highlight highlight_;
    Glib::RefPtr<Gtk::DropTargetAsync> drop_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velmo
