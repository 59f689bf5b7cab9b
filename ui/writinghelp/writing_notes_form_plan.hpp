#pragma once
// What the writing-notes form shows for its editor, top to bottom: the level picker, the tone
// chips with the tone a broader level passes down, the brief, the tag chips with the tag field or
// the count line, the tags in use to add, the tags broader levels pass down and the save failure.
// Pure over the editor's state at the moment it is made; the form's views draw it and call the
// editor.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/assist/writing_note_level.hpp"
#include "core/assist/writing_tone.hpp"

namespace velmo {

class WritingNotesEditor;

struct WritingNotesFormPlan {
    // A note holds at most this many tags: the field goes and the count line shows at it.
    static constexpr int maxTags = 5;
    // A tag chip's widest, in points; a longer tag is cut in the middle.
    static constexpr double tagChipMaxWidth = 160;

    struct LevelChip {
        WritingNoteLevel level;
        std::string title{};
        bool isOn = false;
        std::string hint{};  // "Edits the notes for " and the title
        // The chip's name for assistive technologies: the title with its kind ("Atelier, space"),
        // as an account and a space may share a name; a thread's is its title alone.
        std::string label{};
        bool operator==(const LevelChip&) const = default;
    };
    struct ToneChip {
        WritingTone tone = WritingTone::neutral;
        std::string title{};
        bool isOn = false;
        bool operator==(const ToneChip&) const = default;
    };

    // None with fewer than two targets: there is nothing to choose.
    std::vector<LevelChip> levels{};
    std::vector<ToneChip> tones{};
    // "Warm, from Work": the tone shown through while the note sets none.
    std::optional<std::string> inheritedTone{};
    std::string brief{};
    std::vector<std::string> tags{};
    bool showsTagField = true;
    std::string tagInput{};
    // "5 of 5 tags" once the note is full.
    std::optional<std::string> countLine{};
    // Tags in use that a chip adds.
    std::vector<std::string> suggestions{};
    // One line per broader level's tags: "travel, visa, from Work".
    std::vector<std::string> inheritedTags{};
    std::optional<std::string> failure{};

    // The form's own texts.
    static constexpr std::string_view levelsLabel = "Notes for";
    static constexpr std::string_view tagFieldLabel = "Add a tag";
    [[nodiscard]] static std::string levelHint(std::string_view title);
    [[nodiscard]] static std::string levelLabel(const WritingNoteLevel& level, std::string_view title);
    [[nodiscard]] static std::string addTagLabel(std::string_view tag);
    [[nodiscard]] static std::string removeTagLabel(std::string_view tag);
    // Whether Return in the tag field adds a tag: the input holds one ("#" alone does not).
    [[nodiscard]] static bool submitsTag(std::string_view input);

    [[nodiscard]] static WritingNotesFormPlan of(const WritingNotesEditor& editor);

    bool operator==(const WritingNotesFormPlan&) const = default;
};

}  // namespace velmo
