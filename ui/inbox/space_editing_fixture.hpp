#pragma once
// Space editing for tests that save spaces: every save succeeds at once and is kept, in order; a
// space has no rules and there are no templates.
#include <optional>
#include <string>
#include <vector>

#include "ui/sources/space_editing.hpp"

namespace velmo {

class SavingSpaceEditing final : public SpaceEditing {
public:
    bool offersTemplates() const override { return false; }
    asio::awaitable<std::optional<std::vector<SpaceRuleSummary>>> rules(std::string) override {
        co_return std::vector<SpaceRuleSummary>{};
    }
    asio::awaitable<bool> saveSpace(SpaceEdit edit) override {
        saved.push_back(std::move(edit));
        co_return true;
    }
    asio::awaitable<void> addRule(SpaceRuleSummary, std::string) override { co_return; }
    asio::awaitable<std::optional<SpaceTemplateProposal>> templateProposal(SpaceTemplate) override {
        co_return std::nullopt;
    }

    std::vector<SpaceEdit> saved;
};

}  // namespace velmo
