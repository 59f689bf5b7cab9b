#pragma once
// The one way the on-device help engine reaches a language model: a summariser, a classifier and
// a check of whether the model can be used now.
#include <asio/awaitable.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/dictation/on_device_availability.hpp"
#include "core/store/on_device_signals.hpp"

namespace velmo {

// One mail as the model sees it.
struct OnDeviceMail {
    std::optional<std::string> sender{};   // "Name <address>" or the bare address
    std::optional<std::string> subject{};
    std::string text{};                    // the stored plain-text body, untrimmed

    bool operator==(const OnDeviceMail&) const = default;
};

// Turns one mail into a one-line summary. Never throws: no summary, whatever the cause, is none.
// May be called from several tasks at once.
class MailSummarizing {
public:
    virtual ~MailSummarizing() = default;
    virtual asio::awaitable<std::optional<std::string>> summarize(OnDeviceMail mail) const = 0;
};

// Answers the three yes/no sorting questions about one mail. Never throws: no answers is none.
// May be called from several tasks at once.
class MailClassifying {
public:
    virtual ~MailClassifying() = default;
    virtual asio::awaitable<std::optional<OnDeviceSignals>> classify(OnDeviceMail mail) const = 0;
};

// A summariser that answers through a closure; without one it answers nothing for every mail.
struct StandInMailSummarizer final : MailSummarizing {
    // Takes the mail by value: the closure's coroutine may outlive the caller's copy.
    std::function<asio::awaitable<std::optional<std::string>>(OnDeviceMail)> reply{};

    asio::awaitable<std::optional<std::string>> summarize(OnDeviceMail mail) const override;
};

// A classifier that answers through a closure; without one it answers nothing for every mail.
struct StandInMailClassifier final : MailClassifying {
    std::function<asio::awaitable<std::optional<OnDeviceSignals>>(OnDeviceMail)> reply{};

    asio::awaitable<std::optional<OnDeviceSignals>> classify(OnDeviceMail mail) const override;
};

struct OnDeviceModel {
    // Asked before every pass and before every mail, from any thread: never cached.
    using AvailabilityCheck = std::function<OnDeviceAvailability()>;

    OnDeviceModel(std::shared_ptr<const MailSummarizing> summarizer, std::shared_ptr<const MailClassifying> classifier,
                  AvailabilityCheck checkAvailability);
    // A check that gives `availability` every time.
    OnDeviceModel(std::shared_ptr<const MailSummarizing> summarizer, std::shared_ptr<const MailClassifying> classifier,
                  OnDeviceAvailability availability);

    // The model the application runs on. This computer has no on-device language model, so its
    // summariser and classifier answer nothing and its check is OnDevicePolicy::availability().
    [[nodiscard]] static OnDeviceModel system();

    std::shared_ptr<const MailSummarizing> summarizer;
    std::shared_ptr<const MailClassifying> classifier;
    AvailabilityCheck checkAvailability;
};

}  // namespace velmo

template <>
struct std::hash<velmo::OnDeviceMail> {
    std::size_t operator()(const velmo::OnDeviceMail& mail) const noexcept;
};
