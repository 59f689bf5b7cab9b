#pragma once
#include <optional>
#include <string>
#include <vector>

#include "ui/composer/composer_tray.hpp"
#include "ui/composer/composer_wording.hpp"
#include "ui/design/color_token.hpp"
#include "ui/design/control_state.hpp"

namespace velmo {

class ComposerModel;

// One choosable line of a composer tray as the tray shows it; the row keeps no state of its own.
struct ComposerOptionRowLook {
    std::string title{};
    std::optional<std::string> detail{};  // dimmer, after the title
    std::string key{};                    // the key cap at the row's end
    bool isHighlighted = false;           // the tray's keyboard highlight, or the send check's default
    bool alwaysShowsKey = false;          // the cap shows on an unhighlighted row too

    // The title alone, or the title and the detail read as one phrase.
    [[nodiscard]] std::string accessibilityLabel() const;
    // Whether the key cap is drawn; a hidden cap keeps its place.
    [[nodiscard]] bool showsKey() const noexcept { return alwaysShowsKey || isHighlighted; }
    // The ground under the row: the highlight's whatever the pointer does, else the press's or the
    // hover's while the row is enabled; none draws nothing.
    [[nodiscard]] std::optional<ColorToken> ground(const ControlState& state) const noexcept;

    bool operator==(const ComposerOptionRowLook&) const = default;
};

// What the panel of one open composer tray shows, from top to bottom, read from the composer model.
// Pure over the model's state at the moment it is made.
struct ComposerTrayLook {
    // What a row's click does.
    enum class Action {
        choose,   // chooses the row at `index`
        confirm,  // the send check's confirm line: chooses the highlighted line
        back,     // the send check's way back to the draft
    };
    struct Row {
        std::string id{};  // stable while the row stands for the same choice
        ComposerOptionRowLook look{};
        Action action = Action::choose;
        int index = 0;
        bool hovers = true;  // the pointer entering it moves the highlight to it
        bool operator==(const Row&) const = default;
    };

    std::string title{};  // the panel's spoken title, the time tray's heading and field label
    std::optional<ComposerWording::Check> check{};  // the send check's question
    std::optional<std::string> heading{};  // a caption over the time field
    bool hasTimeField = false;
    std::optional<std::string> refusal{};  // typed text that names no time
    std::vector<Row> rows{};
    std::optional<std::string> note{};  // the caption under the rows
    // The remind-me tray's read-receipt switch, on or off; none without it.
    std::optional<bool> asksForReadReceipt{};
    // The writing-help tray's own inside is drawn: there is a writing-help model.
    bool showsWritingHelp = false;
    // Whether the panel takes the accessibility focus and the time field the keyboard on appearing.
    bool takesAccessibilityFocus = true;

    // The key caps the rows show.
    [[nodiscard]] static std::string chooseKey();
    [[nodiscard]] static std::string backKey();

    [[nodiscard]] static std::string titleOf(const ComposerModel& model, const ComposerTray& tray);
    [[nodiscard]] static ComposerTrayLook of(const ComposerModel& model, const ComposerTray& tray);

    bool operator==(const ComposerTrayLook&) const = default;
};

}  // namespace velmo
