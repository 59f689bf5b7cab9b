#pragma once
#include <chrono>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/reading/thread_message.hpp"

namespace velmo {

// The reader's folding choices for the open thread. Changed only through opening and closing, an
// id is never in both sets.
struct ThreadFolding {
    bool showsEarlier = false;
    std::set<std::string> opened;
    std::set<std::string> closed;

    // Opens a message; one that lay behind the earlier line (or was the folded one before the
    // reading anchor) also reveals the earlier messages. An id not in the thread changes nothing.
    [[nodiscard]] ThreadFolding opening(std::string_view id, const std::vector<ThreadMessage>& messages) const;
    // Folds a message; the earlier messages stay shown once revealed.
    [[nodiscard]] ThreadFolding closing(std::string_view id) const;

    bool operator==(const ThreadFolding&) const = default;
};

// One line of the reading pane: the earlier messages as one line, a folded card, or a message
// shown open (without its header when it continues the open message just above it).
struct ThreadItem {
    struct Earlier {
        int count = 0;

        bool operator==(const Earlier&) const = default;
    };
    struct Folded {
        ThreadMessage message;

        bool operator==(const Folded&) const = default;
    };
    struct Open {
        ThreadMessage message;
        bool showsHeader = true;

        bool operator==(const Open&) const = default;
    };

    std::variant<Earlier, Folded, Open> value;

    // "earlier" for the earlier line, otherwise the message's id.
    [[nodiscard]] std::string id() const;
    [[nodiscard]] const ThreadMessage* message() const noexcept;

    bool operator==(const ThreadItem&) const = default;
};

namespace ThreadFoldingRule {

// A message from the same sender this soon after the one above runs on without its header.
inline constexpr std::chrono::seconds continuationWindow{600};

[[nodiscard]] std::vector<ThreadItem> items(const std::vector<ThreadMessage>& messages, const ThreadFolding& folding);
// Where reading starts: the first unread message, else the last; none without messages.
[[nodiscard]] std::optional<std::size_t> anchor(const std::vector<ThreadMessage>& messages);
[[nodiscard]] bool continues(const ThreadMessage& message, const ThreadMessage* previous);
[[nodiscard]] bool isOpen(const ThreadMessage& message, bool isLast, const ThreadFolding& folding);

}  // namespace ThreadFoldingRule

}  // namespace velmo
