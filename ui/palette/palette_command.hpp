#pragma once
// One entry of the command palette: what the row shows, what the matcher searches, what the
// ranking weighs and what picking it does. Providers build these afresh at every rebuild.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/values/thread_query.hpp"

namespace velmo {

// The section a command belongs to; lower orders come first.
struct PaletteGroup {
    std::string id;
    std::string title;
    int order = 0;

    bool operator==(const PaletteGroup&) const = default;

    static const PaletteGroup accounts;  // "accounts", "Accounts", 20
};

struct PaletteCommand {
    // `thread` commands act on the open or selected thread; the rest on the application.
    enum class Scope { general, thread };

    std::string id;
    std::string title;
    std::optional<std::string> detail{};
    std::vector<std::string> keywords{};
    std::optional<std::string> key{};  // the shortcut as the row shows it
    PaletteGroup group{};
    Scope scope = Scope::general;
    std::optional<Place> place{};  // the sidebar place it opens, if any
    bool isCurrent = false;
    // Main thread only; runs to its end when called.
    std::function<void()> run{};
};

}  // namespace velmo
