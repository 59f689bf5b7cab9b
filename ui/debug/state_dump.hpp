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

// What one "dump" argument writes: the icon dump, the thread-open timer's report, the state dump,
// one group of the state's lines alone ("composer", "todos", "onboarding", "labels", "accounts"), the palette's or the
// settings' lines, or the jump timer's report for any other argument. The state and the groups go
// into `fileName`, "velmo-WORD.txt", or "velmo-WORD-NAME.txt" for "WORD=NAME". A group alone keeps
// a case's expected file to the window it is about, unchanged by lines other windows add.
struct DumpRequest {
    enum class Kind { state, icon, opens, jumps, composer, todos, onboarding, labels, accounts, palette, settings };
    Kind kind = Kind::jumps;
    // For a state or group dump: "velmo-state.txt" or "velmo-state-NAME.txt" (and so on); none
    // when NAME is not one plain file name, so a script can never write outside the private folder.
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
// The session's lines of the labels (focus, stacks, sort, tray, undo, check) or of the accounts
// (rows, sign-in, notice, settings and the fixture accounts' reports), in the state dump's order.
[[nodiscard]] std::vector<std::string> labelDumpLines(AppSession& session);
[[nodiscard]] std::vector<std::string> accountDumpLines(AppSession& session);
// The command palette: "palette: open|closed", "palette query: TEXT", "palette highlight: TITLE"
// (or none), then per section "[TITLE]" and each command's "  TITLE", with "  [KEY]" after it when
// it has a shortcut and "  (current)" when it is in effect.
[[nodiscard]] std::vector<std::string> paletteDumpLines(const AppSession& session);
// The settings window's model: "settings: open|closed", "settings section: NAME, TITLE", the
// section's detail, the tray and the failure.
[[nodiscard]] std::vector<std::string> settingsDumpLines(const AppSession& session);
// "setting: NAME", "shown: NAME" (the setting as resolved for `date`), "image: true|false".
[[nodiscard]] std::string iconDumpText(const AppSession& session, bool hasImage,
                                       std::chrono::system_clock::time_point date);

}  // namespace velmo
