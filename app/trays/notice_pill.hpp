#pragma once
#include <gtkmm/label.h>

#include <memory>
#include <string>

#include "app/gtk/single_child_widget.hpp"
#include "app/trays/undo_pill.hpp"
#include "ui/observation/derived.hpp"
#include "ui/trays/triage_bar_look.hpp"

namespace velmo {

class InboxTrays;
class StyledButton;

// A one-line notice of the last action, verbatim in the secondary colour, at most two lines
// centred line by line, on the raised pill surface; no button, heard as its text. Main thread only.
class NoticePill : public SingleChildWidget {
public:
    explicit NoticePill(const std::string& message);
    ~NoticePill() override;

    void setMessage(const std::string& message);
    [[nodiscard]] Gtk::Label& label() noexcept { return label_; }

protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    Gtk::Label label_;
};

// The heading of the thread actions that did not go through, in the danger colour (empty without
// one), and Details, which opens the failure tray beside it, or closes it when it is the open one.
// Follows the triage bar's heading, which must outlive it. Main thread only.
class FailurePill : public PillFrame {
public:
    FailurePill(std::shared_ptr<InboxTrays> trays, const Derived<TriageBarContent>& content);
    ~FailurePill() override;

    [[nodiscard]] Gtk::Label& title() noexcept { return title_; }
    [[nodiscard]] StyledButton& details() noexcept { return *details_; }

private:
    std::shared_ptr<InboxTrays> trays_;
    Gtk::Label title_;
    Gtk::Label detailsLabel_;
    std::unique_ptr<StyledButton> details_;
    Subscription heading_;
};

}  // namespace velmo
