#pragma once
// The "search" step of a scripted run and the search lines of its state dump. Both reach search
// only through what the search bar and the search keys use, so a script drives it as a user
// would. Main thread only.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ui/search/search_match.hpp"

namespace velmo {

class AppSession;

// A dump's truth value.
[[nodiscard]] inline std::string truthWord(bool value) { return value ? "true" : "false"; }
// The parts with the separator between each two; empty for none.
[[nodiscard]] std::string dumpJoined(const std::vector<std::string>& parts, std::string_view separator);

// What the window tells of its thread list: where it is scrolled, the focused widget's type and
// whether its window is the active one; and how to scroll it. Empty without a list.
struct SearchListView {
    std::optional<double> scroll{};
    std::optional<std::string> focusType{};  // "GtkText"; none without a window or focus
    bool isActiveWindow = false;
    std::function<void(double y)> scrollTo{};
};

// One "search" argument: "text=WORDS", "chip=unread|attachment|from|scope", "recent=N",
// "complete=N", "provider=MODE", "note" or "scroll=Y"; in a value "_" stands for a space.
// Anything else, or a value a verb cannot use, does nothing.
void runSearchVerb(std::string_view argument, AppSession& session, const SearchListView& list = {});

// The place line, the keyboard line, then "search: off" without an open search, or the fifteen
// lines of the open one.
[[nodiscard]] std::vector<std::string> searchStateLines(const AppSession& session, const SearchListView& list = {});

// The case names of the locations, in no particular order.
[[nodiscard]] std::vector<std::string> locationNames(const std::set<ThreadLocation>& locations);

// "inbox", "later" or "stack(mustSee)".
struct Destination;
[[nodiscard]] std::string destinationName(const Destination& destination);

}  // namespace velmo
