/*
 * Keeps the contents of a practice mailbox and renders them as the JSON objects that Gmail's API
 * would return. Messages live in one map by id, while threads hold message ids in order of
 * arrival, so a change has to keep both in step. Inserting or deleting a message and changing its
 * labels raise one shared history counter, and the new number is also noted for the thread
 * concerned. The listings filter, sort newest first and then cut out a page. An empty optional
 * means that the request named something unknown or unreadable.
 */
#include <algorithm>
#include <charconv>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/gmail/gmail_error.hpp"
#include "core/practice/in_memory_gmail.hpp"
#include "core/practice/in_memory_gmail_search.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

using nlohmann::json;
using Labels = std::vector<std::string>;

constexpr std::int64_t kDayMillis = 86'400'000;
constexpr std::string_view kNewerThan = "newer_than:";

bool carries(const InMemoryGmail::Message& message, std::string_view labelID) {
    return std::ranges::find(message.labelIDs, labelID) != message.labelIDs.end();
}

bool isSpamOrTrash(const InMemoryGmail::Message& message) {
    return carries(message, "SPAM") || carries(message, "TRASH");
}

// A decimal integer with an optional leading sign and nothing else.
std::optional<std::int64_t> signedDecimal(std::string_view text) {
    // std::from_chars takes a minus sign but no plus, so the plus is dropped by hand. The second
    // test keeps "+-7" from being read as -7.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end pointer must reach the end of the text, otherwise "7 " or "7x" would count as 7. A
    // number beyond 64 bits fails through the error code.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "newer_than:<n>d" keeps threads with a message at or after now minus n days; any other text
// filters nothing. A day count too large for the arithmetic keeps everything, or nothing when
// it lies in the future.
std::optional<std::int64_t> newerThanCutoff(const std::optional<std::string>& query, std::int64_t nowMillis) {
    if (!query || !query->starts_with(kNewerThan) || !query->ends_with('d') || query->size() <= kNewerThan.size()) {
        return std::nullopt;
    }
    // What lies between the prefix and the final "d" is the count: "newer_than:7d" has 13
    // characters and the prefix 11, which leaves 13 - 11 - 1 = 1 character, "7". For
    // "newer_than:d" nothing is left and the number fails to parse.
    const auto days = signedDecimal(std::string_view(*query).substr(kNewerThan.size(), query->size() - kNewerThan.size() - 1));
    if (!days) return std::nullopt;
    std::int64_t span = 0;
    std::int64_t cutoff = 0;
    // The product can overflow for a count that still fits 64 bits: 9999999999999 days are about
    // 8.6e20 ms, while the limit is about 9.2e18. A positive count then gives the lowest cutoff,
    // which all dates pass, and a negative one the highest.
    if (__builtin_mul_overflow(*days, kDayMillis, &span) || __builtin_sub_overflow(nowMillis, span, &cutoff)) {
        return *days > 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    return cutoff;
}

std::string threadHistoryText(const std::map<std::string, std::uint64_t>& threadHistory, const std::string& threadID) {
    const auto found = threadHistory.find(threadID);
    // A thread without a recorded number reads as "0". History numbers are sent as text, as in
    // Gmail's JSON.
    return std::to_string(found == threadHistory.end() ? 0 : found->second);
}

json messageRef(const std::string& messageID, const std::string& threadID, const Labels& labelIDs) {
    return {{"id", messageID}, {"threadId", threadID}, {"labelIds", labelIDs}};
}

// Removes every occurrence of the ids; the ones it removed, in the order asked.
Labels removeLabels(Labels& labels, const Labels& remove) {
    // An id asked for twice is reported once, because the history event lists this result as it
    // is.
    Labels removed;
    for (const auto& id : remove) {
        if (std::ranges::find(labels, id) != labels.end() && std::ranges::find(removed, id) == removed.end()) {
            removed.push_back(id);
        }
    }
    std::erase_if(labels, [&removed](const std::string& id) { return std::ranges::find(removed, id) != removed.end(); });
    return removed;
}

}  // namespace

void InMemoryGmail::State::record(std::string call) {
    calls.push_back(std::move(call));
    // The call is stored before the listener runs, so a listener that looks at `calls` finds it
    // there.
    if (callListener) callListener(calls.back());
}

void InMemoryGmail::State::insert(Message message, bool recordHistory) {
    // The counter rises even when no event is recorded, so numbers used up by loading leave gaps
    // in the history. Loading 40 messages into a mailbox at 1000 brings it to 1040 with an empty
    // history.
    ++historyID;
    // These copies are taken before the message is moved into the map, as the thread list and the
    // event still need them.
    const std::string id = message.id;
    const std::string threadID = message.threadID;
    const Labels labelIDs = message.labelIDs;
    messages.insert_or_assign(id, std::move(message));
    threads[threadID].push_back(id);
    threadHistory[threadID] = historyID;
    if (recordHistory) history.push_back({historyID, MessageAdded{id, threadID, labelIDs}});
}

// Works message by message, with the addition before the removal, and gives each effective step
// its own history number. Steps that change nothing use no number. An id in both lists is added
// and taken off again on a message that lacked it, which records two events; a message that had it
// records the removal alone.
void InMemoryGmail::State::changeLabels(const std::string& threadID, const Labels& add, const Labels& remove) {
    const auto thread = threads.find(threadID);
    if (thread == threads.end()) return;
    for (const auto& messageID : thread->second) {
        const auto stored = messages.find(messageID);
        if (stored == messages.end()) continue;
        Message& message = stored->second;
        Labels toAdd;
        for (const auto& id : add) {
            // Skips labels the message already has and repeats within the request, so the event
            // names just what was new.
            if (!carries(message, id) && std::ranges::find(toAdd, id) == toAdd.end()) toAdd.push_back(id);
        }
        if (!toAdd.empty()) {
            message.labelIDs.insert(message.labelIDs.end(), toAdd.begin(), toAdd.end());
            ++historyID;
            // The event keeps a copy of the labels as they stand between the two steps. For INBOX,
            // plus STARRED, minus INBOX, the addition shows INBOX and STARRED, the removal STARRED
            // alone.
            history.push_back({historyID, LabelsAdded{messageID, threadID, toAdd, message.labelIDs}});
        }
        const Labels toRemove = removeLabels(message.labelIDs, remove);
        if (!toRemove.empty()) {
            ++historyID;
            history.push_back({historyID, LabelsRemoved{messageID, threadID, toRemove, message.labelIDs}});
        }
        // By now historyID is the number of the last step for this message, so the thread ends up
        // with the number of its latest event.
        if (!toAdd.empty() || !toRemove.empty()) threadHistory[threadID] = historyID;
    }
}

bool InMemoryGmail::State::deleteMessage(const std::string& messageID) {
    const auto stored = messages.find(messageID);
    if (stored == messages.end()) return false;
    // Copied out because erasing the message destroys the original string.
    const std::string threadID = stored->second.threadID;
    messages.erase(stored);
    ++historyID;
    history.push_back({historyID, MessageDeleted{messageID, threadID}});
    auto& ids = threads[threadID];
    std::erase(ids, messageID);
    // A thread does not outlive its last message. Its history number goes too, so that no entry is
    // left for a thread that cannot be found.
    if (ids.empty()) {
        threads.erase(threadID);
        threadHistory.erase(threadID);
    } else {
        threadHistory[threadID] = historyID;
    }
    return true;
}

std::string InMemoryGmail::State::addUserLabel(std::string name) {
    // The counter moves on with each label and is not set back by a deletion, so an id is not
    // handed out twice.
    std::string id = "Label_" + std::to_string(nextLabel++);
    labels.push_back({id, std::move(name), "user"});
    return id;
}

json InMemoryGmail::State::profileObject(std::string_view email) const {
    return {{"emailAddress", email},
            {"messagesTotal", messages.size()},
            {"threadsTotal", threads.size()},
            {"historyId", std::to_string(historyID)}};
}

// Gathers one row per thread, filters the rows, sorts them and renders the page asked for. The
// query text counts here just as an age limit; text in another form filters nothing, whereas the
// message listing refuses what it cannot read.
std::optional<json> InMemoryGmail::State::threadPageObject(const GmailListQuery& query, std::int64_t nowMillis) const {
    const std::optional<std::int64_t> cutoff = newerThanCutoff(query.query, nowMillis);
    // The pointers lead into the maps of this state, which stays unchanged while the page is
    // built, so ids and snippets need no copies.
    struct Row {
        const std::string* id;
        std::int64_t newest = 0;
        const std::string* snippet = nullptr;  // of the first message at the newest date
        bool outsideSpamTrash = false;
        bool recent = false;
        std::set<std::string> labels;
    };
    std::vector<Row> rows;
    for (const auto& [threadID, messageIDs] : threads) {
        Row row{.id = &threadID, .newest = 0, .snippet = nullptr, .outsideSpamTrash = false, .recent = false, .labels = {}};
        for (const auto& messageID : messageIDs) {
            const auto stored = messages.find(messageID);
            if (stored == messages.end()) continue;
            const Message& message = stored->second;
            // The missing snippet marks the first message, whatever its date. After that a message
            // must be strictly newer, so on equal dates the earlier one in the thread keeps its
            // snippet.
            if (!row.snippet || message.date > row.newest) {
                row.newest = message.date;
                row.snippet = &message.snippet;
            }
            // One message outside spam and trash is enough to keep the whole thread in the
            // listing.
            row.outsideSpamTrash = row.outsideSpamTrash || !isSpamOrTrash(message);
            row.recent = row.recent || (cutoff && message.date >= *cutoff);
            row.labels.insert(message.labelIDs.begin(), message.labelIDs.end());
        }
        // Labels are compared with the union over the thread, so two wanted labels may sit on two
        // different messages.
        const bool kept = (query.includeSpamTrash || row.outsideSpamTrash) && (!cutoff || row.recent) &&
                          std::ranges::all_of(query.labelIDs, [&row](const auto& id) { return row.labels.contains(id); });
        if (kept) rows.push_back(std::move(row));
    }
    std::ranges::sort(rows, [](const Row& a, const Row& b) {
        // Ties are broken by id. Without that, threads of equal date could change places between
        // two requests, and a page could repeat or miss one.
        return a.newest != b.newest ? a.newest > b.newest : *a.id < *b.id;
    });
    const auto page = pageSlice(rows.size(), query);
    if (!page) return std::nullopt;
    json refs = json::array();
    for (std::size_t i = page->start; i < page->end; ++i) {
        refs.push_back({{"id", *rows[i].id},
                        {"snippet", rows[i].snippet ? *rows[i].snippet : std::string()},
                        {"historyId", threadHistoryText(threadHistory, *rows[i].id)}});
    }
    // The estimate counts all rows that passed the filters, not just those on this page.
    json object = {{"threads", std::move(refs)}, {"resultSizeEstimate", rows.size()}};
    if (page->nextPageToken) object["nextPageToken"] = *page->nextPageToken;
    return object;
}

std::optional<json> InMemoryGmail::State::messagePageObject(const GmailListQuery& query) const {
    std::optional<InMemoryGmailSearch> search;
    if (query.query) {
        search = InMemoryGmailSearch::parse(*query.query);
        // An unreadable search yields no object at all, which callers can tell apart from an empty
        // result.
        if (!search) return std::nullopt;
    }
    std::vector<const Message*> kept;
    for (const auto& entry : messages) {
        const Message& message = entry.second;
        if (search && !search->matches(message)) continue;
        // Here the labels must all be on the message itself, unlike in the thread listing.
        if (!std::ranges::all_of(query.labelIDs, [&message](const auto& label) { return carries(message, label); })) {
            continue;
        }
        if (!query.includeSpamTrash && isSpamOrTrash(message)) continue;
        kept.push_back(&message);
    }
    std::ranges::sort(kept, [](const Message* a, const Message* b) {
        return a->date != b->date ? a->date > b->date : a->id < b->id;
    });
    const auto page = pageSlice(kept.size(), query);
    if (!page) return std::nullopt;
    json refs = json::array();
    for (std::size_t i = page->start; i < page->end; ++i) {
        refs.push_back({{"id", kept[i]->id}, {"threadId", kept[i]->threadID}});
    }
    json object = {{"messages", std::move(refs)}, {"resultSizeEstimate", kept.size()}};
    if (page->nextPageToken) object["nextPageToken"] = *page->nextPageToken;
    return object;
}

std::optional<json> InMemoryGmail::State::historyObject(std::uint64_t startID) const {
    // Numbers from before the kept history cannot be answered, as events after them may be gone.
    if (startID < historyKeptFrom) return std::nullopt;
    json records = json::array();
    for (const auto& [id, event] : history) {
        // The start is exclusive: a client passes the last number it has seen and gets what came
        // after.
        if (id <= startID) continue;
        json record = {{"id", std::to_string(id)}};
        if (const auto* added = std::get_if<MessageAdded>(&event)) {
            // nlohmann turns a brace list of pairs that begin with a string into an object.
            // json::array keeps the outer level a list even though it has one element.
            record["messagesAdded"] = json::array({{{"message", messageRef(added->messageID, added->threadID,
                                                                           added->labelIDs)}}});
        } else if (const auto* labelled = std::get_if<LabelsAdded>(&event)) {
            record["labelsAdded"] = json::array(
                {{{"message", messageRef(labelled->messageID, labelled->threadID, labelled->current)},
                  {"labelIds", labelled->labelIDs}}});
        } else if (const auto* deleted = std::get_if<MessageDeleted>(&event)) {
            record["messagesDeleted"] =
                json::array({{{"message", {{"id", deleted->messageID}, {"threadId", deleted->threadID}}}}});
        } else {
            // std::get throws when another kind is held, so a further kind of event needs a branch
            // of its own above.
            const auto& unlabelled = std::get<LabelsRemoved>(event);
            record["labelsRemoved"] = json::array(
                {{{"message", messageRef(unlabelled.messageID, unlabelled.threadID, unlabelled.current)},
                  {"labelIds", unlabelled.labelIDs}}});
        }
        records.push_back(std::move(record));
    }
    json object = {{"historyId", std::to_string(historyID)}};
    // The key is left out, not sent as an empty list, when nothing happened since the start.
    if (!records.empty()) object["history"] = std::move(records);
    return object;
}

std::optional<json> InMemoryGmail::State::threadObject(std::string_view threadID, std::string_view format) const {
    const auto thread = threads.find(std::string(threadID));
    if (thread == threads.end()) return std::nullopt;
    std::vector<const Message*> stored;
    for (const auto& messageID : thread->second) {
        if (const auto found = messages.find(messageID); found != messages.end()) stored.push_back(&found->second);
    }
    // The stable sort leaves messages of equal date in their order of arrival.
    std::ranges::stable_sort(stored, {}, &Message::date);
    json rendered = json::array();
    for (const Message* message : stored) rendered.push_back(messageObject(*message, format, inlineBodyLimit));
    return json{{"id", thread->first},
                {"historyId", threadHistoryText(threadHistory, thread->first)},
                {"messages", std::move(rendered)}};
}

std::optional<json> InMemoryGmail::State::labelObject(std::string_view labelID) const {
    const auto label = std::ranges::find(labels, labelID, &StoredLabel::id);
    if (label == labels.end()) return std::nullopt;
    // Counts threads, not messages: a thread with the label on three messages adds one. Threads in
    // spam and trash count as well.
    const auto total = std::ranges::count_if(threads, [this, &labelID](const auto& thread) {
        return std::ranges::any_of(thread.second, [this, &labelID](const std::string& messageID) {
            const auto stored = messages.find(messageID);
            return stored != messages.end() && carries(stored->second, labelID);
        });
    });
    return json{{"id", label->id}, {"name", label->name}, {"type", label->type}, {"threadsTotal", total}};
}

std::optional<InMemoryGmail::StoredLabel> InMemoryGmail::State::createLabel(std::string name) {
    // Compared letter for letter, so "trips" can be created beside "Trips". Renaming is stricter
    // and ignores case.
    if (std::ranges::find(labels, name, &StoredLabel::name) != labels.end()) return std::nullopt;
    addUserLabel(std::move(name));
    return labels.back();
}

InMemoryGmail::StoredLabel InMemoryGmail::State::renameLabel(std::string_view labelID, std::string name) {
    const auto label = std::ranges::find(labels, labelID, &StoredLabel::id);
    if (label == labels.end()) throw GmailError::notFound();
    const std::string wanted = lowercased(name);
    // The label itself is passed over, so a change of case alone, "Trips" to "TRIPS", goes
    // through. The name is written after the whole list has been checked, so a refused rename
    // leaves it as it was.
    for (auto other = labels.begin(); other != labels.end(); ++other) {
        if (other != label && lowercased(other->name) == wanted) {
            throw GmailError::api(409, "aborted", std::nullopt);
        }
    }
    label->name = std::move(name);
    return *label;
}

bool InMemoryGmail::State::deleteLabel(std::string_view labelID) {
    if (std::erase_if(labels, [&labelID](const StoredLabel& label) { return label.id == labelID; }) == 0) return false;
    const Labels remove{std::string(labelID)};
    // Walking the threads while changing labels is sound because changeLabels neither adds nor
    // drops a thread. A thread without the label gets no event and keeps its history number.
    for (const auto& thread : threads) changeLabels(thread.first, {}, remove);
    return true;
}

std::set<std::string> InMemoryGmail::State::labelIDsInThread(std::string_view threadID) const {
    std::set<std::string> ids;
    const auto thread = threads.find(std::string(threadID));
    if (thread == threads.end()) return ids;
    for (const auto& messageID : thread->second) {
        if (const auto found = messages.find(messageID); found != messages.end()) {
            ids.insert(found->second.labelIDs.begin(), found->second.labelIDs.end());
        }
    }
    return ids;
}

}  // namespace velmo
