/*
 * Plays the writing-help and dictation keys of a scripted run on the composer and the models it
 * holds. writingHelpStep deals first with the keys that need only the composer, sends those that
 * act on an open writing help to performHelpKey, and leaves every other key to dictationStep.
 * Numbers are parsed and range-checked here before they reach a model. A key whose model is absent
 * does nothing.
 */
#include "ui/debug/writing_help_step.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/assist/writing_note_level.hpp"
#include "core/assist/writing_tone.hpp"
#include "core/dictation/dictation_values.hpp"
#include "platform/enums/raw_value.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/debug/well_step.hpp"
#include "ui/writinghelp/dictation_model.hpp"
#include "ui/writinghelp/writing_help_model.hpp"
#include "ui/writinghelp/writing_notes_editor.hpp"

namespace velmo {
namespace {

// The whole numbers among the value's comma-separated pieces, in order; empty pieces and ones
// that are no whole number are left out.
std::vector<std::int64_t> wholeNumbers(std::string_view value) {
    std::vector<std::int64_t> numbers;
    // start may equal the size, which is an empty last piece; the step past the end then finishes
    // the loop. ",,-2,,+4" yields the pieces "-2" and "+4" and three empty ones.
    for (std::size_t start = 0; start <= value.size();) {
        // find returns npos when no comma follows, and min turns that into the end of the text.
        const std::size_t end = std::min(value.find(',', start), value.size());
        if (end > start) {
            if (const auto number = scriptWholeNumber(value.substr(start, end - start))) numbers.push_back(*number);
        }
        start = end + 1;
    }
    return numbers;
}

// Narrows only what fits: a plain cast would turn a number such as 99999999999 into some unrelated
// int.
std::optional<int> asInt(std::int64_t number) {
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(number);
}

void selectBody(ComposerModel& composer, std::string_view value) {
    const std::vector<std::int64_t> numbers = wholeNumbers(value);
    // The count is tested first so that both indexes exist. Equal ends are refused too, so this
    // key cannot set an empty selection, but negative numbers pass.
    if (numbers.size() != 2 || numbers[0] >= numbers[1]) return;
    const auto lower = asInt(numbers[0]);
    const auto upper = asInt(numbers[1]);
    // Offsets past what the body's editor counts in cannot name a place in it.
    if (!lower || !upper) return;
    composer.bodySelection = BodyRange{*lower, *upper};
}

void selectLevel(WritingNotesEditor& notes, std::string_view value) {
    std::optional<WritingNoteLevel::Kind> kind;
    if (value == "thread") kind = WritingNoteLevel::Kind::thread;
    else if (value == "space") kind = WritingNoteLevel::Kind::space;
    else if (value == "account") kind = WritingNoteLevel::Kind::account;
    // An unknown word leaves the current level selected.
    if (!kind) return;
    // The first target of the wanted kind wins, and when the editor offers none the selection
    // stays. Returning right after select also means the list is not walked any further once the
    // selection has changed.
    for (const WritingNotesEditor::Target& target : notes.targets.get()) {
        if (target.level.kind() == *kind) {
            notes.select(target.level);
            return;
        }
    }
}

// The keys that act on an open writing help.
void performHelpKey(WritingHelpModel& help, const std::string& key, const std::string& value) {
    // This may be null, so each notes key below tests it before use.
    const std::shared_ptr<WritingNotesEditor>& notes = help.notes();
    if (key == "instruction") help.instruction.set(value);
    else if (key == "ask") help.run();
    else if (key == "take") {
        // The first alternative is 1; a number without a predecessor, or one past what an index
        // holds, names none.
        const auto number = scriptWholeNumber(value);
        // Subtracting 1 from the smallest 64-bit number would overflow, which is undefined for
        // signed integers, so it is refused before the subtraction.
        if (!number || *number == std::numeric_limits<std::int64_t>::min()) return;
        if (const auto index = asInt(*number - 1)) help.take(*index);
    } else if (key == "disclose") help.confirmDisclosure();
    else if (key == "level") {
        if (notes) selectLevel(*notes, value);
    } else if (key == "tone") {
        // A name that is no tone comes through as an empty value and so clears the tone, unlike an
        // unknown level, which changes nothing.
        if (notes) notes->setTone(fromRaw<WritingTone>(value));
    } else if (key == "brief") {
        if (notes) notes->setBrief(value);
    } else if (key == "tag") {
        if (notes) notes->addTag(value);
    }
}

}  // namespace

void writingHelpStep(const std::string& key, const std::string& value, ComposerModel& composer) {
    if (key == "rewrite" || key == "rewritenotes") {
        composer.openWritingHelp(key == "rewritenotes");
        return;
    }
    if (key == "select") {
        selectBody(composer, value);
        return;
    }
    if (key == "rewriteundo") {
        composer.undoRewrite();
        return;
    }
    // These keys are told apart by name before the model is looked up, so that without writing
    // help they end here instead of falling through to dictationStep.
    const bool needsHelp = key == "instruction" || key == "ask" || key == "take" || key == "disclose" ||
                           key == "level" || key == "tone" || key == "brief" || key == "tag";
    if (!needsHelp) {
        dictationStep(key, value, composer);
        return;
    }
    // The local copy of the pointer keeps the model alive while the key acts on it, even if the
    // composer lets go of it meanwhile.
    if (const std::shared_ptr<WritingHelpModel> help = composer.writingHelp.get()) performHelpKey(*help, key, value);
}

void dictationStep(const std::string& key, const std::string& value, ComposerModel& composer) {
    if (key == "dictate") {
        composer.toggleDictation();
    } else if (key == "dictatepolish") {
        composer.stopDictation(true);
    } else if (key == "polish") {
        composer.polishDictation();
    } else if (key == "language") {
        if (value == "de") composer.chooseDictationLanguage(DictationLanguage::german);
        else if (value == "en") composer.chooseDictationLanguage(DictationLanguage::english);
    } else if (key == "download") {
        if (const std::shared_ptr<DictationModel> dictation = composer.dictation.get()) dictation->downloadModel();
    } else if (key == "caret") {
        const auto number = scriptWholeNumber(value);
        // The optional is tested, not the number, so a caret of 0 counts; a negative one is passed
        // on as well.
        if (const auto caret = number ? asInt(*number) : std::nullopt) composer.bodyCaret = *caret;
    }
}

}  // namespace velmo
