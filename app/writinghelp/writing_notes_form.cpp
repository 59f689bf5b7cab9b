/*
 * Lays out a note's controls once in the form's constructor and afterwards only updates them from
 * a plan computed from the editor. Input goes one way: chip clicks, brief edits and typed tags
 * call the editor, its observables run `refresh`, and `refresh` compares the new plan with the
 * last one and redraws the chip rows that differ. Text typed into the tag field takes a detour
 * through an idle callback, which `typedTag_` tracks until the editor has the text. `showing_` is
 * raised while `refresh` writes to the widgets, so that their change signals are not mistaken for
 * typing. Many child widgets are plain members of their owner, so both destructors detach children
 * before the members go.
 */
#include "app/writinghelp/writing_notes_form.hpp"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <glibmm/main.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/root.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <utility>

#include "app/composer/composer_row.hpp"
#include "app/composer/remove_button.hpp"
#include "app/design/flow_layout.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/text_well.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/focus_handoff.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/edit_measuring.hpp"
#include "app/gtk/wrapper_role.hpp"
#include "app/trays/tray_field.hpp"
#include "app/writinghelp/detail/help_text.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/writinghelp/writing_help_wording.hpp"
#include "ui/writinghelp/writing_notes_editor.hpp"

namespace velmo {
namespace {

constexpr int kNotesFormGap = 12;
constexpr int kNotesFormSectionGap = 4;
constexpr double kNotesFormChipGap = 4;
constexpr int kNotesFormTagChipLeading = 8;
constexpr int kNotesFormTagBoxPaddingX = 8;
constexpr int kNotesFormTagBoxPaddingY = 2;
// One row of chips fills the box exactly: a chip's height of 24 plus 2 of padding above and below
// makes 28.
constexpr int kNotesFormTagBoxLeastHeight = 28;
constexpr int kNotesFormTagFieldLeastWidth = 88;
constexpr int kNotesFormBriefPaddingX = 12;
constexpr int kNotesFormBriefPaddingY = 8;
constexpr double kNotesFormFieldRadius = 8;
constexpr double kNotesFormTagChipRadius = 4;
constexpr int kNotesFormBriefLeastLines = 2;
constexpr int kNotesFormBriefMostLines = 6;
constexpr const char* kNotesFormBriefClass = "velmo-notes-brief";

using NotesWording = WritingHelpWording;

// Leaves the label at the start edge at its natural width. A caller that wants the full width sets
// the alignment again afterwards, as the brief's prompt does.
void formText(Gtk::Label& label, ColorToken color, bool wraps) {
    helpText(label, TextStyle::metadata, 12, color, wraps);
    label.set_halign(Gtk::Align::START);
}

// A section's title: 12-point secondary text that assistive technologies meet as a heading.
void sectionTitle(Gtk::Label& label, std::string_view text) {
    // The role comes before anything else is done to the label, because GTK takes no new role once
    // a widget's accessible context is realized.
    g_object_set(label.gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_HEADING, nullptr);
    formText(label, ColorToken::textSecondary, false);
    label.set_text(std::string(text));
}

// A note line: 12-point tertiary text of at most two lines, never cut in height.
void noteLine(Gtk::Label& label) {
    formText(label, ColorToken::textTertiary, true);
    // GTK heeds the line limit only on a label that both wraps and ellipsizes, so the wrapping
    // asked for above and the ellipsis below belong with it.
    label.set_lines(2);
    label.set_ellipsize(Pango::EllipsizeMode::END);
}

void nameControl(Gtk::Widget& widget, const std::string& name) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str(), -1);
}

// A chip button whose state is on or off; assistive technologies meet it as a check box, checked
// while on (as a push button they heard no state at all).
std::unique_ptr<StyledButton> chipButton(const std::string& title, bool isOn, std::function<void()> press) {
    // The button starts with the state it is given, and `press` only reports to the editor. Later
    // states arrive through `showLevels` and `showTones`, so the editor decides what is on.
    auto chip = std::make_unique<StyledButton>(ChipButtonStyle{isOn}, title, StyledButton::Kind::toggle);
    chip->setToggled(isOn);
    chip->signalClicked().connect(std::move(press));
    return chip;
}

