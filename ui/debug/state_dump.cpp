/*
 * Renders the state of a session as lines of text for a scripted run. dumpRequest() maps a dump
 * argument to a kind and, for some kinds, a file name; the other functions read the models and
 * return text, and writing it is left to the caller. stateDumpLines() joins the groups in a fixed
 * order, and the label and account dumps are filtered from the same session lines that it
 * includes. A missing model gives placeholder lines or no lines. Wording and order matter, since
 * expected files are compared with them.
 */
#include "ui/debug/state_dump.hpp"

#include <algorithm>
#include <cmath>

#include "platform/enums/raw_value.hpp"
#include "platform/calendar/calendar.hpp"
#include "ui/debug/composer_dump.hpp"
#include "ui/debug/todo_step.hpp"
#include "ui/inbox/account_quick_switch.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/onboarding/onboarding_model.hpp"
#include "ui/onboarding/tour_anchors.hpp"
#include "ui/onboarding/tour_veil_region.hpp"
#include "ui/palette/command_palette_model.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/screen_share_guard.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {
namespace {


// A whole number of points, the fraction dropped.
std::string whole(double value) { return std::to_string(static_cast<long long>(std::trunc(value))); }

// A name may not reach another folder or a hidden file: one plain file name only.
bool isPlainName(std::string_view name) {
    // NUL is refused because a file call that takes a C string would stop there and use a shorter
    // name than the one checked. "a.b" passes; "..", "a/b" and an empty name do not.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Names the tray's case, with the space's id in parentheses where the case carries one; an editor
// without an id gives "spaceEditor(nil)". The last branch takes whatever is not listed above it,
// so a case added to InboxTray prints "whatsNew" until it has its own branch.
std::string trayName(const InboxTray& tray) {
    return std::visit(
        [](const auto& value) -> std::string {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, InboxTray::From>) return "from";
            else if constexpr (std::is_same_v<Case, InboxTray::SpaceIcon>) return "spaceIcon(" + value.spaceID + ")";
            else if constexpr (std::is_same_v<Case, InboxTray::Snooze>) return "snooze";
            else if constexpr (std::is_same_v<Case, InboxTray::Space>) return "space";
            else if constexpr (std::is_same_v<Case, InboxTray::Failure>) return "failure";
            else if constexpr (std::is_same_v<Case, InboxTray::Accounts>) return "accounts";
            else if constexpr (std::is_same_v<Case, InboxTray::RemoveSpace>) return "removeSpace(" + value.spaceID + ")";
            else if constexpr (std::is_same_v<Case, InboxTray::SpaceEditor>) return "spaceEditor(" + value.spaceID.value_or("nil") + ")";
            else if constexpr (std::is_same_v<Case, InboxTray::Todo>) return "todo";
            else return "whatsNew";
        },
        tray.value);
}

// A missing switch and an inactive one both read "off". Two entries, Work and Home, with highlight
// 1 on a visible switch give "showing Work | [Home]".
std::string quickSwitchLine(const AccountQuickSwitch* quick) {
    if (!quick || !quick->isActive.get()) return "off";
    std::vector<std::string> titles;
    const std::vector<AccountQuickSwitch::Entry>& entries = quick->entries.get();
    for (std::size_t index = 0; index < entries.size(); ++index) {
        // The index is cast to int to compare with the highlight; a highlight outside the list,
        // such as -1, brackets no title.
        titles.push_back(static_cast<int>(index) == quick->highlight.get() ? "[" + entries[index].title + "]"
                                                                           : entries[index].title);
    }
    // "held" means active but not visible.
    return std::string(quick->isVisible.get() ? "showing" : "held") + " " + dumpJoined(titles, " | ");
}

}  // namespace

