// The thread index over the fixture mailbox: one account of 20,000 threads against three accounts
// of 100,000 together. For the plain, space and snoozed places it takes the median of 1001 runs of
// the first page (each account's statement stepped only as far as the merge newest first takes
// its rows) and of the full index read the list fetch makes. Each source walks an index in date
// order, so the first page should cost about the same at either size, while the full read grows
// with the place. A page is a thread window's 128 rows, except in the space, whose place holds
// fewer in the one-account fixture: there both sizes read 64 rows, a page full in both. Run by
// hand from the build folder.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/queries/detail/statement_log.hpp"
#include "core/store/space_definition.hpp"
#include "core/store/store.hpp"
#include "core/store/synthetic_mailbox.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"
#include "ui/sources/store_mailbox.hpp"
#include "ui/sources/store_thread_index.hpp"

namespace velmo {
namespace {

using BenchClock = std::chrono::steady_clock;

constexpr int kIndexSamples = 1001;
constexpr std::size_t kIndexPageSize = 128;     // a thread window's page
constexpr std::size_t kIndexSpacePageSize = 64;  // full in the space of either fixture

template <class Work>
double indexMedianMilliseconds(Work work) {
    std::vector<double> samples;
    for (int i = 0; i < kIndexSamples; ++i) {
        const auto start = BenchClock::now();
        work();
        samples.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - start).count());
    }
    std::nth_element(samples.begin(), samples.begin() + kIndexSamples / 2, samples.end());
    return samples[kIndexSamples / 2];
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

struct IndexPlace {
    const char* label;
    ThreadQuery query;
    std::size_t pageSize;
};

void printIndexPlan(Connection& db, const std::string& sql) {
    for (const auto& step : detail::queryPlan(db, sql)) {
        std::printf("      %s%s\n", step.isTopLevel ? "" : "  ", step.detail.c_str());
    }
}

std::vector<double> measureIndex(std::int64_t threadCount, std::int64_t accountCount) {
    TemporaryDirectory directory;
    const std::string path = directory.file("mail.sqlite").string();
    std::printf("%lld threads in %lld account(s)\n", static_cast<long long>(threadCount),
                static_cast<long long>(accountCount));
    Store store(path);
    (void)blockOn(AsyncRuntime::shared().workers(),
                  SyntheticMailbox::populate(store, SyntheticMailbox::Options(threadCount, accountCount, 1, 0.8, 0)));
    addIndexSpaces(store);

    const StoreThreadIndex::Date now = SyntheticMailbox::referenceTime.date();
    ThreadQuery plain;
    plain.destination = Destination::stack(StackKind::fyi);
    ThreadQuery space;
    space.spaceID = "space-Atlas";
    space.destination = Destination::stack(StackKind::fyi);
    ThreadQuery snoozed;
    snoozed.destination = Destination::later();
    const IndexPlace places[] = {{"plain (FYI)", plain, kIndexPageSize},
                                 {"space (Atlas FYI)", space, kIndexSpacePageSize},
                                 {"snoozed", snoozed, kIndexPageSize}};

    const StoreMailbox mailbox = store.readSync([](Connection& db) { return StoreMailbox::load(db); });
    std::vector<double> pageMedians;
    for (const auto& place : places) {
        std::size_t pageRows = 0;
        std::size_t indexRows = 0;
        const double page = indexMedianMilliseconds([&] {
            pageRows = store.readSync([&](Connection& db) {
                return StoreThreadIndex::readFirst(db, place.query, mailbox, now, place.pageSize).rowIDs.size();
            });
        });
        const double full = indexMedianMilliseconds([&] {
            indexRows = store.readSync([&](Connection& db) {
                std::size_t rows = 0;
                for (const auto& index : StoreThreadIndex::read(db, place.query, mailbox, now)) {
                    rows += index.rowIDs.size();
                }
                return rows;
            });
        });
        std::printf("  %-20s first page of %3zu rows, median %.3f ms; full index of %6zu rows, median %.3f ms\n",
                    place.label, pageRows, page, indexRows, full);
        pageMedians.push_back(page);
        store.readSync([&](Connection& db) {
            const std::string& account = mailbox.addresses.begin()->first;
            const auto statement = StoreThreadIndex::statement(place.query, account, mailbox, false, now);
            printIndexPlan(db, statement->sql);
            if (const auto walk = StoreThreadIndex::archiveWalk(place.query, account, mailbox)) {
                std::printf("    first page, walking the archive:\n");
                printIndexPlan(db, walk->sql);
            }
        });
    }
    return pageMedians;
}

}  // namespace
}  // namespace velmo

int main() {
    const std::vector<double> one = velmo::measureIndex(20'000, 1);
    const std::vector<double> three = velmo::measureIndex(100'000, 3);
    const char* labels[] = {"plain", "space (64 rows)", "snoozed"};
    for (std::size_t i = 0; i < one.size(); ++i) {
        std::printf("first page, three accounts at 100,000 over one at 20,000, %s: %.2f\n", labels[i],
                    three[i] / one[i]);
    }
    return 0;
}
