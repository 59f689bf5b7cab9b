// What laying out the labels screen costs, so that the list can be sorted again at every delivery
// of the label overviews. 2,000 labels of one account (numbered, nested, mixed case, accented;
// counts, times and positions spread over them) are sectioned under each sort, median of 101
// rounds each, which should stay under 5 ms. Printed beside it, as the reference of the same run:
// one plain byte-order sort of the same names. Run by hand from the build folder; the exit
// status says whether every bound held.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/queries/label_overview.hpp"
#include "tools/bench/bench_registry.hpp"
#include "ui/labels/label_list_layout.hpp"

namespace velmo::bench_label_list_layout {
namespace {

using BenchClock = std::chrono::steady_clock;

constexpr int kRounds = 101;
constexpr int kLabels = 2'000;
constexpr double kBoundMilliseconds = 5;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Names as Gmail accounts hold them: "Clients/Harbour 12", "receipts 7", "Équipe 3" and so on,
// in an order unrelated to any sort.
std::vector<LabelOverview> benchLabels() {
    const char* const stems[] = {"Clients/Harbour", "receipts", "Receipts", "Projects/[Archive]", "\xC3\x89quipe",
                                 "Newsletters", "news", "Travel/2024", "Bills", "Family/Kids"};
    std::vector<LabelOverview> labels;
    labels.reserve(kLabels);
    for (int i = 0; i < kLabels; ++i) {
        const int shuffled = (i * 7'919) % kLabels;
        LabelOverview label;
        label.accountID = "a1";
        label.labelID = "Label_" + std::to_string(i);
        label.name = std::string(stems[shuffled % 10]) + " " + std::to_string(shuffled / 10);
        label.threadCount = (shuffled * 37) % 500;
        if (shuffled % 4 != 0) label.lastActivity = Timestamp{1'700'000'000'000 + (shuffled % 97) * 86'400'000LL};
        if (shuffled % 3 == 0) label.position = shuffled % 700;
        if (shuffled % 11 == 0) label.inboxStack = Stack::fyi;
        label.hasSpace = shuffled % 5 == 0;
        labels.push_back(std::move(label));
    }
    return labels;
}

// Milliseconds of one call, median of the rounds.
template <class Work>
double medianMilliseconds(Work work) {
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = BenchClock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - start).count());
    }
    return median(times);
}

}  // namespace

int benchMain(int, char**) {
    const std::vector<LabelOverview> labels = benchLabels();
    std::size_t placed = 0;

    std::vector<std::string> names;
    for (const LabelOverview& label : labels) names.push_back(label.name);
    const double reference = medianMilliseconds([&names, &placed] {
        std::vector<std::string> sortedNames = names;
        std::stable_sort(sortedNames.begin(), sortedNames.end());
        placed += sortedNames.size();
    });
    std::printf("reference: byte-order sort of %d names: median %.3f ms\n", kLabels, reference);

    bool holds = true;
    for (const LabelSort sort : allCases<LabelSort>()) {
        const double milliseconds = medianMilliseconds([&labels, sort, &placed] {
            for (const LabelListSection& section : LabelListLayout::sections(labels, sort)) placed += section.labels.size();
        });
        const bool under = milliseconds < kBoundMilliseconds;
        holds = holds && under;
        std::printf("sections of %d labels by %s: median %.3f ms (%.1fx the reference; under %.0f ms: %s)\n", kLabels,
                    std::string(rawValue(sort)).c_str(), milliseconds, milliseconds / reference, kBoundMilliseconds,
                    under ? "yes" : "NO");
    }
    std::printf("(%zu labels placed in all)\n", placed);
    return holds ? 0 : 1;
}

const BenchRegistration kRegistration{"bench_label_list_layout", benchMain};

}  // namespace velmo::bench_label_list_layout
