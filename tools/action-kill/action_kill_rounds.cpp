/*
 * Plays a seed's steps against a fake Gmail by starting, killing and restarting the action
 * program, then compares what its journal claims with what the fake mailbox and the database hold.
 * The mailbox is filled once, from the same plan the program works out for itself from seed and
 * index. The journal serves twice: its growth tells the kill loop whether the runs make headway,
 * and its words on a step decide which check that step faces. These checks wait until an unkilled
 * run has exited with 0, when the queue has been carried.
 */
#include "tools/action-kill/action_kill_rounds.hpp"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <utility>

#include "platform/sqlite/connection.hpp"
#include "tools/fake-gmail/fake_gmail_child_run.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"

namespace velmo {
namespace {

// A killed run lives for at most this many requests to the fake.
constexpr int kActionKillRequestsPerRun = 5;

// What the journal of the action program says of one step.
struct ActionKillJournalStep {
    bool began = false;
    bool acknowledged = false;
    // Set with neither undone nor undoRefused, this marks an undo that was cut off, so Gmail may
    // show the step either way.
    bool undoBegan = false;
    bool undone = false;
    bool undoRefused = false;  // too late: the step stands
};

// Folds the "word index" pairs into one entry per step: "begin 7", "ack 7", "undo 7" and "kept 7"
// become a single entry with four flags set. A missing file gives an empty map, and reading stops
// at the first pair that does not parse. The program notes "begin" before any other word of a
// step, so the map's size is the number of steps begun, which the kill loop relies on.
std::map<int, ActionKillJournalStep> actionKillJournal(const std::filesystem::path& path) {
    std::map<int, ActionKillJournalStep> steps;
    std::ifstream in(path);
    std::string word;
    int index = 0;
    while (in >> word >> index) {
        ActionKillJournalStep& step = steps[index];
        if (word == "begin") step.began = true;
        else if (word == "ack") step.acknowledged = true;
        else if (word == "undo") step.undoBegan = true;
        else if (word == "undone") step.undone = true;
        else if (word == "kept") step.undoRefused = true;
    }
    return steps;
}

// The first header of that name wins, whatever its case; a message without it gives an empty
// string.
std::string actionKillHeader(const FakeGmailMessage& message, std::string_view name) {
    for (const auto& header : message.headers) {
        // The sizes must agree first: this form of std::equal takes only the start of name and
        // would read past its end for a longer header. The casts keep a negative char from
        // reaching tolower, where it would be undefined behaviour.
        if (header.first.size() == name.size() &&
            std::equal(header.first.begin(), header.first.end(), name.begin(),
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); })) {
            return header.second;
        }
    }
    return {};
}

// Gmail as it stands at the end: each thread's labels, the sent mails by subject and the mails to
// each address.
struct ActionKillGmail {
    // sentBySubject points into this vector, so it must not grow or be reassigned after the
    // constructor. A copy of the struct would still point into the messages of the original.
    std::vector<FakeGmailMessage> messages;
    // The union of the labels on a thread's messages, leaving out messages labelled SENT.
    std::map<std::string, std::set<std::string>> threadLabels;
    std::map<std::string, std::vector<const FakeGmailMessage*>> sentBySubject;
    std::map<std::string, int> mailsTo;
    // Keyed by the Message-ID header, so a count above 1 means the same mail went out more than
    // once, even if its step's outcome is unknown.
    std::map<std::string, int> sentByMessageID;
    std::map<std::string, std::string> labelNames;
    // An id, found by name because the mailbox is filled without this label. It stays empty when
    // no label is named "Snoozed".
    std::string snoozedLabel;

