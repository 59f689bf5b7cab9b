#include "ui/debug/todo_step.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "core/store/timestamp.hpp"
#include "core/todos/todo.hpp"
#include "core/todos/todo_day.hpp"
#include "platform/async/task.hpp"
#include "platform/random/random_uuid.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/debug/well_step.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/search_script.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/todos/todo_place.hpp"
#include "ui/todos/todo_services.hpp"

namespace velmo {
namespace {

// The threads a seed may link to lie among the list's first rows.
constexpr ThreadListLayout::Row kSeedRowsLooked = 80;
// The address of the mail the seventh sample links to, which is gone: invented, lower case.
constexpr const char* kGoneMailAddress = "ines.moreau@example.org";
// The rows line cuts each title to this many characters.
constexpr std::size_t kRowTitleCharacters = 24;

// The mail a sample to-do points to. All three fields empty means no link, which is also what a
// missing thread yields.
struct SeedLink {
    std::optional<std::string> accountEmail{};
    std::optional<std::string> threadID{};
    std::optional<std::string> subjectLocal{};
};

// The links to the first threads of the list, in row order; an account the sidebar does not list
// links nothing, and its place in the order stays taken.
std::vector<SeedLink> threadLinks(const InboxModel& inbox) {
    const ThreadListLayout& layout = inbox.layout.get();
    const std::vector<AccountSummary>& accounts = inbox.sidebar.get().accounts;
    std::vector<SeedLink> links;
    // Stops at the shorter of the list and the row limit. Rows that are not threads are skipped
    // and take no place in the order.
    for (ThreadListLayout::Row row = 0; row < std::min(layout.count(), kSeedRowsLooked); ++row) {
        const std::optional<ThreadSummary> thread = layout.thread(row);
        if (!thread) continue;
        const auto account = std::ranges::find(accounts, thread->id.accountID, &AccountSummary::id);
        if (account == accounts.end()) {
            // An empty link keeps later threads at their number: if the second thread's account is
            // unknown, linkTo(3) still means the third thread.
            links.emplace_back();
            continue;
        }
        links.push_back({lowercased(account->email), thread->id.threadID, thread->subject});
    }
    return links;
}

// The store writes go through the list in their own task, so the step returns before they land.
asio::awaitable<void> saveInList(std::shared_ptr<TodoListModel> list, std::vector<Todo> todos) {
    // Both parameters are taken by value, so the coroutine's own frame keeps the list alive and
    // holds the records until the save is through.
    co_await list->saveForDebug(std::move(todos));
}

void save(const std::shared_ptr<TodoListModel>& list, std::vector<Todo> todos) {
    // The lambda is mutable so the records can be moved on into the coroutine and not copied; that
    // leaves its own vector emptied after one call.
    Task::spawn(list->mainExecutor(), [list, todos = std::move(todos)]() mutable { return saveInList(list, std::move(todos)); });
}

// Builds eleven samples around the list's own clock and calendar, so "today" agrees with what the
// list shows. Each run makes new ids, so seeding twice adds a second set and replaces nothing.
void seed(const std::shared_ptr<TodoListModel>& list, const InboxModel& inbox) {
    const Calendar& calendar = list->calendar;
    const WallTime now = list->clock();
    const TodoDay today = TodoDay::of(now, calendar);
    const std::vector<SeedLink> links = threadLinks(inbox);
    // Counts from 1, as the samples do. A list with fewer threads gives an empty link and not a
    // read past the end.
    const auto linkTo = [&links](std::size_t k) { return k <= links.size() ? links[k - 1] : SeedLink{}; };
    // Starts 100 seconds back, so the creation times, base + 1 to base + 11, all lie before now
    // while still rising in sample order.
    const std::int64_t base = Timestamp::fromDate(now).milliseconds - 100'000;

    struct Sample {
        std::optional<std::string> title;
        SeedLink link;
        std::optional<TodoDay> day;
        std::optional<std::int64_t> minute;
        bool done = false;
    };
    // The mix is deliberate: overdue, today with and without a minute, later days and no day;
    // linked and unlinked; a very long title; and two done ones at the end.
    const std::vector<Sample> samples = {
        {std::nullopt, linkTo(1), today, 570},
        {"Call Mira about the offer", linkTo(2), today, 840},
        {"Book the train to Hamburg", {}, today, std::nullopt},
        {std::nullopt, linkTo(3), today.adding(-2, calendar), std::nullopt},
        {"Write up the notes from the planning meeting and send them to everyone who could not make it, with the "
         "open questions at the end",
         {}, std::nullopt, std::nullopt},
        {std::nullopt, linkTo(4), std::nullopt, std::nullopt},
        {std::nullopt, {kGoneMailAddress, "gone-1", "Quarterly figures"}, std::nullopt, std::nullopt},
        {"Renew the passport", {}, today.adding(1, calendar), std::nullopt},
        {std::nullopt, linkTo(5), today.adding(4, calendar), 600},
        {"Pay the electricity bill", {}, today, std::nullopt, true},
        {"Send the slides", {}, std::nullopt, std::nullopt, true},
    };
    std::vector<Todo> records;
    for (std::size_t index = 0; index < samples.size(); ++index) {
        const Sample& sample = samples[index];
        Todo todo;
        todo.id = randomUUID();
        todo.title = sample.title;
        todo.accountEmail = sample.link.accountEmail;
        todo.threadID = sample.link.threadID;
        todo.subjectLocal = sample.link.subjectLocal;
        todo.dueDay = sample.day;
        todo.dueMinute = sample.minute;
        todo.createdAt = Timestamp{base + static_cast<std::int64_t>(index) + 1};
        todo.updatedAt = todo.createdAt;
        // A done sample is completed one millisecond after its creation, and its update time moves
        // along so that it never lies before the completion.
        if (sample.done) {
            todo.completedAt = Timestamp{todo.createdAt.milliseconds + 1};
            todo.updatedAt = *todo.completedAt;
        }
        records.push_back(std::move(todo));
    }
    save(list, std::move(records));
}

// The value is either a position among the to-dos, counted from 1, or the start of a title as the
// list presents it. If neither fits, the selection stays as it was.
void select(const std::shared_ptr<TodoListModel>& list, InboxModel& inbox, const std::string& value) {
    std::vector<TodoEntry> entries;
    for (const TodoRow& row : list->rows()) {
        // Rows without an entry are left out, so "select=3" means the third to-do and not the
        // third row.
        if (const TodoEntry* entry = row.entry()) entries.push_back(*entry);
    }
    std::optional<std::string> found;
    const std::optional<std::int64_t> number = scriptWholeNumber(value);
    // A number out of range is not an error but falls through to the title search: with 11 to-dos,
    // "select=2024" looks for a title that starts with "2024".
    if (number && *number >= 1 && *number <= static_cast<std::int64_t>(entries.size())) {
        found = entries[static_cast<std::size_t>(*number - 1)].todo.id;
    } else {
        const auto titled = std::ranges::find_if(entries, [&](const TodoEntry& entry) {
            return list->presentation(entry).title.starts_with(value);
        });
        if (titled != entries.end()) found = titled->todo.id;
    }
    if (found) inbox.selectTodoRow(*found, true);
}

// Puts steps under the to-do shown in the pane and does nothing without one. The value "done"
// gives three completed steps; any other value gives five, two of them completed, and also writes
// a note on the to-do in the pane.
void addSteps(const std::shared_ptr<TodoListModel>& list, const std::string& value) {
    const std::optional<TodoEntry> pane = list->paneEntry();
    if (!pane) return;
    const std::int64_t now = Timestamp::fromDate(list->clock()).milliseconds;
    const bool allDone = value == "done";
    const std::vector<std::pair<std::string, bool>> steps =
        allDone ? std::vector<std::pair<std::string, bool>>{{"Ask the venue for two rooms", true},
                                                            {"Book the train for everyone", true},
                                                            {"Send the agenda", true}}
                : std::vector<std::pair<std::string, bool>>{
                      {"Ask the venue for two rooms", true},
                      {"Collect dietary needs", true},
                      {"Book the train for everyone", false},
                      {"Draft the agenda and share it with the team before Friday, so people can add their topics", false},
                      {"Send the calendar invite", false}};
    // Steps hang under the top-level to-do, never under a step.
    const std::string parent = pane->todo.parentID.value_or(pane->todo.id);
    std::vector<Todo> records;
    for (std::size_t index = 0; index < steps.size(); ++index) {
        // Counts from 1 and serves as both creation offset and sort key, so the two orders agree.
        const auto k = static_cast<std::int64_t>(index) + 1;
        Todo step;
        step.id = randomUUID();
        step.title = steps[index].first;
        step.parentID = parent;
        step.createdAt = Timestamp{now + k};
        step.updatedAt = step.createdAt;
        step.sortKey = static_cast<double>(k);
        if (steps[index].second) {
            step.completedAt = Timestamp{step.createdAt.milliseconds + 1};
            // The update time equals the creation time here, so both sides give one millisecond
            // more. With now = 1000, the first step is created at 1001 and completed and updated
            // at 1002.
            step.updatedAt = Timestamp{std::max(step.createdAt.milliseconds + 1, step.updatedAt.milliseconds + 1)};
        }
        records.push_back(std::move(step));
    }
    // The note goes onto a copy of the whole record, so its other fields are saved back unchanged.
    if (!allDone) {
        Todo noted = pane->todo;
        noted.note = "Two rooms, one long table. Jonas, which days work for the group in Hamburg?";
        // Later than every step, and later than the record's own last update even if that lies
        // ahead of the clock. Five steps give now + 7; a record last updated at now + 20 gets now
        // + 21.
        noted.updatedAt = Timestamp{std::max(now + static_cast<std::int64_t>(steps.size()) + 2,
                                             noted.updatedAt.milliseconds + 1)};
        records.push_back(std::move(noted));
    }
    save(list, std::move(records));
}

// Names the field being edited for the keyboard line. A step also carries its id, as in
// step("abc"); the last branch takes whatever case is left, so a new kind of field needs its own
// branch before it.
std::string editingName(const std::optional<TodoPaneState::Field>& editing) {
    if (!editing) return "none";
    return std::visit(
        [](const auto& field) -> std::string {
            using Case = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<Case, TodoPaneState::Field::Title>) return "title";
            else if constexpr (std::is_same_v<Case, TodoPaneState::Field::Note>) return "note";
            else if constexpr (std::is_same_v<Case, TodoPaneState::Field::Step>) return "step(\"" + field.id + "\")";
            else return "newStep";
        },
        editing->value);
}

}  // namespace