// Takes the chips out of the flow and empties the vector. With `leaving`, ownership moves there
// first and `clear` drops only null pointers; without it, `clear` destroys the chips on the spot,
// which suits the form's destructor, where no click is being handled.
template <class Chip>
void clearFlow(FlowContainer& flow, std::vector<std::unique_ptr<Chip>>& chips, IdleRelease<Chip>* leaving = nullptr) {
    for (auto& chip : chips) {
        flow.remove(*chip);
        // A chip that goes may be the one whose click is being handled.
        if (leaving) leaving->release(std::move(chip));
    }
    chips.clear();
}

}  // namespace

// Builds the chip's line from member widgets. The parameter `tag` is moved from in the initializer
// list, so the body reads `tag_` throughout.
TagChip::TagChip(std::string tag, std::function<void()> remove)
    : Glib::ObjectBase("VelmoTagChip"), tag_(std::move(tag)) {
    composerGroup(*this, tag_);
    applyTextStyleSized(label_, TextStyle::metadata, 12);
    label_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    label_.set_text(tag_);
    label_.set_single_line_mode(true);
    label_.set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    label_.set_xalign(0);
    // The label takes the spare width, which keeps the remove button at the trailing edge.
    label_.set_hexpand(true);
    // The group round the chip already bears the tag as its name; a visible label would have it
    // read twice.
    gtk_accessible_update_state(GTK_ACCESSIBLE(label_.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    remove_ = std::make_unique<RemoveButton>(WritingNotesFormPlan::removeTagLabel(tag_), std::move(remove));
    // The button's hit area reaches 4 past its glyph, which is the 4 between the tag and the glyph
    // and the chip's trailing padding.
    line_.set_margin_start(kNotesFormTagChipLeading);
    line_.append(label_);
    line_.append(*remove_);
    // Only the height is fixed here. The width stays at -1, because `measure_vfunc` works it out
    // from the tag.
    set_size_request(-1, static_cast<int>(height));
    set_valign(Gtk::Align::CENTER);
    setChild(&line_);
}

// `line_` is a member and is destroyed before the base class, so it has to be detached while both
// still exist.
TagChip::~TagChip() { setChild(nullptr); }

// Caps the width and makes the minimum equal to the natural width, since an ellipsizing label
// would otherwise let a container shrink it to almost nothing. With a cap of 160, a line that
// wants 210 reports 160 for both and the tag is cut in the middle; one that wants 70 reports 70
// for both. Heights pass through unchanged.
void TagChip::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                            int& minimumBaseline, int& naturalBaseline) const {
    SingleChildWidget::measure_vfunc(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
    if (orientation == Gtk::Orientation::HORIZONTAL) {
        // Its own width up to the cap, however the line squeezes it.
        const int cap = static_cast<int>(WritingNotesFormPlan::tagChipMaxWidth);
        natural = std::min(natural, cap);
        minimum = natural;
    }
}

void TagChip::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const graphene_rect_t bounds{{0, 0}, {static_cast<float>(get_width()), static_cast<float>(get_height())}};
    GskRoundedRect shape;
    gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(kNotesFormTagChipRadius));
    GtkSnapshot* raw = snapshot->gobj();
    // The clip rounds the ground alone. It is popped before the child is drawn, so the line lies
    // on top of the ground and is not cut at the corners; each push needs its pop before the
    // snapshot ends.
    gtk_snapshot_push_rounded_clip(raw, &shape);
    gtk_snapshot_append_color(raw, tokenColor(ColorToken::fillQuiet).gobj(), &bounds);
    gtk_snapshot_pop(raw);
    snapshot_child(line_, snapshot);
}

