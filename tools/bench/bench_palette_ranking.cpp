// What one keystroke in the palette costs the ranking: about 500 commands, shaped like the inbox,
// composer and account families over the spaces and accounts of the 50,000-thread practice
// mailbox, ranked for every prefix of ten typed queries, one keystroke each, as each keystroke
// rebuilds the sections from commands collected afresh. Printed: the median and the 95th percentile
// per keystroke in the calling thread's CPU time (the aim is a 95th percentile under 2 ms), beside
// a reference measured in the same run: normalizing every title and keyword once, what each
// keystroke pays before any scoring. Run by hand from the build folder.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/process/process_times.hpp"
#include "tools/bench/bench_registry.hpp"
#include "ui/palette/fuzzy_score.hpp"
#include "ui/palette/palette_ranking.hpp"
#include "ui/practice/synthetic_inbox.hpp"

namespace velmo::bench_palette_ranking {
namespace {

// Each round replays every prefix of every query once. The ten queries hold 75 characters
// together, so 25 rounds give 1,875 keystroke samples, but only 25 samples of the normalizing
// reference, which runs once a round.
constexpr int kRounds = 25;

// A pattern for commands that differ only in the space or account they act on. The tables below
// hold the patterns and addFamily turns one into a finished command. The reference member rules
// out copy assignment, so a table can be built from a braced list, but its rows cannot be sorted
// or overwritten afterwards.
struct Family {
    // The whole id for a general command; for a space or an account, a prefix ending in a dot, to
    // which addFamily appends that item's own id.
    const char* id;
    const char* title;  // "%s" stands for the space's or account's name
    std::vector<std::string> keywords;
    // Held by reference and not owned: the group has to outlive the static tables, which last
    // until the program ends.
    const PaletteGroup& group;
    // Last and with a default, so that a row names a scope only when it needs another one. In the
    // tables below, exactly the rows of the thread group do.
    PaletteCommand::Scope scope = PaletteCommand::Scope::general;
};

// Replaces the first "%s" only and does no other formatting, so a percent sign within the name is
// kept as it is: "Move %s up" with the name "Work" becomes "Move Work up". A pattern without the
// marker comes back unchanged, which is how the general titles pass through the same path.
std::string filled(const char* pattern, const std::string& name) {
    std::string text = pattern;
    if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
    return text;
}

const std::vector<Family>& generalFamilies() {
    using Scope = PaletteCommand::Scope;
    // A function-local static: built at the first call and handed out by reference after that.
    // practiceCommands makes that call before any clock starts, so building the table never counts
    // in a sample. These 52 rows yield one command each, however many spaces and accounts there
    // are.
    static const std::vector<Family> families{
        {"place.all", "All mail", {"Everything", "Inbox"}, PaletteGroup::goTo},
        {"goTo.mustSee", "Go to Must see", {"Stack", "Important"}, PaletteGroup::goTo},
        {"goTo.fyi", "Go to FYI", {"Stack", "Updates"}, PaletteGroup::goTo},
        {"goTo.low", "Go to Low priority", {"Stack", "Newsletters"}, PaletteGroup::goTo},
        {"goTo.inbox", "Go to Inbox", {"Everything"}, PaletteGroup::goTo},
        {"goTo.later", "Go to Later", {"Snoozed"}, PaletteGroup::goTo},
        {"goTo.needsReply", "Go to Needs reply", {"Waiting", "Answer"}, PaletteGroup::goTo},
        {"list.next", "Next thread", {"Down", "Select"}, PaletteGroup::goTo},
        {"list.previous", "Previous thread", {"Up", "Select"}, PaletteGroup::goTo},
        {"thread.open", "Open thread", {"Read"}, PaletteGroup::thread, Scope::thread},
        {"thread.close", "Close thread", {"Back"}, PaletteGroup::thread, Scope::thread},
        {"thread.expand", "Enlarge reading pane", {"Expand", "Full"}, PaletteGroup::thread, Scope::thread},
        {"thread.reply", "Reply", {"Answer", "Respond"}, PaletteGroup::thread, Scope::thread},
        {"thread.replyAll", "Reply all", {"Answer", "Everyone"}, PaletteGroup::thread, Scope::thread},
        {"thread.forward", "Forward", {"Send on"}, PaletteGroup::thread, Scope::thread},
        {"action.archive", "Archive", {"Done", "Remove"}, PaletteGroup::thread, Scope::thread},
        {"action.trash", "Move to Trash", {"Delete", "Bin"}, PaletteGroup::thread, Scope::thread},
        {"action.read", "Mark as Read", {"Seen"}, PaletteGroup::thread, Scope::thread},
        {"action.unread", "Mark as Unread", {"New"}, PaletteGroup::thread, Scope::thread},
        {"action.snooze", "Snooze…", {"Later", "Remind"}, PaletteGroup::thread, Scope::thread},
        {"action.moveToInbox", "Move to Inbox", {"Restore"}, PaletteGroup::thread, Scope::thread},
        {"action.unsubscribe", "Unsubscribe", {"Newsletter", "Stop"}, PaletteGroup::thread, Scope::thread},
        {"action.redo", "Redo Archive", {"Again"}, PaletteGroup::thread, Scope::thread},
        {"filter.unread", "Show unread only", {"Filter", "New"}, PaletteGroup::view},
        {"filter.attachment", "Show threads with attachments", {"Filter", "Files"}, PaletteGroup::view},
        {"filter.from", "Filter by sender…", {"From", "Person"}, PaletteGroup::view},
        {"filter.needsReply", "Show needs reply", {"Filter", "Waiting"}, PaletteGroup::view},
        {"filter.clear", "Clear filters", {"Reset", "All"}, PaletteGroup::view},
        {"fold.mustSee", "Fold Must see", {"Collapse", "Section"}, PaletteGroup::view},
        {"fold.fyi", "Fold FYI", {"Collapse", "Section"}, PaletteGroup::view},
        {"fold.low", "Fold Low priority", {"Collapse", "Section"}, PaletteGroup::view},
        {"view.sidebar", "Hide sidebar", {"Toggle", "Panel"}, PaletteGroup::view},
        {"mail.new", "New mail", {"Compose", "Write", "Message"}, PaletteGroup::mail},
        {"mail.send", "Send", {"Deliver"}, PaletteGroup::mail},
        {"mail.sendLater", "Send later…", {"Schedule", "Delay"}, PaletteGroup::mail},
        {"mail.remindMe", "Remind me…", {"Follow up", "Nudge"}, PaletteGroup::mail},
        {"mail.saveDraft", "Save draft", {"Keep"}, PaletteGroup::mail},
        {"mail.discard", "Discard draft", {"Delete", "Throw away"}, PaletteGroup::mail},
        {"mail.rewrite", "Rewrite…", {"Writing help", "Improve"}, PaletteGroup::mail},
        {"mail.dictate", "Dictate", {"Speak", "Voice"}, PaletteGroup::mail},
        {"mail.attach", "Attach files…", {"Attachment", "Add file"}, PaletteGroup::mail},
        {"space.new", "New space…", {"Create", "Group"}, PaletteGroup::editSpaces},
        {"space.myTeam", "New space from My team…", {"Template", "Colleagues"}, PaletteGroup::editSpaces},
        {"space.vips", "New space from VIPs…", {"Template", "Important people"}, PaletteGroup::editSpaces},
        {"space.tools", "New space from From tools…", {"Template", "Notifications"}, PaletteGroup::editSpaces},
        {"account.add", "Add account…", {"Sign in", "Google", "Gmail", "Connect", "Mailbox"}, PaletteGroup::accounts},
        {"account.back", "Back to last account", {"Switch", "Previous"}, PaletteGroup::goTo},
        {"Settings.open", "Settings…", {"Preferences", "Options"}, PaletteGroup::app},
        {"app.undo", "Undo", {"Revert"}, PaletteGroup::app},
        {"app.redo", "Redo", {"Again"}, PaletteGroup::app},
        {"updates.check", "Check for updates…", {"Version", "New"}, PaletteGroup::app},
        {"todo.new", "New to-do", {"Task", "Reminder"}, PaletteGroup::todo},
    };
    return families;
}

// Each space's commands: its place, triage into and out of it, and every edit of it.
const std::vector<Family>& spaceFamilies() {
    using Scope = PaletteCommand::Scope;
    // Each of these 12 rows is repeated for every space in the sidebar, so one more space makes
    // the ranked list 12 commands longer. The trailing dot in an id keeps the family apart from
    // the space's id that follows it.
    static const std::vector<Family> families{
        {"place.space.", "%s", {"Space", "Show"}, PaletteGroup::spaces},
        {"action.addToSpace.", "Add to %s", {"Space", "Move"}, PaletteGroup::thread, Scope::thread},
        {"action.removeFromSpace.", "Remove from %s", {"Space"}, PaletteGroup::thread, Scope::thread},
        {"space.rename.", "Rename %s…", {"Space", "Name"}, PaletteGroup::editSpaces},
        {"space.icon.", "Change icon of %s…", {"Space", "Symbol"}, PaletteGroup::editSpaces},
        {"space.rules.", "Edit rules of %s…", {"Space", "Filter"}, PaletteGroup::editSpaces},
        {"space.notes.", "Writing notes for %s…", {"Space", "Tone"}, PaletteGroup::editSpaces},
        {"space.markRead.", "Mark all read in %s", {"Space", "Seen"}, PaletteGroup::editSpaces},
        {"space.up.", "Move %s up", {"Space", "Order"}, PaletteGroup::editSpaces},
        {"space.down.", "Move %s down", {"Space", "Order"}, PaletteGroup::editSpaces},
        {"space.remove.", "Remove %s…", {"Space", "Delete"}, PaletteGroup::editSpaces},
        {"space.open.", "Open %s in the list", {"Space"}, PaletteGroup::spaces},
    };
    return families;
}

// Each account's commands: its place and what the composer and the accounts offer for it.
const std::vector<Family>& accountFamilies() {
    // The largest multiplier of the three tables: 39 rows for every account. The list's length is
    // 52 + 12 × spaces + 39 × accounts, so adding or removing a row here shifts the measured times
    // by more than one command's worth. "Sign in again" has no marker and therefore reads the same
    // for each account; the id and the detail tell those commands apart.
    static const std::vector<Family> families{
        {"place.account.", "%s", {"Account", "Mailbox"}, PaletteGroup::accounts},
        {"account.signIn.", "Sign in again", {"Google", "Gmail", "Reconnect", "Accounts"}, PaletteGroup::accounts},
        {"account.markRead.", "Mark all read in %s", {"Account", "Seen"}, PaletteGroup::accounts},
        {"account.sync.", "Check %s for new mail", {"Sync", "Refresh"}, PaletteGroup::accounts},
        {"account.settings.", "Settings of %s…", {"Account", "Preferences"}, PaletteGroup::accounts},
        {"mail.newFrom.", "New mail from %s", {"Compose", "Write"}, PaletteGroup::mail},
        {"mail.replyFrom.", "Reply from %s", {"Answer", "Send as"}, PaletteGroup::mail},
        {"mail.from.", "Send from %s", {"From", "Address"}, PaletteGroup::mail},
        {"mail.signature.", "Signature of %s…", {"Sign off"}, PaletteGroup::mail},
        {"mail.draftsOf.", "Drafts of %s", {"Unsent"}, PaletteGroup::mail},
        {"goTo.mustSeeOf.", "Must see in %s", {"Stack", "Important"}, PaletteGroup::goTo},
        {"goTo.fyiOf.", "FYI in %s", {"Stack", "Updates"}, PaletteGroup::goTo},
        {"goTo.lowOf.", "Low priority in %s", {"Stack", "Newsletters"}, PaletteGroup::goTo},
        {"goTo.laterOf.", "Later in %s", {"Snoozed"}, PaletteGroup::goTo},
        {"filter.fromAccount.", "Only mail to %s", {"Filter", "Address"}, PaletteGroup::view},
        {"todo.fromAccount.", "To-dos from %s", {"Task"}, PaletteGroup::todo},
        {"space.fromAccount.", "New space from %s…", {"Template", "Account"}, PaletteGroup::editSpaces},
        {"account.remove.", "Remove %s…", {"Sign out", "Delete"}, PaletteGroup::accounts},
        {"account.labels.", "Gmail labels of %s…", {"Labels", "Folders"}, PaletteGroup::accounts},
        {"account.notes.", "Writing notes for %s…", {"Tone"}, PaletteGroup::accounts},
        {"mail.forwardFrom.", "Forward from %s", {"Send on"}, PaletteGroup::mail},
        {"mail.sendLaterFrom.", "Send later from %s…", {"Schedule"}, PaletteGroup::mail},
        {"mail.remindFrom.", "Remind me from %s…", {"Follow up"}, PaletteGroup::mail},
        {"mail.vacation.", "Vacation reply of %s…", {"Away", "Out of office"}, PaletteGroup::mail},
        {"account.unread.", "Unread in %s", {"New", "Account"}, PaletteGroup::goTo},
        {"account.needsReply.", "Needs reply in %s", {"Waiting"}, PaletteGroup::goTo},
        {"account.attachments.", "Attachments in %s", {"Files"}, PaletteGroup::goTo},
        {"account.archiveAll.", "Archive everything read in %s", {"Clean up"}, PaletteGroup::accounts},
        {"account.trash.", "Empty trash of %s…", {"Delete", "Bin"}, PaletteGroup::accounts},
        {"account.search.", "Search in %s…", {"Find", "Look up"}, PaletteGroup::goTo},
        {"account.copyAddress.", "Copy the address of %s", {"Clipboard", "Email"}, PaletteGroup::accounts},
        {"account.reorder.", "Move %s up in the sidebar", {"Order"}, PaletteGroup::accounts},
        {"account.rename.", "Rename %s…", {"Short name", "Label"}, PaletteGroup::accounts},
        {"account.notify.", "Notifications of %s…", {"Alerts", "Sounds"}, PaletteGroup::accounts},
        {"account.quickSwitch.", "Switch to %s", {"Account", "Quick switch"}, PaletteGroup::goTo},
        {"account.spaces.", "Spaces of %s", {"Space", "Account"}, PaletteGroup::spaces},
        {"account.todos.", "Open to-dos of %s", {"Task"}, PaletteGroup::todo},
        {"account.low.", "Archive low priority in %s", {"Clean up", "Newsletters"}, PaletteGroup::accounts},
        {"account.unsubscribe.", "Unsubscribe from lists in %s…", {"Newsletter", "Stop"}, PaletteGroup::accounts},
    };
    return families;
}

// Appends exactly one command at the end of the list, which practiceCommands relies on when it
// fills in the detail afterwards. The place is empty for general commands, and otherwise the space
// or account the command belongs to.
void addFamily(std::vector<PaletteCommand>& commands, const Family& family, const std::string& id,
               const std::string& name, std::optional<Place> place) {
    // The designated initializers have to follow the order in which PaletteCommand declares its
    // members. Title and keywords are copied out of the shared table, so the command owns its text
    // and the table stays intact for the next space or account. The action does nothing, since the
    // benchmark ranks commands and never runs one.
    commands.push_back(PaletteCommand{.id = family.id + id,
                                      .title = filled(family.title, name),
                                      .detail = std::nullopt,
                                      .keywords = family.keywords,
                                      .group = family.group,
                                      .scope = family.scope,
                                      .place = std::move(place),
                                      .run = [] {}});
}

// Crosses the three tables with the sidebar: general commands first, then every space with all its
// families, then every account with all of its own.
std::vector<PaletteCommand> practiceCommands(const SidebarSnapshot& sidebar) {
    std::vector<PaletteCommand> commands;
    for (const Family& family : generalFamilies()) addFamily(commands, family, "", "", std::nullopt);
    for (const SpaceSummary& space : sidebar.spaces) {
        for (const Family& family : spaceFamilies()) addFamily(commands, family, space.id, space.name, Place::space(space.id));
    }
    for (const AccountSummary& account : sidebar.accounts) {
        // An account without a short name goes by its address, which then stands in both the title
        // and the detail.
        const std::string name = account.shortName ? *account.shortName : account.email;
        for (const Family& family : accountFamilies()) {
            addFamily(commands, family, account.id, name, Place::account(account.id));
            // Has to come straight after addFamily, while the last element is still the command
            // just added. Only account commands carry a detail.
            commands.back().detail = account.email;
        }
    }
    return commands;
}

// Takes the samples by value, so sorting leaves the caller's vector in the order of measurement.
// There must be at least one sample, because size() - 1 would wrap around for none.
double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    // Rounds to the nearest rank instead of interpolating, so the result is a time that was really
    // measured. For 1,875 samples and a share of 0.95: 0.95 × 1874 + 0.5 = 1780.8, cut to index
    // 1780. For 25 samples and 0.5: 12.5, cut to index 12, the middle one.
    const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// The start has to be an earlier reading of the same clock on the same thread, as CPU times of two
// threads cannot be compared and the unsigned difference would wrap if the start were the larger.
// 1,500,000 ns come out as 1.5 ms.
double milliseconds(std::uint64_t start) {
    return static_cast<double>(threadCPUTimeNanoseconds() - start) / 1e6;
}

}  // namespace

// Builds the commands once, then times both the ranking and its reference in each round, so that
// the two meet the same state of the machine. The aim is only printed: the exit code is 0 however
// slow the ranking was.
int benchMain(int, char**) {
    const SyntheticInbox inbox(InboxScenario::standard, std::chrono::system_clock::now());
    const SidebarSnapshot sidebar = inbox.sidebar(std::nullopt);
    const std::vector<PaletteCommand> commands = practiceCommands(sidebar);
    // Every account and every space of the sidebar, accounts first. The list is built once,
    // outside the clock, and each call gets the same one.
    std::vector<Place> recents;
    for (const AccountSummary& account : sidebar.accounts) recents.push_back(Place::account(account.id));
    for (const SpaceSummary& space : sidebar.spaces) recents.push_back(Place::space(space.id));

    // Whole titles ("sign in again"), single words and shortened forms: "snz" picks letters of
    // "Snooze" in order, and "go fyi" leaves out the middle word of "Go to FYI". A longer query
    // weighs more in the percentiles, as it gives one sample per character: 13 of each round's 75
    // for "sign in again", 3 for "snz".
    const std::vector<std::string> queries{"archive",   "new mail", "work",        "mark read", "lisbon",
                                           "snz",       "go fyi",   "sign in again", "settings", "rmv atelier"};
    std::vector<double> keystrokes;
    std::vector<double> normalizing;
    // Sums the sizes of the results and is printed at the end, so that the compiler cannot drop
    // the measured work as unused.
    std::size_t shown = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (const std::string& query : queries) {
            // Starts at one character, so the empty query is not measured, and ends with the full
            // text: "snz" is ranked as "s", "sn" and "snz". The prefix is cut by bytes, which
            // splits no character as long as the queries stay plain ASCII.
            for (std::size_t typed = 1; typed <= query.size(); ++typed) {
                // Copied before the clock is read, so the copy is not charged to the ranking. The
                // original has to stay whole, since every keystroke starts from it.
                std::vector<PaletteCommand> collected = commands;  // as a rebuild collects them afresh
                const std::uint64_t start = threadCPUTimeNanoseconds();
                // The move gives the copy away, so it must not be read after this call. Cutting
                // the prefix out of the query falls within the measured time.
                const auto sections = PaletteRanking::sections(std::move(collected), query.substr(0, typed), true,
                                                               recents, Place::all());
                keystrokes.push_back(milliseconds(start));
                for (const PaletteSection& section : sections) shown += section.commands.size();
            }
        }
        // One sample covers the whole list, titles and keywords together, and so compares directly
        // with one keystroke's sample, which ranks the same commands.
        const std::uint64_t start = threadCPUTimeNanoseconds();
        for (const PaletteCommand& command : commands) {
            shown += FuzzyScore::preparedCandidates(command.title, command.keywords).size();
        }
        normalizing.push_back(milliseconds(start));
    }
    std::printf("palette ranking: %zu commands over %zu spaces and %zu accounts, %zu keystrokes\n", commands.size(),
                sidebar.spaces.size(), sidebar.accounts.size(), keystrokes.size());
    std::printf("  per keystroke: p50 %.3f ms, p95 %.3f ms (aim: p95 under 2 ms)\n", percentile(keystrokes, 0.5),
                percentile(keystrokes, 0.95));
    std::printf("  reference, normalizing every title and keyword once: p50 %.3f ms\n", percentile(normalizing, 0.5));
    std::printf("  (%zu rows shown in all)\n", shown);
    return 0;
}

// Constructing this object enters the benchmark in the registry before main looks it up. The name
// is the key: it has to equal the name of the link the program is started through, or its first
// argument. If two benchmarks used one name, the registry would keep whichever registered first.
const BenchRegistration kRegistration{"bench_palette_ranking", benchMain};

}  // namespace velmo::bench_palette_ranking