// Runs one command. A command that does not fit, or that needs a model the session does not have
// at the moment, is ignored without a message, so a script simply goes on.
void todoStep(std::string_view argument, AppSession& session) {
    const std::shared_ptr<InboxModel> inbox = session.model.get();
    // The list can be missing even when the inbox is there. A list always comes from an inbox,
    // which is why checking the list is enough before *inbox is used below.
    const std::shared_ptr<TodoListModel> list = inbox ? inbox->todos.get() : nullptr;
    if (argument == "seed") {
        if (list) seed(list, *inbox);
    } else if (argument == "today" || argument == "todos") {
        if (inbox) inbox->showTodoPlace(argument == "today" ? TodoPlace::today : TodoPlace::todos);
    } else if (argument == "done") {
        if (list) list->showsDone.set(true);
    } else if (argument == "remind") {
        if (const auto& services = session.todoServices()) services->requestSyncRound();
    } else if (argument == "pane") {
        if (list) list->focusPane();
    } else {
        // One cut at the first "=", empty pieces dropped: a key and a value, or nothing.
        const std::size_t cut = argument.find('=');
        // "select=" and "=3" have an empty side and do nothing. Only the first "=" cuts, so
        // "select=a=b" searches for a title that starts with "a=b".
        if (cut == std::string_view::npos || cut == 0 || cut + 1 == argument.size() || !list) return;
        const std::string key(argument.substr(0, cut));
        const std::string value(argument.substr(cut + 1));
        if (key == "select") select(list, *inbox, value);
        else if (key == "steps") addSteps(list, value);
    }
}

