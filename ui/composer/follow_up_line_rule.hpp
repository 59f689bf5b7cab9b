#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class ComposerModel;

// What the follow-up line of an open thread shows: the reminder's sentence and its two buttons,
// worded for a reminder still waiting or one that came due without a reply.
struct FollowUpLineContent {
    std::string text;
    std::string_view changeTitle;
    std::string_view removeTitle;
    // The remove button's spoken name, longer than its short title.
    std::string_view removeAccessibilityLabel;

    bool operator==(const FollowUpLineContent&) const = default;
};

// The follow-up line's texts and actions, all through the composer model that holds the reminders.
namespace FollowUpLineRule {

inline constexpr std::string_view change = "Change";
inline constexpr std::string_view remindAgain = "Remind again";
inline constexpr std::string_view remove = "Remove";
inline constexpr std::string_view done = "Done";
inline constexpr std::string_view removeReminder = "Remove reminder";
inline constexpr std::string_view doneWithReminder = "Done with this reminder";

// None without an open thread or without a reminder on it: the line then takes no space.
[[nodiscard]] std::optional<FollowUpLineContent> content(const std::optional<ThreadID>& thread,
                                                         const ComposerModel& composer);
// "Change" and "Remind again": the composer's reminder tray for the thread; the reminder itself
// stays as it is until the user picks a time there.
void openReminder(ComposerModel& composer, const ThreadID& thread);
// "Remove" and "Done": the reminder goes; the composer announces the outcome itself.
void dropReminder(ComposerModel& composer, const ThreadID& thread);

}  // namespace FollowUpLineRule

}  // namespace velmo
