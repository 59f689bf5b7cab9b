// What the to-do list costs to show after each change: the rows of the To-dos place with the done
// fold open, and every to-do row's presentation, over 1,000 open to-dos (half linked to a looked-up
// thread with three participants and three spaces, three in four due, a third of those timed,
// every fifth with steps) and 200 done ones, as the store's book and the lookup give them. Printed:
// the median and the 95th percentile of 200 passes in the main thread's CPU time (the aim is a
// median under 2 ms, well inside a frame), beside the rebuild of the book from the store's book
// and the overlay that precedes it, and a reference measured in the same run: a copy of the book's
// entries, what any pass over them costs at least.
// Run by hand from the build folder: ./bench_todo_rows
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "core/store/store.hpp"
#include "core/todos/todo_store.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/process/process_times.hpp"
#include "platform/sqlite/connection.hpp"
#include "tools/bench/bench_registry.hpp"
#include "ui/todos/todo_list_model.hpp"

namespace velmo::bench_todo_rows {
namespace {

constexpr int kOpen = 1'000;
constexpr int kDone = 200;
constexpr int kPasses = 200;
const Calendar& benchCalendar() {
    static const Calendar calendar = *Calendar::gregorian("Europe/Berlin");
    return calendar;
}
// Wednesday 11 March 2026, noon in Berlin: the due days below lie around it.
const WallTime kBenchNow = *benchCalendar().dateFrom({.year = 2026, .month = 3, .day = 11, .hour = 12, .minute = 0, .second = 0});

std::string benchThreadID(int i) { return "thread-" + std::to_string(i); }

std::vector<Todo> benchTodos() {
    std::vector<Todo> todos;
    for (int i = 0; i < kOpen; ++i) {
        std::optional<TodoThreadLink> link;
        std::optional<std::string> title = "Call about item " + std::to_string(i);
        if (i % 2 == 0) {
            link = TodoThreadLink{"ann@example.com", benchThreadID(i)};
            if (i % 4 == 0) title.reset();
        }
        const std::optional<TodoDay> day =
            i % 4 == 0 ? std::nullopt : std::optional<TodoDay>(TodoDay{2026, 3, 1 + i % 28});
        Todo made = Todo::make("todo-" + std::to_string(i), title, link, "Re: the order " + std::to_string(i),
                               TodoWhen::make(day, i % 3 == 0 ? std::optional<std::int64_t>(540 + i % 600) : std::nullopt),
                               Timestamp{1'000 + i});
        todos.push_back(made);
        if (i % 5 == 0) {
            for (int s = 0; s < 3; ++s) {
                Todo step = Todo::step(made.id + "-step-" + std::to_string(s), "Step", made, s, Timestamp{2'000 + i});
                todos.push_back(s == 0 ? step.completed(Timestamp{3'000 + i}) : step);
            }
        }
    }
    for (int i = 0; i < kDone; ++i) {
        todos.push_back(Todo::make("done-" + std::to_string(i), "Done " + std::to_string(i), std::nullopt, std::nullopt,
                                   TodoWhen::none(), Timestamp{i})
                            .completed(Timestamp{10'000 + i}));
    }
    return todos;
}

// The lookup's answer for the linked to-dos: the live subject, three people, three named spaces.
std::map<std::string, ThreadSummary> benchThreads() {
    std::map<std::string, ThreadSummary> threads;
    for (int i = 0; i < kOpen; i += 2) {
        ThreadSummary summary;
        summary.id = {"a1", benchThreadID(i)};
        summary.subject = "Re: the order " + std::to_string(i) + " (updated)";
        summary.participants = {{"Ann", "ann@example.com"}, {"Bob Stone", "bob" + std::to_string(i) + "@example.com"},
                                {"", "carol@example.com"}};
        summary.isUnread = i % 3 == 0;
        summary.spaceIDs = {"s1", "s2", "s3"};
        threads.emplace("todo-" + std::to_string(i), std::move(summary));
    }
    return threads;
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

// The CPU time of each of kPasses passes, in milliseconds.
std::vector<double> timePasses(const std::function<std::size_t()>& pass, std::size_t& result) {
    std::vector<double> times;
    for (int i = 0; i < kPasses; ++i) {
        const std::uint64_t before = threadCPUTimeNanoseconds();
        result = pass();
        times.push_back(static_cast<double>(threadCPUTimeNanoseconds() - before) / 1e6);
    }
    return times;
}

void printTimes(const char* what, const std::vector<double>& times) {
    std::printf("  %s: median %.3f ms, 95th percentile %.3f ms\n", what, percentile(times, 0.5), percentile(times, 0.95));
}

}  // namespace

int benchMain(int, char**) {
    ManualMainExecutor main;
    Store store = Store::inMemory();
    main.run(store.write([](Connection& db) {
        db.execute("INSERT INTO account (id, email, sync_state) VALUES ('a1', 'ann@example.com', 'idle')");
        saveTodos(benchTodos(), db);
    }));
    auto list = TodoListModel::make(store, {.calendar = benchCalendar(),
                                                  .locale = *Locale::named("en_US"),
                                                  .clock = [] { return kBenchNow; },
                                                  .makeID = [] { return std::string("bench"); },
                                                  .mainExecutor = main.executor()});
    list->setAccounts({AccountSummary{.id = "a1", .email = "ann@example.com"}});
    list->startObserving();
    if (!main.runUntil([&] { return list->book->open.size() == kOpen; }, std::chrono::milliseconds(60'000))) {
        std::fprintf(stderr, "the to-do book did not arrive\n");
        return 1;
    }
    list->threads.set(benchThreads());
    list->spaceNames = {{"s1", "Work"}, {"s2", "Travel"}, {"s3", "Receipts"}};
    list->place.set(TodoPlace::todos);
    list->showsDone.set(true);

    std::size_t rows = 0, presented = 0, copied = 0, rebuilt = 0;
    const auto rowTimes = timePasses([&] { return list->rows().size(); }, rows);
    const auto shownTimes = timePasses(
        [&] {
            std::size_t texts = 0;
            for (const TodoRow& row : list->rows()) {
                if (const auto* entry = std::get_if<TodoEntry>(&row.value)) texts += list->presentation(*entry).title.size();
            }
            return texts;
        },
        presented);
    // A change in flight: one local version over the store's book, as after a tick of its box.
    list->overlay.insert_or_assign("todo-1", list->entry("todo-1")->todo.completed(Timestamp::fromDate(kBenchNow)));
    const auto rebuildTimes = timePasses(
        [&] {
            list->refresh();
            return list->book->open.size();
        },
        rebuilt);
    const auto copyTimes = timePasses(
        [&] {
            const TodoBook copy = list->book.get();
            return copy.open.size() + copy.done.size();
        },
        copied);

    std::printf("to-do rows of %d open (half linked, every fifth with steps) and %d done, the fold open: %zu rows\n",
                kOpen, kDone, rows);
    printTimes("rows", rowTimes);
    printTimes("rows and every row's presentation (aim: median under 2 ms)", shownTimes);
    printTimes("the book rebuilt over one local version", rebuildTimes);
    printTimes("reference: a copy of the book's entries", copyTimes);
    // The model's tasks end with it, before the loop they run on.
    list.reset();
    main.runUntilNoWork();
    return presented == 0 || rebuilt == 0 || copied == 0 ? 1 : 0;
}

const BenchRegistration kRegistration{"bench_todo_rows", benchMain};

}  // namespace velmo::bench_todo_rows
