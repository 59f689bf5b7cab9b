/*
 * Writes the sync state as one JSON object and reads it back. Reading checks size, nesting, types
 * and names before it uses a value, and returns nothing at the first mismatch, so a caller never
 * gets a half-filled state. All four keys must be there; keys it does not know are ignored.
 */
#include "platform/cloud/cloud_sync_state.hpp"

#include <nlohmann/json.hpp>

#include "platform/cloud/cloud_journal_entry.hpp"

namespace velmo {
namespace {

using nlohmann::json;

// Checked before any parsing, so an oversized text costs no work. A text of exactly 16,777,216
// bytes still passes.
constexpr std::size_t kMaxStateBytes = 16 * 1024 * 1024;

}  // namespace

std::string CloudSyncState::encoded() const {
    json changes = json::array();
    for (const auto& change : recordChanges) {
        // Kind::remove is written as "delete", and decoded must look for that same word.
        changes.push_back(json{{"kind", change.kind == PendingRecordChange::Kind::save ? "save" : "delete"},
                               {"zone", change.zone},
                               {"name", change.name}});
    }
    return json{{"identity", identity}, {"token", token}, {"zoneSaves", zoneSaves}, {"recordChanges", std::move(changes)}}.dump();
}

std::optional<CloudSyncState> CloudSyncState::decoded(std::string_view bytes) {
    if (bytes.size() > kMaxStateBytes) return std::nullopt;
    // The state holds nothing deeper than three levels; a deeper text is no state of ours.
    if (!jsonNestsWithin(bytes, 8)) return std::nullopt;
    // With exceptions turned off, bad JSON gives a discarded value, which is no object and so
    // fails the next check.
    const json parsed = json::parse(bytes, nullptr, false);
    if (!parsed.is_object()) return std::nullopt;
    // The type test must come first: get_ref throws on a value that is not a string.
    const auto safe = [](const json& value) { return value.is_string() && CloudJournalEntry::isSafeName(value.get_ref<const std::string&>()); };
    CloudSyncState state;
    const auto identity = parsed.find("identity");
    if (identity == parsed.end() || !identity->is_string()) return std::nullopt;
    state.identity = identity->get<std::string>();
    // An empty identity is valid: it is what a state holds before its first fetch.
    if (!state.identity.empty() && !CloudJournalEntry::isSafeName(state.identity)) return std::nullopt;
    const auto token = parsed.find("token");
    if (token == parsed.end() || !token->is_object()) return std::nullopt;
    for (const auto& [device, position] : token->items()) {
        // A number such as 9223372036854775808 parses as unsigned and would not fit the signed
        // position, so it is refused. A fraction such as 3.5 is no integer and is refused too.
        if (!CloudJournalEntry::isSafeName(device) || !position.is_number_integer() || (position.is_number_unsigned() && position.get<std::uint64_t>() > INT64_MAX)) {
            return std::nullopt;
        }
        state.token.emplace(device, position.get<std::int64_t>());
    }
    const auto zones = parsed.find("zoneSaves");
    if (zones == parsed.end() || !zones->is_array()) return std::nullopt;
    for (const auto& zone : *zones) {
        if (!safe(zone)) return std::nullopt;
        state.zoneSaves.push_back(zone.get<std::string>());
    }
    const auto changes = parsed.find("recordChanges");
    if (changes == parsed.end() || !changes->is_array()) return std::nullopt;
    for (const auto& change : *changes) {
        if (!change.is_object()) return std::nullopt;
        const auto kind = change.find("kind");
        const auto zone = change.find("zone");
        const auto name = change.find("name");
        if (kind == change.end() || zone == change.end() || name == change.end() || !safe(*zone) || !safe(*name)) return std::nullopt;
        PendingRecordChange pending{.kind = PendingRecordChange::Kind::save, .zone = zone->get<std::string>(), .name = name->get<std::string>()};
        // Comparing a JSON value that is not a string with a word is simply false, so a numeric
        // kind ends in the refusal below.
        if (*kind == "delete") pending.kind = PendingRecordChange::Kind::remove;
        else if (*kind != "save") return std::nullopt;
        state.recordChanges.push_back(std::move(pending));
    }
    return state;
}

}  // namespace velmo
