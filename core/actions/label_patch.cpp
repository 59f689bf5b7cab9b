/*
 * Gives the label patch types their equality, JSON conversion and hashes. Text fields are compared
 * with sameText and hashed through composed, so that two spellings of one text which compare equal
 * also land on the same hash. Writing builds each object from scratch, and reading builds a
 * complete value before assigning it. A field added to one of these types has to be added to all
 * of its functions here, or it would be lost in storage or ignored in comparison.
 */
#include "core/actions/label_patch.hpp"

#include "core/actions/detail/canonical_fields.hpp"
#include "core/store/json_fields.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {
namespace {

using detail::sameText;

// Converts the elements in their stored order. The list is local, so an element that fails to
// convert leaves nothing half read with the caller.
template <class T>
std::vector<T> listOf(const nlohmann::json& object, std::string_view key) {
    std::vector<T> values;
    for (const nlohmann::json& element : JSONFields::array(JSONFields::member(object, key))) {
        values.push_back(element.get<T>());
    }
    return values;
}

std::map<std::string, std::string> textMap(const nlohmann::json& value) {
    std::map<std::string, std::string> map;
    // Each value must pass the string check; a single entry of another type fails the whole map.
    for (const auto& [key, text] : JSONFields::object(value).items()) map.emplace(key, JSONFields::string(text));
    return map;
}

}  // namespace

bool InboxChoice::operator==(const InboxChoice& o) const { return sameText(labelID, o.labelID) && stack == o.stack; }

bool RuleChange::operator==(const RuleChange& o) const {
    return sameText(spaceID, o.spaceID) && sameText(remove, o.remove) && sameText(add, o.add);
}

// Lists are compared position by position, so two patches with the same entries in another order
// are different patches.
bool LabelPatch::operator==(const LabelPatch& o) const {
    return restoreLabels == o.restoreLabels && sameText(names, o.names) && threads == o.threads &&
           messages == o.messages && inbox == o.inbox && rules == o.rules && sameText(removeLabelIDs, o.removeLabelIDs);
}

void to_json(nlohmann::json& json, const InboxChoice& choice) {
    json = nlohmann::json::object();
    json["labelID"] = choice.labelID;
    // A choice without a stack is written with its labelID key alone, not with a null.
    JSONFields::putIfPresent(json, "stack", choice.stack);
}

void from_json(const nlohmann::json& json, InboxChoice& choice) {
    // The right side is evaluated in full before the assignment, so a throw leaves the caller's
    // choice as it was.
    choice = InboxChoice{.labelID = JSONFields::string(JSONFields::member(json, "labelID")),
                         .stack = JSONFields::optionalValue(json, "stack", JSONFields::value<Stack>)};
}

void to_json(nlohmann::json& json, const RuleChange& change) {
    json = nlohmann::json::object();
    json["spaceID"] = change.spaceID;
    JSONFields::putIfPresent(json, "remove", change.remove);
    JSONFields::putIfPresent(json, "add", change.add);
}

void from_json(const nlohmann::json& json, RuleChange& change) {
    change = RuleChange{.spaceID = JSONFields::string(JSONFields::member(json, "spaceID")),
                        .remove = JSONFields::optionalValue(json, "remove", JSONFields::string),
                        .add = JSONFields::optionalValue(json, "add", JSONFields::string)};
}

void to_json(nlohmann::json& json, const LabelPatch& patch) {
    // Empty lists and maps are written too, as [] and {}, because the reader requires all seven
    // keys.
    json = nlohmann::json::object();
    json["restoreLabels"] = patch.restoreLabels;
    json["names"] = patch.names;
    json["threads"] = patch.threads;
    json["messages"] = patch.messages;
    json["inbox"] = patch.inbox;
    json["rules"] = patch.rules;
    json["removeLabelIDs"] = patch.removeLabelIDs;
}

void from_json(const nlohmann::json& json, LabelPatch& patch) {
    patch = LabelPatch{
        .restoreLabels = listOf<MailLabel>(json, "restoreLabels"),
        .names = textMap(JSONFields::member(json, "names")),
        .threads = listOf<ThreadLabelChange>(json, "threads"),
        .messages = listOf<MessageLabelChange>(json, "messages"),
        .inbox = listOf<InboxChoice>(json, "inbox"),
        .rules = listOf<RuleChange>(json, "rules"),
        .removeLabelIDs = JSONFields::strings(JSONFields::member(json, "removeLabelIDs")),
    };
}

}  // namespace velmo

using velmo::detail::composed;

// The stack needs no composing, as operator== compares it directly.
std::size_t std::hash<velmo::InboxChoice>::operator()(const velmo::InboxChoice& c) const noexcept {
    return velmo::hashFields(composed(c.labelID), c.stack);
}

std::size_t std::hash<velmo::RuleChange>::operator()(const velmo::RuleChange& c) const noexcept {
    return velmo::hashFields(composed(c.spaceID), composed(c.remove), composed(c.add));
}

// Covers the same fields as LabelPatch's operator==, and composes exactly those that it compares
// with sameText.
std::size_t std::hash<velmo::LabelPatch>::operator()(const velmo::LabelPatch& p) const noexcept {
    return velmo::hashFields(p.restoreLabels, composed(p.names), p.threads, p.messages, p.inbox, p.rules,
                             composed(p.removeLabelIDs));
}
