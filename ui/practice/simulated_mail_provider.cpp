/*
 * Sends `perform`, `sendRaw`, `send` and `unsubscribe` through `record`, which waits, decides
 * whether the call is accepted and logs it. A failure leaves `record` as an exception, so code
 * after its `co_await` runs for accepted calls only. The shared state sits behind one mutex, and
 * the readers return copies made under it.
 */
#include "ui/practice/simulated_mail_provider.hpp"

#include <type_traits>
#include <utility>
#include <variant>

#include "core/actions/action_failure.hpp"
#include "platform/random/random_uuid.hpp"
#include "platform/text/utf8_text.hpp"
#include "platform/url/url.hpp"

namespace velmo {

namespace {

// The last component of a URL's path, a trailing "/" ignored.
std::string simulatedLastPathComponent(const Url& url) {
    // "/leave/thread-7/" gives "thread-7", "/" stays "/", and an empty path gives an empty text.
    std::string path = url.path();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const auto slash = path.rfind('/');
    if (slash == std::string::npos || path.size() == 1) return path;
    return path.substr(slash + 1);
}

}  // namespace

SimulatedMailProvider::SimulatedMailProvider(Duration latency, Sleep sleep)
    : latency_(latency), sleep_(sleep ? std::move(sleep) : systemSleep()) {}

std::vector<SimulatedMailProvider::Call> SimulatedMailProvider::calls() const {
    std::lock_guard lock(mutex_);
    return state_.calls;
}

std::vector<std::string> SimulatedMailProvider::sent() const {
    std::lock_guard lock(mutex_);
    return state_.sent;
}

void SimulatedMailProvider::setOffline(bool offline) {
    std::lock_guard lock(mutex_);
    state_.isOffline = offline;
}

bool SimulatedMailProvider::isOffline() const {
    std::lock_guard lock(mutex_);
    return state_.isOffline;
}

void SimulatedMailProvider::refuseNext() {
    std::lock_guard lock(mutex_);
    ++state_.refusals;
}

std::string SimulatedMailProvider::actionText(const MailAction& action) {
    return std::visit(
        [](const auto& c) -> std::string {
            using Case = std::decay_t<decltype(c)>;
            std::string text(Case::caseName);
            // `if constexpr` is needed because these members belong to particular cases: a plain
            // `if` would have to compile `toInbox` for cases without it.
            if constexpr (std::is_same_v<Case, MailAction::RestoreFromTrash>) {
                text += c.toInbox ? "(toInbox: true)" : "(toInbox: false)";
            } else if constexpr (std::is_same_v<Case, MailAction::AddLabel> ||
                                 std::is_same_v<Case, MailAction::RemoveLabel>) {
                text += "(\"" + c.labelID + "\")";
            } else if constexpr (std::is_same_v<Case, MailAction::Snooze>) {
                text += "(until: " + std::to_string(c.until.milliseconds) + ")";
            }
            return text;
        },
        action.value);
}

asio::awaitable<void> SimulatedMailProvider::record(std::string action, std::string threadID) {
    {
        // The block releases the lock before the wait: the coroutine may resume on another thread,
        // and a mutex must be unlocked by the thread that locked it.
        std::lock_guard lock(mutex_);
        if (state_.isOffline) throw ActionFailure::offline();
    }
    co_await sleep_(latency_);
    std::lock_guard lock(mutex_);
    // The connection may have gone during the wait, so it is checked again. It comes before the
    // refusals, so a call that fails offline uses none up.
    if (state_.isOffline) throw ActionFailure::offline();
    if (state_.refusals > 0) {
        --state_.refusals;
        throw ActionFailure::permanent();
    }
    state_.calls.push_back(Call{std::move(action), std::move(threadID)});
}

asio::awaitable<void> SimulatedMailProvider::perform(MailAction action, std::string threadID, ActionContext) {
    co_await record(actionText(action), std::move(threadID));
}

asio::awaitable<void> SimulatedMailProvider::sendRaw(std::string) {
    co_await record("send", std::string());
}

asio::awaitable<SentMail> SimulatedMailProvider::send(RawMail mail) {
    // The thread id is copied here, not moved, because the answer below still needs it.
    co_await record("send", mail.threadID.value_or(std::string()));
    std::string id = "sent-" + randomUUID();
    // The cut counts bytes and may split a character; `lossyUTF8` then puts a replacement
    // character in place of the broken end. A shorter mail is kept whole.
    const std::string_view kept = std::string_view(mail.data).substr(0, keptSentBytes);
    {
        std::lock_guard lock(mutex_);
        state_.sent.push_back(lossyUTF8(kept));
    }
    co_return SentMail{.id = std::move(id), .threadID = std::move(mail.threadID)};
}

asio::awaitable<void> SimulatedMailProvider::unsubscribe(Url url) {
    co_await record("unsubscribe", simulatedLastPathComponent(url));
}

}  // namespace velmo
