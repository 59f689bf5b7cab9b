/*
 * Lists the mail spaces in the settings window, one row each with an icon control, the name and
 * the rules, and redraws the list when the settings model publishes new spaces or new rules. Both
 * subscriptions lead to rebuild(), which empties the box and fills it again from the model's
 * current values, carrying over just the icon controls of spaces that are still listed. A click
 * changes no row directly: it toggles a tray through the inbox model, and a choice made there
 * comes back as a published change and another rebuild().
 */
#include "app/settings/spaces_section.hpp"

#include <gtk/gtk.h>

#include <map>

#include "app/design/control_button.hpp"
#include "app/design/focus_stop.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/settings/settings_blocks.hpp"
#include "app/trays/tray_triggers.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/window/sidebar_spaces.hpp"

namespace velmo {

namespace {

constexpr const char* kNoSpaces = "No spaces yet. All your mail is in All.";
constexpr const char* kByHand = "Threads you add by hand";
constexpr const char* kChangeIcon = "Change icon";

// The switch has no default, so a compiler that checks switches can point at a kind added later.
// The return after it covers a value outside the enumerators.
std::string_view ruleWord(SpaceRuleSummary::Kind kind) {
    switch (kind) {
        case SpaceRuleSummary::Kind::account: return "account";
        case SpaceRuleSummary::Kind::sender: return "from";
        case SpaceRuleSummary::Kind::domain: return "domain";
        case SpaceRuleSummary::Kind::label: return "label";
    }
    return "label";
}

// Sets no ellipsis: a caller whose text can grow long has to choose where it is cut, as rebuild()
// does for names and rules.
void styleLine(Gtk::Label& label, TextStyle style, ColorToken colour) {
    label.set_xalign(0);
    label.set_single_line_mode(true);
    applyTextStyle(label, style);
    label.add_css_class(GtkTokenSheet::foregroundClass(colour));
}

}  // namespace

// The same text serves the row on screen and its spoken description. A label rule with the value
// "Receipts" gives "label Receipts".
std::string spaceRuleLine(const SpaceRuleSummary& rule) { return std::string(ruleWord(rule.kind)) + " " + rule.value; }

SpacesSection::SpacesSection(std::shared_ptr<SettingsModel> settings, std::shared_ptr<InboxModel> inbox)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0), settings_(std::move(settings)), inbox_(std::move(inbox)) {
    // The callbacks hold a bare this, so the subscriptions must not outlive the section.
    subscriptions_.push_back(settings_->spaces().subscribe([this] { rebuild(); }));
    subscriptions_.push_back(settings_->spaceRules().subscribe([this] { rebuild(); }));
    rebuild();
}

// The subscriptions go before any widget does, so no published change can start a rebuild() on a
// section that is half gone.
SpacesSection::~SpacesSection() { subscriptions_.clear(); }

