/*
 * Copies the editor's state into plain values the form can draw, and words the labels around them.
 * `of` reads the editor through a const reference and turns targets and tones into chips, using
 * levelHint and levelLabel for the level texts. The plan owns its strings, so a later edit doesn't
 * reach it and a new plan has to be made.
 */
#include "ui/writinghelp/writing_notes_form_plan.hpp"

#include <utility>

#include "core/assist/writing_note.hpp"
#include "ui/writinghelp/writing_help_wording.hpp"
#include "ui/writinghelp/writing_notes_editor.hpp"

namespace velmo {

std::string WritingNotesFormPlan::levelHint(std::string_view title) {
    return "Edits the notes for " + std::string(title);
}

std::string WritingNotesFormPlan::levelLabel(const WritingNoteLevel& level, std::string_view title) {
    switch (level.kind()) {
        case WritingNoteLevel::Kind::thread: return std::string(title);
        case WritingNoteLevel::Kind::space: return std::string(title) + ", space";
        case WritingNoteLevel::Kind::account: return std::string(title) + ", account";
    }
    // Reached by a kind without a case above, which gets the bare title, as a thread does.
    return std::string(title);
}

std::string WritingNotesFormPlan::addTagLabel(std::string_view tag) { return "Add tag " + std::string(tag); }

std::string WritingNotesFormPlan::removeTagLabel(std::string_view tag) { return "Remove tag " + std::string(tag); }

// Looks at the text alone: a duplicate tag or a full note still gives true.
bool WritingNotesFormPlan::submitsTag(std::string_view input) {
    return WritingNote::normalizedTag(input).has_value();
}

WritingNotesFormPlan WritingNotesFormPlan::of(const WritingNotesEditor& editor) {
    WritingNotesFormPlan plan;
    const auto& targets = editor.targets.get();
    if (targets.size() >= 2) {
        for (const auto& target : targets) {
            // With no level selected the comparison is false for every target, so no chip is on.
            plan.levels.push_back(LevelChip{.level = target.level,
                                            .title = target.title,
                                            .isOn = editor.selected.get() == target.level,
                                            .hint = levelHint(target.title),
                                            .label = levelLabel(target.level, target.title)});
        }
    }
    const WritingNote note = editor.currentNote();
    for (const WritingTone tone : editor.toneChoices()) {
        // A note without a tone turns no chip on, not even neutral.
        plan.tones.push_back(ToneChip{.tone = tone, .title = std::string(title(tone)), .isOn = note.tone == tone});
    }
    if (const auto inherited = editor.inheritedTone()) {
        plan.inheritedTone = WritingHelpWording::inherited(title(inherited->first), inherited->second);
    }
    plan.brief = note.brief;
    plan.tags = note.tags;
    const int count = static_cast<int>(note.tags.size());
    // Field and count line exclude each other: four tags keep the field, five replace it with the
    // line.
    plan.showsTagField = count < maxTags;
    plan.tagInput = editor.tagInput.get();
    if (count >= maxTags) plan.countLine = WritingHelpWording::tagCount(count);
    plan.suggestions = editor.tagSuggestions();
    for (const auto& [tags, source] : editor.inheritedTags()) {
        std::string joined;
        // The separator goes in front of each tag but the first: "travel", then "travel, visa".
        for (const auto& tag : tags) joined += (joined.empty() ? "" : ", ") + tag;
        plan.inheritedTags.push_back(WritingHelpWording::inherited(joined, source));
    }
    plan.failure = editor.failure.get();
    return plan;
}

}  // namespace velmo
