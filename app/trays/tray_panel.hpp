#pragma once
#include <glibmm/extraclassinit.h>
#include <gtkmm/widget.h>

#include <memory>
#include <optional>
#include <string>

namespace velmo {

// The frame every tray draws itself in: the content inset by 8 on every edge, at least 240 wide
// (or exactly the given width), as tall as the content wants and never stretched by its host, on
// the raised tray surface of radius 28. For assistive technologies it is one modal dialog
// labelled `label` (verbatim, possibly empty) whose children stay reachable; it takes the keyboard
// focus itself, so the label is read when the tray opens. Main thread only.
class TrayPanel : public Glib::ExtraClassInit, public Gtk::Widget {
public:
    TrayPanel(std::unique_ptr<Gtk::Widget> content, std::string label, std::optional<double> width);
    ~TrayPanel() override;
    TrayPanel(const TrayPanel&) = delete;
    TrayPanel& operator=(const TrayPanel&) = delete;

    [[nodiscard]] Gtk::Widget& content() noexcept { return *content_; }
    [[nodiscard]] const std::string& label() const noexcept { return label_; }
    // Names the dialog anew, for a tray whose title follows its step.
    void setLabel(std::string label);
    // A given width becomes the least: the panel widens for content that cannot shrink to it (key
    // caps whose labels the desktop spells out) rather than cut it at its edge.
    void widensForContent();

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    [[nodiscard]] int panelWidth() const;

    std::unique_ptr<Gtk::Widget> content_;
    std::string label_;
    std::optional<double> width_;
    bool widensForContent_ = false;
};

[[nodiscard]] std::unique_ptr<TrayPanel> trayPanel(std::unique_ptr<Gtk::Widget> content, std::string label,
                                                   std::optional<double> width = std::nullopt);

}  // namespace velmo
