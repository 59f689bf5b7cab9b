/*
 * Builds invented threads and their messages in one store write. The token is drawn first, outside
 * the write, and all ids of the call derive from it. The account lookup and the inserts then share
 * one transaction, so the rows belong to an account that exists when they are written. An
 * exception from an insert leaves through the write to the caller.
 */
#include "core/notifications/synthetic_arrival.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "core/store/account.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"

namespace velmo {

namespace {

constexpr std::string_view kArrivalSnippet = "An invented message that arrived just now.";
constexpr std::size_t kArrivalTokenLength = 8;

// Taking the minimum keeps a short text from being padded with null characters. Only ASCII
// capitals are changed, whatever the locale: "9F3B2C1A-77D4" gives "9f3b2c1a".
std::string arrivalToken(std::string uuid) {
    uuid.resize(std::min(uuid.size(), kArrivalTokenLength));
    for (char& c : uuid) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return uuid;
}

}  // namespace

asio::awaitable<std::vector<ThreadRef>> SyntheticArrival::arrive(std::int64_t count, Store store, Timestamp now,
                                                                 std::function<std::string()> makeUUID) {
    const std::string token = arrivalToken(makeUUID());
    // Capturing by reference works because the coroutine frame keeps the parameters and the token
    // until the awaited write is done.
    const auto write = [&](Connection& db) {
        std::vector<ThreadRef> arrived;
        const std::optional<Account> account = Account::fetchFirst(db);
        if (!account || count <= 0) return arrived;
        for (std::int64_t i = 1; i <= count; ++i) {
            const std::string number = std::to_string(i);
            const std::string threadID = "arrival-" + token + "-" + number;
            const MailAddress sender{.name = "Sender " + number, .email = "sender" + number + "@example.com"};
            // One millisecond apart, so the dates are distinct and follow the writing order: a
            // count of 3 gives now, now + 1 and now + 2.
            const Timestamp arrivedAt{now.milliseconds + (i - 1)};
            MailRecords::insert(db, MailThread::withParticipants(account->id, threadID, "Arrival " + number,
                                                                 std::string(kArrivalSnippet), {sender}, arrivedAt, 1,
                                                                 true, true, Stack::mustSee, false, std::nullopt));
            // The message repeats the thread's sender and date, so that the two rows agree.
            MailRecords::insert(db, Message{.accountID = account->id,
                                            .id = threadID + "-m1",
                                            .threadID = threadID,
                                            .from = sender,
                                            .to = {MailAddress{.name = std::nullopt, .email = account->email}},
                                            .date = arrivedAt,
                                            .bodyState = BodyState::none});
            arrived.push_back(ThreadRef{account->id, threadID});
        }
        return arrived;
    };
    co_return co_await store.write(write);
}

}  // namespace velmo