void SpacesSection::rebuild() {
    // The icon controls of the spaces still listed outlive the rebuild: the icon tray gives the
    // keyboard back to the control it opened from when it closes, and a colour or icon chosen in
    // it changes the list while it is open, so a remade control would leave nothing holding it.
    std::map<std::string, std::unique_ptr<Row>> kept;
    // One holding the keyboard (the tray gave it back before the change arrived) takes it again
    // once it is back in the list: leaving its row took it off.
    FocusStop* holding = nullptr;
    for (auto& row : rows_) {
        // Asked before the control leaves its row, because removing it takes the focus away and
        // the answer would then be no.
        if (row->iconStop->is_focus()) holding = row->iconStop.get();
        // A GTK widget has one parent at a time, so the control has to leave its old line before
        // it can be appended to a new one.
        row->line.remove(*row->iconStop);
        // The old row, with its labels, stays alive in kept until rebuild() returns, so the
        // widgets still in the box are valid while they are removed from it.
        kept[row->spaceID] = std::move(row);
    }
    while (Gtk::Widget* child = get_first_child()) remove(*child);
    // After the moves above this holds only null pointers. The empty line and the button are
    // destroyed once they are out of the box.
    rows_.clear();
    empty_.reset();
    newSpace_.reset();

    const std::vector<SpaceSummary>& spaces = settings_->spaces().get();
    // With no spaces the loop below adds nothing, but "New space" can still follow this line.
    if (spaces.empty()) {
        empty_ = std::make_unique<EmptyLine>(kNoSpaces);
        append(*empty_);
    }
    const auto& rules = settings_->spaceRules().get();
    // The click handlers hold the inbox model weakly, so a button does not keep it alive, and a
    // click after it is gone does nothing.
    const std::weak_ptr<InboxModel> weakInbox = inbox_;
    for (const SpaceSummary& space : spaces) {
        auto row = std::make_unique<Row>();
        row->spaceID = space.id;
        row->line.set_valign(Gtk::Align::START);
        row->line.set_margin_top(8);
        row->line.set_margin_bottom(8);

        const IconButtonStyle iconStyle{space.icon, 20, 28, false, true};
        // Matched by id, so a renamed or moved space keeps its control. The moves leave null
        // pointers in the kept row, so this relies on an id appearing once in the list.
        if (const auto before = kept.find(space.id); before != kept.end()) {
            row->icon = std::move(before->second->icon);
            row->iconStop = std::move(before->second->iconStop);
            row->icon->setStyle(iconStyle);
            // A new button gets its spoken name when it is made. A kept one needs it set again, or
            // it would go on speaking the name from before a rename.
            gtk_accessible_update_property(GTK_ACCESSIBLE(row->icon->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                           space.name.c_str(), -1);
        } else {
            // The stop takes the keys and the button the click; both open or close the icon tray.
            const auto toggleIconTray = [weakInbox, id = space.id] {
                if (const auto inbox = weakInbox.lock()) withoutAnimation([&] { inbox->trays.toggleTray(spaceIconTray(id)); });
            };
            row->icon = std::make_unique<StyledButton>(iconStyle, space.name);
            // Connected once, when the control is made. A kept control goes on using this handler,
            // which still fits because it depends on nothing but the id and the weak inbox.
            row->icon->signalClicked().connect(toggleIconTray);
            row->iconStop = std::make_unique<FocusStop>(8, false, toggleIconTray);
            row->iconStop->setChild(row->icon.get());
            row->iconStop->set_valign(Gtk::Align::START);
            row->iconStop->set_tooltip_text(kChangeIcon);
        }
        // Built again for kept controls too, since the name and the icon may both have changed. A
        // space called "Work" gives "Icon of Work: ", the icon's title, then ". Change icon".
        const std::string spoken = "Icon of " + space.name + ": " + title(space.icon) + ". " + kChangeIcon;
        gtk_accessible_update_property(GTK_ACCESSIBLE(row->iconStop->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                       spoken.c_str(), -1);
        trayTrigger(*row->iconStop, spaceIconTray(space.id));
        row->line.append(*row->iconStop);

        row->texts.set_margin_top(4);
        row->texts.set_hexpand(true);
        row->name.set_text(space.name);
        styleLine(row->name, TextStyle::rowSubject, ColorToken::textPrimary);
        row->name.set_ellipsize(Pango::EllipsizeMode::END);
        row->texts.append(row->name);
        const auto found = rules.find(space.id);
        std::string description;
        // A space missing from the map and one with an empty rule list are shown alike.
        if (found == rules.end() || found->second.empty()) {
            auto line = std::make_unique<Gtk::Label>(kByHand);
            styleLine(*line, TextStyle::metadata, ColorToken::textTertiary);
            description = kByHand;
            row->rules.push_back(std::move(line));
        } else {
            for (const SpaceRuleSummary& rule : found->second) {
                auto line = std::make_unique<Gtk::Label>(spaceRuleLine(rule));
                styleLine(*line, TextStyle::metadata, ColorToken::textSecondary);
                // Cutting in the middle keeps both the rule's word at the start and the end of the
                // address or domain in sight.
                line->set_ellipsize(Pango::EllipsizeMode::MIDDLE);
                if (!description.empty()) description += ", ";
                description += line->get_text();
                row->rules.push_back(std::move(line));
            }
        }
        for (const auto& line : row->rules) row->texts.append(*line);
        // One element for assistive technologies: the name, described by the rules.
        gtk_accessible_update_property(GTK_ACCESSIBLE(row->texts.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                       space.name.c_str(), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, description.c_str(),
                                       -1);
        row->line.append(row->texts);
        append(row->line);
        rows_.push_back(std::move(row));
    }

    // Otherwise newSpace_ stays null, which is what newSpaceButton() then returns.
    if (inbox_ && inbox_->triageModel.canEditSpaces()) {
        newSpace_ = std::make_unique<ControlButton>(
            ControlButtonRole::outline,
            [weakInbox] {
                if (const auto inbox = weakInbox.lock()) withoutAnimation([&] { inbox->triageModel.toggleNewSpaceEditor(); });
            },
            "New space");
        newSpace_->set_halign(Gtk::Align::START);
        newSpace_->set_margin_start(16);
        newSpace_->set_margin_top(8);
        gtk_accessible_update_property(GTK_ACCESSIBLE(newSpace_->button().button().gobj()),
                                       GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "Opens the space tray", -1);
        trayTrigger(*newSpace_, spaceEditorTray(std::nullopt));
        append(*newSpace_);
    }
    // Done last, when the rows are in the box again. If the space was removed, nothing matches:
    // its old control still lives in kept, so no new control can have the same address. With no
    // focus to restore, holding is null and no row matches either.
    for (const auto& row : rows_) {
        if (row->iconStop.get() == holding) (void)row->iconStop->grab_focus();
    }
}

}  // namespace velmo
