/*
 * Gives the label change values their equality, their JSON form and their hash. Equality compares
 * text with sameText and the hashes take it through composed, so two spellings of one name have to
 * agree in both; a field added to a type belongs in its comparison, its hash and its JSON alike. A
 * LabelChange is written and read by the case coding, which uses ChangeFields for the fields of
 * each case, and a relabel in turn uses the JSON functions of ThreadLabelChange.
 */
#include "core/actions/label_change.hpp"

#include <type_traits>

#include "core/actions/detail/canonical_fields.hpp"
#include "core/actions/detail/case_coding.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {
namespace {

using C = LabelChange;
using detail::sameText;

// The required strings of the cases and the ids of both change types are read through here, so
// they share one rule for a key that is missing.
std::string text(const nlohmann::json& fields, std::string_view key) {
    return JSONFields::string(JSONFields::member(fields, key));
}

// The fields inside each case of the variant, without the case name around them. A new case needs
// a write and a read here. The reads differ only in what they return, which cannot select an
// overload, so the type_identity argument does.
struct ChangeFields {
    static nlohmann::json write(const C::Rename& c) { return {{"labelID", c.labelID}, {"name", c.name}}; }
    static nlohmann::json write(const C::Merge& c) { return {{"from", c.from}, {"into", c.into}}; }
    static nlohmann::json write(const C::Relabel& c) {
        nlohmann::json fields = nlohmann::json::object();
        // The key is written for an empty list too, as {"threads":[]}, which is what the undo of a
        // merge without threads looks like. Reading requires the key.
        fields["threads"] = c.threads;
        return fields;
    }
    static nlohmann::json write(const C::Delete& c) { return {{"labelID", c.labelID}}; }

    static C::Rename read(std::type_identity<C::Rename>, const nlohmann::json& fields) {
        return {.labelID = text(fields, "labelID"), .name = text(fields, "name")};
    }
    static C::Merge read(std::type_identity<C::Merge>, const nlohmann::json& fields) {
        return {.from = text(fields, "from"), .into = text(fields, "into")};
    }
    static C::Relabel read(std::type_identity<C::Relabel>, const nlohmann::json& fields) {
        C::Relabel relabel;
        for (const nlohmann::json& thread : JSONFields::array(JSONFields::member(fields, "threads"))) {
            // Uses the from_json of ThreadLabelChange below; an entry that cannot be read throws,
            // and the whole relabel fails with it.
            relabel.threads.push_back(thread.get<ThreadLabelChange>());
        }
        return relabel;
    }
    static C::Delete read(std::type_identity<C::Delete>, const nlohmann::json& fields) {
        return {.labelID = text(fields, "labelID")};
    }
};

using LabelChangeCoding = detail::CaseCoding<decltype(LabelChange::value), ChangeFields>;

// Shared by the thread and the message change, which differ only in the name of their id key.
template <class Change>
void writeChange(nlohmann::json& json, std::string_view idKey, const Change& change, const std::string& id) {
    // Starting from a new object drops whatever the target held before, so no old keys are left in
    // the result.
    json = nlohmann::json::object();
    json[std::string(idKey)] = id;
    json["add"] = change.add;
    json["remove"] = change.remove;
}

}  // namespace

bool ThreadLabelChange::operator==(const ThreadLabelChange& o) const {
    return sameText(threadID, o.threadID) && sameText(add, o.add) && sameText(remove, o.remove);
}

bool MessageLabelChange::operator==(const MessageLabelChange& o) const {
    return sameText(messageID, o.messageID) && sameText(add, o.add) && sameText(remove, o.remove);
}

bool LabelChange::Rename::operator==(const Rename& o) const {
    return sameText(labelID, o.labelID) && sameText(name, o.name);
}

bool LabelChange::Merge::operator==(const Merge& o) const { return sameText(from, o.from) && sameText(into, o.into); }

bool LabelChange::Delete::operator==(const Delete& o) const { return sameText(labelID, o.labelID); }

void to_json(nlohmann::json& json, const ThreadLabelChange& change) {
    writeChange(json, "threadID", change, change.threadID);
}

void from_json(const nlohmann::json& json, ThreadLabelChange& change) {
    // The new value is built completely before it is assigned, so a field that fails to read
    // leaves the target as it was.
    change = ThreadLabelChange{.threadID = text(json, "threadID"),
                               .add = JSONFields::strings(JSONFields::member(json, "add")),
                               .remove = JSONFields::strings(JSONFields::member(json, "remove"))};
}

void to_json(nlohmann::json& json, const MessageLabelChange& change) {
    writeChange(json, "messageID", change, change.messageID);
}

void from_json(const nlohmann::json& json, MessageLabelChange& change) {
    change = MessageLabelChange{.messageID = text(json, "messageID"),
                                .add = JSONFields::strings(JSONFields::member(json, "add")),
                                .remove = JSONFields::strings(JSONFields::member(json, "remove"))};
}

void to_json(nlohmann::json& json, const LabelChange& change) { json = LabelChangeCoding::write(change.value); }

void from_json(const nlohmann::json& json, LabelChange& change) { change.value = LabelChangeCoding::read(json); }

}  // namespace velmo

using velmo::detail::composed;

// Takes the same three fields as the equality, in composed form: a composed and a decomposed "é"
// are equal, so they must hash alike for unordered containers to find them.
std::size_t std::hash<velmo::ThreadLabelChange>::operator()(const velmo::ThreadLabelChange& c) const noexcept {
    return velmo::hashFields(composed(c.threadID), composed(c.add), composed(c.remove));
}

std::size_t std::hash<velmo::MessageLabelChange>::operator()(const velmo::MessageLabelChange& c) const noexcept {
    return velmo::hashFields(composed(c.messageID), composed(c.add), composed(c.remove));
}

std::size_t std::hash<velmo::LabelChange>::operator()(const velmo::LabelChange& change) const noexcept {
    using C = velmo::LabelChange;
    // The case number goes into each hash, because a rename and a merge both hold two strings:
    // with the same two texts they would otherwise feed in the same values.
    const std::size_t number = change.value.index();
    if (const auto* c = std::get_if<C::Rename>(&change.value)) {
        return velmo::hashFields(number, composed(c->labelID), composed(c->name));
    }
    if (const auto* c = std::get_if<C::Merge>(&change.value)) {
        return velmo::hashFields(number, composed(c->from), composed(c->into));
    }
    if (const auto* c = std::get_if<C::Relabel>(&change.value)) return velmo::hashFields(number, c->threads);
    // Only a delete may arrive here. A new case needs its own branch above, since std::get throws
    // on any other case, and an exception leaving a noexcept function ends the program.
    return velmo::hashFields(number, composed(std::get<C::Delete>(change.value).labelID));
}
