#include "app/trays/space_editor_tray.hpp"

#include <gtk/gtk.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/viewport.h>
#include <glibmm/main.h>

#include <algorithm>
#include <typeinfo>
#include <cmath>
#include <string_view>
#include <utility>
#include <variant>

#include "app/design/control_button.hpp"
#include "app/design/hover_hint.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/subtle_scroller.hpp"
#include "app/design/symbol_view.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/text_well.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/wrapper_role.hpp"
#include "app/trays/checklist_row.hpp"
#include "app/trays/detail/tray_rows.hpp"
#include "app/trays/icon_picker_grid.hpp"
#include "app/trays/tray_field.hpp"
#include "ui/commands/key_stroke.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/trays/space_editor_layout.hpp"

namespace velmo {
namespace {

using EditorLayout = SpaceEditorLayout;

constexpr int kEditorInset = 12;
constexpr int kEditorHeadingHeight = 28;
constexpr int kEditorIconSide = 36;
constexpr double kEditorIconSize = 20;
constexpr double kRemoveCrossSize = 16;
constexpr int kRemoveCrossSide = 28;
constexpr const char* kRulePrompt = "from ann@example.com";

bool isSpaceEditorTray(const std::optional<InboxTray>& tray) {
    return tray && std::holds_alternative<InboxTray::SpaceEditor>(tray->value);
}

SpaceEditorTray::Step stepOf(const std::optional<SpaceEditorState>& editor) {
    if (!editor) return SpaceEditorTray::Step::none;
    if (std::holds_alternative<SpaceEditorState::IconStep>(editor->step)) return SpaceEditorTray::Step::icon;
    if (std::holds_alternative<SpaceEditorState::TemplateStep>(editor->step)) return SpaceEditorTray::Step::checklist;
    return SpaceEditorTray::Step::form;
}

// Takes the widget's children out of it, theirs first, so each goes with its own owner; a scrolled
// window gives up its viewport and what that holds.
void dismantle(Gtk::Widget& widget) {
    if (auto* scrolled = dynamic_cast<Gtk::ScrolledWindow*>(&widget)) {
        if (Gtk::Widget* inside = scrolled->get_child()) {
            if (auto* viewport = dynamic_cast<Gtk::Viewport*>(inside)) {
                if (Gtk::Widget* held = viewport->get_child()) dismantle(*held);
            } else {
                dismantle(*inside);
            }
        }
        scrolled->unset_child();
        return;
    }
    // Only the plain boxes of the parts: a row of its own kind takes its children out itself.
    if (auto* box = dynamic_cast<Gtk::Box*>(&widget); box != nullptr && typeid(*box) == typeid(Gtk::Box)) {
        while (Gtk::Widget* child = box->get_first_child()) {
            dismantle(*child);
            box->remove(*child);
        }
    }
}

// A one-line 12-point heading in the secondary colour, 28 high.
void styleHeading(Gtk::Label& label) {
    applyTextStyle(label, TextStyle::metadata);
    label.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    label.set_single_line_mode(true);
    label.set_ellipsize(Pango::EllipsizeMode::END);
    label.set_xalign(0);
    label.set_margin_start(kEditorInset);
    label.set_margin_end(kEditorInset);
    label.set_size_request(-1, kEditorHeadingHeight);
}

// A 12-point note in the tertiary colour that wraps downwards.
void styleNote(Gtk::Label& label) {
    applyTextStyle(label, TextStyle::metadata);
    label.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
    label.set_wrap(true);
    label.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    label.set_xalign(0);
    label.set_margin_start(kEditorInset);
    label.set_margin_end(kEditorInset);
}

void setSpokenLabel(Gtk::Widget& widget, const std::string& label) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
}

// The accessibility hint of a control with a key cap: "Key Control I" for "Ctrl+I".
void setSpokenKeyCap(Gtk::Widget& widget, std::string_view cap) {
    const std::string hint = "Key " + spokenKey(cap);
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, hint.c_str(),
                                   -1);
}

// The scrolling lists of the tray: vertical only, the quiet scroller.
void styleTrayList(Gtk::ScrolledWindow& list, Gtk::Widget& column, const char* label) {
    list.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    useSubtleScroller(list);
    list.set_child(column);
    nameScroller(list, label);
}


