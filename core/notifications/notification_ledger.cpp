/*
 * Brings the ledger into line with what the desktop shows, and turns it into JSON, back again and
 * into hashes. Reconciling first prunes the standing entries while collecting the identifiers of
 * those kept, then reports the delivered identifiers that are not among them. The JSON helpers
 * come as a writer and a reader for each shape, so a member added to one must be added to the
 * other, and to the hash and the layout described in the header.
 */
#include "core/notifications/notification_ledger.hpp"

#include <cstdint>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/notifications/notification_identifier.hpp"
#include "core/store/json_fields.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

namespace {

// Kept when posted at or after `now`, or at most the grace before it. The difference is taken
// without signed overflow, so that a damaged postedAt far in the past never wraps round into
// "just posted".
bool withinGrace(Timestamp postedAt, Timestamp now) {
    // With later times settled here, the unsigned difference below is the true distance for every
    // remaining pair: even from the smallest to the largest 64-bit time it is 2^64 - 1, which
    // still fits.
    if (postedAt >= now) return true;
    const std::uint64_t elapsed =
        static_cast<std::uint64_t>(now.milliseconds) - static_cast<std::uint64_t>(postedAt.milliseconds);
    return elapsed <= static_cast<std::uint64_t>(NotificationLedger::deliveryGrace);
}

bool isLedgerIdentifier(std::string_view identifier) {
    return identifier.starts_with(NotificationIdentifier::threadPrefix) ||
           identifier.starts_with(NotificationIdentifier::summaryPrefix);
}

// JSON object keys must be strings and a ThreadRef holds two ids, so the map is flattened: two
// entries become [ref, value, ref, value], in the map's order.
template <class Value, class Write>
nlohmann::json pairArray(const std::map<ThreadRef, Value>& map, Write write) {
    nlohmann::json pairs = nlohmann::json::array();
    for (const auto& [ref, value] : map) {
        pairs.push_back(ref);
        pairs.push_back(write(value));
    }
    return pairs;
}

template <class Value, class Read>
std::map<ThreadRef, Value> readPairArray(const nlohmann::json& json, std::string_view key, Read read) {
    const nlohmann::json& pairs = JSONFields::array(JSONFields::member(json, key));
    // An odd length means a ref without its value. Checking before the loop also keeps pairs[i +
    // 1] within the array.
    if (pairs.size() % 2 != 0) {
        throw nlohmann::json::type_error::create(302, "\"" + std::string(key) + "\" must hold pairs", &pairs);
    }
    std::map<ThreadRef, Value> map;
    // The order of the pairs does not matter, and a ref listed twice keeps its later value.
    for (std::size_t i = 0; i < pairs.size(); i += 2)
        map.insert_or_assign(pairs[i].get<ThreadRef>(), read(pairs[i + 1]));
    return map;
}

Timestamp readTime(const nlohmann::json& json) { return Timestamp{JSONFields::int64(json)}; }

nlohmann::json timeJSON(Timestamp time) { return time.milliseconds; }

nlohmann::json postedJSON(const NotificationLedger::Posted& posted) {
    return nlohmann::json{{"lastDate", timeJSON(posted.lastDate)},
                          {"postedAt", timeJSON(posted.postedAt)},
                          {"withSummary", posted.withSummary}};
}

NotificationLedger::Posted readPosted(const nlohmann::json& json) {
    const nlohmann::json* withSummary = JSONFields::optionalMember(json, "withSummary");
    return NotificationLedger::Posted{.lastDate = readTime(JSONFields::member(json, "lastDate")),
                                      .postedAt = readTime(JSONFields::member(json, "postedAt")),
                                      .withSummary = withSummary && JSONFields::boolean(*withSummary)};
}

nlohmann::json summaryJSON(const NotificationLedger::Summary& summary) {
    nlohmann::json json = nlohmann::json::object();
    // The all group has no "space" member at all instead of a null one; readSummary takes the
    // absence as none.
    if (summary.space) json["space"] = *summary.space;
    nlohmann::json threads = nlohmann::json::array();
    for (const ThreadRef& ref : summary.threads) threads.push_back(ref);
    json["threads"] = std::move(threads);
    json["postedAt"] = timeJSON(summary.postedAt);
    return json;
}

NotificationLedger::Summary readSummary(const nlohmann::json& json) {
    NotificationLedger::Summary summary;
    if (const nlohmann::json* space = JSONFields::optionalMember(json, "space")) {
        summary.space = space->get<NotificationSpace>();
    }
    // Collected into a set, so a ref listed twice counts once and the order in the file is lost.
    for (const nlohmann::json& ref : JSONFields::array(JSONFields::member(json, "threads"))) {
        summary.threads.insert(ref.get<ThreadRef>());
    }
    summary.postedAt = readTime(JSONFields::member(json, "postedAt"));
    return summary;
}

}  // namespace