    ActionKillGmail(std::vector<FakeGmailMessage> all, std::map<std::string, std::string> names)
        : messages(std::move(all)), labelNames(std::move(names)) {
        for (const FakeGmailMessage& message : messages) {
            const bool sent = std::find(message.labelIds.begin(), message.labelIds.end(), "SENT") != message.labelIds.end();
            if (sent) {
                sentBySubject[actionKillHeader(message, "Subject")].push_back(&message);
                ++mailsTo[actionKillHeader(message, "To")];
                ++sentByMessageID[actionKillHeader(message, "Message-ID")];
                // Sent mail is only counted. Its labels must not reach threadLabels, where an
                // undone step's thread has to match its starting labels exactly.
                continue;
            }
            threadLabels[message.threadId].insert(message.labelIds.begin(), message.labelIds.end());
        }
        for (const auto& label : labelNames) {
            if (label.second == "Snoozed") snoozedLabel = label.first;
        }
    }
    // Also false for a thread that has no entry, so callers need no check of their own.
    [[nodiscard]] bool has(int index, const std::string& label) const {
        const auto found = threadLabels.find(ActionKillNames::thread(index));
        return found != threadLabels.end() && found->second.contains(label);
    }
    [[nodiscard]] int sent(int index) const {
        const auto found = sentBySubject.find(ActionKillNames::subject(index));
        return found == sentBySubject.end() ? 0 : static_cast<int>(found->second.size());
    }
    [[nodiscard]] int unsubscribeMails(int index) const {
        const auto found = mailsTo.find(ActionKillNames::listAddress(index));
        return found == mailsTo.end() ? 0 : found->second;
    }
};

// Must match the labels fillActionKillMailbox puts on the step's thread, since an undone step is
// compared with this set for equality. A merge step 4 starts with INBOX, UNREAD and Label_m4.
std::set<std::string> actionKillLabelsBefore(ActionKillKind kind, int index) {
    std::set<std::string> labels{"INBOX", "UNREAD"};
    if (kind == ActionKillKind::merge) labels.insert(ActionKillNames::mergedLabel(index));
    return labels;
}

// Why Gmail does not show the step as taken; empty when it does.
std::string actionKillMissing(const ActionKillGmail& gmail, ActionKillKind kind, int index) {
    switch (kind) {
        case ActionKillKind::archive: return gmail.has(index, "INBOX") ? "the thread is still in the inbox" : "";
        case ActionKillKind::addLabel:
            return gmail.has(index, std::string(ActionKillNames::kLabelToAdd)) ? "" : "the thread lacks the label";
        case ActionKillKind::markRead: return gmail.has(index, "UNREAD") ? "the thread is still unread" : "";
        case ActionKillKind::trash: return gmail.has(index, "TRASH") ? "" : "the thread is not in the trash";
        case ActionKillKind::snooze:
            // Both halves are needed: a snoozed thread carries the label and has left the inbox.
            // The program snoozes for an hour.
            return gmail.has(index, gmail.snoozedLabel) && !gmail.has(index, "INBOX") ? "" : "the thread is not snoozed";
        case ActionKillKind::unsubscribe:
            // An unsubscribe has two effects, exactly one mail to the list's address and the
            // thread out of the inbox, and both must show.
            if (gmail.unsubscribeMails(index) != 1) return "no unsubscribe mail went out";
            return gmail.has(index, "INBOX") ? "the thread is still in the inbox" : "";
        case ActionKillKind::send:
        case ActionKillKind::schedule: {
            // Zero means a lost mail and two a repeated one. Past this line the subject is known
            // to have exactly one mail, so at() and front() below have something to return.
            if (gmail.sent(index) != 1) return "the mail was sent " + std::to_string(gmail.sent(index)) + " times";
            const FakeGmailMessage& mail = *gmail.sentBySubject.at(ActionKillNames::subject(index)).front();
            const bool attached =
                std::any_of(mail.attachments.begin(), mail.attachments.end(), [](const FakeGmailAttachment& file) {
                    return file.filename == ActionKillNames::kAttachmentName;
                });
            return kind == ActionKillKind::send && !attached ? "the mail lacks its attachment" : "";
        }
        case ActionKillKind::rename: {
            const auto found = gmail.labelNames.find(ActionKillNames::renamedLabel(index));
            return found != gmail.labelNames.end() && found->second == ActionKillNames::renamedTo(index)
                       ? ""
                       : "the label keeps its old name";
        }
        case ActionKillKind::merge:
            // The merge must have deleted the old label itself, not just taken it off the thread.
            if (gmail.labelNames.contains(ActionKillNames::mergedLabel(index))) return "the merged label is still there";
            return gmail.has(index, ActionKillNames::mergedInto(index)) ? "" : "the thread lacks the label merged into";
    }
    return "";
}

