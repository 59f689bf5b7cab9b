#pragma once
#include <asio/awaitable.hpp>

#include <optional>
#include <string>

namespace velmo {

// What a presenter tells of itself for a scripted run's dump: what the desktop shows of the
// application's notifications, and the launcher badge it set last.
class NotificationStatusReporting {
public:
    virtual ~NotificationStatusReporting() = default;

    // Lines about the permission and the notifications on display. Never throws.
    virtual asio::awaitable<std::string> reportStatus() = 0;
    // The launcher badge's label as last read back; none when it shows nothing. Never throws.
    virtual asio::awaitable<std::optional<std::string>> launcherBadge() = 0;
};

}  // namespace velmo
