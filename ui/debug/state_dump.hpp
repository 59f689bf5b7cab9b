#pragma once
// The state dump of a scripted run: one "label: value" line per observable fact of the main
// window's models, then the lines the session's areas contribute; the onboarding and tour lines;
// the icon dump; and the file each "dump" argument writes. Pure functions of the session and of
// what the window reports, so they are tested without a window. Main thread only.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/session/search_script.hpp"

namespace velmo {

class AppSession;

// What the window tells of itself for a dump.
struct DumpWindowFacts {
    // The thread list, its vertical position and how it is focused; empty without a list.
    SearchListView list{};
    // The application's windows in window-list order; each is "readable", since no window on this
    // desktop can be kept out of a capture.
    std::size_t windowCount = 0;
};

// What one "dump" argument writes: the state dump into `fileName`, the icon dump, the thread-open
// timer's report, or the jump timer's report for any other argument.
struct DumpRequest {
    enum class Kind { state, icon, opens, jumps };
    Kind kind = Kind::jumps;
    // For a state dump: "velmo-state.txt" or "velmo-state-NAME.txt"; none when NAME is not one
    // plain file name, so a script can never write outside the private folder.
    std::optional<std::string> fileName{};
};
[[nodiscard]] DumpRequest dumpRequest(std::string_view argument);

// The 21 lines of the window's models, then the session's, composer, search, onboarding and
// to-do lines.
[[nodiscard]] std::vector<std::string> stateDumpLines(AppSession& session, const DumpWindowFacts& window);
// The 21 lines alone.
[[nodiscard]] std::vector<std::string> windowStateLines(const AppSession& session, const DumpWindowFacts& window);
// The eight onboarding and tour lines.
[[nodiscard]] std::vector<std::string> onboardingLines(const AppSession& session);
// "setting: NAME", "shown: NAME" (the setting as resolved for `date`), "image: true|false".
[[nodiscard]] std::string iconDumpText(const AppSession& session, bool hasImage,
                                       std::chrono::system_clock::time_point date);

}  // namespace velmo