// Why Gmail does not show the step as never taken; empty when it does.
std::string actionKillReached(const ActionKillGmail& gmail, ActionKillKind kind, int index) {
    switch (kind) {
        case ActionKillKind::send:
        case ActionKillKind::schedule:
            return gmail.sent(index) == 0 ? "" : "the mail was sent";
        case ActionKillKind::rename: {
            const auto found = gmail.labelNames.find(ActionKillNames::renamedLabel(index));
            // The literal repeats the name fillActionKillMailbox gives this label, so the two must
            // change together.
            return found != gmail.labelNames.end() && found->second == "Rename " + std::to_string(index)
                       ? ""
                       : "the label was renamed";
        }
        case ActionKillKind::unsubscribe:
            if (gmail.unsubscribeMails(index) != 0) return "an unsubscribe mail went out";
            // Goes on to the label comparison below, as the thread must be unchanged too.
            break;
        default: break;
    }
    if (kind == ActionKillKind::merge && !gmail.labelNames.contains(ActionKillNames::mergedLabel(index))) {
        return "the merged label was deleted";
    }
    // Compares the whole set, so a label left behind counts as much as one lost: an undone archive
    // must have INBOX back, an undone trash must no longer carry TRASH.
    const auto found = gmail.threadLabels.find(ActionKillNames::thread(index));
    const std::set<std::string> labels = found == gmail.threadLabels.end() ? std::set<std::string>{} : found->second;
    return labels == actionKillLabelsBefore(kind, index) ? "" : "the thread's labels changed";
}

}  // namespace

// Seeds a fresh engine for each step, so a restarted program can work out step 57 without drawing
// the 57 before it. With seed 7, step 3 seeds the engine with 7 * 1,000,003 + 3 = 7,000,024; a
// large seed simply wraps around.
ActionKillStep actionKillStep(std::uint64_t seed, int index) {
    std::mt19937_64 random(seed * 1'000'003ULL + static_cast<std::uint64_t>(index));
    // The number drawn is the enumerator's position, so reordering ActionKillKind changes every
    // seed's plan, and a new kind needs a higher upper bound than 9.
    const auto kind = static_cast<ActionKillKind>(std::uniform_int_distribution<int>(0, 9)(random));
    // An unsubscribe that is undone never leaves; one undone after it left cannot take its mail back,
    // so the plan undoes only what an undo can always reverse.
    const bool undoable = kind != ActionKillKind::unsubscribe;
    // One undoable step in four is undone. The kind is drawn first, and swapping the two draws
    // would change the plans.
    return ActionKillStep{.kind = kind, .undo = undoable && std::uniform_int_distribution<int>(0, 3)(random) == 0};
}

std::string_view actionKillKindName(ActionKillKind kind) {
    switch (kind) {
        case ActionKillKind::archive: return "archive";
        case ActionKillKind::addLabel: return "label";
        case ActionKillKind::markRead: return "mark read";
        case ActionKillKind::trash: return "trash";
        case ActionKillKind::snooze: return "snooze";
        case ActionKillKind::unsubscribe: return "unsubscribe";
        case ActionKillKind::send: return "send";
        case ActionKillKind::schedule: return "scheduled send";
        case ActionKillKind::rename: return "label rename";
        case ActionKillKind::merge: return "label merge";
    }
    return "";
}

std::string ActionKillNames::thread(int index) { return "k" + std::to_string(index); }
// The final check for repeated unsubscribe mails picks them out by the prefix "unsub-".
std::string ActionKillNames::listAddress(int index) { return "unsub-k" + std::to_string(index) + "@lists.example.org"; }
std::string ActionKillNames::renamedLabel(int index) { return "Label_r" + std::to_string(index); }
std::string ActionKillNames::renamedTo(int index) { return "Renamed " + std::to_string(index); }
std::string ActionKillNames::mergedLabel(int index) { return "Label_m" + std::to_string(index); }
std::string ActionKillNames::mergedInto(int index) { return "Label_n" + std::to_string(index); }
// The final check for repeated mails looks for the prefix "Mail of step", so the wording must stay
// in line with it.
std::string ActionKillNames::subject(int index) { return "Mail of step " + std::to_string(index); }

