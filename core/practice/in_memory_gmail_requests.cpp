/*
 * Answers the Gmail requests from the state in memory. A request first awaits enter() with its log
 * text, then reads or changes the state inside withState, and afterwards turns the outcome into a
 * record or throws a GmailError. Answers are mostly serialised to JSON inside the critical section
 * and decoded outside it, so they pass through the same decoding as wire data. An absent result
 * leaves withState as an empty optional and becomes an error only then. The batch requests for
 * threads and messages give one outcome per id, and their full format passes a second gate,
 * enterBody(), first.
 */
#include <algorithm>
#include <charconv>
#include <chrono>

#include <nlohmann/json.hpp>

#include "core/gmail/gmail_error.hpp"
#include "core/practice/in_memory_gmail.hpp"
#include "platform/enums/raw_value.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

using nlohmann::json;

constexpr std::int64_t kWatchLifetimeMillis = 604'800'000;  // seven days

GmailError invalidArgument() { return GmailError::api(400, "invalidArgument", std::nullopt); }

// Carries only what a stored label holds. The single-label request uses State::labelObject
// instead, whose answer also has counts such as threadsTotal.
json labelObject(const InMemoryGmail::StoredLabel& label) {
    return {{"id", label.id}, {"name", label.name}, {"type", label.type}};
}

// An empty text is not a number here, so callers need no check of their own for it.
bool isDigits(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// An unsigned 64-bit decimal: an optional "+", then digits only; a minus sign only before zero.
std::optional<std::uint64_t> parsedHistoryID(std::string_view text) {
    if (text.starts_with('-')) {
        text.remove_prefix(1);
        // The isDigits test is what refuses a lone "-", because all_of is true for an empty text.
        // So "-0" and "-00" give 0, while "-" and "-5" give nothing.
        if (!isDigits(text) || !std::ranges::all_of(text, [](char c) { return c == '0'; })) return std::nullopt;
        return 0;
    }
    // std::from_chars takes no leading plus, so it is removed first. Only one is: "++5" then fails
    // the digit test.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (!isDigits(text)) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The digits are already checked, so what can still fail is the range: 18446744073709551616 is
    // one more than 64 bits hold and is refused instead of wrapping to 0.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Drops a carriage return only where a line feed follows, so a lone one stays in the text. The
// result is not scanned again: "\r\r\n" becomes "\r\n".
std::string replacedCRLF(std::string text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        result += text[i];
    }
    return result;
}

std::string_view trimmedAngleBrackets(std::string_view text) {
    const auto isTrimmed = [](char c) { return c == '<' || c == '>' || c == ' '; };
    while (!text.empty() && isTrimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && isTrimmed(text.back())) text.remove_suffix(1);
    return text;
}

// The name must be given in lower case, since parseRawMessage stores its keys that way. A header
// that is present but empty gives an empty string, not nullopt, so a caller's value_or default
// does not replace it.
std::optional<std::string> inMemoryGmailRequestsHeader(const std::map<std::string, std::string>& parsed, const std::string& name) {
    const auto found = parsed.find(name);
    if (found == parsed.end()) return std::nullopt;
    return found->second;
}

// Batches read each id in a critical section of its own; a missing or undecodable entry is its
// own notFound and never fails the batch.
template <class Record, class Render>
std::vector<GmailOutcome<Record>> batch(const std::vector<std::string>& ids, Render render) {
    // The outcomes match the ids by position, repeated ids included: {"m1", "m9", "m3", "m1"}
    // gives four outcomes, with an error in the second place if m9 does not exist. Callers rely on
    // that to pair them up.
    std::vector<GmailOutcome<Record>> outcomes;
    outcomes.reserve(ids.size());
    for (const auto& id : ids) {
        const std::optional<std::string> data = render(id);
        if (!data) {
            outcomes.emplace_back(GmailError::notFound());
            continue;
        }
        try {
            outcomes.emplace_back(InMemoryGmail::decodeWireRecord<Record>(*data));
        } catch (const GmailError&) {
            outcomes.emplace_back(GmailError::notFound());
        }
    }
    return outcomes;
}

// Keeps "absent" as an empty optional, so that the caller can pick its error after leaving the
// critical section.
std::optional<std::string> inMemoryGmailRequestsSerialised(const std::optional<json>& object) {
    if (!object) return std::nullopt;
    return InMemoryGmail::jsonData(*object);
}

// Rendered and serialised in the caller's critical section, so the answer shows one moment.
std::optional<std::string> threadData(const InMemoryGmail::State& state, const std::string& id,
                                      GmailThreadFormat format) {
    return inMemoryGmailRequestsSerialised(state.threadObject(id, rawValue(format)));
}

// Must run inside withState: the iterator points into the state's own map, and the inline body
// limit has to belong to the same moment as the message.
std::optional<std::string> messageData(const InMemoryGmail::State& state, const std::string& id,
                                       GmailMessageFormat format) {
    const auto stored = state.messages.find(id);
    if (stored == state.messages.end()) return std::nullopt;
    return InMemoryGmail::jsonData(InMemoryGmail::messageObject(stored->second, rawValue(format), state.inlineBodyLimit));
}

// Even a refused batch answers with one entry per id, so the caller's pairing by position still
// holds.
template <class Record>
std::vector<GmailOutcome<Record>> refusedEach(std::size_t count) {
    return std::vector<GmailOutcome<Record>>(count, InMemoryGmail::refusedBodyError());
}

}  // namespace

