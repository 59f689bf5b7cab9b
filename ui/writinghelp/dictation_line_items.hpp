#pragma once
// What the composer's dictation line shows in each phase, worked out without a toolkit: its items
// in order, their texts, tones and the actions of its buttons.
#include <optional>
#include <string>
#include <vector>

#include "core/dictation/dictation_values.hpp"
#include "ui/writinghelp/dictation_model.hpp"

namespace velmo {

struct DictationLineItem {
    enum class Kind { status, meter, languageChooser, polishHint, button };
    // Secondary: what is going on or wrong; tertiary: a passing note.
    enum class Tone { secondary, tertiary };
    enum class Action { stop, openSettings, download, tryAgain, polish, keepAsSpoken };

    Kind kind = Kind::status;
    std::string text{};  // the status text or the button's title
    Tone tone = Tone::secondary;
    bool updatesFrequently = false;  // spoken again as it changes (quiet, install progress)
    bool equalWidthDigits = false;
    std::optional<Action> action{};
    std::optional<std::string> key{};  // the button's key cap
    std::vector<DictationLanguage> languages{};  // the chooser's chips, German first

    bool operator==(const DictationLineItem&) const = default;
};

struct DictationLineState {
    DictationModel::Phase phase{};
    DictationLanguage language = DictationLanguage::english;
    bool isQuiet = false;
    std::optional<std::string> dictatedText{};  // the passage that landed last, if any
    bool canPolish = false;
    std::optional<std::string> dictateKey{};  // caps of the dictate and rewrite shortcuts
    std::optional<std::string> rewriteKey{};
    // What is known of each language's speech model; a language without an entry is offered.
    DictationModel::ModelStates modelStates{};
};

// No items: the line is not shown.
[[nodiscard]] std::vector<DictationLineItem> dictationLineItems(const DictationLineState& state);

}  // namespace velmo
