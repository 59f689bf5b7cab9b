/*
 * Loads a stored conversation for the writing help, counts its messages without text and works out
 * how many messages a scope takes. The load runs as one function inside a single store read, going
 * from the thread row to its messages and then to each message's body.
 */
#include "core/assist/assist_thread.hpp"

#include <algorithm>
#include <utility>

#include "core/assist/assist_text.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/message_body.hpp"
#include "core/store/store.hpp"

namespace velmo {

std::int64_t AssistThread::messagesWithoutText() const noexcept {
    return std::ranges::count_if(messages, [](const AssistThreadMessage& message) {
        return !presentWithText(message.text);
    });
}

std::size_t AssistThreadScope::windowSize(std::size_t messageCount) const noexcept {
    if (const auto* latest = std::get_if<Latest>(&value)) {
        // Must come before the cast: a negative count would turn into a huge unsigned number, and
        // latest(-3) of 8 messages would take all 8 instead of none.
        if (latest->count <= 0) return 0;
        return std::min(messageCount, static_cast<std::size_t>(latest->count));
    }
    return messageCount;
}

namespace {

std::optional<AssistThread> readAssistThread(Connection& db, const std::string& accountID,
                                             const std::string& threadID) {
    std::optional<MailThread> row = MailThread::fetchOne(db, accountID, threadID);
    if (!row) return std::nullopt;
    std::vector<Message> rows = Message::fetchThreadMessages(db, accountID, threadID);
    // The query already orders by date; the stable sort only makes the order of equal dates the
    // read order whatever the query plan.
    std::ranges::stable_sort(rows, {}, &Message::date);
    AssistThread thread{.id = std::move(row->id), .subject = std::move(row->subject), .messages = {}};
    thread.messages.reserve(rows.size());
    for (Message& message : rows) {
        std::optional<MessageBody> body = MessageBody::fetchOne(db, accountID, message.id);
        // A message without a stored body and a body without plain text both end up as an absent
        // text.
        std::optional<std::string> text = body ? std::move(body->text) : std::nullopt;
        thread.messages.push_back({.from = std::move(message.from), .date = message.date, .text = std::move(text)});
    }
    return thread;
}

}  // namespace

asio::awaitable<std::optional<AssistThread>> assistThread(Store& store, std::string accountID, std::string threadID) {
    // Capturing by reference works because the parameters live in this coroutine's frame until the
    // awaited read has finished.
    auto read = [&accountID, &threadID](Connection& db) { return readAssistThread(db, accountID, threadID); };
    co_return co_await store.read(read);
}

}  // namespace velmo