// Looks for the exact words first, then for a named group, and treats the rest as the jump report.
// "icon" and "opens" take no name, so "icon=x" falls through to jumps.
DumpRequest dumpRequest(std::string_view argument) {
    using Kind = DumpRequest::Kind;
    if (argument == "icon") return {Kind::icon};
    if (argument == "opens") return {Kind::opens};
    // The dumps that may be named: "state", "state=NAME", and the same for each group.
    static constexpr std::pair<std::string_view, Kind> named[] = {
        {"state", Kind::state},           {"composer", Kind::composer}, {"todos", Kind::todos},
        {"onboarding", Kind::onboarding}, {"labels", Kind::labels},     {"accounts", Kind::accounts},
        {"palette", Kind::palette},       {"settings", Kind::settings},
    };
    const auto found = std::ranges::find_if(named, [argument](const auto& entry) {
        // The word must be the whole argument or be followed directly by "=". Without that,
        // "statement" would count as "state"; as it is, it gives the jump report.
        return argument == entry.first || (argument.starts_with(entry.first) && argument.substr(entry.first.size()).starts_with('='));
    });
    if (found == std::end(named)) return {Kind::jumps};
    const auto& [word, kind] = *found;
    // Split at "=", empty pieces dropped: the second piece, when there is one, names the file.
    std::vector<std::string_view> pieces;
    // A find without a result is brought down to the argument's size, so the last piece ends there
    // and the next start lies past the end and stops the loop. "state==a" gives "state" and "a",
    // and "state=" gives only "state".
    for (std::size_t start = 0; start <= argument.size();) {
        const std::size_t end = std::min(argument.find('=', start), argument.size());
        if (end > start) pieces.push_back(argument.substr(start, end - start));
        start = end + 1;
    }
    const std::string stem = "velmo-" + std::string(word);
    // Only the second piece is used as the name: "state=a=b" writes "velmo-state-a.txt", and
    // "state=" writes "velmo-state.txt".
    if (pieces.size() < 2) return {kind, stem + ".txt"};
    // The kind is kept but no file name is given, as for "state=a/b", where the name contains a
    // slash.
    if (!isPlainName(pieces[1])) return {kind, std::nullopt};
    return {kind, stem + "-" + std::string(pieces[1]) + ".txt"};
}

// Returns the same labels in the same order with or without an inbox model. A line added to one
// branch therefore needs its counterpart, at the same place, in the other.
std::vector<std::string> windowStateLines(const AppSession& session, const DumpWindowFacts& window) {
    // Keeps the model alive while the references taken below point into it.
    const std::shared_ptr<InboxModel> held = session.model.get();
    std::vector<std::string> lines;
    // "-1" stands for a list that reports no scroll position; a position of 120.9 prints as 120.
    const std::string listScroll = "list scroll: " + (window.list.scroll ? whole(*window.list.scroll) : std::string("-1"));
    const ScreenShareGuard* guard = session.screenShareGuard().get();
    // One word for each window: a count of 2 gives "windows readable,readable", and 0 leaves
    // nothing after "windows ".
    std::vector<std::string> windows(window.windowCount, "readable");
    // Built before the model is looked at, because both branches print it. A missing guard counts
    // as "shown".
    const std::string screenShare = std::string("screen share: ") + (guard && guard->applied() ? "hidden" : "shown") +
                                    ", windows " + dumpJoined(windows, ",");
    if (!held) {
        // Without a model the list shows nothing; every line still stands, with its empty value.
        for (const char* line : {"threads: 0", "selected: 0", "open: none", "pane: none", "undo: none", "redo: none",
                                 "needs reply: false"}) {
            lines.emplace_back(line);
        }
        lines.push_back(screenShare);
        for (const char* line : {"notice: none", "tray: none", "accounts: All accounts", "quick switch: off",
                                 "tray at row: false", "first stack: none", "sidebar: inbox 0, later 0, unread 0",
                                 "spaces: ", "place: All, inbox", "selected thread: none", "expanded: no",
                                 "toolbar end: none"}) {
            lines.emplace_back(line);
        }
        lines.push_back(listScroll);
        return lines;
    }
    const InboxModel& inbox = *held;
    const TriageModel& triage = inbox.triageModel;
    const ThreadListLayout& layout = inbox.layout.get();
    lines.push_back("threads: " + std::to_string(layout.threadCount()));
    // This count comes from the triage model, while "selected thread" further down is read from
    // the selected row.
    lines.push_back("selected: " + std::to_string(triage.triageCount()));
    const auto& open = inbox.openThread.get();
    lines.push_back("open: " + (open ? open->subject : std::string("none")));
    // The conditional yields a new optional rather than a reference into the pane, and binding it
    // to a const reference keeps it alive to the end of the function.
    const auto& pane = inbox.threadPane ? inbox.threadPane->thread.get() : std::nullopt;
    lines.push_back("pane: " + (pane ? pane->subject : std::string("none")));
    const auto& undo = triage.undoNotice.get();
    lines.push_back("undo: " + (undo ? undo->title : std::string("none")));
    const auto& redo = triage.redoable.get();
    lines.push_back("redo: " + (redo ? redo->title() : std::string("none")));
    lines.push_back("needs reply: " + truthWord(inbox.search.activeFilters().needsReply));
    lines.push_back(screenShare);
    lines.push_back("notice: " + triage.actionNotice.get().value_or("none"));
    const auto& tray = inbox.trays.tray.get();
    lines.push_back("tray: " + (tray ? trayName(*tray) : std::string("none")));
    lines.push_back("accounts: " + inbox.currentAccountTitle());
    // The outer get() takes the raw pointer, which may be null; quickSwitchLine() then answers
    // "off".
    lines.push_back("quick switch: " + quickSwitchLine(session.quickSwitch.get().get()));
    lines.push_back("tray at row: " + truthWord(inbox.trays.trayOrigin.get().has_value()));
    // front() needs at least one section, so an empty list is answered first.
    lines.push_back("first stack: " + (layout.sections().empty() ? std::string("none") : layout.sections().front().title));
    const SidebarSnapshot& sidebar = inbox.sidebar.get();
    lines.push_back("sidebar: inbox " + std::to_string(sidebar.inboxCount()) + ", later " +
                    std::to_string(sidebar.laterCount) + ", unread " + std::to_string(sidebar.allUnreadCount));
    std::vector<std::string> spaces;
    // Each space is its name and unread count, as in "Work 3".
    for (const SpaceSummary& space : sidebar.spaces) spaces.push_back(space.name + " " + std::to_string(space.unreadCount));
    lines.push_back("spaces: " + dumpJoined(spaces, ", "));
    lines.push_back("place: " + inbox.currentSpaceName() + ", " + destinationName(inbox.query->destination));
    const auto& row = inbox.selectedRow.get();
    // A selected row need not yield a thread, so "none" covers both no selection and a row without
    // one.
    const auto selected = row ? layout.thread(*row) : std::nullopt;
    lines.push_back("selected thread: " + (selected ? selected->id.threadID : std::string("none")));
    lines.push_back(std::string("expanded: ") + (inbox.isReadingExpanded.get() ? "yes" : "no"));
    const auto toolbar = inbox.toolbar();
    // Shows the last navigation item; no toolbar and an empty navigation both give "none".
    lines.push_back("toolbar end: " +
                    (toolbar && !toolbar->navigation.empty() ? toolbar->navigation.back().label : std::string("none")));
    lines.push_back(listScroll);
    return lines;
}

