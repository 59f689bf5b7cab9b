#pragma once
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace velmo {

class Connection;

// The store steps of label actions; each runs in the transaction its caller holds.
namespace LabelActionPlanner {

// What the account's label actions still on their way to Gmail change of its label list.
struct PendingOverrides {
    std::map<std::string, std::string> renames{};  // label id to its new name
    std::set<std::string> deletions{};              // label ids

    bool operator==(const PendingOverrides&) const = default;
};

// From the account's queued and running label actions, oldest first, so that a later rename of a
// label wins over an earlier one. Merges, relabels and payloads that do not decode add nothing.
[[nodiscard]] PendingOverrides pendingLabelOverrides(Connection& db, std::string_view accountID);

}  // namespace LabelActionPlanner
}  // namespace velmo