// Dates the message index + 1 minutes back: step 0 is one minute old, step 119 two hours. No two
// threads of a plan share an age, and none lies in the future.
void addActionKillThread(FakeGmailMailbox& mailbox, int index, std::vector<std::string> labels) {
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string thread = ActionKillNames::thread(index);
    const std::string list = "news-" + thread + "@lists.example.org";
    mailbox.addMessage(FakeGmailMessage{
        .id = thread + "-1",
        .threadId = thread,
        .labelIds = std::move(labels),
        .headers = {{"From", "News <" + list + ">"},
                    {"To", std::string(ActionKillNames::kEmail)},
                    {"Subject", "News " + thread},
                    {"Message-ID", "<" + thread + "-1@lists.example.org>"},
                    {"List-Unsubscribe", "<mailto:" + ActionKillNames::listAddress(index) + "?subject=unsubscribe>"}},
        .text = "The news of " + thread + ".\r\n",
        .internalDate = now - 60'000LL * (index + 1),
        .attachments = {}});
}

// Needs the seed and step count the action program is given, or the labels its rename and merge
// steps name would not exist. Steps that touch no thread, such as a send, get one as well.
void fillActionKillMailbox(FakeGmailMailbox& mailbox, std::uint64_t seed, int steps) {
    mailbox.addLabel(std::string(ActionKillNames::kLabelToAdd), "Travel");
    for (int index = 0; index < steps; ++index) {
        const ActionKillStep step = actionKillStep(seed, index);
        std::vector<std::string> labels{"INBOX", "UNREAD"};
        if (step.kind == ActionKillKind::rename) {
            mailbox.addLabel(ActionKillNames::renamedLabel(index), "Rename " + std::to_string(index));
        }
        if (step.kind == ActionKillKind::merge) {
            mailbox.addLabel(ActionKillNames::mergedLabel(index), "Merge " + std::to_string(index));
            mailbox.addLabel(ActionKillNames::mergedInto(index), "Into " + std::to_string(index));
            labels.push_back(ActionKillNames::mergedLabel(index));
        }
        addActionKillThread(mailbox, index, std::move(labels));
    }
}