// Gives eight lines in both branches, in the same order, so the place of a line does not depend on
// whether onboarding exists.
std::vector<std::string> onboardingLines(const AppSession& session) {
    const std::shared_ptr<OnboardingModel>& onboarding = session.onboarding();
    if (!onboarding) {
        // The veil and first-frame lines are read live even here, because they do not come from
        // the onboarding model.
        return {"onboarding: inactive", "onboarding next: none, enabled false, skip false", "onboarding choice: false",
                "tour step: none, done ", "tour veil: " + std::string(tourVeilRegion() ? "shown" : "hidden"),
                tourFirstFrameRowsLine(), "spaces offered: ", "tour spot: none"};
    }
    const OnboardingState& state = onboarding->state.get();
    std::vector<std::string> lines;
    // A model that exists but is not active also reads "inactive", while the lines after it still
    // report its state.
    lines.push_back("onboarding: " + (onboarding->isActive.get() ? state.step.stepKey() : std::string("inactive")));
    lines.push_back("onboarding next: " + onboarding->primaryTitle() + ", enabled " + truthWord(onboarding->canContinue()) +
                    ", skip " + truthWord(onboarding->canSkip()));
    // True only on a step whose key begins with "choice:" and that has been answered; an answered
    // step of another kind gives false.
    lines.push_back("onboarding choice: " + truthWord(state.step.stepKey().starts_with("choice:") && state.isStepAnswered()));
    const std::optional<TourStep> focused = onboarding->shownTourStep();
    std::vector<std::string> done;
    for (const TourStep step : state.tour.completed) done.emplace_back(rawValue(step));
    // Sorted by name so that the line does not depend on the order in which the completed steps
    // are stored.
    std::ranges::sort(done);
    lines.push_back("tour step: " + (focused ? std::string(rawValue(*focused)) : std::string("none")) + ", done " +
                    dumpJoined(done, ","));
    lines.push_back(std::string("tour veil: ") + (tourVeilRegion() ? "shown" : "hidden"));
    lines.push_back(tourFirstFrameRowsLine());
    const OnboardingPlan plan = onboarding->plan();
    std::vector<std::string> offered;
    // A "+" marks a ticked space: Work ticked and Family not gives "Work+, Family".
    for (const PlannedSpace& space : plan.suggestions()) offered.push_back(space.name + (plan.isTicked(space.id) ? "+" : ""));
    lines.push_back("spaces offered: " + dumpJoined(offered, ", "));
    std::optional<TourAnchors::Anchor> anchor;
    // Without a shown step there is no target to look up. A step whose targets have no frame
    // leaves this empty too, and both print "none".
    if (focused) anchor = TourAnchors::shared().firstFrame(targets(*focused));
    // The form is target, origin, size. An origin of 12.7, 40.2 and a size of 200 by 32.9 print as
    // "12,40 200x32", since whole() drops fractions instead of rounding.
    lines.push_back("tour spot: " + (anchor ? std::string(rawValue(anchor->target)) + " " + whole(anchor->frame.origin.x) +
                                                  "," + whole(anchor->frame.origin.y) + " " +
                                                  whole(anchor->frame.size.width) + "x" + whole(anchor->frame.size.height)
                                            : std::string("none")));
    return lines;
}