template <class Call>
std::function<void()> onModel(const std::shared_ptr<InboxModel>& model, Call call) {
    return [weak = std::weak_ptr<InboxModel>(model), call] {
        if (const auto held = weak.lock()) call(*held);
    };
}

}  // namespace

// --- One rule ---

SpaceRuleRow::SpaceRuleRow(const SpaceRuleSummary& rule, std::function<void()> remove)
    : Glib::ObjectBase("VelmoSpaceRuleRow"),
      Gtk::Box(Gtk::Orientation::HORIZONTAL, 8),
      removeRule_(std::move(remove)),
      text_(rule.text()),
      cross_(std::make_unique<SymbolView>(Symbol{Glyph::close}, kRemoveCrossSize)) {
    applyTextStyle(text_, TextStyle::rowSubject);
    text_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    text_.set_single_line_mode(true);
    text_.set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    text_.set_xalign(0);
    text_.set_hexpand(false);
    spacer_.set_hexpand(true);
    spacer_.set_size_request(8, -1);
    cross_->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
    cross_->set_size_request(kRemoveCrossSide, kRemoveCrossSide);
    remove_ = std::make_unique<StyledButton>(BareButtonStyle{std::nullopt, PressSize::small, 0}, *cross_);
    remove_->button().set_focusable(false);
    remove_->button().set_focus_on_click(false);
    remove_->button().set_tooltip_text("Remove rule");
    setSpokenLabel(remove_->button(), "Remove rule " + rule.text());
    remove_->signalClicked().connect([this] {
        if (removeRule_) removeRule_();
    });
    remove_->set_valign(Gtk::Align::CENTER);
    append(text_);
    append(spacer_);
    append(*remove_);
    set_margin_start(kEditorInset);
    set_size_request(-1, static_cast<int>(EditorLayout::ruleRowHeight));
}

SpaceRuleRow::~SpaceRuleRow() {
    remove(*remove_);
    remove(spacer_);
    remove(text_);
}

// --- The parts of each step ---

SpaceEditorTray::FormParts::FormParts() = default;
SpaceEditorTray::FormParts::~FormParts() {
    iconHint.reset();
    dismantle(root);
    ruleRows.clear();
}

SpaceEditorTray::IconParts::IconParts() = default;
SpaceEditorTray::IconParts::~IconParts() { dismantle(root); }

SpaceEditorTray::ChecklistParts::ChecklistParts() = default;
SpaceEditorTray::ChecklistParts::~ChecklistParts() {
    dismantle(root);
    rows.clear();
}

// --- The tray ---

// The most derived class names the toolkit type (a virtual base), which takes the panel's dialog role.
SpaceEditorTray::SpaceEditorTray(std::shared_ptr<InboxModel> model)
    : Glib::ObjectBase("VelmoSpaceEditorTray"),
      TrayPanel(std::make_unique<Gtk::Box>(Gtk::Orientation::VERTICAL, 4), EditorLayout::panelTitle(model->triageModel.trayTitle()),
                EditorLayout::width),
      model_(std::move(model)),
      numbers_(NumberFormatter::integer(model_->locale)),
      spokenTitle_(label()) {
    column().set_halign(Gtk::Align::FILL);
    const auto changed = [this] { refresh(); };
    subscriptions_.push_back(model_->triageModel.spaceEditor.subscribe(changed));
    subscriptions_.push_back(model_->sidebar.subscribe(changed));
    subscriptions_.push_back(model_->trays.iconSearch.subscribe([this] {
        if (icons_) icons_->search->show(model_->trays.iconSearch.get());
    }));
    refresh();
}

SpaceEditorTray::~SpaceEditorTray() {
    subscriptions_.clear();
    while (Gtk::Widget* child = column().get_first_child()) column().remove(*child);
    form_.reset();
    icons_.reset();
    checklist_.reset();
}

Gtk::Box& SpaceEditorTray::column() { return static_cast<Gtk::Box&>(content()); }

void SpaceEditorTray::setRoomBelow(double room) {
    if (room == roomBelow_) return;
    roomBelow_ = room;
    if (checklist_ && model_->triageModel.spaceEditor.get()) refreshChecklist(*model_->triageModel.spaceEditor.get());
}

