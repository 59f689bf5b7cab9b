#pragma once
#include <asio/awaitable.hpp>

#include <optional>
#include <string>
#include <vector>

#include "ui/mailbox/space_rule_summary.hpp"

namespace velmo {

// Where the settings read a space's rules. Never throws to its caller.
class SpaceRulesProviding {
public:
    virtual ~SpaceRulesProviding() = default;

    // The space's stored rules; empty for a space that is not stored or has no rules, and absent
    // when they could not be read, so a failed read is never shown as a space without rules.
    virtual asio::awaitable<std::optional<std::vector<SpaceRuleSummary>>> rules(std::string spaceID) = 0;
};

}  // namespace velmo