// For requests about a single item. Unlike batch(), it lets a decoding error through as it is
// instead of turning it into notFound.
template <class Record>
Record InMemoryGmail::decodeFound(const std::optional<std::string>& data) {
    if (!data) throw GmailError::notFound();
    return decodeWireRecord<Record>(*data);
}

// Goes through the injected clock, so under a virtual clock the dates and expirations in the
// answers are exact. Fractions of a millisecond are cut off.
std::int64_t InMemoryGmail::nowMillis() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now_().time_since_epoch()).count();
}

asio::awaitable<GmailProfile> InMemoryGmail::profile(GmailPriority) {
    co_await enter("profile");
    const auto data = withState([this](const State& state) { return jsonData(state.profileObject(email_)); });
    co_return decodeWireRecord<GmailProfile>(data);
}

asio::awaitable<std::vector<GmailLabel>> InMemoryGmail::labels(GmailPriority) {
    co_await enter("labels");
    // Copies the labels out, so rendering and decoding them one by one does not hold up other
    // requests.
    const auto stored = withState([](const State& state) { return state.labels; });
    std::vector<GmailLabel> labels;
    labels.reserve(stored.size());
    for (const auto& label : stored) labels.push_back(decodeWireRecord<GmailLabel>(jsonData(labelObject(label))));
    co_return labels;
}

asio::awaitable<GmailLabel> InMemoryGmail::createLabel(std::string name, GmailPriority) {
    co_await enter("createLabel:" + name);
    const auto created = withState([&name](State& state) { return state.createLabel(name); });
    // An empty result means that the name is taken, as with "INBOX".
    if (!created) throw GmailError::api(409, "aborted", std::nullopt);
    co_return decodeWireRecord<GmailLabel>(jsonData(labelObject(*created)));
}

asio::awaitable<GmailLabel> InMemoryGmail::label(std::string id, GmailPriority) {
    co_await enter("label:" + id);
    const auto object = withState([&id](const State& state) { return state.labelObject(id); });
    if (!object) throw GmailError::api(404, "notFound", std::nullopt);
    co_return decodeWireRecord<GmailLabel>(jsonData(*object));
}

asio::awaitable<GmailLabel> InMemoryGmail::renameLabel(std::string id, std::string name, GmailPriority) {
    co_await enter("renameLabel:" + id + ":" + name);
    // Has no result to test, because failures arrive as exceptions thrown through withState:
    // notFound for an unknown id, and a 409 for a name that another label has, even in different
    // case.
    const auto renamed = withState([&](State& state) { return state.renameLabel(id, name); });
    co_return decodeWireRecord<GmailLabel>(jsonData(labelObject(renamed)));
}

