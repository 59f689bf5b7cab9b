#pragma once
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "core/notifications/notification_presenting.hpp"

namespace velmo {

// The presenter of scripted runs and tests: it shows nothing, keeps what it was told, and answers
// from a script. Delivered notifications follow the applied operations unless the script sets
// them; it answers `authorized` with badges and grants a request until told otherwise. Any thread
// may call it.
class ScriptedNotificationPresenter final : public NotificationPresenting {
public:
    struct AuthorizationAsked {
        bool operator==(const AuthorizationAsked&) const = default;
    };
    struct AuthorizationRequested {
        bool operator==(const AuthorizationRequested&) const = default;
    };
    struct DeliveredAsked {
        bool operator==(const DeliveredAsked&) const = default;
    };
    struct Applied {
        std::vector<NotificationOperation> operations{};
        bool refused = false;  // the scripted failure was thrown; nothing was performed
        bool operator==(const Applied&) const = default;
    };
    struct BadgeSet {
        std::int64_t count = 0;
        bool operator==(const BadgeSet&) const = default;
    };
    using Call = std::variant<AuthorizationAsked, AuthorizationRequested, DeliveredAsked, Applied, BadgeSet>;

    asio::awaitable<NotificationAuthorization> authorization() override;
    asio::awaitable<bool> requestAuthorization() override;
    asio::awaitable<std::set<std::string>> deliveredIdentifiers() override;
    // A refused apply performs none of its operations.
    asio::awaitable<void> apply(std::vector<NotificationOperation> operations) override;
    asio::awaitable<void> setBadge(std::int64_t count) override;

    // The verdict from now on; a granted request turns it to `authorized` with badges, a refused
    // one to `denied`.
    void setAuthorization(NotificationAuthorization authorization);
    void setGrantsRequest(bool grants);
    // What the desktop shows from now on, whatever was applied.
    void setDelivered(std::set<std::string> identifiers);
    // Every apply from now on throws `error`; none clears it.
    void setApplyFailure(std::exception_ptr error);

    [[nodiscard]] std::vector<Call> calls() const;
    // The operations of every apply, refused ones included, in order.
    [[nodiscard]] std::vector<std::vector<NotificationOperation>> applied() const;
    [[nodiscard]] std::optional<std::int64_t> badge() const;
    [[nodiscard]] std::set<std::string> delivered() const;
    void clearCalls();

private:
    mutable std::mutex mutex_;
    NotificationAuthorization authorization_ = NotificationAuthorization::authorized(true);
    bool grantsRequest_ = true;
    std::set<std::string> delivered_;
    std::exception_ptr applyFailure_;
    std::optional<std::int64_t> badge_;
    std::vector<Call> calls_;
};

}  // namespace velmo
