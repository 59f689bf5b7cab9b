#pragma once
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gtk/capped_width.hpp"
#include "app/gtk/single_child_widget.hpp"
#include "app/trays/triage_option_row.hpp"
#include "ui/observation/observable.hpp"
#include "ui/triage/inbox_tray.hpp"

namespace Gtk {
class EventControllerFocus;
}

namespace velmo {

class AlwaysToggleRow;
class InboxModel;
class TextWell;
class TrayPanel;

// The tray that snoozes the selected threads, adds them to a space (or a new one it names) and
// retries or drops failed actions, drawn in the shared tray panel. Everything it shows is the
// inbox model's and it only calls the model: the rows choose and highlight, the switches flip,
// the two text fields write the snooze text and the new space's name. The keys never reach it:
// the window hands Up, Down, Return and Escape to the model even while a field is edited.
//
// The snooze field takes the keyboard when the tray is shown and tells the model when it loses it
// to anything but the tray's own rows, which take it as the keyboard steps through them;
// the name field takes it as the naming step opens and gives it back to the panel as the step
// closes. Rows are kept while the model's rows keep their ids, so a row under the pointer survives
// a change of highlight; rows that go are destroyed once the main loop is idle, since a click on
// one may be what removed it.
// Main thread only.
class TriageTray : public SingleChildWidget {
public:
    // The tray's own words, shown as they stand.
    struct Words {
        static constexpr const char* snoozeField = "Snooze until";
        static constexpr const char* snoozePlaceholder = "fri 9am, in 2 weeks";
        static constexpr const char* nameField = "Name of the new space";
        static constexpr const char* namePlaceholder = "Name of the space";
        static constexpr const char* makeAndAdd = "Make and add";
        static constexpr const char* back = "Back";
        static constexpr const char* snooze = "Snooze";
        static constexpr const char* sender = "Always for this sender";
        static constexpr const char* domain = "Always for this domain";
        static constexpr const char* returnKey = "Enter";
        static constexpr const char* escapeKey = "Esc";
    };

    TriageTray(std::shared_ptr<InboxModel> model, InboxTray tray);
    ~TriageTray() override;

    [[nodiscard]] const InboxTray& tray() const noexcept { return tray_; }
    [[nodiscard]] TrayPanel& panel() noexcept { return *panel_; }
    // The rows shown now, in order.
    [[nodiscard]] const std::vector<std::unique_ptr<TriageOptionRow>>& rows() const noexcept { return rows_.rows(); }
    // The switch rows; shown only while the model offers their sender or domain.
    [[nodiscard]] AlwaysToggleRow& senderSwitch() noexcept { return *senderSwitch_; }
    [[nodiscard]] AlwaysToggleRow& domainSwitch() noexcept { return *domainSwitch_; }
    [[nodiscard]] Gtk::Entry& snoozeField() noexcept { return snoozeField_; }
    [[nodiscard]] Gtk::Entry& nameField() noexcept { return nameField_; }
    // The header lines: the space tray's heading, and the hint of the snooze or naming step.
    [[nodiscard]] Gtk::Label& headingLine() noexcept { return heading_; }
    [[nodiscard]] Gtk::Label& hintLine() noexcept { return hint_; }
    [[nodiscard]] Gtk::Label& failureTitleLabel() noexcept { return failureTitle_; }
    [[nodiscard]] Gtk::Label& failureDetailLabel() noexcept { return failureDetail_; }
    // The key-cap footers: the snooze tray's, and the naming step's.
    [[nodiscard]] Gtk::Widget& snoozeFooter() noexcept { return snoozeFooter_; }
    [[nodiscard]] Gtk::Widget& namingFooter() noexcept { return namingFooter_; }
    [[nodiscard]] Gtk::Widget& nameRow() noexcept;

protected:
    // The keyboard goes to the field the tray shows, else to the panel.
    bool grab_focus_vfunc() override;

private:
    enum class Kind { snooze, space, failure, other };

    void refresh();
    void refreshRows();
    void namingChanged();
    // The highlighted row takes the keyboard, after a keyboard step.
    void keyboardToHighlight();
    [[nodiscard]] bool rowHasKeyboard() const;

    std::shared_ptr<InboxModel> model_;
    InboxTray tray_;
    Kind kind_ = Kind::other;
    bool shownNaming_ = false;
    bool filling_ = false;
    bool keyboardToRow_ = false;  // while a row takes the keyboard from the snooze field
    std::string textAtStep_;  // the snooze text when a row last took the keyboard

    Gtk::Box* column_ = nullptr;  // the panel's content
    std::unique_ptr<TrayPanel> panel_;
    Gtk::Box header_{Gtk::Orientation::VERTICAL, 4};
    Gtk::Box rowsBox_{Gtk::Orientation::VERTICAL, 4};

    Gtk::Entry snoozeField_;
    Glib::RefPtr<Gtk::EventControllerFocus> snoozeFocus_;
    std::unique_ptr<TextWell> snoozeWell_;
    Gtk::Label heading_;
    Gtk::Label hint_;
    Gtk::Box nameParts_{Gtk::Orientation::HORIZONTAL, 12};
    std::unique_ptr<Gtk::Widget> nameSymbol_;
    Gtk::Entry nameField_;
    std::unique_ptr<TextWell> nameWell_;
    Gtk::Box namingFooter_{Gtk::Orientation::HORIZONTAL, 8};
    std::unique_ptr<AlwaysToggleRow> senderSwitch_;
    std::unique_ptr<AlwaysToggleRow> domainSwitch_;
    CappedWidth failureCapped_{264, CappedWidth::Placement::leading};
    Gtk::Box failureColumn_{Gtk::Orientation::VERTICAL, 4};
    Gtk::Label failureTitle_;
    Gtk::Label failureDetail_;
    Gtk::Box snoozeFooter_{Gtk::Orientation::HORIZONTAL, 8};
    std::vector<std::unique_ptr<Gtk::Widget>> footerParts_;

    TriageOptionRows rows_{rowsBox_};
    std::vector<Subscription> subscriptions_;
};

// The triage tray for the snooze, add-to-space and failure trays; none for any other tray.
[[nodiscard]] std::unique_ptr<Gtk::Widget> makeTriageTray(const std::shared_ptr<InboxModel>& model,
                                                          const InboxTray& tray);

}  // namespace velmo
