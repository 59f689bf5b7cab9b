#pragma once
// What the composer's rewrite tray shows, top to bottom, for the writing-help model's step and
// phase: the header, the instruction field, the phase's notice line, the alternatives, the command
// rows with their key caps and highlight, and the Notes row. Pure over the model's state at the
// moment it is made; the tray's views draw it and call the model for each row's action.
#include <optional>
#include <string>
#include <vector>

#include "ui/design/color_token.hpp"
#include "ui/design/control_state.hpp"
#include "ui/writinghelp/writing_help_model.hpp"
#include "ui/writinghelp/writing_help_wording.hpp"

namespace velmo {

struct RewriteTrayPlan {
    static constexpr double width = 384;
    // The alternatives grow to this height, then scroll.
    static constexpr double listHeight = 320;

    // What a command row's click does.
    enum class Action {
        openSettings,       // the model's `openSettings`
        confirmDisclosure,  // `confirmDisclosure()`
        notNow,             // the model's `onClose`
        showNotes,          // `showNotes()`
        askAgain,           // `askAgain()`
        openAccounts,       // the model's `openAccounts`
        sendLatestFive,     // `sendLatestFive()`
    };

    // A command line with an optional key cap at its end.
    struct Row {
        std::string title{};
        std::optional<std::string> detail{};
        std::optional<std::string> key{};
        bool isHighlighted = false;
        bool alwaysShowsKey = false;
        Action action = Action::openSettings;
        // The highlight the pointer entering the row moves to; none: hovering moves nothing.
        std::optional<int> hoverHighlight{};

        // The title, or the title, ", " and the detail.
        [[nodiscard]] std::string accessibilityLabel() const;
        // Whether the cap is drawn; a hidden one keeps its place.
        [[nodiscard]] bool showsKey() const noexcept { return key && (isHighlighted || alwaysShowsKey); }
        bool operator==(const Row&) const = default;
    };

    // One proposed wording; its click takes it, the pointer entering it highlights it.
    struct Alternative {
        std::string text{};
        std::optional<std::string> title{};  // the polish caption over the wording
        std::string label{};                 // its name for assistive technologies
        bool isHighlighted = false;

        // "Alternative 2 of 3: " and the wording.
        [[nodiscard]] std::string accessibilityLabel() const { return label + ": " + text; }
        bool operator==(const Alternative&) const = default;
    };

    struct Header {
        std::string title{};
        std::string detail{};
        bool operator==(const Header&) const = default;
    };

    // One line of 12-point text between the field and the rows.
    struct Notice {
        std::string text{};
        ColorToken color = ColorToken::textSecondary;
        bool updatesFrequently = false;  // the running request's count
        bool operator==(const Notice&) const = default;
    };

    struct Field {
        std::string prompt{};              // shown while it is empty
        std::string accessibilityLabel{};  // without the key hints
        bool operator==(const Field&) const = default;
    };

    WritingHelpModel::Step step = WritingHelpModel::Step::rewrite;
    std::optional<Header> header{};
    std::optional<Field> field{};
    std::optional<Notice> notice{};
    // The list of the phase `alternatives`, empty when it came back empty; none in other phases.
    std::optional<std::vector<Alternative>> alternatives{};
    // The command rows after the header or the notice, in order.
    std::vector<Row> rows{};
    std::optional<Row> notesRow{};
    // The writing-notes step shows the notes form alone.
    bool showsNotesForm = false;

    // The key caps of Return and Escape in this desktop's words.
    [[nodiscard]] static std::string returnKey();
    [[nodiscard]] static std::string escapeKey();
    // The ground behind either kind of row.
    [[nodiscard]] static std::optional<ColorToken> ground(bool isHighlighted, const ControlState& state) noexcept;

    [[nodiscard]] static RewriteTrayPlan of(const WritingHelpModel& help);

    bool operator==(const RewriteTrayPlan&) const = default;
};

}  // namespace velmo