ActionKillOutcome ActionKillRounds::run(const ActionKillOptions& options) {
    ActionKillOutcome outcome;
    FakeGmailServer server;
    fillActionKillMailbox(server.mailbox(), options.seed, options.steps);
    // Has to come before the attachment is written, as opening a file in a missing folder fails
    // without an exception. The temporary stream closes at the end of its statement, so the file
    // is complete before the first run.
    std::filesystem::create_directories(options.folder / "files");
    std::ofstream(options.folder / "files" / ActionKillNames::kAttachmentName, std::ios::binary)
        << ActionKillNames::kAttachmentText;

    std::mt19937_64 random(options.seed);
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    FakeGmailChildRun child(server, options.folder / "child.log");
    const std::vector<std::string> arguments{options.childProgram.string(), server.baseUrl(), options.folder.string(),
                                             std::to_string(options.seed), std::to_string(options.steps)};
    // Each run is killed within its first few requests, so that the kills fall all along the plan;
    // a run that got no further than the one before lives longer, so that a first sync longer than
    // that still ends. A run that ends before its moment has taken every step and seen its queue
    // finish.
    int stalled = 0;
    std::size_t noted = 0;
    while (outcome.kills < options.kills) {
        // The range widens with each run in a row that began no new step: 1 to 5 requests at
        // first, 1 to 10 after one such run, 1 to 15 after two. The first step begun brings it
        // back to 5.
        const int killAt = pick(1, kActionKillRequestsPerRun * (1 + stalled));
        int made = 0;
        // Half the kills strike right after a request reached Gmail, half up to 20 ms
        // later, among the program's own writes.
        const int delay = pick(0, 1) == 0 ? pick(0, 1500) : pick(0, 20'000);
        const FakeGmailChildEnd end = child.run(arguments, killAt, std::chrono::microseconds(delay), made);
        ++outcome.runs;
        if (end.killed) {
            ++outcome.kills;
            // Counts steps begun, not acknowledged, because a restarted run goes on after the last
            // "begin".
            const std::size_t now = actionKillJournal(options.folder / "journal.txt").size();
            stalled = now > noted ? 0 : stalled + 1;
            noted = now;
            continue;
        }
        if (end.exitStatus != 0) {
            outcome.problems.push_back("a run failed: " + child.logTail());
            // Returns with integrity still empty, which the caller does not take for "ok".
            return outcome;
        }
        break;
    }
    int made = 0;
    // Runs without a kill, to take the steps that are left and empty the queue. If the loop ended
    // on a finished run, this one finds no step to begin and only confirms that the queue is done.
    const FakeGmailChildEnd last = child.run(arguments, std::nullopt, {}, made);
    ++outcome.runs;
    if (last.exitStatus != 0) {
        outcome.problems.push_back("the last run failed: " + child.logTail());
        return outcome;
    }

    const ActionKillGmail gmail(server.mailbox().messages(), server.mailbox().labelNames());
    const std::map<int, ActionKillJournalStep> journal = actionKillJournal(options.folder / "journal.txt");
    for (int index = 0; index < options.steps; ++index) {
        const ActionKillStep step = actionKillStep(options.seed, index);
        const std::string name = "step " + std::to_string(index) + " (" + std::string(actionKillKindName(step.kind)) + ")";
        ++outcome.stepsByKind[std::string(actionKillKindName(step.kind))];
        const auto found = journal.find(index);
        if (found == journal.end() || !found->second.began) {
            outcome.problems.push_back(name + " was never begun");
            continue;
        }
        const ActionKillJournalStep& noted = found->second;
        // Either result is allowed here, so neither check applies. A journal ending in "ack 7",
        // "undo 7" counts step 7 as unknown, while a further "kept 7" makes it a taken step that
        // Gmail must show.
        if (!noted.acknowledged || (noted.undoBegan && !noted.undone && !noted.undoRefused)) {
            ++outcome.unknown;
            continue;
        }
        if (noted.undone) {
            ++outcome.undone;
            const std::string reached = actionKillReached(gmail, step.kind, index);
            if (!reached.empty()) outcome.problems.push_back(name + " was undone, yet " + reached);
            continue;
        }
        ++outcome.acknowledged;
        const std::string missing = actionKillMissing(gmail, step.kind, index);
        if (!missing.empty()) outcome.problems.push_back(name + " was taken, yet " + missing);
    }
    // The counts from here on cover steps of unknown outcome too: a kill may leave open whether a
    // mail went out, but never excuses sending it twice.
    for (const auto& entry : gmail.sentBySubject) {
        outcome.sent += static_cast<int>(entry.second.size());
        if (entry.first.starts_with("Mail of step") && entry.second.size() > 1) {
            outcome.problems.push_back("\"" + entry.first + "\" was sent " + std::to_string(entry.second.size()) + " times");
        }
    }
    // A mail sent again after its answer was lost carries the same Message-ID.
    for (const auto& entry : gmail.sentByMessageID) {
        if (entry.second > 1) {
            outcome.problems.push_back("the mail " + entry.first + " went out " + std::to_string(entry.second) + " times");
        }
    }
    for (const auto& entry : gmail.mailsTo) {
        if (entry.first.starts_with("unsub-") && entry.second > 1) {
            outcome.problems.push_back("the unsubscribe mail to " + entry.first + " went out " +
                                       std::to_string(entry.second) + " times");
        }
    }
    // Opened only now that the last run has exited, so the check sees the database as the kills
    // and restarts left it.
    Connection db((options.folder / "mail.sqlite").string(), Connection::Mode::readWrite);
    outcome.integrity = db.fetchText("PRAGMA integrity_check").value_or("");
    return outcome;
}

}  // namespace velmo
