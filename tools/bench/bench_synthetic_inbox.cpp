// The walk behind every practice snapshot: the profile of each of the 50,000 threads of the
// standard practice mailbox, counted per stack as the sidebar does. A snapshot makes this walk on
// every call, so it must stay within a few milliseconds on one thread. Shown for the plain mailbox
// and for one with a thousand overrides and a thousand mutations, the median of 101 walks each.
// Run by hand from the build folder.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

#include "ui/practice/synthetic_inbox.hpp"

namespace velmo {
namespace {

using WalkClock = std::chrono::steady_clock;

constexpr int kWalks = 101;

SyntheticInbox standardWalkInbox() {
    using Space = SyntheticSpace;
    SyntheticInbox inbox;
    inbox.count = 50'000;
    inbox.gap = 1'860;
    inbox.now = std::chrono::system_clock::now();
    inbox.spaces = {
        {"space-1", "Work", Icon::mailbox, {Space::Accounts{{1, 2, 4, 6}}}},
        {"space-2", "Personal", Icon::mail, {Space::Accounts{{0, 8}}}},
        {"space-3", "Atelier", Icon::compose, {Space::Accounts{{3, 5}}}},
        {"space-4", "Lisbon trip", Icon::send, {Space::Sample{3, 40, std::nullopt}}},
        {"space-5", "Taxes 2026", Icon::archive,
         {Space::Senders{StackKind::fyi, std::set<int>{0, 8}}, Space::Sample{2, 48, StackKind::fyi}}},
    };
    inbox.adoptSpaces();
    return inbox;
}

// Milliseconds of one walk; the counts keep the optimiser from dropping it.
double walkMilliseconds(const SyntheticInbox& inbox, std::array<int, 4>& counts) {
    const auto start = WalkClock::now();
    for (int i = 0; i < inbox.count; ++i) {
        const auto profile = inbox.profile(i);
        if (profile.isGone) continue;
        ++counts[static_cast<std::size_t>(profile.stack)];
        if (profile.isUnread && (profile.spaces & 1U) != 0) ++counts[3];
    }
    return std::chrono::duration<double, std::milli>(WalkClock::now() - start).count();
}

void measure(const char* label, const SyntheticInbox& inbox) {
    std::vector<double> times;
    std::array<int, 4> counts{};
    for (int walk = 0; walk < kWalks; ++walk) times.push_back(walkMilliseconds(inbox, counts));
    std::sort(times.begin(), times.end());
    std::printf("%s: median %.3f ms, fastest %.3f ms, slowest %.3f ms (%d must see per walk)\n", label,
                times[times.size() / 2], times.front(), times.back(), counts[0] / kWalks);
}

}  // namespace
}  // namespace velmo

int main() {
    using namespace velmo;
    SyntheticInbox inbox = standardWalkInbox();
    measure("50,000 profiles", inbox);
    for (int i = 0; i < 1'000; ++i) {
        inbox.overrides[i * 50] = {.isUnread = true};
        inbox.mutations[i * 50 + 7] = {.isUnread = false, .isGone = i % 2 == 0, .spaces = 0b11};
    }
    measure("50,000 profiles, 1,000 overrides and 1,000 mutations", inbox);
    return 0;
}
