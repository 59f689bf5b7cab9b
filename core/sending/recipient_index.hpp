#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/mail_address.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {

class Connection;

// One correspondent of the user: how often the user wrote to the address (To or Cc of a sent
// message), how often it wrote to the user, and the date of the newest message counted.
struct RecipientSuggestion {
    // The address as first seen (its spelling kept), with the latest known display name.
    MailAddress address;
    std::int64_t sent = 0;
    std::int64_t received = 0;
    Timestamp lastSeen{};

    bool operator==(const RecipientSuggestion&) const = default;
};

// The correspondents of every stored message of every account, at most one entry per lower-cased
// address; the order of the entries carries no meaning. An immutable value: its holder reloads it.
struct RecipientIndex {
    std::vector<RecipientSuggestion> entries;

    // Reads the whole message table once inside a read the caller opened. A column that does not
    // decode counts as absent; the database's error is thrown when the statement fails.
    [[nodiscard]] static RecipientIndex load(Connection& db);

    // The best `limit` addresses whose address, domain, name or a word of the name begins with the
    // typed text, compared without regard to case and diacritics; automated senders the user never
    // wrote to and the excluded addresses (in any letter case) are left out. Highest score first,
    // equal scores by address.
    [[nodiscard]] std::vector<MailAddress> suggestions(std::string_view typed, Timestamp now, std::size_t limit,
                                                       const std::set<std::string>& excluding) const;

    // (3 × sent + received) ÷ (age in days ÷ 30 + 1): a correspondent's weight halves after 30
    // days and thirds after 60. A lastSeen in the future counts as now.
    [[nodiscard]] static double score(const RecipientSuggestion& entry, Timestamp now);

    // Whether the local part of a lower-cased address, its letters alone, is one of the automated
    // ones ("noreply", "mailerdaemon", ...), so "no-reply" and "mailer-daemon" count too.
    [[nodiscard]] static bool isAutomatedAddress(std::string_view lowercasedAddress);

    bool operator==(const RecipientIndex&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::RecipientSuggestion> {
    std::size_t operator()(const velmo::RecipientSuggestion& suggestion) const noexcept;
};

template <>
struct std::hash<velmo::RecipientIndex> {
    std::size_t operator()(const velmo::RecipientIndex& index) const noexcept;
};