void SpaceEditorTray::refresh() {
    // Once the tray is closed or replaced the editor is gone or another's: this view is leaving.
    if (!isSpaceEditorTray(model_->trays.tray.get())) return;
    const auto& editor = model_->triageModel.spaceEditor.get();
    const std::string title = EditorLayout::panelTitle(model_->triageModel.trayTitle());
    if (title != spokenTitle_) {
        spokenTitle_ = title;
        setSpokenLabel(*this, spokenTitle_);
    }
    const Step step = stepOf(editor);
    if (step != step_) {
        const bool appearing = step_ == Step::none && !form_ && !icons_ && !checklist_ && !get_mapped();
        showStep(step);
        if (!appearing) focusStep(false);
    }
    if (!editor) return;
    if (form_) refreshForm(*editor);
    if (checklist_) refreshChecklist(*editor);
}

void SpaceEditorTray::showStep(Step step) {
    step_ = step;
    // The control that changed the step may still be handling its click: the old parts leave the
    // panel now and are destroyed once the main loop is idle.
    std::shared_ptr<void> leaving;
    if (form_) {
        column().remove(form_->root);
        leaving = std::shared_ptr<FormParts>(std::move(form_));
    } else if (icons_) {
        column().remove(icons_->root);
        leaving = std::shared_ptr<IconParts>(std::move(icons_));
    } else if (checklist_) {
        column().remove(checklist_->root);
        leaving = std::shared_ptr<ChecklistParts>(std::move(checklist_));
    }
    if (leaving) {
        Glib::signal_idle().connect_once([leaving] {});
    }
    const auto& editor = model_->triageModel.spaceEditor.get();
    switch (step) {
        case Step::form: buildForm(*editor); break;
        case Step::icon: buildIcons(); break;
        case Step::checklist: buildChecklist(*editor); break;
        case Step::none: break;
    }
}

void SpaceEditorTray::focusStep(bool appearing) {
    const auto& editor = model_->triageModel.spaceEditor.get();
    if (form_) {
        // As the tray appears the keyboard goes where the model asks; back from a step, to the name.
        const bool rule = appearing && editor && editor->focus == SpaceEditorState::Field::rule;
        (rule ? form_->rule : form_->name)->takeKeyboard();
    } else if (icons_) {
        icons_->search->takeKeyboard();
    } else if (get_root() != nullptr) {
        // No field: the keys reach the model (Space ticks, Return uses).
        Gtk::Widget::grab_focus_vfunc();
    }
}

bool SpaceEditorTray::grab_focus_vfunc() {
    if (!form_ && !icons_) return Gtk::Widget::grab_focus_vfunc();
    focusStep(true);
    return true;
}

// --- The form ---

