// The inbox source as the space editor's and the settings' way to the stored spaces.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/queries/mailbox_profile_query.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_space.hpp"
#include "core/store/space_definition.hpp"
#include "core/store/space_rules.hpp"
#include "core/store/space_store.hpp"
#include "platform/log/dropped_failure.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/sources/detail/sources_logger.hpp"
#include "ui/sources/store_inbox_source.hpp"

namespace velmo {

namespace {

// Whether any account has a label of that name.
constexpr std::string_view kSpaceSaveLabelExists = R"sql(
SELECT EXISTS (SELECT 1 FROM label WHERE name = :name)
)sql";

// What a save decides inside its transaction: the place of the space in the sidebar and, for a
// space whose name changes, the "Spaces/" label of its old name while one exists.
struct SpaceSavePlan {
    std::int64_t sortOrder = 0;
    std::optional<std::string> oldLabelName{};
};

SpaceSavePlan planSpaceSave(Connection& db, const std::string& spaceID, const std::string& name) {
    const std::optional<MailSpace> stored = MailRecords::fetchByKey<MailSpace>(db, {spaceID});
    if (!stored) return SpaceSavePlan{.sortOrder = MailSpace::nextSortOrder(db)};
    if (stored->name == name) return SpaceSavePlan{.sortOrder = stored->sortOrder};
    std::string oldLabelName = stored->labelName();
    const bool labelExists = db.fetchInt64(kSpaceSaveLabelExists, {{":name", oldLabelName}}).value_or(0) == 1;
    if (!labelExists) return SpaceSavePlan{.sortOrder = stored->sortOrder};
    return SpaceSavePlan{.sortOrder = stored->sortOrder, .oldLabelName = std::move(oldLabelName)};
}

}  // namespace

bool StoreInboxSource::offersTemplates() const { return profileLabels_.has_value(); }

asio::awaitable<std::optional<std::vector<SpaceRuleSummary>>> StoreInboxSource::rules(std::string spaceID) {
    std::vector<SpaceDefinition> definitions;
    try {
        definitions = co_await spaceDefinitions(store_);
    } catch (...) {
        // Unknown, which the editor must not take for a space without rules: saving that would
        // delete the stored ones.
        co_return std::nullopt;
    }
    std::vector<SpaceRuleSummary> summaries;
    for (const auto& definition : definitions) {
        if (definition.space.id != spaceID) continue;
        for (const auto& rule : definition.rules) summaries.push_back(SpaceRuleSummary{rule.kind, rule.value});
        break;
    }
    co_return summaries;
}

asio::awaitable<bool> StoreInboxSource::saveSpace(SpaceEdit edit) {
    const std::string name(trimWhitespaceAndNewlines(edit.name));
    if (name.empty()) co_return false;

    SpaceSavePlan plan;
    try {
        auto decide = [spaceID = edit.id, name](Connection& db) { return planSpaceSave(db, spaceID, name); };
        plan = co_await store_.write(std::move(decide));
    } catch (...) {
        logDroppedFailure(detail::sourcesLogger(), LogLevel::error, "Could not plan a space's save",
                          std::current_exception());
        co_return false;
    }

    std::vector<SpaceRule::Content> contents;
    contents.reserve(edit.rules.size() + 1);
    for (const auto& rule : edit.rules) {
        contents.push_back(SpaceRule::Content{rule.kind, SpaceRules::normalizedValue(rule.value, rule.kind)});
    }
    if (plan.oldLabelName) {
        SpaceRule::Content oldLabel{SpaceRuleKind::label,
                                    SpaceRules::normalizedValue(*plan.oldLabelName, SpaceRuleKind::label)};
        if (std::find(contents.begin(), contents.end(), oldLabel) == contents.end()) {
            contents.push_back(std::move(oldLabel));
        }
    }
    // The definition normalises each value once more as it takes the space's id.
    SpaceDefinition definition(
        MailSpace{.id = edit.id, .name = name, .icon = std::string(rawValue(edit.icon)), .sortOrder = plan.sortOrder},
        contents);
    try {
        co_await velmo::saveSpace(store_, std::move(definition));
    } catch (...) {
        logDroppedFailure(detail::sourcesLogger(), LogLevel::error, "Could not save a space", std::current_exception());
        co_return false;
    }
    co_await setIcon(edit.icon, edit.id);
    co_await setTint(edit.tint, edit.id);
    co_return true;
}

asio::awaitable<void> StoreInboxSource::addRule(SpaceRuleSummary rule, std::string spaceID) {
    SpaceRule stored(std::move(spaceID), rule.kind, SpaceRules::normalizedValue(rule.value, rule.kind));
    try {
        co_await addSpaceRule(store_, std::move(stored));
    } catch (...) {
        // The editor shows the rule it added; the next read of the rules tells.
    }
}

asio::awaitable<std::optional<SpaceTemplateProposal>> StoreInboxSource::templateProposal(SpaceTemplate spaceTemplate) {
    if (!profileLabels_) co_return std::nullopt;
    try {
        co_return co_await SpaceTemplates::proposal(spaceTemplate, store_, *profileLabels_);
    } catch (...) {
        logDroppedFailure(detail::sourcesLogger(), LogLevel::error, "Could not propose a space from a template",
                          std::current_exception());
        co_return std::nullopt;
    }
}

}  // namespace velmo
