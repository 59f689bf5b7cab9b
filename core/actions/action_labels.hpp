#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace velmo {

// The system label IDs of a mailbox as thread actions see them.
struct ActionLabels {
    std::string inbox{};
    std::string unread{};
    std::string trash{};
    std::string sent{};

    // Gmail's: "INBOX", "UNREAD", "TRASH", "SENT"; made once on first use, from any thread.
    [[nodiscard]] static const ActionLabels& gmail() noexcept;

    bool operator==(const ActionLabels&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::ActionLabels> {
    std::size_t operator()(const velmo::ActionLabels& labels) const noexcept;
};
