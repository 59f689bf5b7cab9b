/*
 * Moves a label action's payload to and from JSON and the text of a store column, and compares and
 * hashes it. to_json and from_json must agree on the keys, while operator== and the hash must
 * cover the same twelve fields. A new field therefore has to be added in all four places.
 */
#include "core/actions/label_action_payload.hpp"

#include "core/actions/detail/canonical_fields.hpp"
#include "core/store/json_column_coding.hpp"
#include "core/store/json_fields.hpp"
#include "core/store/pending_action.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {
namespace {

// Keeps the array's order. It serves as the reader for the optional "resolved" member, and an
// element that can't be read fails the whole payload.
std::vector<ThreadLabelChange> threadChanges(const nlohmann::json& value) {
    std::vector<ThreadLabelChange> changes;
    for (const nlohmann::json& element : JSONFields::array(value)) changes.push_back(element.get<ThreadLabelChange>());
    return changes;
}

}  // namespace

// Texts and ids go through sameText, so canonically equivalent spellings count as equal; the other
// fields use their own equality.
bool LabelActionPayload::operator==(const LabelActionPayload& o) const {
    using detail::sameText;
    return kind == o.kind && change == o.change && forward == o.forward && inverse == o.inverse && undo == o.undo &&
           sameText(group, o.group) && sameText(labelName, o.labelName) && sameText(labelIDs, o.labelIDs) &&
           sameText(threadIDs, o.threadIDs) && resolved == o.resolved && done == o.done && failure == o.failure;
}

void to_json(nlohmann::json& json, const LabelActionPayload& payload) {
    using JSONFields::putIfPresent;
    // Starting from a new object drops whatever json held before.
    json = nlohmann::json::object();
    json["kind"] = payload.kind;
    json["change"] = payload.change;
    json["forward"] = payload.forward;
    json["inverse"] = payload.inverse;
    // The five optional fields are written with putIfPresent and read with optionalValue, so the
    // two must agree on how an absent value looks.
    putIfPresent(json, "undo", payload.undo);
    json["group"] = payload.group;
    json["labelName"] = payload.labelName;
    json["labelIDs"] = payload.labelIDs;
    putIfPresent(json, "threadIDs", payload.threadIDs);
    putIfPresent(json, "resolved", payload.resolved);
    putIfPresent(json, "done", payload.done);
    putIfPresent(json, "failure", payload.failure);
}

void from_json(const nlohmann::json& json, LabelActionPayload& payload) {
    using namespace JSONFields;
    // The new payload is built in full before it is assigned, so when a member can't be read and
    // throws, the caller's payload keeps its old value.
    payload = LabelActionPayload{
        .kind = value<LabelActionKind>(member(json, "kind")),
        .change = value<LabelChange>(member(json, "change")),
        .forward = value<LabelPatch>(member(json, "forward")),
        .inverse = value<LabelPatch>(member(json, "inverse")),
        .undo = optionalValue(json, "undo", value<LabelChange>),
        .group = string(member(json, "group")),
        .labelName = string(member(json, "labelName")),
        .labelIDs = strings(member(json, "labelIDs")),
        .threadIDs = optionalValue(json, "threadIDs", strings),
        .resolved = optionalValue(json, "resolved", threadChanges),
        .done = optionalValue(json, "done", int64),
        .failure = optionalValue(json, "failure", value<ActionFailureReason>),
    };
}

std::string encodeLabelActionPayloadColumn(const LabelActionPayload& payload) noexcept {
    return encodeColumnValue(payload);
}

std::optional<LabelActionPayload> decodeLabelActionPayloadColumn(const std::optional<std::string>& text) noexcept {
    return decodePayloadColumn<LabelActionPayload>(text);
}

std::optional<LabelActionPayload> labelPayload(const PendingAction& action) {
    // The kind is tested first, so another action's payload is never decoded as a label payload.
    if (action.kind != ActionKind::label) return std::nullopt;
    return decodeLabelActionPayloadColumn(action.payload);
}

}  // namespace velmo

// Text fields are composed first because operator== compares them through sameText, and equal
// payloads must hash alike.
std::size_t std::hash<velmo::LabelActionPayload>::operator()(const velmo::LabelActionPayload& p) const noexcept {
    using velmo::detail::composed;
    return velmo::hashFields(p.kind, p.change, p.forward, p.inverse, p.undo, composed(p.group), composed(p.labelName),
                             composed(p.labelIDs), composed(p.threadIDs), p.resolved, p.done, p.failure);
}
