#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/trays/tray_room_reader.hpp"
#include "app/trays/tray_panel.hpp"
#include "platform/format/number_formatter.hpp"
#include "ui/observation/observable.hpp"
#include "ui/triage/inbox_tray.hpp"
#include "ui/triage/space_editor_state.hpp"

namespace velmo {

class ChecklistRow;
class InboxModel;
class ControlButton;
class HoverHintSource;
class IconPickerGrid;
class KeyHint;
class StyledButton;
class SymbolView;
class TextWell;
class TrayField;

// One rule of the editor's list: its text, truncated in the middle, and the bare cross that
// removes it ("Remove rule from ann@example.com" for assistive technologies). Main thread only.
class SpaceRuleRow : public Gtk::Box {
public:
    SpaceRuleRow(const SpaceRuleSummary& rule, std::function<void()> remove);
    ~SpaceRuleRow() override;
    SpaceRuleRow(const SpaceRuleRow&) = delete;
    SpaceRuleRow& operator=(const SpaceRuleRow&) = delete;

    [[nodiscard]] Gtk::Label& text() noexcept { return text_; }
    [[nodiscard]] StyledButton& removeButton() noexcept { return *remove_; }

private:
    std::function<void()> removeRule_;
    Gtk::Label text_;
    Gtk::Box spacer_;
    std::unique_ptr<SymbolView> cross_;
    std::unique_ptr<StyledButton> remove_;
};

// The space editor tray, 384 wide: a new space or a stored one named, given an icon and rules, then
// made or saved. Its three steps follow the editor of the inbox model: the form (the icon button and
// "Name" field, the scrolling "Rules" with a cross per rule, the "New rule" field and its note, the
// template chips, the model's hint, "Cancel" and "Save" or "Make space"), the icon step (a search
// field over the icon grid) and a template's checklist ("Suggestions", "Back", "Use n"). Everything
// shown is the model's and every control calls the model, which also takes the keys: the caps only
// show them. The keyboard follows the step: the search field in the icon step, the name field back
// in the form, the panel itself in a checklist (so Space ticks). Main thread only.
class SpaceEditorTray : public TrayPanel, public TrayRoomReader {
public:
    enum class Step { none, form, icon, checklist };

    struct FormParts;
    struct IconParts;
    struct ChecklistParts;

    explicit SpaceEditorTray(std::shared_ptr<InboxModel> model);
    ~SpaceEditorTray() override;
    SpaceEditorTray(const SpaceEditorTray&) = delete;
    SpaceEditorTray& operator=(const SpaceEditorTray&) = delete;

    void setRoomBelow(double room) override;

    [[nodiscard]] Step step() const noexcept { return step_; }
    // The parts of the step shown; none in the other steps.
    [[nodiscard]] FormParts* form() noexcept { return form_.get(); }
    [[nodiscard]] IconParts* icons() noexcept { return icons_.get(); }
    [[nodiscard]] ChecklistParts* checklist() noexcept { return checklist_.get(); }
    // The text last handed to assistive technologies as the tray's own name.
    [[nodiscard]] const std::string& spokenTitle() const noexcept { return spokenTitle_; }

protected:
    // The host gives the tray the keyboard as it appears: the text field the step wants it in.
    bool grab_focus_vfunc() override;

private:
    Gtk::Box& column();
    void refresh();
    void showStep(Step step);
    void focusStep(bool appearing);
    void refreshForm(const SpaceEditorState& editor);
    void refreshRules(const SpaceEditorState& editor);
    void refreshChecklist(const SpaceEditorState& editor);
    void scrollToHighlight();
    void buildForm(const SpaceEditorState& editor);
    void buildIcons();
    void buildChecklist(const SpaceEditorState& editor);