asio::awaitable<void> InMemoryGmail::deleteLabel(std::string id, GmailPriority) {
    co_await enter("deleteLabel:" + id);
    if (!withState([&id](State& state) { return state.deleteLabel(id); })) throw GmailError::notFound();
}

asio::awaitable<GmailThreadPage> InMemoryGmail::listThreads(GmailListQuery query, GmailPriority) {
    co_await enter("listThreads");
    // Read once before the critical section, so all threads are measured against the same moment
    // when the query has a term such as newer_than:7d.
    const std::int64_t now = nowMillis();
    const auto data = withState([&](const State& state) { return inMemoryGmailRequestsSerialised(state.threadPageObject(query, now)); });
    // No page means that the query could not be answered, for instance because its page token lies
    // past the end or lacks the expected prefix.
    if (!data) throw invalidArgument();
    co_return decodeWireRecord<GmailThreadPage>(*data);
}

// Never passes enterBody(), not even for the full format, so body latency and refusal apply to
// batches only.
asio::awaitable<GmailThread> InMemoryGmail::thread(std::string id, GmailThreadFormat format, GmailPriority) {
    co_await enter("thread:" + id);
    const auto data = withState([&](const State& state) { return threadData(state, id, format); });
    co_return decodeFound<GmailThread>(data);
}

asio::awaitable<std::vector<GmailOutcome<GmailThread>>> InMemoryGmail::threads(std::vector<std::string> ids,
                                                                               GmailThreadFormat format,
                                                                               GmailPriority) {
    co_await enter("threads:" + std::to_string(ids.size()));
    if (format == GmailThreadFormat::full) {
        // Awaited once for the whole batch and before any id is looked up. A latency of three
        // seconds therefore costs three seconds for any number of ids, and a refusal also covers
        // ids that do not exist.
        const bool refused = co_await enterBody();
        if (refused) co_return refusedEach<GmailThread>(ids.size());
    }
    // batch() is an ordinary function, so this coroutine does not suspend between ids. A request
    // on another thread can still change the state between two of them, so the batch as a whole is
    // not one snapshot.
    co_return batch<GmailThread>(ids, [this, format](const std::string& id) {
        return withState([&](const State& state) { return threadData(state, id, format); });
    });
}

asio::awaitable<GmailThread> InMemoryGmail::modifyThread(std::string id, std::vector<std::string> add,
                                                         std::vector<std::string> remove, GmailPriority) {
    co_await enter(modifyLogText(id, add, remove));
    co_return modify(id, add, remove);
}

asio::awaitable<std::vector<GmailOutcome<GmailThread>>> InMemoryGmail::modifyThreads(
    std::vector<GmailThreadModify> items, GmailPriority) {
    co_await enter("modifyThreads:" + std::to_string(items.size()));
    // The batch has logged only its size so far; each item then adds a "modify:" line of its own
    // to the log.
    co_return modifyEach(items);
}

asio::awaitable<GmailThread> InMemoryGmail::trashThread(std::string id, GmailPriority) {
    co_await enter("trash:" + id);
    co_return trash(id);
}

asio::awaitable<GmailThread> InMemoryGmail::untrashThread(std::string id, GmailPriority) {
    co_await enter("untrash:" + id);
    co_return untrash(id);
}

asio::awaitable<GmailMessagePage> InMemoryGmail::listMessages(GmailListQuery query, GmailPriority) {
    co_await enter("listMessages");
    // Passes no time along, unlike listThreads.
    const auto data = withState([&query](const State& state) { return inMemoryGmailRequestsSerialised(state.messagePageObject(query)); });
    if (!data) throw invalidArgument();
    co_return decodeWireRecord<GmailMessagePage>(*data);
}

asio::awaitable<GmailMessage> InMemoryGmail::message(std::string id, GmailMessageFormat format, GmailPriority) {
    co_await enter("message:" + id);
    const auto data = withState([&](const State& state) { return messageData(state, id, format); });
    co_return decodeFound<GmailMessage>(data);
}

