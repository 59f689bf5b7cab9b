#pragma once
// The presenter of runs that record their notifications (--notifications=record): nothing reaches
// the desktop's notification daemon; what the engine decides is kept as what would be on display
// and written after every change, as readable lines, to "velmo-notifications.txt" in the private
// diagnostics folder. Only the launcher badge is still set, through the application's hook.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "core/notifications/notification_post.hpp"
#include "core/notifications/notification_presenting.hpp"
#include "core/notifications/notification_status_reporting.hpp"
#include "platform/async/actor.hpp"

namespace velmo {

class RecordingNotificationPresenter final : public NotificationPresenting,
                                             public NotificationStatusReporting,
                                             public Actor {
public:
    static constexpr std::string_view kLogName = "velmo-notifications.txt";

    // Sets the launcher badge to the count (none below 1) and reads back what it shows, on the
    // main thread; none when it shows nothing.
    using LauncherBadge = std::function<std::optional<std::string>(std::int64_t count)>;

    struct Environment {
        // Where the badge hook runs.
        asio::any_io_executor main;
        // Without one the badge reads nothing whatever the count: there is no launcher to show it.
        LauncherBadge launcherBadge{};
        // The folder of the log: the private diagnostics folder when absent; none there, no file.
        std::optional<std::filesystem::path> folder{};
    };

    // The actor's strand is one of `executor`.
    RecordingNotificationPresenter(const asio::any_io_executor& executor, Environment environment);

    // Always allowed, and asking shows nothing: there is no one to ask.
    asio::awaitable<NotificationAuthorization> authorization() override;
    asio::awaitable<bool> requestAuthorization() override;
    asio::awaitable<std::set<std::string>> deliveredIdentifiers() override;
    asio::awaitable<void> apply(std::vector<NotificationOperation> operations) override { return record(std::move(operations)); }
    asio::awaitable<void> setBadge(std::int64_t count) override;

    // Logs each operation, keeps what is on display and writes the log, even for no operations.
    asio::awaitable<void> record(std::vector<NotificationOperation> operations);
    // A line of the session's own (a thread action from a notification), then the log.
    asio::awaitable<void> addLine(std::string line);
    asio::awaitable<void> writeLog();

    // The log's last line: "on display: " and the identifiers shown, in order.
    asio::awaitable<std::string> reportStatus() override;
    asio::awaitable<std::optional<std::string>> launcherBadge() override;

    // The log's text as the next write would put it, without its final line feed.
    [[nodiscard]] asio::awaitable<std::string> logText();

private:
    [[nodiscard]] std::string displayLine() const;
    [[nodiscard]] std::string text() const;
    void write() const;

    Environment environment_;
    std::map<std::string, NotificationPost> delivered_;
    std::vector<std::string> lines_;
    std::optional<std::string> badge_;
};

}  // namespace velmo
