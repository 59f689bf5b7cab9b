// What one keystroke in a to-do's note costs the main thread: the note's new version put into the
// overlay, the book rebuilt with the rows kept, and the rows of the To-dos place read again, over
// 1,000 open to-dos (every fifth with three steps) and 200 done ones. The store write the
// keystroke starts runs after it, in the save task's own turn and on the store's blocking pool, so
// each pass lets it finish untimed, as the main loop would between keystrokes. Printed: the median
// and the 95th percentile of 300 keystrokes in the main thread's CPU time (the aim is a median
// under 1 ms), and whether the last text reached the store.
// Run by hand from the build folder: ./bench_todo_note
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/store/store.hpp"
#include "core/todos/todo_store.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/process/process_times.hpp"
#include "tools/bench/bench_registry.hpp"
#include "ui/todos/todo_list_model.hpp"

namespace velmo::bench_todo_note {
namespace {

constexpr int kOpen = 1'000;
constexpr int kDone = 200;
constexpr int kKeystrokes = 300;
const Calendar& noteBenchCalendar() {
    static const Calendar calendar = *Calendar::gregorian("Europe/Berlin");
    return calendar;
}
const WallTime kNoteBenchNow =
    *noteBenchCalendar().dateFrom({.year = 2026, .month = 3, .day = 11, .hour = 12, .minute = 0, .second = 0});

std::vector<Todo> noteBenchTodos() {
    std::vector<Todo> todos;
    for (int i = 0; i < kOpen; ++i) {
        const std::optional<TodoDay> day = i % 3 == 0 ? std::nullopt : std::optional<TodoDay>(TodoDay{2026, 3, 1 + i % 28});
        Todo made = Todo::make("todo-" + std::to_string(i), "Item " + std::to_string(i), std::nullopt, std::nullopt,
                               TodoWhen::make(day, std::nullopt), Timestamp{1'000 + i});
        todos.push_back(made);
        if (i % 5 != 0) continue;
        for (int s = 0; s < 3; ++s) todos.push_back(Todo::step(made.id + "-" + std::to_string(s), "Step", made, s, made.createdAt));
    }
    for (int i = 0; i < kDone; ++i) {
        todos.push_back(Todo::make("done-" + std::to_string(i), "Done", std::nullopt, std::nullopt, TodoWhen::none(),
                                   Timestamp{i})
                            .completed(Timestamp{10'000 + i}));
    }
    return todos;
}

double noteBenchPercentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

}  // namespace

int benchMain(int, char**) {
    ManualMainExecutor main;
    Store store = Store::inMemory();
    main.run(saveTodos(store, noteBenchTodos()));
    auto list = TodoListModel::make(store, {.calendar = noteBenchCalendar(),
                                            .locale = *Locale::named("en_US"),
                                            .clock = [] { return kNoteBenchNow; },
                                            .makeID = [] { return std::string("bench"); },
                                            .mainExecutor = main.executor()});
    list->startObserving();
    if (!main.runUntil([&] { return list->book->open.size() == kOpen; }, std::chrono::milliseconds(60'000))) {
        std::fprintf(stderr, "the to-do book did not arrive\n");
        return 1;
    }
    list->place.set(TodoPlace::todos);
    const std::string id = "todo-500";
    list->selectedID.set(id);
    list->beginNoteEditing(id);

    std::string text;
    std::size_t rows = 0;
    std::vector<double> times;
    for (int i = 0; i < kKeystrokes; ++i) {
        text += static_cast<char>('a' + i % 26);
        const std::uint64_t before = threadCPUTimeNanoseconds();
        list->updateNote(id, text);
        rows = list->rows().size();
        times.push_back(static_cast<double>(threadCPUTimeNanoseconds() - before) / 1e6);
        // The write and the book it brings back, between keystrokes: the version leaves the
        // overlay once the store shows it.
        if (!main.runUntil([&] { return list->overlay.empty(); }, std::chrono::milliseconds(60'000))) {
            std::fprintf(stderr, "a note's write did not come back\n");
            break;
        }
    }
    const std::optional<Todo> stored = main.run(todo(store, id));
    const bool written = stored && stored->note == text;

    std::printf("one note keystroke over %d open to-dos (every fifth with steps) and %d done: %zu rows\n", kOpen, kDone,
                rows);
    std::printf("  overlay, rebuild and rows (aim: median under 1 ms): median %.3f ms, 95th percentile %.3f ms\n",
                noteBenchPercentile(times, 0.5), noteBenchPercentile(times, 0.95));
    std::printf("  the last text reached the store: %s\n", written ? "yes" : "no");
    list.reset();
    main.runUntilNoWork();
    return written ? 0 : 1;
}

const BenchRegistration kRegistration{"bench_todo_note", benchMain};

}  // namespace velmo::bench_todo_note