asio::awaitable<std::vector<GmailOutcome<GmailMessage>>> InMemoryGmail::messages(std::vector<std::string> ids,
                                                                                 GmailMessageFormat format,
                                                                                 GmailPriority) {
    co_await enter("messages:" + std::to_string(ids.size()));
    if (format == GmailMessageFormat::full) {
        const bool refused = co_await enterBody();
        if (refused) co_return refusedEach<GmailMessage>(ids.size());
    }
    co_return batch<GmailMessage>(ids, [this, format](const std::string& id) {
        return withState([&](const State& state) { return messageData(state, id, format); });
    });
}

// Returns the headers under lower-case names and the body under the empty name. Bad UTF-8 and CRLF
// are dealt with first, so that a single separator, "\n\n", is enough to find the end of the
// headers. Nothing is MIME-decoded: encoded words and transfer encodings stay as they are.
std::map<std::string, std::string> InMemoryGmail::parseRawMessage(std::string_view raw) {
    const std::string text = replacedCRLF(lossyUTF8(raw));
    const std::size_t blank = text.find("\n\n");
    // Without a blank line, blank is npos and substr takes the whole text, so everything counts as
    // header.
    const std::string_view headerBlock = std::string_view(text).substr(0, blank);
    std::map<std::string, std::string> parsed;
    std::size_t lineStart = 0;
    // After the last line lineStart is size() + 1, which ends the loop. An empty header block
    // gives one pass over an empty line, which is skipped.
    while (lineStart <= headerBlock.size()) {
        std::size_t lineEnd = headerBlock.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = headerBlock.size();
        const std::string_view line = headerBlock.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        // Folded continuation lines are not joined: the first line's value stands alone.
        if (line.empty() || line.front() == ' ' || line.front() == '\t') continue;
        // Splits at the first colon only, so "Subject: Re: Lunch" keeps "Re: Lunch" as its value.
        // A line without a colon is skipped.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        // The last of a repeated header wins, whatever its case: "To: a" followed by "TO: b"
        // leaves only b.
        parsed.insert_or_assign(lowercased(line.substr(0, colon)), std::string(trimSpacesAndTabs(line.substr(colon + 1))));
    }
    // Every piece after the first blank line, blank lines between them kept.
    const std::string_view body = blank == std::string::npos ? std::string_view() : std::string_view(text).substr(blank + 2);
    // Has to come after the headers. A line such as ": x" has an empty name and would otherwise
    // keep the body's place. The entry is set even for an empty body, which is why send() can use
    // at("") without a check.
    parsed.insert_or_assign("", std::string(trimWhitespaceAndNewlines(body)));
    return parsed;
}

asio::awaitable<GmailMessageRef> InMemoryGmail::send(std::string raw, std::optional<std::string> threadID,
                                                     GmailPriority) {
    co_await enter("send");
    const auto parsed = parseRawMessage(raw);
    const std::int64_t now = nowMillis();
    // The listener is copied out under the lock and called after it is released, so it may call
    // the service itself.
    std::function<void(const std::string&, std::size_t)> heard;
    std::size_t number = 0;
    const auto data = withState([&](State& state) {
        heard = state.sentListener;
        // The raw text is moved only when no listener needs it afterwards. Moving it does no harm
        // to parsed, which owns copies of its strings.
        state.sent.push_back(heard ? raw : std::move(raw));
        number = state.sent.size();
        // Numbers count the mails sent so far, this one included, so the first is "sent-1" and,
        // without a given thread, opens "thread-sent-1".
        const std::string id = "sent-" + std::to_string(state.sent.size());
        const std::string body = parsed.at("");
        // The defaults apply only to headers that are missing altogether. The trimmed body serves
        // as both text and snippet.
        Message message{.id = id,
                        .threadID = threadID.value_or("thread-" + id),
                        .labelIDs = {"SENT"},
                        .date = now,
                        .from = inMemoryGmailRequestsHeader(parsed, "from").value_or(email_),
                        .to = inMemoryGmailRequestsHeader(parsed, "to").value_or(""),
                        .subject = inMemoryGmailRequestsHeader(parsed, "subject").value_or(""),
                        .snippet = body,
                        .text = body,
                        .html = std::nullopt,
                        .listUnsubscribe = std::nullopt};
        if (const auto messageID = inMemoryGmailRequestsHeader(parsed, "message-id")) {
            // Stored without brackets, because messageObject adds them when it renders the header.
            message.messageID = std::string(trimmedAngleBrackets(*messageID));
        }
        // Must be built before the insert below, which moves the message away.
        const json ref = {{"id", message.id}, {"threadId", message.threadID}, {"labelIds", message.labelIDs}};
        state.insert(std::move(message), true);
        return jsonData(ref);
    });
    if (heard) heard(raw, number);
    co_return decodeWireRecord<GmailMessageRef>(data);
}

