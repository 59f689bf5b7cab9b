/*
 * Turns a notification's target into a flat map of strings and back, and hashes it in step with
 * its equality. Writing tests the variant case by case and records a kind name plus whatever data
 * is present. Reading looks up the kind first and then demands the keys that kind can't do
 * without. The two directions share the key constants but repeat the kind names as literals, so a
 * new case needs matching branches in both, and one in the hash.
 */
#include "core/notifications/notification_target.hpp"

#include <nlohmann/json.hpp>

#include "platform/hash/hash_fields.hpp"

namespace velmo {

namespace {

using UserInfo = std::map<std::string, std::string>;

void putThread(UserInfo& info, const ThreadRef& ref) {
    info[std::string(NotificationTarget::accountKey)] = ref.accountID;
    info[std::string(NotificationTarget::threadKey)] = ref.threadID;
}

// A member that is a string; anything else counts as absent.
std::optional<std::string> userInfoText(const nlohmann::json& info, std::string_view key) {
    const auto found = info.find(std::string(key));
    if (found == info.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// Both keys or nothing: an account without a thread id gives none, not a ref with a blank half. An
// empty string still counts as present.
std::optional<ThreadRef> userInfoThread(const nlohmann::json& info) {
    auto account = userInfoText(info, NotificationTarget::accountKey);
    auto thread = userInfoText(info, NotificationTarget::threadKey);
    if (!account || !thread) return std::nullopt;
    return ThreadRef{.accountID = std::move(*account), .threadID = std::move(*thread)};
}

// Does the two wrappings the branches below would otherwise repeat: the case into the variant, the
// target into the optional.
template <class Case>
std::optional<NotificationTarget> targetOf(Case value) {
    return NotificationTarget{std::move(value)};
}

}  // namespace

std::map<std::string, std::string> NotificationTarget::userInfo() const {
    UserInfo info;
    const auto kind = [&](std::string_view name) { info[std::string(kindKey)] = std::string(name); };
    if (const auto* thread = std::get_if<Thread>(&value)) {
        kind("thread");
        putThread(info, thread->ref);
    } else if (const auto* space = std::get_if<Space>(&value)) {
        kind("space");
        // Without an id only the kind is written, and that absence is what reads back as all mail.
        if (space->id) info[std::string(spaceKey)] = *space->id;
    } else if (const auto* sent = std::get_if<Sent>(&value)) {
        kind("sent");
        if (sent->thread) putThread(info, *sent->thread);
    } else if (const auto* failure = std::get_if<SendFailure>(&value)) {
        kind("sendFailure");
        info[std::string(actionKey)] = failure->actionID;
        if (failure->thread) putThread(info, *failure->thread);
    } else if (const auto* followUp = std::get_if<FollowUp>(&value)) {
        kind("followUp");
        putThread(info, followUp->ref);
    } else if (const auto* todo = std::get_if<Todo>(&value)) {
        kind("todo");
        info[std::string(todoKey)] = todo->id;
    }
    return info;
}

std::optional<NotificationTarget> NotificationTarget::fromUserInfo(const nlohmann::json& info) {
    if (!info.is_object()) return std::nullopt;
    const std::optional<std::string> kind = userInfoText(info, kindKey);
    if (!kind) return std::nullopt;
    // Read ahead of the branches because four kinds use it; each branch decides whether a missing
    // thread is an error.
    std::optional<ThreadRef> thread = userInfoThread(info);
    if (*kind == "thread") {
        if (!thread) return std::nullopt;
        return targetOf(Thread{std::move(*thread)});
    }
    // A missing or non-string id is not refused here: "velmo.space" holding 3 reads as the summary
    // of all mail.
    if (*kind == "space") return targetOf(Space{userInfoText(info, spaceKey)});
    if (*kind == "sent") return targetOf(Sent{std::move(thread)});
    if (*kind == "sendFailure") {
        std::optional<std::string> action = userInfoText(info, actionKey);
        if (!action) return std::nullopt;
        return targetOf(SendFailure{std::move(*action), std::move(thread)});
    }
    if (*kind == "followUp") {
        if (!thread) return std::nullopt;
        return targetOf(FollowUp{std::move(*thread)});
    }
    if (*kind == "todo") {
        std::optional<std::string> todo = userInfoText(info, todoKey);
        if (!todo) return std::nullopt;
        return targetOf(Todo{std::move(*todo)});
    }
    return std::nullopt;
}

}  // namespace velmo

std::size_t std::hash<velmo::NotificationTarget>::operator()(const velmo::NotificationTarget& target) const noexcept {
    using Target = velmo::NotificationTarget;
    // Hashed along with the data because cases can carry equal data and still be unequal: a Thread
    // and a FollowUp on the same ref differ only in this index.
    const std::size_t index = target.value.index();
    return std::visit(
        [index](const auto& value) -> std::size_t {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, Target::Thread> || std::is_same_v<Case, Target::FollowUp>) {
                return velmo::hashFields(index, value.ref);
            } else if constexpr (std::is_same_v<Case, Target::Space> || std::is_same_v<Case, Target::Todo>) {
                return velmo::hashFields(index, value.id);
            } else if constexpr (std::is_same_v<Case, Target::Sent>) {
                return velmo::hashFields(index, value.thread);
            } else {
                // Left for SendFailure. A new case without its own branch lands here and compiles
                // only if it has both of these fields.
                return velmo::hashFields(index, value.actionID, value.thread);
            }
        },
        target.value);
}
