#pragma once
// The Notifications page of the settings window: whether new mail in Must see notifies and how,
// the notices about sent mail, to-do reminders, and for each space which stacks notify. When the
// desktop has notifications off for Velmo, the main switch gives way to a line that says where to
// turn them on. Everything is read from the settings model and changed through it; the page reads
// the settings again when it is first shown and whenever the application becomes active.
// Main thread only.
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/settings/settings_blocks.hpp"
#include "platform/async/task.hpp"
#include "ui/observation/observable.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/mailbox/space_summary.hpp"

namespace velmo {

class ApplicationActivity;
class ControlButton;
class FocusStop;
class StyledButton;

// One space's label and a chip per stack, on one line, or the chips on a second line while the
// settings window is narrow. A chip flips whether its stack notifies in the space.
class SpaceStacksRow : public Gtk::Box, public SettingsNarrowReader {
public:
    struct Chip {
        Stack stack;
        std::unique_ptr<Gtk::Label> title;
        std::unique_ptr<StyledButton> button;
        std::unique_ptr<FocusStop> stop;
    };

    SpaceStacksRow(SpaceSummary space, std::shared_ptr<SettingsModel> settings);
    ~SpaceStacksRow() override;

    void settingsNarrowChanged(bool isNarrow) override;
    void refresh();
    [[nodiscard]] bool isNarrow() const noexcept { return isNarrow_; }
    [[nodiscard]] const std::vector<Chip>& chips() const noexcept { return chips_; }
    [[nodiscard]] Gtk::Box& labelLine() noexcept { return labelLine_; }
    [[nodiscard]] Gtk::Box& chipLine() noexcept { return chipLine_; }

private:
    void arrange(bool isNarrow);

    SpaceSummary space_;
    std::shared_ptr<SettingsModel> settings_;
    bool isNarrow_ = false;
    Gtk::Box labelLine_{Gtk::Orientation::HORIZONTAL, 12};
    Gtk::Box chipLine_{Gtk::Orientation::HORIZONTAL, 12};
    Gtk::Box spacer_;
    std::vector<Chip> chips_;
};

class NotificationsSection : public Gtk::Box {
public:
    // `activity` (none: no refresh on return) tells when the application becomes active again;
    // `opensDesktopSettings` whether this desktop has notification settings to open.
    NotificationsSection(std::shared_ptr<SettingsModel> settings, std::shared_ptr<ApplicationActivity> activity,
                         bool opensDesktopSettings);
    ~NotificationsSection() override;

    // None while notifications are not available.
    [[nodiscard]] EmptyLine* unavailableLine() noexcept { return unavailable_.get(); }
    // The first row: the switch, or the line of notifications turned off on the desktop.
    [[nodiscard]] SwitchRow* mainSwitch() noexcept { return mainSwitch_.get(); }
    [[nodiscard]] OptionRow* deniedRow() noexcept { return denied_.get(); }
    [[nodiscard]] ControlButton* openSettingsButton() noexcept { return openSettings_.get(); }
    // Every switch row by its title.
    [[nodiscard]] SwitchRow* switchRow(const std::string& title);
    // None without spaces.
    [[nodiscard]] SettingsModule* stacksModule() noexcept { return stacks_.get(); }
    [[nodiscard]] const std::vector<std::unique_ptr<SpaceStacksRow>>& spaceRows() const noexcept { return spaceRows_; }

private:
    struct Switch {
        std::string title;
        std::unique_ptr<SwitchRow> row;
        std::function<bool(const NotificationSettings&)> read;
    };
    // What decides which rows are shown; a change of anything else only updates their values.
    struct Shape {
        bool hasSettings = false;
        bool isDenied = false;
        std::vector<SpaceSummary> spaces;
        bool operator==(const Shape&) const = default;
    };

    void follow();
    void rebuild();
    void addSwitch(Gtk::Box& into, const std::string& title, const std::string& detail,
                   std::function<bool(const NotificationSettings&)> read,
                   std::function<void(NotificationSettings&, bool)> write);
    void refreshNow();

    std::shared_ptr<SettingsModel> settings_;
    bool opensDesktopSettings_;
    std::unique_ptr<EmptyLine> unavailable_;
    std::vector<std::unique_ptr<SettingsModule>> modules_;
    std::unique_ptr<SwitchRow> mainSwitch_;
    // The denied row's control, which the row must not outlive.
    std::unique_ptr<ControlButton> openSettings_;
    std::unique_ptr<Gtk::Box> noControl_;
    std::unique_ptr<OptionRow> denied_;
    std::vector<Switch> switches_;
    std::optional<Shape> shape_;
    std::unique_ptr<SettingsModule> stacks_;
    std::vector<std::unique_ptr<SpaceStacksRow>> spaceRows_;
    std::optional<Task> firstRefresh_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
