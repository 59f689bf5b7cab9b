#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/design/color_token.hpp"
#include "ui/design/inline_hint.hpp"

namespace velmo {

// What the reply bar at the foot of an open thread shows, worked out from what the reading and
// composer models say: the quick-reply chips above it, the button's text and colour, the key cap,
// the hint shown while replying is not available, and what assistive technologies hear.
struct ReplyBarLook {
    static constexpr std::string_view quickRepliesLabel = "Quick replies";
    static constexpr std::string_view continueWriting = ". Continue writing";
    // The key cap when the shortcut table binds no key to reply.
    static constexpr std::string_view fallbackKey = "R";

    struct Inputs {
        bool canReply = false;
        std::string replyPrompt;
        // The reading model's quick replies for the thread's last message.
        std::vector<std::string> quickReplies;
        // The title of the thread's kept draft; none when it has none worth continuing.
        std::optional<std::string> draftTitle;
        std::string replyKey = std::string(fallbackKey);
    };

    struct Chip {
        std::string text;
        std::string accessibleLabel;
        bool isAvailable = true;
        bool operator==(const Chip&) const = default;
    };

    // Empty: no quick-reply row at all.
    std::vector<Chip> chips;
    std::string text;
    ColorToken color = ColorToken::textTertiary;
    std::string accessibleLabel;
    // A click continues the kept draft rather than asking the pane to reply.
    bool continuesDraft = false;
    std::string key;
    InlineHintLabel hint;
    // The hint shows on hover only while replying is not available.
    bool hintEnabled = false;

    [[nodiscard]] static ReplyBarLook make(const Inputs& inputs);
    // The key cap: the bound key's label, else "R".
    [[nodiscard]] static std::string keyLabel(const std::optional<std::string>& bound);
    // The shortcut table's label for reply, looked up once per process.
    [[nodiscard]] static const std::string& replyKey();

    bool operator==(const ReplyBarLook&) const = default;
};

}  // namespace velmo
