#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/content/login_secrets.hpp"
#include "core/notifications/notification_space.hpp"
#include "core/store/mail_address.hpp"
#include "core/store/stack.hpp"
#include "core/store/thread_ref.hpp"
#include "core/store/timestamp.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// One thread as the notification planner sees it, read from the store by the snapshot reader.
struct NotifiableThread {
    ThreadRef ref{};
    Stack stack = Stack::mustSee;  // as stored
    bool isUnread = false;
    bool inInbox = false;
    Timestamp lastDate{};  // of the newest message
    std::optional<std::string> subject{};
    std::optional<MailAddress> sender{};       // who the notification names as the writer
    std::optional<std::string> preview{};      // the thread's snippet
    std::optional<std::string> summaryLine{};  // the on-device summary of the newest message
    bool userTookPart = false;                 // the account's own address wrote in the thread
    bool newestIsFromUser = false;
    std::vector<NotificationSpace> spaces{};         // in the resolver's order
    std::optional<LoginSecret::Kind> loginSecret{};  // found in fresh mail of the thread

    // Someone answered in a conversation the user took part in: that is Must see whatever the
    // stored stack says.
    [[nodiscard]] Stack effectiveStack() const noexcept {
        return userTookPart && !newestIsFromUser ? Stack::mustSee : stack;
    }

    bool operator==(const NotifiableThread&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::NotifiableThread> {
    std::size_t operator()(const velmo::NotifiableThread& thread) const noexcept {
        return velmo::hashFields(thread.ref, thread.stack, thread.isUnread, thread.inInbox, thread.lastDate,
                                 thread.subject, thread.sender, thread.preview, thread.summaryLine, thread.userTookPart,
                                 thread.newestIsFromUser, thread.spaces, thread.loginSecret);
    }
};
