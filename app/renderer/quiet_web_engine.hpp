#pragma once
// The web engine's own timers, quietened before it starts. While no thread is open its web
// process only holds the pool's empty pages, yet its collector woke eight helper threads some thirty
// times a second each at every round, and the engine's memory watch in this process
// read the system's memory every five seconds for the whole run: most of the application's idle
// wake-ups. The mail pages are small, sanitised and run no page scripts, so one marking thread
// collects them as fast; and the web process watches its own memory, which is all the pressure
// the watch here would tell it of.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmo {

// The variables to set, given the environment (`lookup` answers none for an unset variable): each
// one the user has not set already, whose own value always stays.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> quietWebEngineVariables(
    const std::function<std::optional<std::string>(std::string_view)>& lookup);

// Sets them in this process, which each web process inherits; before GTK and WebKit start, while
// no other thread reads the environment.
void quietWebEngine();

}  // namespace velmo