void SpaceEditorTray::buildForm(const SpaceEditorState& editor) {
    form_ = std::make_unique<FormParts>();
    FormParts& form = *form_;
    styleHeading(form.heading);
    form.root.append(form.heading);

    form.icon = std::make_unique<SymbolView>(Symbol{editor.icon}, kEditorIconSize);
    form.iconWell = std::make_unique<TextWell>(*form.icon, EditorLayout::fieldRadius);
    form.iconWell->set_size_request(kEditorIconSide, kEditorIconSide);
    form.iconButton = std::make_unique<StyledButton>(BareButtonStyle{std::nullopt, PressSize::small, 0}, *form.iconWell);
    form.iconButton->button().set_focusable(false);
    form.iconButton->button().set_focus_on_click(false);
    form.iconButton->set_valign(Gtk::Align::CENTER);
    setSpokenKeyCap(form.iconButton->button(), SpaceEditorKeys::changeIcon);
    form.iconButton->signalClicked().connect(onModel(model_, [](InboxModel& model) { model.triageModel.showIconStep(); }));
    form.iconHint = hoverHint(*form.iconButton,
                              HoverHintContent{"Change icon", std::nullopt, std::string(SpaceEditorKeys::changeIcon),
                                               HorizontalEdge::trailing});
    form.name = std::make_unique<TrayField>("Arbeit, Privat, Projekt X", "Name", [weak = std::weak_ptr(model_)](std::string text) {
        if (const auto held = weak.lock()) held->triageModel.setSpaceName(std::move(text));
    });
    form.nameRow.append(*form.iconButton);
    form.nameRow.append(*form.name);
    form.root.append(form.nameRow);

    styleHeading(form.rulesHeading);
    form.rulesHeading.set_text("Rules");
    form.rulesHeading.set_margin_top(8);
    form.root.append(form.rulesHeading);
    styleNote(form.rulesNote);
    form.root.append(form.rulesNote);
    styleTrayList(form.rulesList, form.rulesColumn, "Rules");
    form.root.append(form.rulesList);

    form.rule = std::make_unique<TrayField>(kRulePrompt, "New rule", [weak = std::weak_ptr(model_)](std::string text) {
        if (const auto held = weak.lock()) held->triageModel.setSpaceRuleText(std::move(text));
    });
    form.root.append(*form.rule);
    styleNote(form.ruleNote);
    form.root.append(form.ruleNote);

    styleNote(form.templateNote);
    form.templateNote.set_text("Start from a template");
    form.templateOffer.append(form.templateNote);
    for (const SpaceTemplate spaceTemplate : {SpaceTemplate::myTeam, SpaceTemplate::vips, SpaceTemplate::fromTools}) {
        const std::string key = TriageModel::templateKeyHint(spaceTemplate);
        auto label = std::make_unique<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
        auto chipTitle = std::make_unique<Gtk::Label>(std::string(title(spaceTemplate)));
        auto chipKey = std::make_unique<KeyHint>(key, KeyHint::Style::chip);
        chipKey->set_valign(Gtk::Align::CENTER);
        label->append(*chipTitle);
        label->append(*chipKey);
        auto chip = std::make_unique<StyledButton>(ChipButtonStyle{false}, *label);
        chip->button().set_focusable(false);
        chip->button().set_focus_on_click(false);
        setSpokenLabel(chip->button(), std::string(title(spaceTemplate)));
        setSpokenKeyCap(chip->button(), key);
        chip->signalClicked().connect(
            onModel(model_, [spaceTemplate](InboxModel& model) { model.triageModel.chooseTemplate(spaceTemplate); }));
        form.chipRow.append(*chip);
        form.chipLabels.push_back(std::move(label));
        form.chipTitles.push_back(std::move(chipTitle));
        form.chipKeys.push_back(std::move(chipKey));
        form.chips.push_back(std::move(chip));
    }
    form.chipRow.set_margin_start(8);
    form.chipRow.set_margin_end(8);
    form.templateOffer.append(form.chipRow);
    form.templateOffer.set_margin_top(4);
    form.root.append(form.templateOffer);

    applyTextStyle(form.hint, TextStyle::metadata);
    form.hint.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    form.hint.set_wrap(true);
    form.hint.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    form.hint.set_xalign(0);
    form.hint.set_margin_start(kEditorInset);
    form.hint.set_margin_end(kEditorInset);
    form.hint.set_margin_top(4);
    form.hint.set_margin_bottom(4);
    form.root.append(form.hint);

    form.buttonSpacer.set_hexpand(true);
    form.cancel = std::make_unique<ControlButton>(ControlButtonRole::quiet,
                                                  onModel(model_, [](InboxModel& model) { model.trays.closeTray(); }),
                                                  "Cancel", std::string(SpaceEditorKeys::cancel));
    form.save = std::make_unique<ControlButton>(
        ControlButtonRole::primary,
        onModel(model_, [](InboxModel& model) { withoutAnimation([&] { model.triageModel.saveSpace(); }); }),
        std::string(EditorLayout::saveTitle(editor)), std::string(SpaceEditorKeys::confirm));
    form.buttons.append(form.buttonSpacer);
    form.buttons.append(*form.cancel);
    form.buttons.append(*form.save);
    form.buttons.set_margin_top(8);
    form.root.append(form.buttons);
    column().append(form.root);
}

