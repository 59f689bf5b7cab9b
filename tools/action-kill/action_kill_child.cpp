// The action program: one account signed in over the loopback Gmail, its first sync, then the
// steps of a seed's plan through the mail actions, each noted in a journal once the facade has
// acknowledged it (and its undo once the undo has worked), fsync'd before the next step, which
// comes once the queue has carried what is due; at the end it waits until the queue has carried
// everything. Killed and started again, it goes on
// after the last step it began: a step cut off before the user heard back is not taken again.
// Run as: velmo_action_kill_child <Gmail base URL> <folder> <seed> <steps>
// Exits 0 once every step is carried, 1 (with the reason on stderr) when anything failed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <string>

#include "core/actions/action_error.hpp"
#include "core/actions/mail_action.hpp"
#include "core/actions/mail_actions.hpp"
#include "core/content/time_zone.hpp"
#include "core/sending/send_error.hpp"
#include "core/sending/send_limits.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/sqlite/connection.hpp"
#include "tools/action-kill/action_kill_rounds.hpp"
#include "tools/action-kill/fake_gmail_account_stack.hpp"

namespace {

using namespace velmo;
using namespace std::chrono_literals;

// Appends a line and makes it durable before the program goes on.
class ActionKillChildJournal {
public:
    explicit ActionKillChildJournal(const std::filesystem::path& path)
        : path_(path), descriptor_(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)) {
        if (descriptor_ < 0) throw std::runtime_error("cannot open the journal");
    }
    ~ActionKillChildJournal() { ::close(descriptor_); }
    ActionKillChildJournal(const ActionKillChildJournal&) = delete;
    ActionKillChildJournal& operator=(const ActionKillChildJournal&) = delete;

    void note(const char* word, int index) {
        struct stat opened {};
        struct stat named {};
        if (::fstat(descriptor_, &opened) != 0 || ::stat(path_.c_str(), &named) != 0 || opened.st_ino != named.st_ino) {
            throw std::runtime_error("the journal's descriptor no longer names the journal");
        }
        const std::string line = std::string(word) + " " + std::to_string(index) + "\n";
        if (::write(descriptor_, line.data(), line.size()) != static_cast<ssize_t>(line.size()) || ::fsync(descriptor_) != 0) {
            throw std::runtime_error("cannot write the journal");
        }
    }

private:
    std::filesystem::path path_;
    int descriptor_;
};

// The step after the last one a run began.
int actionKillChildNextStep(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string word;
    int index = 0;
    int next = 0;
    while (in >> word >> index) {
        if (word == "begin") next = std::max(next, index + 1);
    }
    return next;
}

MailAction actionKillChildThreadAction(ActionKillKind kind, Timestamp now) {
    switch (kind) {
        case ActionKillKind::archive: return MailAction{MailAction::Archive{}};
        case ActionKillKind::addLabel: return MailAction{MailAction::AddLabel{std::string(ActionKillNames::kLabelToAdd)}};
        case ActionKillKind::markRead: return MailAction{MailAction::MarkRead{}};
        case ActionKillKind::trash: return MailAction{MailAction::Trash{}};
        case ActionKillKind::snooze: return MailAction{MailAction::Snooze{Timestamp{now.milliseconds + 3'600'000}}};
        default: return MailAction{MailAction::Unsubscribe{}};
    }
}

// Notes that the user was told the step was taken; then, when the plan says so, undoes it and notes
// whether that worked or came too late (the step then stands).
void actionKillChildAcknowledge(ActionKillChildJournal& journal, int index, bool undo, const std::function<void()>& undoStep) {
    journal.note("ack", index);
    if (!undo) return;
    journal.note("undo", index);
    try {
        undoStep();
        journal.note("undone", index);
    } catch (const SendError&) {
        journal.note("kept", index);  // the mail is already on its way
    } catch (const ActionError&) {
        journal.note("kept", index);  // past the undo window
    }
}