asio::awaitable<std::string> InMemoryGmail::attachment(std::string messageID, std::string attachmentID,
                                                       GmailPriority) {
    co_await enter("attachment:" + attachmentID);
    const auto bytes = withState([&](const State& state) -> std::optional<std::string> {
        const auto stored = state.messages.find(messageID);
        if (stored == state.messages.end()) return std::nullopt;
        const Message& message = stored->second;
        // Attachment ids are not stored. Each file's id is rebuilt from the message id and its
        // position and then compared, so "file-m1-0" matches only in m1, and a position past the
        // last file matches nothing. Reordering the files would change their ids.
        for (std::size_t i = 0; i < message.files.size(); ++i) {
            if ("file-" + message.id + "-" + std::to_string(i) == attachmentID) return message.files[i].data;
        }
        // A text or html body can be fetched as an attachment too, under the id that
        // bodyAttachmentID gives it.
        if (message.text && bodyAttachmentID(message, "text/plain") == attachmentID) return *message.text;
        if (message.html && bodyAttachmentID(message, "text/html") == attachmentID) return *message.html;
        return std::nullopt;
    });
    if (!bytes) throw GmailError::notFound();
    co_return *bytes;
}

// The second parameter, the page token, is ignored.
asio::awaitable<GmailHistoryPage> InMemoryGmail::history(std::string startHistoryID, std::optional<std::string>,
                                                         GmailPriority) {
    co_await enter("history");
    // Parsed only after enter(), so a malformed id appears in the call log as well.
    const auto start = parsedHistoryID(startHistoryID);
    if (!start) throw invalidArgument();
    const auto data = withState([&start](const State& state) -> std::optional<std::string> {
        const auto object = state.historyObject(*start);
        if (!object) return std::nullopt;
        return jsonData(*object);
    });
    // An empty result means that the start lies before the remembered history, which is reported
    // differently from a malformed id. A start equal to the current id is valid and gives a page
    // without records.
    if (!data) throw GmailError::historyTooOld();
    co_return decodeWireRecord<GmailHistoryPage>(*data);
}

// Ignores the topic and the labels, and leaves the state unchanged: it only reports the current
// history id and a time seven days ahead. Both numbers are sent as strings.
asio::awaitable<GmailWatchResponse> InMemoryGmail::watch(std::string, std::vector<std::string>, GmailPriority) {
    co_await enter("watch");
    const std::int64_t now = nowMillis();
    const auto data = withState([now](const State& state) {
        return jsonData({{"historyId", std::to_string(state.historyID)},
                         {"expiration", std::to_string(now + kWatchLifetimeMillis)}});
    });
    co_return decodeWireRecord<GmailWatchResponse>(data);
}

asio::awaitable<std::vector<GmailSendAs>> InMemoryGmail::sendAs(GmailPriority) {
    co_await enter("sendAs");
    auto identities = withState([](const State& state) { return state.sendAs; });
    // An account without stored identities answers with its own address as primary and default.
    // The entry goes into the local copy only, so the state stays empty and a later request builds
    // it again.
    if (identities.empty()) {
        identities.push_back(GmailSendAs{.sendAsEmail = email_,
                                         .displayName = std::nullopt,
                                         .signature = std::nullopt,
                                         .isPrimary = true,
                                         .isDefault = true,
                                         .replyToAddress = std::nullopt,
                                         .verificationStatus = std::nullopt});
    }
    co_return identities;
}

}  // namespace velmo
