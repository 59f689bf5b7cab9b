#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "ui/composer/composer_send_state.hpp"

namespace velmo {

class ComposerModel;

// What one line about a mail on its way out shows: its text (a countdown inside the undo window),
// its colour and its buttons. Pure: the countdown is read at the moment given.
struct OutgoingLineLook {
    using Date = std::chrono::system_clock::time_point;

    // What a button does with the line.
    enum class Action {
        undo,   // takes the send back by the line's id
        edit,   // a failed send's draft comes back; any other send is taken back
        retry,  // sends a failed mail again
    };
    struct Button {
        std::string title{};
        std::optional<std::string> keyHint{};
        Action action = Action::undo;
        bool animates = true;  // false: its change is not animated
        bool operator==(const Button&) const = default;
    };

    std::string text{};
    bool isDanger = false;      // a failed send
    bool hasRing = false;       // the undo window's countdown ring from the kind's `startedAt`
    bool showsSpacer = false;   // the buttons stand at the line's end
    std::vector<Button> buttons{};

    [[nodiscard]] static OutgoingLineLook of(const ComposerOutgoingLine& line, bool showsSubject, Date now);
    // The button's work on the model, run on the main thread.
    static void perform(Action action, ComposerModel& model, const ComposerOutgoingLine& line);

    bool operator==(const OutgoingLineLook&) const = default;
};

}  // namespace velmo
