/*
 * Seeds mail rows straight into a test store and reads them back. Each builder makes its own write
 * call and the lookups fetch the row again, so an assertion sees stored state, not the arguments
 * passed in. The builders do not update each other's rows: addMessage leaves the thread's date,
 * count, stack and inbox flag as addThread wrote them. A test that needs agreement between the two
 * has to set it up itself.
 */
#pragma once
// A store with two accounts and builders of their threads and messages, for the tests of stack
// decisions over stored mail. Include only from tests.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/store/json_column.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/stack.hpp"
#include "core/store/store_fixture.hpp"
#include "core/store/system_labels.hpp"
#include "core/store/thread_label.hpp"
#include "platform/async/async_runtime.hpp"

namespace velmo {

// A derived fixture that overrides SetUp must call this one first, because the accounts a1 and a2
// are created there and the builders take account ids as given.
class StackingFixture : public StoreFixture {
protected:
    // Address of account a1, and the fallback recipient in addMessage.
    static constexpr const char* kMe = "me@example.com";

    void SetUp() override {
        addAccount("a1", kMe);
        addAccount("a2", "other@example.com");
    }

    // Encodes bare addresses, without names, in the column form that addThread takes as
    // participantsJSON. The order of the emails is kept.
    static std::string people(const std::vector<std::string>& emails) {
        std::vector<MailAddress> addresses;
        for (const auto& email : emails) addresses.push_back({.name = std::nullopt, .email = email});
        return encodeAddressListColumn(addresses);
    }

    // A thread row; `participantsJSON` is stored as given.
    void addThread(const std::string& accountID, const std::string& id, std::optional<std::string> participantsJSON,
                   Stack stack, bool inInbox = true) {
        // The date and message count are fixed values, so they say nothing about the messages a
        // test adds later.
        write([&](Connection& db) {
            MailRecords::insert(db, MailThread{.accountID = accountID,
                                               .id = id,
                                               .participantsJSON = participantsJSON,
                                               .lastDate = Timestamp{1'000},
                                               .messageCount = 1,
                                               .inInbox = inInbox,
                                               .stack = stack});
        });
    }

    // A message to the account's own address, with a thread_label row for each of its labels.
    void addMessage(const std::string& accountID, const std::string& threadID, const std::string& id,
                    std::int64_t date, const std::string& from, std::vector<std::string> labelIDs,
                    std::map<std::string, std::string> headers = {}) {
        write([&](Connection& db) {
            const auto email = db.fetchText("SELECT email FROM account WHERE id = :id", {{":id", accountID}});
            // The headers are moved because this is their last use; labelIDs is copied because the
            // loop below still reads it.
            MailRecords::insert(db, Message{.accountID = accountID,
                                            .id = id,
                                            .threadID = threadID,
                                            .from = MailAddress{.name = std::nullopt, .email = from},
                                            .to = {MailAddress{.name = std::nullopt, .email = email.value_or(kMe)}},
                                            .date = Timestamp{date},
                                            .headers = std::move(headers),
                                            .labelIDs = labelIDs});
            for (const auto& labelID : labelIDs) {
                // An upsert, since several messages of one thread often carry the same label: two
                // messages with INBOX lead to the same thread_label row twice.
                MailRecords::upsert(db, ThreadLabel{.accountID = accountID, .threadID = threadID, .labelID = labelID});
            }
        });
    }

    void addWrittenTo(const std::string& accountID, const std::string& email) {
        write([&](Connection& db) {
            db.execute("INSERT INTO written_to (email, account_id) VALUES (:email, :accountID)",
                       {{":email", email}, {":accountID", accountID}});
        });
    }

    std::optional<MailThread> thread(const std::string& accountID, const std::string& id) {
        return read([&](Connection& db) { return MailThread::fetchOne(db, accountID, id); });
    }
    // The thread must exist: value() throws std::bad_optional_access on a missing row, which fails
    // the test instead of comparing a default.
    Stack stackOf(const std::string& accountID, const std::string& id) { return thread(accountID, id).value().stack; }
    bool inInboxOf(const std::string& accountID, const std::string& id) {
        return thread(accountID, id).value().inInbox;
    }

    // Takes a query whose result is a single integer. An answer without a value becomes -1, which
    // no COUNT can return, so it cannot pass for zero rows.
    std::int64_t count(std::string_view sql) {
        return read([&](Connection& db) { return db.fetchInt64(sql).value_or(-1); });
    }

    // Blocks the test's thread until the coroutine has finished on the shared workers, then hands
    // back its result.
    template <class T>
    T run(asio::awaitable<T> work) {
        return blockOn(AsyncRuntime::shared().workers(), std::move(work));
    }

    const SystemLabels& labels = SystemLabels::gmail();
};

}  // namespace velmo