    std::shared_ptr<InboxModel> model_;
    NumberFormatter numbers_;
    double roomBelow_ = 0;
    Step step_ = Step::none;
    std::string spokenTitle_;
    std::optional<std::string> announcedHint_;
    std::unique_ptr<FormParts> form_;
    std::unique_ptr<IconParts> icons_;
    std::unique_ptr<ChecklistParts> checklist_;
    std::vector<Subscription> subscriptions_;
};

// The form's parts, for the tray and its tests.
struct SpaceEditorTray::FormParts {
    FormParts();
    ~FormParts();
    FormParts(const FormParts&) = delete;
    FormParts& operator=(const FormParts&) = delete;

    Gtk::Box root{Gtk::Orientation::VERTICAL, 4};
    Gtk::Label heading;
    Gtk::Box nameRow{Gtk::Orientation::HORIZONTAL, 8};
    std::unique_ptr<SymbolView> icon;
    std::string iconColourClass;
    std::string iconSpokenLabel;
    std::unique_ptr<TextWell> iconWell;
    std::unique_ptr<StyledButton> iconButton;
    std::unique_ptr<HoverHintSource> iconHint;
    std::unique_ptr<TrayField> name;
    Gtk::Label rulesHeading;
    // "Reading the rules…", or why the rules are unknown.
    Gtk::Label rulesNote;
    Gtk::ScrolledWindow rulesList;
    Gtk::Box rulesColumn{Gtk::Orientation::VERTICAL, 0};
    std::vector<SpaceRuleSummary> shownRules;
    std::vector<std::unique_ptr<SpaceRuleRow>> ruleRows;
    std::unique_ptr<TrayField> rule;
    Gtk::Label ruleNote;
    Gtk::Box templateOffer{Gtk::Orientation::VERTICAL, 4};
    Gtk::Label templateNote;
    Gtk::Box chipRow{Gtk::Orientation::HORIZONTAL, 4};
    std::vector<std::unique_ptr<Gtk::Box>> chipLabels;
    std::vector<std::unique_ptr<Gtk::Label>> chipTitles;
    std::vector<std::unique_ptr<KeyHint>> chipKeys;
    std::vector<std::unique_ptr<StyledButton>> chips;
    Gtk::Label hint;
    Gtk::Box buttons{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Box buttonSpacer;
    std::unique_ptr<ControlButton> cancel;
    std::unique_ptr<ControlButton> save;
};

struct SpaceEditorTray::IconParts {
    IconParts();
    ~IconParts();
    IconParts(const IconParts&) = delete;
    IconParts& operator=(const IconParts&) = delete;

    Gtk::Box root{Gtk::Orientation::VERTICAL, 4};
    Gtk::Label heading;
    std::unique_ptr<TrayField> search;
    std::unique_ptr<IconPickerGrid> grid;
};

struct SpaceEditorTray::ChecklistParts {
    ChecklistParts();
    ~ChecklistParts();
    ChecklistParts(const ChecklistParts&) = delete;
    ChecklistParts& operator=(const ChecklistParts&) = delete;

    Gtk::Box root{Gtk::Orientation::VERTICAL, 4};
    Gtk::Label heading;
    Gtk::Label note;
    Gtk::ScrolledWindow list;
    Gtk::Box rowsColumn{Gtk::Orientation::VERTICAL, 4};
    std::vector<SpaceTemplateProposal::Option> shownOptions;
    std::vector<std::unique_ptr<ChecklistRow>> rows;
    int shownHighlight = -1;
    Gtk::Box footer{Gtk::Orientation::HORIZONTAL, 8};
    std::unique_ptr<KeyHint> tickKey;
    Gtk::Label tickText;
    Gtk::Box footerSpacer;
    std::unique_ptr<ControlButton> back;
    std::unique_ptr<ControlButton> use;
};

// The view of the space editor tray for the tray host; none for the other trays.
[[nodiscard]] std::unique_ptr<Gtk::Widget> makeSpaceEditorTrayContent(const std::shared_ptr<InboxModel>& model,
                                                                      const InboxTray& tray);

}  // namespace velmo