// Builds the sections from top to bottom, subscribes to the editor last and then draws the first
// state. The signal handlers and subscriptions capture `this`, so the destructor has to cut them
// off before the widgets go.
WritingNotesForm::WritingNotesForm(std::shared_ptr<WritingNotesEditor> editor, bool focusesBrief)
    : Glib::ObjectBase("VelmoWritingNotesForm"),
      Gtk::Box(Gtk::Orientation::VERTICAL, kNotesFormGap),
      editor_(std::move(editor)),
      focusesBrief_(focusesBrief),
      levelFlow_(std::make_unique<FlowContainer>(kNotesFormChipGap, kNotesFormChipGap)),
      toneFlow_(std::make_unique<FlowContainer>(kNotesFormChipGap, kNotesFormChipGap)),
      tagFlow_(std::make_unique<FlowContainer>(kNotesFormChipGap, kNotesFormChipGap)),
      suggestionFlow_(std::make_unique<FlowContainer>(kNotesFormChipGap, kNotesFormChipGap)) {
    composerGroup(*this, std::string(NotesWording::writingNotes));
    set_hexpand(true);

    composerGroup(picker_, std::string(WritingNotesFormPlan::levelsLabel));
    picker_.append(*levelFlow_);
    append(picker_);

    composerGroup(tone_, std::string(NotesWording::toneTitle));
    tone_.set_spacing(kNotesFormSectionGap);
    sectionTitle(toneTitle_, NotesWording::toneTitle);
    tone_.append(toneTitle_);
    tone_.append(*toneFlow_);
    noteLine(inheritedTone_);
    tone_.append(inheritedTone_);
    append(tone_);

    briefSection_.set_spacing(kNotesFormSectionGap);
    sectionTitle(briefTitle_, NotesWording::briefTitle);
    briefSection_.append(briefTitle_);
    applyTextViewStyle(brief_, TextStyle::rowSubject, kNotesFormBriefClass);
    brief_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    brief_.set_wrap_mode(Gtk::WrapMode::WORD_CHAR);
    // Tab moves the keyboard on to the next control instead of putting a tab character into the
    // brief.
    brief_.set_accepts_tab(false);
    // Its scroll bar follows the height an edit gives the text before the next frame draws it.
    measureEditsAtOnce(brief_);
    brief_.set_left_margin(kNotesFormBriefPaddingX);
    brief_.set_right_margin(kNotesFormBriefPaddingX);
    brief_.set_top_margin(kNotesFormBriefPaddingY);
    brief_.set_bottom_margin(kNotesFormBriefPaddingY);
    nameControl(brief_, std::string(NotesWording::briefTitle));
    brief_.get_buffer()->signal_changed().connect([this] {
        // `refresh` also sets this text, and without the guard the editor would be handed its own
        // value back as an edit. The prompt below is updated in both cases, since it depends only
        // on whether the buffer is empty.
        if (!showing_) editor_->setBrief(brief_.get_buffer()->get_text(true));
        briefPrompt_.set_visible(brief_.get_buffer()->size() == 0);
    });
    // Grows from two lines to six, then scrolls.
    int lineWidth = 0;
    int lineHeight = 0;
    brief_.create_pango_layout("Xg")->get_pixel_size(lineWidth, lineHeight);
    briefScroll_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    briefScroll_.set_propagate_natural_height(true);
    briefScroll_.set_min_content_height(kNotesFormBriefLeastLines * lineHeight + 2 * kNotesFormBriefPaddingY);
    briefScroll_.set_max_content_height(kNotesFormBriefMostLines * lineHeight + 2 * kNotesFormBriefPaddingY);
    briefScroll_.set_has_frame(false);
    // The brief inside takes the keyboard and keeps its cursor in view: the scroller is no
    // nameless stop of its own.
    briefScroll_.set_focusable(false);
    briefScroll_.set_child(brief_);
    nameScroller(briefScroll_, std::string(NotesWording::briefTitle).c_str());
    hearThroughContent(briefOverlay_);
    briefOverlay_.set_child(briefScroll_);
    formText(briefPrompt_, ColorToken::textTertiary, true);
    // Replaces the size `formText` has just set with the brief's own text style. With the same
    // margins as the text view, the prompt stands where the first typed line will.
    applyTextStyle(briefPrompt_, TextStyle::rowSubject);
    briefPrompt_.set_text(std::string(NotesWording::briefPrompt));
    // Clicks pass through the prompt to the brief beneath, which then takes the keyboard.
    briefPrompt_.set_can_target(false);
    // Over the field's whole width: at its own natural width a wrapping label is one word wide.
    briefPrompt_.set_halign(Gtk::Align::FILL);
    briefPrompt_.set_valign(Gtk::Align::START);
    briefPrompt_.set_margin_start(kNotesFormBriefPaddingX);
    briefPrompt_.set_margin_end(kNotesFormBriefPaddingX);
    briefPrompt_.set_margin_top(kNotesFormBriefPaddingY);
    gtk_accessible_update_state(GTK_ACCESSIBLE(briefPrompt_.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    briefOverlay_.add_overlay(briefPrompt_);
    // A prompt that wraps to more lines than the empty field has makes the field taller.
    briefOverlay_.set_measure_overlay(briefPrompt_, true);
    briefWell_ = std::make_unique<TextWell>(briefOverlay_, kNotesFormFieldRadius);
    briefSection_.append(*briefWell_);
    append(briefSection_);

    composerGroup(tags_, std::string(NotesWording::tagsTitle));
    tags_.set_spacing(kNotesFormSectionGap);
    sectionTitle(tagsTitle_, NotesWording::tagsTitle);
    tags_.append(tagsTitle_);
    tagField_.set_placeholder_text(std::string(NotesWording::tagPrompt));
    plainWellEntry(tagField_);
    nameControl(tagField_, std::string(WritingNotesFormPlan::tagFieldLabel));
    tagField_.set_size_request(kNotesFormTagFieldLeastWidth, static_cast<int>(TagChip::height));
    tagField_.set_valign(Gtk::Align::CENTER);
    tagField_.signal_changed().connect([this] {
        // `refresh` writes to the field too; that text came from the editor and must not be queued
        // as typed.
        if (showing_) return;
        // The field is still inserting what was typed: the editor takes the text, and puts back
        // what is left of it once its tags are made, when the insertion is done.
        typedTag_.disconnect();
        // Every change replaces the waiting callback, so several changes before the main loop is
        // idle lead to one handover of the final text. Returning false ends the callback after one
        // run.
        typedTag_ = Glib::signal_idle().connect([this] {
            takeTypedTag();
            return false;
        });
    });
    tagField_.signal_activate().connect([this] {
        // Enter can arrive before the idle callback has run. Taking the text first lets the editor
        // make its tags and `refresh` put back the rest, and only then is the field read to see
        // whether there is still a tag to commit.
        takeTypedTag();
        // Text that holds no tag, "#" alone, stays as typed.
        if (WritingNotesFormPlan::submitsTag(tagField_.get_text().raw())) editor_->commitTagInput();
    });
    auto keys = Gtk::EventControllerKey::create();
    // The keyboard focus sits in the text widget inside the entry. Capturing lets this handler see
    // Backspace on the way down, before that inner widget handles it.
    keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    keys->signal_key_pressed().connect(
        [this](guint key, guint, Gdk::ModifierType) {
            // Backspace removes a tag only when the field is empty and there is a tag to remove.
            // In all other cases false leaves the key to the entry, which deletes text as usual.
            if (key != GDK_KEY_BackSpace || !tagField_.get_text().empty() || plan_.tags.empty()) return false;
            // The field may have been emptied a moment ago with its callback still waiting. The
            // editor learns of the empty text before the tag goes.
            takeTypedTag();
            editor_->removeLastTag();
            return true;
        },
        false);
    tagField_.add_controller(keys);
    // The field joins the flow once and stays its last child; `showTags` puts the chips in front
    // of it.
    tagFlow_->append(tagField_);
    tagFlow_->set_margin_start(kNotesFormTagBoxPaddingX);
    tagFlow_->set_margin_end(kNotesFormTagBoxPaddingX);
    tagFlow_->set_margin_top(kNotesFormTagBoxPaddingY);
    tagFlow_->set_margin_bottom(kNotesFormTagBoxPaddingY);
    tagFlow_->set_valign(Gtk::Align::CENTER);
    tagWell_ = std::make_unique<TextWell>(*tagFlow_, kNotesFormFieldRadius);
    tagWell_->set_size_request(-1, kNotesFormTagBoxLeastHeight);
    // A click anywhere in the box, between the chips too, gives the field the keyboard.
    auto click = Gtk::GestureClick::create();
    click->signal_released().connect([this](int, double, double) {
        // The field is hidden once the note holds its full number of tags, and then there is
        // nothing here to focus.
        if (tagField_.get_visible()) tagField_.grab_focus();
    });
    tagWell_->add_controller(click);
    tags_.append(*tagWell_);
    noteLine(countLine_);
    tags_.append(countLine_);
    formText(inUseTitle_, ColorToken::textTertiary, false);
    inUseTitle_.set_text(std::string(NotesWording::inUse));
    inUseTitle_.set_valign(Gtk::Align::BASELINE);
    inUse_.set_spacing(8);
    inUse_.set_valign(Gtk::Align::BASELINE);
    suggestionFlow_->set_hexpand(true);
    inUse_.append(inUseTitle_);
    inUse_.append(*suggestionFlow_);
    tags_.append(inUse_);
    inheritedTags_.set_spacing(kNotesFormSectionGap);
    tags_.append(inheritedTags_);
    append(tags_);

    formText(failure_, ColorToken::danger, true);
    append(failure_);

    // One handler serves all the observables, because `refresh` computes the whole plan anew and
    // finds out by itself what changed.
    const auto changed = [this] { refresh(); };
    subscriptions_.push_back(editor_->targets.subscribe(changed));
    subscriptions_.push_back(editor_->selected.subscribe(changed));
    subscriptions_.push_back(editor_->notes.subscribe(changed));
    subscriptions_.push_back(editor_->tagsInUse.subscribe(changed));
    subscriptions_.push_back(editor_->tagInput.subscribe(changed));
    subscriptions_.push_back(editor_->failure.subscribe(changed));
    subscriptions_.push_back(editor_->inherits.subscribe(changed));
    subscriptions_.push_back(editor_->accountsWithToneProfile.subscribe(changed));
    refresh();
}

// Order matters here. The idle callback and the subscriptions go first, since either could call
// into a half-dismantled form. Then the chips and the tag field leave their flows, the wells let
// go of content that the form owns, and chips still awaiting release are dropped.
WritingNotesForm::~WritingNotesForm() {
    typedTag_.disconnect();
    subscriptions_.clear();
    clearFlow(*levelFlow_, levelChips_);
    clearFlow(*toneFlow_, toneChips_);
    clearFlow(*tagFlow_, tagChips_);
    clearFlow(*suggestionFlow_, suggestionChips_);
    tagFlow_->remove(tagField_);
    tagWell_->setChild(nullptr);
    briefWell_->setChild(nullptr);
    leavingChips_.clear();
    leavingButtons_.clear();
}

Gtk::Widget& WritingNotesForm::tagBox() noexcept { return *tagWell_; }

Gtk::Widget& WritingNotesForm::briefWell() noexcept { return *briefWell_; }

// Runs each time the form is mapped, so with `focusesBrief_` set the brief takes the keyboard
// again whenever the form is hidden and shown.
void WritingNotesForm::on_map() {
    Gtk::Box::on_map();
    if (focusesBrief_) brief_.grab_focus();
}

// Does nothing unless typed text is waiting, so the idle callback, Enter and Backspace may all
// call it. The connection is cut first because `refresh` leaves the field alone while it is live.
// The closing `refresh` does not count on a notification: the field can differ from the editor's
// text even where the editor's own value stayed the same.
void WritingNotesForm::takeTypedTag() {
    if (!typedTag_.connected()) return;
    typedTag_.disconnect();
    editor_->updateTagInput(tagField_.get_text());
    refresh();
}

// Computes the plan, keeps the old one for comparison and touches only what differs. The chip
// counts are compared as well, so a row is also redrawn when its widgets do not match the plan,
// whatever the previous plan said.
void WritingNotesForm::refresh() {
    WritingNotesFormPlan next = WritingNotesFormPlan::of(*editor_);
    const WritingNotesFormPlan previous = std::exchange(plan_, std::move(next));
    showing_ = true;
    if (previous.levels != plan_.levels || levelChips_.size() != plan_.levels.size()) showLevels();
    if (previous.tones != plan_.tones || toneChips_.size() != plan_.tones.size()) showTones();
    picker_.set_visible(!plan_.levels.empty());
    inheritedTone_.set_text(plan_.inheritedTone.value_or(""));
    inheritedTone_.set_visible(plan_.inheritedTone.has_value());
    // Setting the text moves the cursor and drops the selection. While someone types, the plan
    // normally holds the text already in the buffer, and the comparison leaves it alone.
    if (brief_.get_buffer()->get_text(true).raw() != plan_.brief) brief_.get_buffer()->set_text(plan_.brief);
    briefPrompt_.set_visible(plan_.brief.empty());
    if (previous.tags != plan_.tags || tagChips_.size() != plan_.tags.size()) showTags();
    // While typed text is waiting, the editor's value is older than the field's, and writing it
    // back would wipe out the latest keystrokes. After a rewrite, -1 puts the cursor at the end,
    // so typing goes on after what is left.
    if (!typedTag_.connected() && std::string(tagField_.get_text()) != plan_.tagInput) {
        tagField_.set_text(plan_.tagInput);
        tagField_.set_position(-1);
    }
    if (tagField_.get_visible() != plan_.showsTagField) {
        // Has to be read before the field is hidden, because hiding a widget takes its focus away.
        // The focus is normally on the text widget inside the entry, hence the ancestor check.
        // `showTags` has already run, so the last chip is one from the new plan.
        const Gtk::Widget* focus = rootFocus(tagField_.get_root());
        const bool hadKeyboard = focus != nullptr && (focus == &tagField_ || focus->is_ancestor(tagField_));
        tagField_.set_visible(plan_.showsTagField);
        // The field goes at five tags; the keyboard stays in the box's section.
        if (hadKeyboard && !plan_.showsTagField && !tagChips_.empty()) {
            tagChips_.back()->removeButton().button().button().grab_focus();
        }
    }
    countLine_.set_text(plan_.countLine.value_or(""));
    countLine_.set_visible(plan_.countLine.has_value());
    if (previous.suggestions != plan_.suggestions || suggestionChips_.size() != plan_.suggestions.size()) {
        showSuggestions();
    }
    inUse_.set_visible(!plan_.suggestions.empty());
    showLines(inheritedTags_, inheritedTagLines_, plan_.inheritedTags);
    failure_.set_text(plan_.failure.value_or(""));
    failure_.set_visible(plan_.failure.has_value());
    // Lowered only after the last widget is written; from here on a change signal counts as the
    // user's again.
    showing_ = false;
}

// With an unchanged number of levels the buttons stay and only their on state is set, so the one
// just pressed keeps the keyboard. With a different number the row is rebuilt.
void WritingNotesForm::showLevels() {
    const bool same = levelChips_.size() == plan_.levels.size();
    if (!same) clearFlow(*levelFlow_, levelChips_, &leavingButtons_);
    for (std::size_t at = 0; at < plan_.levels.size(); ++at) {
        const auto& chip = plan_.levels[at];
        if (same) {
            levelChips_[at]->setStyle(ChipButtonStyle{chip.isOn});
            levelChips_[at]->setToggled(chip.isOn);
            continue;
        }
        // The level is copied into the closure, since `chip` refers into `plan_`, which the next
        // `refresh` replaces. Selecting can take this very button out of the row, which is why
        // `clearFlow` above is given `leavingButtons_`.
        auto button = chipButton(chip.title, chip.isOn, [this, level = chip.level] {
            // Another level's note takes the form's place at once.
            withoutAnimation([this, &level] { editor_->select(level); });
        });
        gtk_accessible_update_property(GTK_ACCESSIBLE(button->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                       chip.label.c_str(), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, chip.hint.c_str(), -1);
        levelFlow_->append(*button);
        levelChips_.push_back(std::move(button));
    }
    picker_.set_visible(!plan_.levels.empty());
}

// Works as `showLevels` does: on states are set in place while the count holds, and the row is
// rebuilt otherwise.
void WritingNotesForm::showTones() {
    const bool same = toneChips_.size() == plan_.tones.size();
    if (!same) clearFlow(*toneFlow_, toneChips_, &leavingButtons_);
    for (std::size_t at = 0; at < plan_.tones.size(); ++at) {
        const auto& chip = plan_.tones[at];
        if (same) {
            toneChips_[at]->setStyle(ChipButtonStyle{chip.isOn});
            toneChips_[at]->setToggled(chip.isOn);
            continue;
        }
        auto button = chipButton(chip.title, chip.isOn, [this, tone = chip.tone] { editor_->setTone(tone); });
        toneFlow_->append(*button);
        toneChips_.push_back(std::move(button));
    }
}

// Rebuilds all the chips but never moves the tag field, so its text and focus survive. The old
// chips go to `leavingChips_`, because the remove button of one of them may have started this very
// change.
void WritingNotesForm::showTags() {
    for (auto& chip : tagChips_) {
        tagFlow_->remove(*chip);
        leavingChips_.release(std::move(chip));
    }
    tagChips_.clear();
    for (const auto& tag : plan_.tags) {
        auto chip = std::make_unique<TagChip>(tag, [this, tag] { editor_->removeTag(tag); });
        // Inserting each chip right before the field keeps the plan's order: for tags a and b the
        // flow goes from a, field to a, b, field.
        tagFlow_->insertBefore(*chip, tagField_);
        tagChips_.push_back(std::move(chip));
    }
}

void WritingNotesForm::showSuggestions() {
    clearFlow(*suggestionFlow_, suggestionChips_, &leavingButtons_);
    for (const auto& tag : plan_.suggestions) {
        auto button = std::make_unique<StyledButton>(ChipButtonStyle{false}, tag);
        // The button shows the bare tag, so its accessible name has to tell what a press does.
        nameControl(button->button(), WritingNotesFormPlan::addTagLabel(tag));
        button->signalClicked().connect([this, tag] { editor_->addTag(tag); });
        suggestionFlow_->append(*button);
        suggestionChips_.push_back(std::move(button));
    }
}

// Matches the number of labels to the texts, then writes every text, so labels that remain are
// reused. Going from three texts to one removes the last two labels and rewrites the first. Each
// label leaves the box before `pop_back` destroys it.
void WritingNotesForm::showLines(Gtk::Box& box, std::vector<std::unique_ptr<Gtk::Label>>& lines,
                                 const std::vector<std::string>& texts) {
    while (lines.size() > texts.size()) {
        box.remove(*lines.back());
        lines.pop_back();
    }
    while (lines.size() < texts.size()) {
        auto line = std::make_unique<Gtk::Label>();
        noteLine(*line);
        box.append(*line);
        lines.push_back(std::move(line));
    }
    for (std::size_t at = 0; at < texts.size(); ++at) lines[at]->set_text(texts[at]);
    // A hidden box takes neither height nor spacing in its section, so an empty list leaves no
    // gap.
    box.set_visible(!texts.empty());
}

}  // namespace velmo
