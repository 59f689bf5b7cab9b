// The thread index over the fixture mailbox: one account of 20,000 threads against three accounts
// of 100,000 together, for the plain, space and snoozed places. The first page (each account's
// statement stepped only as far as the merge newest first takes its rows) should cost about the
// same at either size, since every source walks an index in date order; the full index read the
// list fetch makes grows with the place.
//
// Both mailboxes are open side by side and their samples alternate, one-account run then
// three-account run, so that load on the machine falls on both alike. A round takes the median of
// 401 samples of each; the ratio of a place is the median of the rounds' ratios, shown with the
// lowest and highest. Both sizes ask for the same number of rows: a thread window's page of 128,
// except in the space, whose place holds fewer in the one-account fixture, where both read 64, a
// page full in both. Run by hand from the build folder; names of places as arguments (plain,
// space, snoozed) measure only those.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/queries/statement_log.hpp"
#include "core/store/space_definition.hpp"
#include "core/store/store.hpp"
#include "core/store/synthetic_mailbox.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"
#include "tools/bench/bench_registry.hpp"
#include "ui/sources/store_mailbox.hpp"
#include "ui/sources/store_thread_index.hpp"

namespace velmo::bench_thread_index {
namespace {

using BenchClock = std::chrono::steady_clock;

constexpr int kIndexSamples = 401;      // per side and round
constexpr int kIndexRounds = 9;
constexpr int kIndexFullSamples = 41;   // the full index, per side, in one round
constexpr std::size_t kIndexPageSize = 128;      // a thread window's page
constexpr std::size_t kIndexSpacePageSize = 64;  // full in the space of either fixture

double indexMedian(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The fixture's space labels become spaces, whose members the save computes from those labels.
void addIndexSpaces(Store& store) {
    blockOn(AsyncRuntime::shared().workers(), store.write([](Connection& db) {
        std::int64_t order = 0;
        for (const std::string_view name : {"Atlas", "Harbor", "Lantern", "Orchard"}) {
            SpaceDefinition(MailSpace{"space-" + std::string(name), std::string(name), "tray", order++},
                            std::vector<SpaceRule>{})
                .save(db);
        }
    }));
}

// One fixture mailbox in a database file of its own.
struct IndexMailbox {
    IndexMailbox(std::int64_t threadCount, std::int64_t accountCount)
        : store(directory.file("mail.sqlite").string()) {
        (void)blockOn(AsyncRuntime::shared().workers(),
                      SyntheticMailbox::populate(store, SyntheticMailbox::Options(threadCount, accountCount, 1, 0.8, 0)));
        addIndexSpaces(store);
        mailbox = store.readSync([](Connection& db) { return StoreMailbox::load(db); });
    }

    TemporaryDirectory directory;
    Store store;
    StoreMailbox mailbox{};
};

struct IndexPlace {
    const char* name;
    const char* label;
    ThreadQuery query;
    std::size_t pageSize;
};

void printIndexPlan(Connection& db, const std::string& sql) {
    for (const auto& step : detail::queryPlan(db, sql)) {
        std::printf("      %s%s\n", step.isTopLevel ? "" : "  ", step.detail.c_str());
    }
}

std::size_t indexFirstPageRows(IndexMailbox& side, const IndexPlace& place, StoreThreadIndex::Date now) {
    return side.store.readSync([&](Connection& db) {
        return StoreThreadIndex::readFirst(db, place.query, side.mailbox, now, place.pageSize).rowIDs.size();
    });
}

std::size_t indexFullRows(IndexMailbox& side, const IndexPlace& place, StoreThreadIndex::Date now) {
    return side.store.readSync([&](Connection& db) {
        std::size_t rows = 0;
        for (const auto& index : StoreThreadIndex::read(db, place.query, side.mailbox, now)) rows += index.rowIDs.size();
        return rows;
    });
}

// Milliseconds of `samples` alternating runs of `work` on each side: one run on `one`, then one on
// `three`, and so on.
template <class Work>
std::pair<std::vector<double>, std::vector<double>> indexAlternating(IndexMailbox& one, IndexMailbox& three,
                                                                     int samples, Work work) {
    std::pair<std::vector<double>, std::vector<double>> times;
    times.first.reserve(static_cast<std::size_t>(samples));
    times.second.reserve(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        for (IndexMailbox* side : {&one, &three}) {
            const auto start = BenchClock::now();
            work(*side);
            const double elapsed = std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
            (side == &one ? times.first : times.second).push_back(elapsed);
        }
    }
    return times;
}

void printIndexPlans(IndexMailbox& side, const IndexPlace& place, StoreThreadIndex::Date now) {
    side.store.readSync([&](Connection& db) {
        const std::string& account = side.mailbox.addresses.begin()->first;
        const auto statement = StoreThreadIndex::statement(place.query, account, side.mailbox, false, now);
        printIndexPlan(db, statement->sql);
        if (const auto walk = StoreThreadIndex::archiveWalk(place.query, account, side.mailbox)) {
            std::printf("    first page, walking the archive:\n");
            printIndexPlan(db, walk->sql);
        }
    });
}

void measureIndexPlace(IndexMailbox& one, IndexMailbox& three, const IndexPlace& place, StoreThreadIndex::Date now) {
    const std::size_t oneRows = indexFirstPageRows(one, place, now);
    const std::size_t threeRows = indexFirstPageRows(three, place, now);
    std::printf("%s: first page of %zu rows (one account at 20,000) and %zu rows (three at 100,000)\n", place.label,
                oneRows, threeRows);

    std::vector<double> ratios;
    std::vector<double> oneMedians;
    std::vector<double> threeMedians;
    for (int round = 0; round < kIndexRounds; ++round) {
        const auto times = indexAlternating(one, three, kIndexSamples,
                                            [&](IndexMailbox& side) { (void)indexFirstPageRows(side, place, now); });
        oneMedians.push_back(indexMedian(times.first));
        threeMedians.push_back(indexMedian(times.second));
        ratios.push_back(threeMedians.back() / oneMedians.back());
        std::printf("  round %d: median %.4f ms and %.4f ms, ratio %.2f\n", round + 1, oneMedians.back(),
                    threeMedians.back(), ratios.back());
    }
    std::printf("  first page, three accounts at 100,000 over one at 20,000: %.2f (rounds %.2f to %.2f); "
                "medians %.4f ms and %.4f ms\n",
                indexMedian(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), indexMedian(oneMedians), indexMedian(threeMedians));

    const auto full = indexAlternating(one, three, kIndexFullSamples,
                                       [&](IndexMailbox& side) { (void)indexFullRows(side, place, now); });
    std::printf("  full index of %zu and %zu rows: median %.3f ms and %.3f ms\n", indexFullRows(one, place, now),
                indexFullRows(three, place, now), indexMedian(full.first), indexMedian(full.second));
    std::printf("  one account's statement:\n");
    printIndexPlans(one, place, now);
}

}  // namespace

int benchMain(int argc, char** argv) {

    IndexMailbox one(20'000, 1);
    IndexMailbox three(100'000, 3);
    const StoreThreadIndex::Date now = SyntheticMailbox::referenceTime.date();

    ThreadQuery plain;
    plain.destination = Destination::stack(StackKind::fyi);
    ThreadQuery space;
    space.spaceID = "space-Atlas";
    space.destination = Destination::stack(StackKind::fyi);
    ThreadQuery snoozed;
    snoozed.destination = Destination::later();
    const IndexPlace places[] = {{"plain", "plain (FYI)", plain, kIndexPageSize},
                                 {"space", "space (Atlas FYI)", space, kIndexSpacePageSize},
                                 {"snoozed", "snoozed", snoozed, kIndexPageSize}};
    for (const auto& place : places) {
        bool chosen = argc <= 1;
        for (int i = 1; i < argc; ++i) chosen = chosen || std::strcmp(argv[i], place.name) == 0;
        if (chosen) measureIndexPlace(one, three, place, now);
    }
    return 0;
}

const BenchRegistration kRegistration{"bench_thread_index", benchMain};

}  // namespace velmo::bench_thread_index
