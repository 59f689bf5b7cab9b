#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

class FakeGmailMailbox;

// The mail actions of the action program (tools/action-kill/action_kill_child.cpp), one per
// step, each on its own thread "k<step>" or its own labels, so that its effect in Gmail can be
// told apart from every other step's.
enum class ActionKillKind { archive, addLabel, markRead, trash, snooze, unsubscribe, send, schedule, rename, merge };

struct ActionKillStep {
    ActionKillKind kind = ActionKillKind::archive;
    bool undo = false;  // the user undoes it at once, within its window

    bool operator==(const ActionKillStep&) const = default;
};

// The action plan of a seed: the same step for the same seed and index in every program.
[[nodiscard]] ActionKillStep actionKillStep(std::uint64_t seed, int index);
[[nodiscard]] std::string_view actionKillKindName(ActionKillKind kind);

// What each step's thread and labels are called in Gmail.
struct ActionKillNames {
    static constexpr std::string_view kEmail = "ann@example.com";
    static constexpr std::string_view kRecipient = "bob@example.org";
    static constexpr std::string_view kLabelToAdd = "Label_travel";
    static constexpr std::string_view kAttachmentName = "report.txt";
    static constexpr std::string_view kAttachmentText = "Quarterly figures, all of them.\n";

    [[nodiscard]] static std::string thread(int index);
    [[nodiscard]] static std::string listAddress(int index);     // the thread's mailto unsubscribe target
    [[nodiscard]] static std::string renamedLabel(int index);    // a rename's label id
    [[nodiscard]] static std::string renamedTo(int index);       // and its new name
    [[nodiscard]] static std::string mergedLabel(int index);     // a merge's label, merged away
    [[nodiscard]] static std::string mergedInto(int index);      // the label it is merged into
    [[nodiscard]] static std::string subject(int index);         // a send's or a scheduled send's subject
};

// A thread "k<index>" of one message from a list, with the labels and a mailto unsubscribe header.
void addActionKillThread(FakeGmailMailbox& mailbox, int index, std::vector<std::string> labels);

// The account's Gmail before the first run: a thread for every step, each in the inbox and
// unread with a mailto unsubscribe header, the label the label steps add, and the labels of the
// rename and merge steps (the merged label on the step's thread).
void fillActionKillMailbox(FakeGmailMailbox& mailbox, std::uint64_t seed, int steps);

// A program performs the plan's steps through the mail actions, noting each step in a journal
// as the facade acknowledges it (and its undo), and is killed with SIGKILL at moments drawn from
// the seed (after a random number of requests to the fake, then a random fraction of a
// millisecond), then restarted: it goes on with the next step and, once every step is taken,
// waits until its queue has carried everything. The fake lives in this process across the runs.
struct ActionKillOptions {
    std::filesystem::path childProgram{};
    std::filesystem::path folder{};  // an empty folder for the database, the journal and the logs
    std::uint64_t seed = 1;
    int steps = 12;
    int kills = 4;  // runs killed before the run that may finish; a run may end before its moment
};

struct ActionKillOutcome {
    int runs = 0;
    int kills = 0;
    int acknowledged = 0;  // steps the user was told were taken and not undone
    int undone = 0;        // steps whose undo the user was told had worked
    int unknown = 0;       // steps (or undos) a kill cut off before the user heard back
    int sent = 0;          // mails in the fake's sent log
    std::map<std::string, int> stepsByKind{};
    // Each broken promise, described: a failed run, a step missing in Gmail, an undone one that
    // reached it, a mail sent twice.
    std::vector<std::string> problems{};
    std::string integrity{};  // PRAGMA integrity_check of the database at the end
};

class ActionKillRounds {
public:
    [[nodiscard]] static ActionKillOutcome run(const ActionKillOptions& options);
};

}  // namespace velmo