void SpaceEditorTray::refreshForm(const SpaceEditorState& editor) {
    FormParts& form = *form_;
    form.heading.set_text(model_->triageModel.trayTitle().value_or(""));
    form.icon->setSymbol(Symbol{editor.icon}, false);
    // The space's colour, or the secondary text colour for a space without one.
    const std::string colourClass =
        GtkTokenSheet::foregroundClass(token(editor.tint).value_or(ColorToken::textSecondary));
    if (colourClass != form.iconColourClass) {
        if (!form.iconColourClass.empty()) form.icon->remove_css_class(form.iconColourClass);
        form.icon->add_css_class(colourClass);
        form.iconColourClass = colourClass;
    }
    const std::string spoken = EditorLayout::iconButtonLabel(editor.icon, editor.tint);
    if (spoken != form.iconSpokenLabel) {
        form.iconSpokenLabel = spoken;
        setSpokenLabel(form.iconButton->button(), spoken);
    }
    form.name->show(editor.name);
    form.rule->show(editor.ruleText);
    refreshRules(editor);
    form.ruleNote.set_text(std::string(EditorLayout::ruleNote(editor)));
    form.templateOffer.set_visible(model_->triageModel.canStartFromTemplate());

    const bool hasHint = editor.hint.has_value();
    form.hint.set_visible(hasHint);
    if (hasHint) form.hint.set_text(*editor.hint);
    // The line changes often; each new message is read out as it appears.
    if (editor.hint != announcedHint_) {
        announcedHint_ = editor.hint;
        if (editor.hint && model_->announce) model_->announce(*editor.hint);
    }
    form.save->setTitle(std::string(EditorLayout::saveTitle(editor)));
    form.save->set_sensitive(EditorLayout::canSave(editor));
}

void SpaceEditorTray::refreshRules(const SpaceEditorState& editor) {
    FormParts& form = *form_;
    const EditorLayout::RulesArea area = EditorLayout::rulesArea(editor);
    form.rulesNote.set_text(std::string(EditorLayout::rulesAreaNote(area)));
    form.rulesNote.set_visible(area == EditorLayout::RulesArea::loading || area == EditorLayout::RulesArea::unknown);
    form.rulesList.set_visible(area == EditorLayout::RulesArea::list);
    if (editor.rules != form.shownRules) {
        // A cross may be handling its click: the old rows leave now and go once the loop is idle.
        auto leaving = std::make_shared<std::vector<std::unique_ptr<SpaceRuleRow>>>(std::move(form.ruleRows));
        for (auto& row : *leaving) form.rulesColumn.remove(*row);
        form.ruleRows.clear();
        if (!leaving->empty()) Glib::signal_idle().connect_once([leaving] {});
        for (const SpaceRuleSummary& rule : editor.rules) {
            form.ruleRows.push_back(std::make_unique<SpaceRuleRow>(
                rule, onModel(model_, [rule](InboxModel& model) { model.triageModel.removeSpaceRule(rule.kind, rule.value); })));
            form.rulesColumn.append(*form.ruleRows.back());
        }
        form.shownRules = editor.rules;
    }
    const double height = EditorLayout::rulesListHeight(static_cast<int>(editor.rules.size()));
    form.rulesList.set_size_request(-1, static_cast<int>(std::lround(height)));
}

// --- The icon step ---

void SpaceEditorTray::buildIcons() {
    icons_ = std::make_unique<IconParts>();
    IconParts& parts = *icons_;
    styleHeading(parts.heading);
    parts.heading.set_text("Choose an icon");
    parts.root.append(parts.heading);
    parts.search = std::make_unique<TrayField>("Search icons", "Icon name", [weak = std::weak_ptr(model_)](std::string text) {
        if (const auto held = weak.lock()) held->trays.iconSearch.set(std::move(text));
    });
    parts.search->show(model_->trays.iconSearch.get());
    parts.root.append(*parts.search);
    parts.grid = std::make_unique<IconPickerGrid>(model_);
    parts.root.append(*parts.grid);
    column().append(parts.root);
}

// --- The template checklist ---