// Gives six lines while a to-do place is open and none otherwise. Missing single values are
// written as "none"; empty lists leave only the key.
std::vector<std::string> todoDumpLines(const InboxModel& inbox) {
    const std::shared_ptr<TodoListModel> list = inbox.todos.get();
    if (!list || !list->place.get()) return {};
    const std::optional<TodoEntry> pane = list->paneEntry();
    const TodoPaneState& state = list->pane.get();
    const std::vector<Todo> steps = pane ? list->steps(pane->todo.id) : std::vector<Todo>{};

    std::vector<std::string> lines;
    std::string shown = "none";
    // Whether the pane is on show is asked first: a hidden pane reads "none" even if an entry is
    // set, and a shown pane without an entry reads "empty".
    if (inbox.showsTodoPane()) shown = pane ? list->presentation(*pane).title : "empty";
    lines.push_back("todo pane: " + shown);

    std::string stepTitle = "none";
    // The focused step is looked up among the steps of the pane's to-do. An id that is not among
    // them, or a step without a title, leaves "none".
    if (state.stepID) {
        const auto step = std::ranges::find(steps, *state.stepID, &Todo::id);
        if (step != steps.end() && step->title) stepTitle = *step->title;
    }
    lines.push_back(std::string("todo keyboard: ") + (state.hasKeyboard ? "pane" : "list") + ", step " + stepTitle +
                    ", editing " + editingName(state.editing));

    std::vector<std::string> stepTexts;
    for (const Todo& step : steps) stepTexts.push_back((step.completedAt ? "[x] " : "[ ] ") + step.title.value_or(""));
    lines.push_back("todo steps: " + dumpJoined(stepTexts, " | "));
    lines.push_back("todo note: " + (pane && pane->todo.note ? *pane->todo.note : std::string("none")));
    const auto& undo = list->undoNotice.get();
    lines.push_back("todo undo: " + (undo ? undo->title : std::string("none")));

    std::vector<std::string> rows;
    for (const TodoRow& row : list->rows()) {
        const TodoEntry* entry = row.entry();
        if (!entry) continue;
        const std::string title = list->presentation(*entry).title;
        // The cut is measured in grapheme clusters and returned as a byte length for substr, so an
        // accented letter or an emoji at the limit is not split.
        rows.push_back(title.substr(0, graphemePrefixLength(title, kRowTitleCharacters)));
    }
    lines.push_back("todo rows: " + dumpJoined(rows, " | "));
    return lines;
}

}  // namespace velmo
