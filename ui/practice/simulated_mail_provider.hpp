#pragma once
// The server of the practice mailbox: it accepts every call after a fixed latency, records what it
// was asked and keeps the text of sent mail, and can be told to fail (offline, or refusing the
// next calls), so practice and scripted runs show the queues' waiting, retry and failure states
// without a network. One provider serves every practice account. Any thread.
#include <mutex>
#include <string>
#include <vector>

#include "core/actions/mail_action_provider.hpp"
#include "core/actions/unsubscribe_transport.hpp"
#include "platform/async/clock.hpp"

namespace velmo {

class SimulatedMailProvider final : public MailActionProvider, public UnsubscribeTransport {
public:
    struct Call {
        std::string action{};
        std::string threadID{};  // empty when the call concerns no thread

        bool operator==(const Call&) const = default;
    };

    struct State {
        bool isOffline = false;
        int refusals = 0;  // coming calls that fail with `permanent`
        std::vector<Call> calls{};  // accepted calls, oldest first
        std::vector<std::string> sent{};  // the text of every accepted send, oldest first
    };

    // The most bytes of a sent mail kept as its text.
    static constexpr std::size_t keptSentBytes = 4096;

    // `sleep` waits the latency; the system's timer unless given.
    explicit SimulatedMailProvider(Duration latency, Sleep sleep = {});

    [[nodiscard]] std::vector<Call> calls() const;
    [[nodiscard]] std::vector<std::string> sent() const;
    [[nodiscard]] Duration latency() const noexcept { return latency_; }
    void setOffline(bool offline);
    [[nodiscard]] bool isOffline() const;
    // Each call makes one more coming operation fail with `permanent`.
    void refuseNext();

    // The action's text is its case name, with its values in parentheses for cases that carry
    // any; the context is not looked at.
    [[nodiscard]] asio::awaitable<void> perform(MailAction action, std::string threadID,
                                                ActionContext context) override;
    [[nodiscard]] asio::awaitable<void> sendRaw(std::string data) override;
    // Answers "sent-" and a fresh lower-case UUID, with the mail's thread.
    [[nodiscard]] asio::awaitable<SentMail> send(RawMail mail) override;
    // Records the last path component of the link in the thread slot: practice links end in the
    // thread id.
    [[nodiscard]] asio::awaitable<void> unsubscribe(Url url) override;
    // findSent, applyLabelChange and threadIDs keep the provider defaults: they answer at once,
    // offline too, and record nothing.

    // The text form of an action as calls() records it.
    [[nodiscard]] static std::string actionText(const MailAction& action);

private:
    // Fails at once when offline; otherwise waits the latency, then fails when offline or refused
    // and records the call when neither. A cancelled wait records nothing.
    asio::awaitable<void> record(std::string action, std::string threadID);

    const Duration latency_;
    const Sleep sleep_;
    mutable std::mutex mutex_;  // guards state_; never held across a wait
    State state_;
};

}  // namespace velmo
