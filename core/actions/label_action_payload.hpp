#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/actions/action_failure_reason.hpp"
#include "core/actions/label_action_kind.hpp"
#include "core/actions/label_change.hpp"
#include "core/actions/label_patch.hpp"

namespace velmo {

struct PendingAction;

// The payload of a queued label action (rename, merge, delete, or the relabel that reverses a
// merge), kept in its pending_action row as a JSON object keyed by the field names.
struct LabelActionPayload {
    LabelActionKind kind = LabelActionKind::rename;
    LabelChange change{};                           // what the queue asks Gmail to do
    LabelPatch forward{};                           // the local change applied when queued
    LabelPatch inverse{};                           // what that application returned, to roll it back
    std::optional<LabelChange> undo{};              // reverses the change once it reached Gmail
    std::string group{};                            // shared by the steps of one request; the receipt's id
    std::string labelName{};                        // the label's name before the request
    std::vector<std::string> labelIDs{};            // [the label], or for a merge [from, into]
    std::optional<std::vector<std::string>> threadIDs{};  // a merge's threads when it was planned
    std::optional<std::vector<ThreadLabelChange>> resolved{};  // thread changes carried in batches
    std::optional<std::int64_t> done{};             // how many of those batched changes were carried
    std::optional<ActionFailureReason> failure{};

    bool operator==(const LabelActionPayload& other) const;
};

// Absent optionals are left out and read as absent when missing or null. Every other member is
// required; other keys are ignored; a value of the wrong JSON kind or an unknown raw text fails the
// whole payload.
void to_json(nlohmann::json& json, const LabelActionPayload& payload);
void from_json(const nlohmann::json& json, LabelActionPayload& payload);

// The payload's column text, and the payload a column text holds (json_column_coding.hpp).
[[nodiscard]] std::string encodeLabelActionPayloadColumn(const LabelActionPayload& payload) noexcept;
[[nodiscard]] std::optional<LabelActionPayload> decodeLabelActionPayloadColumn(
    const std::optional<std::string>& text) noexcept;

// The payload of a "label" row when it is present and decodes; absent otherwise, whatever the
// payload of a row of another kind holds.
[[nodiscard]] std::optional<LabelActionPayload> labelPayload(const PendingAction& action);

}  // namespace velmo

template <>
struct std::hash<velmo::LabelActionPayload> {
    std::size_t operator()(const velmo::LabelActionPayload& payload) const noexcept;
};
