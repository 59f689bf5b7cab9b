#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/actions/label_change.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/stack.hpp"

namespace velmo {

class Connection;
struct SystemLabels;

// Whether a label feeds the inbox, and which stack; no stack means its inbox_label row goes.
struct InboxChoice {
    std::string labelID{};
    std::optional<Stack> stack{};

    bool operator==(const InboxChoice& other) const;
};

// A change of one space's label rules: the label names whose rule leaves and joins the space.
struct RuleChange {
    std::string spaceID{};
    std::optional<std::string> remove{};
    std::optional<std::string> add{};

    bool operator==(const RuleChange& other) const;
};

// The local change of a label action, or its inverse; applying a patch returns the inverse of
// what really changed.
struct LabelPatch {
    std::vector<MailLabel> restoreLabels{};           // label rows to put back when missing
    std::map<std::string, std::string> names{};       // label ID to the name to give it
    std::vector<ThreadLabelChange> threads{};         // thread_label rows to add and remove
    std::vector<MessageLabelChange> messages{};       // label IDs to add to and remove from messages
    std::vector<InboxChoice> inbox{};                 // inbox_label rows to write or remove
    std::vector<RuleChange> rules{};                  // label rules of spaces to remove and add
    std::vector<std::string> removeLabelIDs{};        // label rows to delete

    // Carries the patch into the account's rows in the caller's write transaction, in a fixed
    // order (labels restored, names, threads, messages, inbox labels, space rules, labels
    // removed), then recomputes spaces and re-derives the touched labels' threads. Entries whose
    // row is missing or that would change nothing are skipped. Returns the patch that undoes
    // exactly what changed; store errors are thrown and leave the transaction to the caller.
    [[nodiscard]] LabelPatch apply(Connection& db, std::string_view accountID, const SystemLabels& systemLabels) const;

    bool operator==(const LabelPatch& other) const;
};

// Objects keyed by the field names. An absent stack, remove or add is left out and read as absent
// when missing or null; every other key is required; other keys are ignored. Labels to restore
// take their embedded record form.
void to_json(nlohmann::json& json, const InboxChoice& choice);
void from_json(const nlohmann::json& json, InboxChoice& choice);
void to_json(nlohmann::json& json, const RuleChange& change);
void from_json(const nlohmann::json& json, RuleChange& change);
void to_json(nlohmann::json& json, const LabelPatch& patch);
void from_json(const nlohmann::json& json, LabelPatch& patch);

}  // namespace velmo

template <>
struct std::hash<velmo::InboxChoice> {
    std::size_t operator()(const velmo::InboxChoice& choice) const noexcept;
};

template <>
struct std::hash<velmo::RuleChange> {
    std::size_t operator()(const velmo::RuleChange& change) const noexcept;
};

template <>
struct std::hash<velmo::LabelPatch> {
    std::size_t operator()(const velmo::LabelPatch& patch) const noexcept;
};
