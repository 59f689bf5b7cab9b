#pragma once
// Invented mail played into a practice session while it is open, so that a scripted run
// (--arrivals="...") can watch the window and the notifications react: new mail from people, a
// parcel notice, a sign-in code, a burst, replies from either side, mail read or archived
// elsewhere, answers to notifications and to the permission prompt, and dumps of what the
// desktop shows. Every step writes plain rows into the practice database, the one the practice
// notifications watch, each step's rows in one transaction; the mirror hands the inbox threads
// written so to the practice mailbox, whose own list is generated. Main executor only.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/notifications/notification_response.hpp"
#include "core/notifications/notification_target.hpp"
#include "core/store/mail_address.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/message_body.hpp"
#include "core/store/stack.hpp"
#include "core/store/store.hpp"
#include "core/store/timestamp.hpp"
#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "ui/mailbox/account_summary.hpp"
#include "ui/mailbox/space_summary.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class Connection;
class NotificationStatusReporting;
class SyntheticInboxSource;

class SyntheticMail final {
public:
    static constexpr std::string_view kDumpName = "velmo-delivered.txt";

    // One step of a script: four with a value, then ten without.
    struct Step {
        struct Respond {
            NotificationResponse response{};
            bool operator==(const Respond&) const = default;
        };
        struct Answer {
            bool yes = false;
            bool operator==(const Answer&) const = default;
        };
        struct ShowContent {
            bool shows = false;
            bool operator==(const ShowContent&) const = default;
        };
        struct Wait {
            double seconds = 0;
            bool operator==(const Wait&) const = default;
        };
        enum class Plain { mail, reply, fyi, code, burst, own, read, archive, openSummary, dump };

        std::variant<Respond, Answer, ShowContent, Wait, Plain> value = Plain::mail;

        bool operator==(const Step&) const = default;
    };

    // The steps of a script: pieces between spaces, each a word of the table (exactly, case
    // included) or "wait:" and a finite number of seconds of at least 0; anything else is dropped.
    [[nodiscard]] static std::vector<Step> parse(std::string_view script);

    struct Environment {
        asio::any_io_executor main;
        Clock clock = systemClock();  // the dates of the mail
        Sleep sleep{};                // the waits; a monotonic sleep when empty
        // Where the dump goes: the private diagnostics folder when absent.
        std::optional<std::filesystem::path> dumpFolder{};
    };

    SyntheticMail(Store store, std::shared_ptr<SyntheticInboxSource> source, Environment environment);
    ~SyntheticMail();
    SyntheticMail(const SyntheticMail&) = delete;
    SyntheticMail& operator=(const SyntheticMail&) = delete;

    // The hooks the session binds to the practice notifications; a step whose hook is absent does
    // nothing. `respond` answers a notification as the user would, `answer` the permission prompt,
    // `setShowsContent` switches message content in notifications.
    std::function<asio::awaitable<void>(NotificationResponse, NotificationTarget)> respond{};
    std::function<void(bool)> answer{};
    std::function<asio::awaitable<void>(bool)> setShowsContent{};
    // What the dump asks for what the desktop shows: the presenter in use. None: no dump.
    std::shared_ptr<NotificationStatusReporting> reporter{};

    // Takes the source's first sidebar (its accounts and spaces), writes their account and
    // space-label rows (a failed write is logged and the start goes on) and starts the mirror.
    asio::awaitable<void> start(std::shared_ptr<SyntheticInboxSource> source);
    // Parses the script and performs its steps one after the other.
    asio::awaitable<void> run(std::string script);
    asio::awaitable<void> perform(Step step);
    // Replaces the running mirror with a new one over the accounts of now.
    void startMirror();
    // Ends the mirror and waits until its task has ended, on the main executor.
    asio::awaitable<void> stop();

    // The inbox threads the practice mailbox did not generate, newest first, each as the list
    // shows it; `emails` maps an account id to its address. Inside a read of the store.
    [[nodiscard]] static std::vector<ThreadSummary> arrivals(Connection& db,
                                                             const std::map<std::string, std::string>& emails);
    [[nodiscard]] static ThreadSummary summary(const MailThread& thread, const std::map<std::string, std::string>& emails,
                                               Connection& db);

    [[nodiscard]] const Store& store() const noexcept { return store_; }
    [[nodiscard]] const std::vector<AccountSummary>& accounts() const noexcept { return accounts_; }
    [[nodiscard]] const std::vector<SpaceSummary>& spaces() const noexcept { return spaces_; }
    [[nodiscard]] int counter() const noexcept { return counter_; }
    [[nodiscard]] const std::vector<std::string>& dumps() const noexcept { return dumps_; }

private:
    // One synthetic thread ready to be written.
    struct NewThread {
        MailThread thread;
        Message message;
        MessageBody body;
        std::optional<std::string> spaceID;
    };
    struct Sender {
        std::string_view name;
        std::string_view email;
    };

    [[nodiscard]] Timestamp now() const;
    // Raises the counter; none, and the counter as it was, without that account.
    [[nodiscard]] std::optional<NewThread> makeThread(std::size_t account, Sender sender, std::string subject,
                                                      std::string text, Stack stack, Timestamp date,
                                                      std::optional<std::size_t> space);
    asio::awaitable<void> writeThreads(std::vector<std::optional<NewThread>> threads);
    asio::awaitable<void> writeReply(bool own);
    asio::awaitable<void> respondOnNewest(NotificationResponse response);
    asio::awaitable<void> dump();
    [[nodiscard]] std::map<std::string, std::string> accountEmails() const;

    Store store_;
    std::shared_ptr<SyntheticInboxSource> source_;
    Environment environment_;
    std::vector<AccountSummary> accounts_;
    std::vector<SpaceSummary> spaces_;
    std::optional<Task> mirror_;
    int counter_ = 0;
    std::vector<std::string> dumps_;
};

}  // namespace velmo
