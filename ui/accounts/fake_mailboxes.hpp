#pragma once
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/accounts/mail_accounts.hpp"
#include "core/practice/in_memory_gmail.hpp"

namespace velmo {

// The mailboxes of fake accounts: one in-memory Gmail per address, made on first use from the
// launch flags and kept for the life of the process. The state sits behind one lock that is never
// held across a wait; the mailboxes themselves may be used from any thread.
class FakeMailboxes {
public:
    struct State {
        int threadCount = 260;
        bool isFiled = false;
        bool isFiltered = false;  // wins over isFiled
        bool hasAliases = false;
        bool hasCodes = false;
        std::optional<Duration> latency;
        std::map<std::string, InMemoryGmail> table;  // by address, exactly as asked for
    };

    // The practice user's own account, a studio mailbox and a post mailbox, in this order.
    static constexpr std::array<std::string_view, 3> addresses = {
        "robin.hale@example.com", "studio@example.org", "post@example.net"};
    static constexpr std::string_view fullName = "Robin Hale";
    static constexpr std::string_view firstName = "Robin";
    // The codes of the code arrival mails, by arrival number modulo 4.
    static constexpr std::array<std::string_view, 4> arrivalCodes = {"915204", "338172", "760451", "624809"};

    // Runs `work` on the state under the lock; `work` must not wait.
    template <class Work>
    decltype(auto) withState(Work&& work) {
        const std::lock_guard lock(mutex_);
        return std::forward<Work>(work)(state_);
    }

    // The mailbox of an address, made when missing.
    [[nodiscard]] InMemoryGmail gmail(const std::string& address);
    // Each account talks to the mailbox of its address, with the account's own tokens. The
    // closure keeps the mailboxes alive.
    [[nodiscard]] static MailAccounts::MakeGmail makeGmail(std::shared_ptr<FakeMailboxes> mailboxes);
    [[nodiscard]] std::vector<InMemoryGmail> all();

    // The code arrival mail number `number` (from 1) to the practice user.
    [[nodiscard]] static InMemoryGmail::Message codeArrival(int number, WallTime now);
    // The content the launch flags add to the practice user's mailbox.
    [[nodiscard]] static std::vector<GmailSendAs> sendAsIdentities();
    [[nodiscard]] static std::vector<InMemoryGmail::Message> aliasMails(WallTime now);
    [[nodiscard]] static std::vector<InMemoryGmail::Message> codeMails(WallTime now);

private:
    // Caller holds the lock.
    InMemoryGmail made(const std::string& address);

    std::mutex mutex_;
    State state_;
};

}  // namespace velmo
