#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "core/store/thread_ref.hpp"

namespace velmo {

// What a notification opens. It travels in the notification's user info, so a response is
// understood from what the notification carries alone, even one delivered in an earlier run.
struct NotificationTarget {
    // A notification about one thread.
    struct Thread {
        ThreadRef ref{};
        bool operator==(const Thread&) const = default;
    };
    // A summary of one space; without an id, of all mail.
    struct Space {
        std::optional<std::string> id{};
        bool operator==(const Space&) const = default;
    };
    // A scheduled mail that has been sent.
    struct Sent {
        std::optional<ThreadRef> thread{};
        bool operator==(const Sent&) const = default;
    };
    // A send that failed, named by its send action.
    struct SendFailure {
        std::string actionID{};
        std::optional<ThreadRef> thread{};
        bool operator==(const SendFailure&) const = default;
    };
    // A sent mail whose reply has not come.
    struct FollowUp {
        ThreadRef ref{};
        bool operator==(const FollowUp&) const = default;
    };
    // A due to-do.
    struct Todo {
        std::string id{};
        bool operator==(const Todo&) const = default;
    };

    std::variant<Thread, Space, Sent, SendFailure, FollowUp, Todo> value = Space{};

    // The user-info keys, every value a string.
    static constexpr std::string_view kindKey = "velmo.kind";
    static constexpr std::string_view accountKey = "velmo.account";
    static constexpr std::string_view threadKey = "velmo.thread";
    static constexpr std::string_view spaceKey = "velmo.space";
    static constexpr std::string_view actionKey = "velmo.action";
    static constexpr std::string_view todoKey = "velmo.todo";

    // The target as user info: "velmo.kind" holds the case name ("thread", "space", "sent",
    // "sendFailure", "followUp", "todo"), the other keys its data; absent data has no key.
    [[nodiscard]] std::map<std::string, std::string> userInfo() const;
    // Reads back what `userInfo` wrote, from a delivered notification's user info: an object whose
    // values may be of any type. Only string values count; any other counts as absent. None when
    // the kind is missing or unknown (kinds compare exactly) or a key the kind needs is absent.
    [[nodiscard]] static std::optional<NotificationTarget> fromUserInfo(const nlohmann::json& userInfo);

    bool operator==(const NotificationTarget&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::NotificationTarget> {
    std::size_t operator()(const velmo::NotificationTarget& target) const noexcept;
};