void SpaceEditorTray::buildChecklist(const SpaceEditorState& editor) {
    checklist_ = std::make_unique<ChecklistParts>();
    ChecklistParts& parts = *checklist_;
    styleHeading(parts.heading);
    parts.root.append(parts.heading);
    styleNote(parts.note);
    if (const auto* step = std::get_if<SpaceEditorState::TemplateStep>(&editor.step)) {
        parts.note.set_text(std::string(EditorLayout::templateNote(step->spaceTemplate)));
    }
    parts.root.append(parts.note);
    styleTrayList(parts.list, parts.rowsColumn, "Suggestions");
    parts.root.append(parts.list);

    parts.tickKey = std::make_unique<KeyHint>(std::string(SpaceEditorKeys::tick), KeyHint::Style::chip);
    parts.tickKey->set_valign(Gtk::Align::CENTER);
    applyTextStyle(parts.tickText, TextStyle::metadata);
    parts.tickText.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    parts.tickText.set_text("Tick");
    parts.footerSpacer.set_hexpand(true);
    parts.back = std::make_unique<ControlButton>(
        ControlButtonRole::quiet, onModel(model_, [](InboxModel& model) { model.perform(InboxCommand::close); }),
        "Back", std::string(SpaceEditorKeys::cancel));
    parts.use = std::make_unique<ControlButton>(ControlButtonRole::primary,
                                                onModel(model_, [](InboxModel& model) { model.triageModel.applySuggestions(); }),
                                                EditorLayout::useTitle(0), std::string(SpaceEditorKeys::confirm));
    parts.footer.append(*parts.tickKey);
    parts.footer.append(parts.tickText);
    parts.footer.append(parts.footerSpacer);
    parts.footer.append(*parts.back);
    parts.footer.append(*parts.use);
    parts.footer.set_margin_top(8);
    parts.footer.set_margin_start(8);
    parts.root.append(parts.footer);
    column().append(parts.root);
}

void SpaceEditorTray::refreshChecklist(const SpaceEditorState& editor) {
    ChecklistParts& parts = *checklist_;
    parts.heading.set_text(model_->triageModel.trayTitle().value_or(""));
    static const std::vector<SpaceTemplateProposal::Option> kNoOptions;
    const auto& options = editor.proposal ? editor.proposal->options : kNoOptions;
    if (options != parts.shownOptions) {
        auto leaving = std::make_shared<std::vector<std::unique_ptr<ChecklistRow>>>(std::move(parts.rows));
        for (auto& row : *leaving) parts.rowsColumn.remove(*row);
        parts.rows.clear();
        if (!leaving->empty()) Glib::signal_idle().connect_once([leaving] {});
        for (std::size_t index = 0; index < options.size(); ++index) {
            const int at = static_cast<int>(index);
            parts.rows.push_back(std::make_unique<ChecklistRow>(
                options[index], false, false, EditorLayout::checklistRadius,
                onModel(model_, [at](InboxModel& model) { model.triageModel.toggleSuggestion(at); }),
                onModel(model_, [at](InboxModel& model) { model.triageModel.highlightSuggestion(at); }), numbers_));
            parts.rowsColumn.append(*parts.rows.back());
        }
        parts.shownOptions = options;
        parts.shownHighlight = -1;
    }
    int ticked = 0;
    for (std::size_t index = 0; index < parts.rows.size(); ++index) {
        const bool isTicked = editor.ticked.contains(options[index].id);
        ticked += isTicked ? 1 : 0;
        parts.rows[index]->show(isTicked, static_cast<int>(index) == editor.highlight);
    }
    parts.use->setTitle(EditorLayout::useTitle(ticked));
    parts.use->set_sensitive(ticked > 0);
    const double height = EditorLayout::checklistHeight(static_cast<int>(options.size()), roomBelow_);
    parts.list.set_size_request(-1, static_cast<int>(std::lround(height)));
    if (editor.highlight != parts.shownHighlight) {
        // Not as the list first appears: only a highlight that moves brings its row into view.
        const bool moved = parts.shownHighlight >= 0;
        parts.shownHighlight = editor.highlight;
        if (moved) scrollToHighlight();
    }
}

void SpaceEditorTray::scrollToHighlight() {
    if (!checklist_) return;
    ChecklistParts& parts = *checklist_;
    const int highlight = parts.shownHighlight;
    if (highlight < 0 || highlight >= static_cast<int>(parts.rows.size())) return;
    tray_rows::revealRow(parts.list, GTK_WIDGET(parts.rowsColumn.gobj()), GTK_WIDGET(parts.rows[static_cast<std::size_t>(highlight)]->gobj()));
}

std::unique_ptr<Gtk::Widget> makeSpaceEditorTrayContent(const std::shared_ptr<InboxModel>& model,
                                                        const InboxTray& tray) {
    if (!std::holds_alternative<InboxTray::SpaceEditor>(tray.value)) return nullptr;
    return std::make_unique<SpaceEditorTray>(model);
}

}  // namespace velmo
