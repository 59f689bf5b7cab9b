/*
 * Converts a MailAction to and from JSON, lists the labels it touches and hashes it. For JSON,
 * ActionFields supplies the fields of the four cases that carry a payload, and CaseCoding joins
 * them with the variant's list of cases; to_json and from_json hand the variant to it.
 * touchedLabelIDs and the hash test the variant themselves, so a new case with a payload needs a
 * branch in the hash as well as a write and read pair here.
 */
#include "core/actions/mail_action.hpp"

#include <type_traits>

#include "core/actions/action_labels.hpp"
#include "core/actions/detail/case_coding.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {
namespace {

using A = MailAction;

// An unlabelled payload value is keyed "_0".
struct ActionFields {
    static nlohmann::json write(const A::RestoreFromTrash& c) { return {{"toInbox", c.toInbox}}; }
    static nlohmann::json write(const A::AddLabel& c) { return {{"_0", c.labelID}}; }
    static nlohmann::json write(const A::RemoveLabel& c) { return {{"_0", c.labelID}}; }
    static nlohmann::json write(const A::Snooze& c) { return {{"until", c.until}}; }

    // Overloads cannot differ by return type alone, so the empty type_identity tag picks the case
    // to build. The keys must match those in write, or stored actions stop reading back.
    static A::RestoreFromTrash read(std::type_identity<A::RestoreFromTrash>, const nlohmann::json& fields) {
        return {.toInbox = JSONFields::boolean(JSONFields::member(fields, "toInbox"))};
    }
    static A::AddLabel read(std::type_identity<A::AddLabel>, const nlohmann::json& fields) {
        return {.labelID = JSONFields::string(JSONFields::member(fields, "_0"))};
    }
    static A::RemoveLabel read(std::type_identity<A::RemoveLabel>, const nlohmann::json& fields) {
        return {.labelID = JSONFields::string(JSONFields::member(fields, "_0"))};
    }
    static A::Snooze read(std::type_identity<A::Snooze>, const nlohmann::json& fields) {
        return {.until = JSONFields::value<Timestamp>(JSONFields::member(fields, "until"))};
    }
};

using MailActionCoding = detail::CaseCoding<decltype(MailAction::value), ActionFields>;

}  // namespace

std::optional<std::vector<std::string>> MailAction::touchedLabelIDs(const ActionLabels& labels) const {
    if (const auto* restore = std::get_if<RestoreFromTrash>(&value)) {
        // Trash comes before inbox; the tests compare the list in this order.
        if (restore->toInbox) return std::vector<std::string>{labels.trash, labels.inbox};
        return std::vector<std::string>{labels.trash};
    }
    if (const auto* add = std::get_if<AddLabel>(&value)) return std::vector<std::string>{add->labelID};
    if (const auto* remove = std::get_if<RemoveLabel>(&value)) return std::vector<std::string>{remove->labelID};
    if (std::holds_alternative<MoveToInbox>(value)) return std::vector<std::string>{labels.inbox};
    return std::nullopt;
}

void to_json(nlohmann::json& json, const MailAction& action) { json = MailActionCoding::write(action.value); }

// A failed read throws before the assignment, so the action keeps its old value.
void from_json(const nlohmann::json& json, MailAction& action) { action.value = MailActionCoding::read(json); }

}  // namespace velmo

std::size_t std::hash<velmo::MailAction>::operator()(const velmo::MailAction& action) const noexcept {
    using A = velmo::MailAction;
    // The case number keeps adding and removing the same label apart: AddLabel is 6, RemoveLabel
    // is 7. Reordering the variant changes these hashes, so they are not fit to store.
    const std::size_t number = action.value.index();
    if (const auto* c = std::get_if<A::RestoreFromTrash>(&action.value)) return velmo::hashFields(number, c->toInbox);
    if (const auto* c = std::get_if<A::AddLabel>(&action.value)) return velmo::hashFields(number, c->labelID);
    if (const auto* c = std::get_if<A::RemoveLabel>(&action.value)) return velmo::hashFields(number, c->labelID);
    if (const auto* c = std::get_if<A::Snooze>(&action.value)) return velmo::hashFields(number, c->until);
    return velmo::hashFields(number);
}
