#pragma once
#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/widget.h>

#include <optional>
#include <string>

namespace velmo {

// The frame of the rename and merge trays: the title and its detail read as one, the tray's
// content, the problem line while there is one, and the buttons at the trailing edge, inset 16 and
// exactly 320 wide, on the raised tray surface tinted with the danger colour while `isDanger`.
// For assistive technologies it is one modal dialog named by its title. Each time it comes on
// screen it takes the keyboard, so a screen reader moves into the tray: into `initialFocus` when
// given, else the frame itself. Main thread only.
class LabelTrayFrame : public Glib::ExtraClassInit, public Gtk::Widget {
public:
    LabelTrayFrame();
    ~LabelTrayFrame() override;
    LabelTrayFrame(const LabelTrayFrame&) = delete;
    LabelTrayFrame& operator=(const LabelTrayFrame&) = delete;

    void show(const std::string& title, const std::optional<std::string>& detail,
              const std::optional<std::string>& problem, bool isDanger);
    [[nodiscard]] bool isDanger() const noexcept { return isDanger_; }
    [[nodiscard]] Gtk::Label& titleLabel() noexcept { return title_; }
    [[nodiscard]] Gtk::Label& detailLabel() noexcept { return detail_; }
    // Visible only while there is a problem.
    [[nodiscard]] Gtk::Label& problemLabel() noexcept { return problem_; }

protected:
    // Both stay the subclass's and must outlive the frame's use of them (the subclass's destructor
    // takes them out through `dropParts`).
    void setContent(Gtk::Widget& content);
    void addButton(Gtk::Widget& button);
    void dropParts();
    void setInitialFocus(Gtk::Widget* widget) { initialFocus_ = widget; }

    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void takeFocus();

    Gtk::Box column_{Gtk::Orientation::VERTICAL, 16};
    // One element for assistive technologies, labelled with the title and the detail.
    GtkWidget* heading_;
    Gtk::Label title_;
    Gtk::Label detail_;
    Gtk::Label problem_;
    Gtk::Box buttons_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Box spacer_;
    Gtk::Widget* content_ = nullptr;
    Gtk::Widget* initialFocus_ = nullptr;
    std::string spoken_;
    bool isDanger_ = false;
    sigc::connection focusing_;
};

}  // namespace velmo