// Takes the step and, when the plan says so, undoes it at once; noted as the user would hear it.
void actionKillChildStep(FakeGmailAccountStack& stack, ActionKillChildJournal& journal, const std::filesystem::path& folder,
                         std::uint64_t seed, int index) {
    const auto workers = AsyncRuntime::shared().workers();
    MailActions& actions = stack.actions();
    const ActionKillStep step = actionKillStep(seed, index);
    journal.note("begin", index);
    switch (step.kind) {
        case ActionKillKind::send:
        case ActionKillKind::schedule: {
            const std::string draft = stack.draftMail(std::string(ActionKillNames::kRecipient), ActionKillNames::subject(index),
                                                      folder / "files" / ActionKillNames::kAttachmentName);
            const TimeZone zone = TimeZone::fixed(0s);
            const SendReceipt receipt =
                step.kind == ActionKillKind::send
                    ? blockOn(workers, actions.send(draft, SendLimits::gmail, zone))
                    : blockOn(workers, actions.schedule(draft, Timestamp{actions.clock().now().milliseconds + 1500},
                                                        SendLimits::gmail, zone));
            actionKillChildAcknowledge(journal, index, step.undo,
                                       [&] { (void)blockOn(workers, actions.undoSend(receipt.id)); });
            return;
        }
        case ActionKillKind::rename:
        case ActionKillKind::merge: {
            const LabelReceipt receipt =
                step.kind == ActionKillKind::rename
                    ? blockOn(workers, actions.renameLabel(stack.accountID(), ActionKillNames::renamedLabel(index),
                                                           ActionKillNames::renamedTo(index)))
                    : blockOn(workers, actions.mergeLabel(stack.accountID(), ActionKillNames::mergedLabel(index),
                                                          ActionKillNames::mergedInto(index), true));
            actionKillChildAcknowledge(journal, index, step.undo,
                                       [&] { blockOn(workers, actions.undoLabelAction(receipt)); });
            return;
        }
        default: {
            const ActionReceipt receipt =
                blockOn(workers, actions.perform(actionKillChildThreadAction(step.kind, actions.clock().now()),
                                                 stack.accountID(), {ActionKillNames::thread(index)}));
            if (receipt.entries.empty()) throw std::runtime_error("step " + std::to_string(index) + " found no thread");
            actionKillChildAcknowledge(journal, index, step.undo, [&] { blockOn(workers, actions.undo(receipt)); });
            return;
        }
    }
}

bool actionKillChildSynced(FakeGmailAccountStack& stack) {
    return stack.store().readSync([&stack](Connection& db) {
        return db.fetchInt64("SELECT count(*) FROM account WHERE id = :id AND inbox_synced_at IS NOT NULL",
                             {{":id", stack.accountID()}})
                   .value_or(0) > 0;
    });
}

int actionKillChildRun(const std::string& baseURL, const std::filesystem::path& folder, std::uint64_t seed, int steps) {
    FakeGmailAccountStack stack(FakeGmailAccountStack::Options{
        .gmailBaseUrl = baseURL,
        .folder = folder,
        .email = std::string(ActionKillNames::kEmail),
        .actionClock = {},
        // Long enough that an undo right after the step is within the window on a busy machine.
        .undoWindow = 2000ms,
        .undoSendDelay = 1000ms,
        .retry = ActionRetryPolicy{.maxAttempts = 20, .baseDelay = 50ms, .maxDelay = 500ms, .maxJitter = 0ms,
                                   .offlineProbe = 200ms, .jitter = [] { return 0.0; }}});
    stack.signIn();
    if (!actionKillChildSynced(stack)) stack.sync();
    ActionKillChildJournal journal(folder / "journal.txt");
    for (int index = actionKillChildNextStep(folder / "journal.txt"); index < steps; ++index) {
        actionKillChildStep(stack, journal, folder, seed, index);
        // At a person's pace: the next step once the queue has carried what is due, so that the
        // kills, drawn by requests, fall between the steps all along the plan.
        if (!stack.waitUntilIdle(120s)) throw std::runtime_error("the queue did not come to rest");
    }
    const bool carried = stack.waitUntilCarried(120s);
    for (const std::string& failed : stack.failedActions()) std::fprintf(stderr, "failed: %s\n", failed.c_str());
    if (!carried) std::fprintf(stderr, "the queue did not finish\n");
    return carried && stack.failedActions().empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <Gmail base URL> <folder> <seed> <steps>\n", argv[0]);
        return 2;
    }
    try {
        return actionKillChildRun(argv[1], argv[2], std::strtoull(argv[3], nullptr, 10), std::atoi(argv[4]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "the action program failed: %s\n", error.what());
        return 1;
    }
}
