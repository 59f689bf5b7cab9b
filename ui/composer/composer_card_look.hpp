#pragma once
#include <optional>
#include <string>
#include <vector>

#include "ui/composer/composer_session.hpp"

namespace velmo {

class ComposerModel;

// What the composer card shows of one open session, top to bottom, worked out without a toolkit:
// which rows and lines exist, their texts and which of their buttons show. The card redraws from a
// fresh look whenever the model changes; the look keeps nothing.
struct ComposerCardLook {
    // One of the lines under the fields that say how the mail goes.
    struct SendingLine {
        enum class Kind { schedule, reminder, readReceipt };
        Kind kind = Kind::schedule;
        std::string text{};
        // The line's quiet button, only while editing: its title and its spoken name.
        std::optional<std::string> button{};
        std::optional<std::string> buttonLabel{};
        // The reminder is a note line in the tertiary colour; the others are secondary.
        [[nodiscard]] bool isNote() const noexcept { return kind == Kind::reminder; }
        bool operator==(const SendingLine&) const = default;
    };

    std::optional<std::string> title{};  // new mail only
    std::string accessibleName{};        // "New mail", "Reply" or "Forward"
    double fieldsTop = 0;                // 0 under the title, 8 without one
    bool isEditing = false;

    // The From row shows only with two addresses or more to choose from.
    bool showsFrom = false;
    std::string fromAddress{};
    std::string fromLabel{};  // the button's spoken name, while editing

    bool showsCc = false;
    bool showsBcc = false;
    // The To row's "Cc" and "Bcc" buttons, only while editing and their row is hidden.
    bool offersCc = false;
    bool offersBcc = false;
    bool showsSubject = false;  // not for a reply

    std::vector<SendingLine> sendingLines{};  // schedule, reminder, read receipt, each when it applies

    std::string bodyPlaceholder{};
    bool showsPlaceholder = false;  // while the body is empty

    bool showsRewriteUndo = false;
    std::optional<std::string> quoteLine{};       // a reply that quotes a sender
    std::optional<std::string> attachmentNote{};  // the files do not fit
    std::optional<std::string> sendFailure{};
    std::optional<std::string> saveFailure{};  // the draft's last save failed

    // `session` decides the rows; the model's state (editing, failure, rewrite, senders, time)
    // the rest.
    [[nodiscard]] static ComposerCardLook of(const ComposerModel& model, const ComposerSession& session);

    bool operator==(const ComposerCardLook&) const = default;
};

}  // namespace velmo
