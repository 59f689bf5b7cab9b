#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/store/timestamp.hpp"

namespace velmo {

// A summary of every account's stored mail, read by the space templates. The store query
// (MailboxProfileQuery) fills it; the templates do not rely on its order.
struct MailboxProfile {
    // Someone the user has written to.
    struct Correspondent {
        std::string address{};
        std::optional<std::string> name{};
        std::int64_t sentCount = 0;  // messages the user sent to the address
        Timestamp lastSent{};        // the newest of them

        bool operator==(const Correspondent&) const = default;
    };

    // An address the user receives mail from.
    struct Sender {
        std::string address{};
        std::optional<std::string> name{};
        std::int64_t messageCount = 0;   // stored messages from it, the user's own sent mail not counted
        std::int64_t listMailCount = 0;  // how many of those are list mail

        bool operator==(const Sender&) const = default;
    };

    std::vector<std::string> accountAddresses{};
    std::vector<Correspondent> correspondents{};
    std::vector<Sender> senders{};

    bool operator==(const MailboxProfile&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::MailboxProfile::Correspondent> {
    std::size_t operator()(const velmo::MailboxProfile::Correspondent& correspondent) const noexcept;
};
template <>
struct std::hash<velmo::MailboxProfile::Sender> {
    std::size_t operator()(const velmo::MailboxProfile::Sender& sender) const noexcept;
};
template <>
struct std::hash<velmo::MailboxProfile> {
    std::size_t operator()(const velmo::MailboxProfile& profile) const noexcept;
};
