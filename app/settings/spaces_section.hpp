#pragma once
// The Spaces page of the settings window: each space with its icon, which opens the space's icon
// tray, and the rules that fill it, then "New space", which opens the space editor tray beside
// itself. The list is the settings model's; every change goes through the window's inbox model,
// whose space editors make it undoable. Main thread only.
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/observation/observable.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {

class ControlButton;
class EmptyLine;
class FocusStop;
class InboxModel;
class StyledButton;

// "from ann@x.com", "domain x.com": a rule as the section lists it.
[[nodiscard]] std::string spaceRuleLine(const SpaceRuleSummary& rule);

class SpacesSection : public Gtk::Box {
public:
    // One space's row: its icon control and its name over its rules.
    struct Row {
        std::string spaceID;
        Gtk::Box line{Gtk::Orientation::HORIZONTAL, 12};
        std::unique_ptr<StyledButton> icon;
        std::unique_ptr<FocusStop> iconStop;
        Gtk::Box texts{Gtk::Orientation::VERTICAL, 4};
        Gtk::Label name;
        std::vector<std::unique_ptr<Gtk::Label>> rules;
    };

    SpacesSection(std::shared_ptr<SettingsModel> settings, std::shared_ptr<InboxModel> inbox);
    ~SpacesSection() override;

    // None while there are spaces.
    [[nodiscard]] EmptyLine* emptyLine() noexcept { return empty_.get(); }
    [[nodiscard]] const std::vector<std::unique_ptr<Row>>& rows() const noexcept { return rows_; }
    // None while spaces cannot be edited.
    [[nodiscard]] ControlButton* newSpaceButton() noexcept { return newSpace_.get(); }

private:
    void rebuild();

    std::shared_ptr<SettingsModel> settings_;
    std::shared_ptr<InboxModel> inbox_;
    std::unique_ptr<EmptyLine> empty_;
    std::vector<std::unique_ptr<Row>> rows_;
    std::unique_ptr<ControlButton> newSpace_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