std::vector<std::string> NotificationLedger::reconcile(const std::set<std::string>& delivered, Timestamp now) {
    // Must hold the survivors of both maps before the strays are sought, or a summary that is
    // shown and accounted for would be reported as one.
    std::set<std::string> known;
    std::erase_if(posted, [&](const auto& entry) {
        // Entries are matched by building their identifier anew, because a delivered text cannot
        // be split back reliably into its ids. The string is moved into `known` only after the
        // lookup has used it.
        std::string identifier = NotificationIdentifier::thread(entry.first);
        const bool keep = delivered.contains(identifier) || withinGrace(entry.second.postedAt, now);
        if (keep) known.insert(std::move(identifier));
        return !keep;
    });
    std::erase_if(summaries, [&](const auto& entry) {
        std::string identifier = NotificationIdentifier::summary(entry.first);
        const bool keep = delivered.contains(identifier) || withinGrace(entry.second.postedAt, now);
        if (keep) known.insert(std::move(identifier));
        return !keep;
    });
    std::vector<std::string> strays;
    // `delivered` is ordered, so the strays come out in ascending text order.
    for (const std::string& identifier : delivered) {
        if (isLedgerIdentifier(identifier) && !known.contains(identifier)) strays.push_back(identifier);
    }
    return strays;
}

// The set merges a thread that stands both alone and in one or more summaries. Threads that were
// merely decided about are left out.
std::set<ThreadRef> NotificationLedger::standingThreads() const {
    std::set<ThreadRef> threads;
    for (const auto& entry : posted) threads.insert(entry.first);
    for (const auto& entry : summaries) threads.insert(entry.second.threads.begin(), entry.second.threads.end());
    return threads;
}

void to_json(nlohmann::json& json, const NotificationLedger& ledger) {
    nlohmann::json floors = nlohmann::json::object();
    for (const auto& [account, floor] : ledger.floors) floors[account] = timeJSON(floor);
    nlohmann::json summaries = nlohmann::json::object();
    for (const auto& [key, summary] : ledger.summaries) summaries[key] = summaryJSON(summary);
    json = nlohmann::json{{"floors", std::move(floors)},
                          {"decided", pairArray(ledger.decided, timeJSON)},
                          {"posted", pairArray(ledger.posted, postedJSON)},
                          {"summaries", std::move(summaries)}};
}

void from_json(const nlohmann::json& json, NotificationLedger& ledger) {
    // Everything is read into a separate ledger and moved over as the last step, so a throw at any
    // member leaves the caller's ledger as it was.
    NotificationLedger read;
    for (const auto& [account, floor] : JSONFields::object(JSONFields::member(json, "floors")).items()) {
        read.floors.emplace(account, readTime(floor));
    }
    read.decided = readPairArray<Timestamp>(json, "decided", readTime);
    read.posted = readPairArray<NotificationLedger::Posted>(json, "posted", readPosted);
    for (const auto& [key, summary] : JSONFields::object(JSONFields::member(json, "summaries")).items()) {
        read.summaries.emplace(key, readSummary(summary));
    }
    ledger = std::move(read);
}

}  // namespace velmo

std::size_t std::hash<velmo::NotificationLedger::Posted>::operator()(
    const velmo::NotificationLedger::Posted& posted) const noexcept {
    return velmo::hashFields(posted.lastDate, posted.postedAt, posted.withSummary);
}

// The set is ordered, so equal summaries feed their refs in the same order and get the same hash.
std::size_t std::hash<velmo::NotificationLedger::Summary>::operator()(
    const velmo::NotificationLedger::Summary& summary) const noexcept {
    std::size_t seed = velmo::hashFields(summary.space, summary.postedAt, summary.threads.size());
    for (const velmo::ThreadRef& ref : summary.threads) velmo::hashInto(seed, ref);
    return seed;
}

// Covers the same four maps as the defaulted equality; a new member belongs here too, or ledgers
// that differ only in it would collide.
std::size_t std::hash<velmo::NotificationLedger>::operator()(const velmo::NotificationLedger& ledger) const noexcept {
    return velmo::hashFields(ledger.floors, ledger.decided, ledger.posted, ledger.summaries);
}