std::vector<std::string> stateDumpLines(AppSession& session, const DumpWindowFacts& window) {
    std::vector<std::string> lines = windowStateLines(session, window);
    // Takes its vector by value, so the lines of each group can be moved into the result instead
    // of copied.
    const auto append = [&lines](std::vector<std::string> more) {
        for (std::string& line : more) lines.push_back(std::move(line));
    };
    append(session.stateLines());
    append(composerDumpLines(session));
    append(searchStateLines(session, window.list));
    append(onboardingLines(session));
    // The to-do lines need a model and come last, so without one the dump ends earlier and the
    // lines before them keep their places.
    if (const std::shared_ptr<InboxModel> inbox = session.model.get()) append(todoDumpLines(*inbox));
    return lines;
}

std::vector<std::string> labelDumpLines(AppSession& session) {
    std::vector<std::string> lines;
    for (std::string& line : session.stateLines()) {
        // The space is part of the prefix: a line that starts with "labels" is left out.
        if (line.starts_with("label ")) lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> accountDumpLines(AppSession& session) {
    // A line is kept when it starts with one of these, punctuation included, so "settings: open"
    // matches and "settings section: x" does not. The order here has no effect, as the result
    // follows that of stateLines(). A session line whose label is reworded drops out of this dump
    // unless its prefix changes too.
    static constexpr std::string_view keys[] = {"account rows: ",    "can sign in: ",    "signing in: ",
                                                "invites account: ", "account notice: ", "settings: ",
                                                "fake "};
    std::vector<std::string> lines;
    for (std::string& line : session.stateLines()) {
        if (std::ranges::any_of(keys, [&line](std::string_view key) { return line.starts_with(key); })) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

// A closed palette still prints its query, highlight and sections; only a missing one shortens the
// dump to a single line.
std::vector<std::string> paletteDumpLines(const AppSession& session) {
    const std::shared_ptr<CommandPaletteModel> palette = session.palette.get();
    if (!palette) return {"palette: none"};
    std::vector<std::string> lines;
    lines.push_back(std::string("palette: ") + (palette->isOpen.get() ? "open" : "closed"));
    lines.push_back("palette query: " + palette->query.get());
    const auto highlighted = palette->highlightedCommand();
    lines.push_back("palette highlight: " + (highlighted ? highlighted->title : std::string("none")));
    for (const PaletteSection& section : palette->sections.get()) {
        lines.push_back("[" + section.group.title + "]");
        for (const PaletteCommand& command : section.commands) {
            // Shortcut and mark are independent, so a command can have both, one or neither. A
            // title "Archive" with key "E" that is current gives "  Archive  [E]  (current)".
            lines.push_back("  " + command.title + (command.key ? "  [" + *command.key + "]" : std::string()) +
                            (command.isCurrent ? "  (current)" : ""));
        }
    }
    return lines;
}

std::vector<std::string> settingsDumpLines(const AppSession& session) {
    const std::shared_ptr<SettingsModel>& settings = session.settings();
    if (!settings) return {"settings: none"};
    // A copy, so the name, title and detail lines all describe the same section.
    const SettingsModel::Section section = settings->section().get();
    std::vector<std::string> lines;
    lines.push_back(std::string("settings: ") + (settings->isOpen().get() ? "open" : "closed"));
    lines.push_back("settings section: " + std::string(rawValue(section)) + ", " +
                    std::string(SettingsModel::title(section)));
    lines.push_back("settings detail: " + std::string(SettingsModel::detail(section)));
    const auto tray = settings->tray().get();
    // A tray of kind label with id "x" prints "label(x)". Every other kind prints as
    // "removeAccount(", so a new kind needs its own case here.
    lines.push_back("settings tray: " +
                    (tray ? (tray->kind == SettingsModel::Tray::Kind::label ? "label(" : "removeAccount(") + tray->id + ")"
                          : std::string("none")));
    const auto failure = settings->failure().get();
    lines.push_back("settings failure: " + (failure ? std::string(SettingsModel::text(*failure)) : std::string("none")));
    return lines;
}

// The date is passed in rather than read from the clock, so a caller can ask what a setting
// resolves to at a chosen moment. The calendar is still the current one. The text has three lines
// and no newline at its end.
std::string iconDumpText(const AppSession& session, bool hasImage, std::chrono::system_clock::time_point date) {
    // A session without settings is reported as if set to the system icon.
    const AppIconSetting setting = session.settings() ? session.settings()->appIcon() : AppIconSetting::system;
    return "setting: " + std::string(rawValue(setting)) + "\nshown: " +
           std::string(rawValue(resolved(setting, date, Calendar::current()))) + "\nimage: " + truthWord(hasImage);
}

}  // namespace velmo
