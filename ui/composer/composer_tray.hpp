#pragma once
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "core/sending/send_friction.hpp"
#include "ui/composer/composer_field.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// The open composer tray. `sendLater`, `remindMe` and `threadReminder` are the time trays: they
// show time options and the `timeText` field.
struct ComposerTray {
    // Recipient suggestions for that recipient field.
    struct Suggestions {
        ComposerField field = ComposerField::to;
        bool operator==(const Suggestions&) const = default;
    };
    // A send warning to confirm.
    struct Friction {
        SendFriction friction;
        bool operator==(const Friction&) const = default;
    };
    // A follow-up reminder for the thread.
    struct ThreadReminder {
        ThreadID thread;
        bool operator==(const ThreadReminder&) const = default;
    };
    enum class Plain { from, sendLater, remindMe, rewrite };

    std::variant<Suggestions, Friction, Plain, ThreadReminder> value{Plain::from};

    [[nodiscard]] static ComposerTray suggestions(ComposerField field) { return {Suggestions{field}}; }
    [[nodiscard]] static ComposerTray friction(SendFriction friction) { return {Friction{std::move(friction)}}; }
    [[nodiscard]] static ComposerTray from() { return {Plain::from}; }
    [[nodiscard]] static ComposerTray sendLater() { return {Plain::sendLater}; }
    [[nodiscard]] static ComposerTray remindMe() { return {Plain::remindMe}; }
    [[nodiscard]] static ComposerTray threadReminder(ThreadID thread) { return {ThreadReminder{std::move(thread)}}; }
    [[nodiscard]] static ComposerTray rewrite() { return {Plain::rewrite}; }

    [[nodiscard]] bool isRewrite() const noexcept;
    [[nodiscard]] bool isTimeTray() const noexcept;

    bool operator==(const ComposerTray&) const = default;
};

// One row of a time tray, identified by `id`.
struct ComposerTimeOption {
    using Date = std::chrono::system_clock::time_point;
    std::string id{};
    std::string title{};
    std::optional<std::string> detail{};
    std::optional<Date> date{};  // none for the row that clears a reminder
    bool operator==(const ComposerTimeOption&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::ComposerTray> {
    std::size_t operator()(const velmo::ComposerTray& tray) const noexcept;
};

template <>
struct std::hash<velmo::ComposerTimeOption> {
    std::size_t operator()(const velmo::ComposerTimeOption& option) const noexcept;
};
