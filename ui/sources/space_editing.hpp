#pragma once
#include <asio/awaitable.hpp>

#include <optional>
#include <string>
#include <vector>

#include "core/rules/space_template.hpp"
#include "core/rules/space_template_proposal.hpp"
#include "ui/mailbox/space_rule_summary.hpp"
#include "ui/mailbox/space_summary.hpp"

namespace velmo {

// The space editor's way to the stored spaces. Implementations may be called from any thread;
// none of the operations throws to its caller.
class SpaceEditing {
public:
    virtual ~SpaceEditing() = default;

    // Whether ready-made spaces can be proposed (`templateProposal` can answer).
    [[nodiscard]] virtual bool offersTemplates() const = 0;
    // The space's stored rules; empty for a space that is not stored, absent when they could not
    // be read.
    virtual asio::awaitable<std::optional<std::vector<SpaceRuleSummary>>> rules(std::string spaceID) = 0;
    // Creates the space the first time its id is saved and updates it afterwards; false when
    // nothing was stored (a blank name, or a failed write).
    virtual asio::awaitable<bool> saveSpace(SpaceEdit edit) = 0;
    // Adds one rule to the space; an identical stored rule stays as it is. Failures are dropped.
    virtual asio::awaitable<void> addRule(SpaceRuleSummary rule, std::string spaceID) = 0;
    // The template's proposal for this mailbox; absent when none can be made.
    virtual asio::awaitable<std::optional<SpaceTemplateProposal>> templateProposal(SpaceTemplate spaceTemplate) = 0;
};

}  // namespace velmo
