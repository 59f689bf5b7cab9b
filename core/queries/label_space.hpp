#pragma once
// A space that follows a Gmail label: the space's name made from the label's, and the space made
// (or found) for a label by one label rule.
#include <optional>
#include <string>
#include <string_view>

#include <asio/awaitable.hpp>

namespace velmo {

class Connection;
class Store;

namespace LabelSpaceName {

// The label's last "/" piece trimmed of spaces and tabs, without one enclosing pair of square
// brackets when more is left inside: "Clients/Harbour" gives "Harbour", "Projects/[Archive]"
// "Archive". A name that would leave nothing comes back unchanged.
[[nodiscard]] std::string spaceName(std::string_view label);

}  // namespace LabelSpaceName

// The id of the space that follows the label, made when needed, inside the caller's write
// transaction: a space with a rule for the label's exact name as it is; else the first space (by
// sort order, then id) named like the label's space name, letter case aside (full Unicode), with the
// rule added; else a new space, last in the order, id "label-" and the lowercased space name
// (numbered from "-2" when taken), after which the label-linked spaces take the label order.
// Absent, with nothing written, when the account has no such label.
[[nodiscard]] std::optional<std::string> makeLabelSpace(Connection& db, std::string_view accountID,
                                                        std::string_view labelID);

// makeLabelSpace in one write transaction of the store.
[[nodiscard]] asio::awaitable<std::optional<std::string>> makeSpace(Store& store, std::string labelID,
                                                                    std::string accountID);

}  // namespace velmo
