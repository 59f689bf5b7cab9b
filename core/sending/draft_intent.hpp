#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace velmo {

// What kind of draft the user asked the composer to open. The case number (the index in
// `value`) leads the hash.
struct DraftIntent {
    struct New {
        bool operator==(const New&) const = default;
    };
    // `threadID` is Gmail's thread; `message` the Gmail message acted on, absent when the caller
    // is to pick one of the thread.
    struct Reply {
        std::string threadID;
        std::optional<std::string> message;
        bool operator==(const Reply&) const = default;
    };
    struct ReplyAll {
        std::string threadID;
        std::optional<std::string> message;
        bool operator==(const ReplyAll&) const = default;
    };
    struct Forward {
        std::string threadID;
        std::optional<std::string> message;
        bool operator==(const Forward&) const = default;
    };
    // A new mail built from one of the user's own sent messages.
    struct SendAgain {
        std::string threadID;
        std::optional<std::string> message;
        bool operator==(const SendAgain&) const = default;
    };

    std::variant<New, Reply, ReplyAll, Forward, SendAgain> value;

    bool operator==(const DraftIntent&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::DraftIntent> {
    std::size_t operator()(const velmo::DraftIntent& intent) const noexcept;
};
